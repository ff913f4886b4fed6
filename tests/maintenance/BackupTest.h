#pragma once

#include "data/Database.h"
#include "support/TestData.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

// What the backup tests compare: every table's rows (the stored-query catalogue aside, which is
// each engine's own), read the same way from either engine, in a stable order.
inline QString Conteudo(Database& base)
{
    QStringList tabelas;
    {
        QSqlQuery t(base.connection());
        t.exec(base.engine() == Engine::SQLite
                   ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table' "
                                    "AND name NOT LIKE 'sqlite_%' AND name <> 'tarvo_consultas'")
                   : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                    "table_schema = current_schema() AND table_name <> "
                                    "'tarvo_consultas'"));
        while (t.next())
            tabelas << t.value(0).toString();
    }
    tabelas.sort();
    QStringList out;
    for (const QString& tabela : tabelas) {
        const Rows rows = base.Abre_Consulta(QStringLiteral("SELECT * FROM %1").arg(tabela));
        QStringList linhas;
        for (const auto row : rows) {
            QStringList campos;
            for (const QString& f : rows.fields()) {
                const QVariant v = row.value(f);
                QString s = v.isNull() ? QStringLiteral("<null>") : v.toString();
                // Money and quantities: the same number whichever engine stored it.
                bool numero = false;
                const double d = s.toDouble(&numero);
                if (numero && !s.isEmpty())
                    s = QString::number(d, 'g', 15);
                if (!v.isNull() && v.typeId() == QMetaType::Bool)
                    s = v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
                campos << f.toLower() + u'=' + s;
            }
            linhas << campos.join(u'|');
        }
        linhas.sort();
        out << tabela + u':' + linhas.join(u'\n');
    }
    return out.join(QStringLiteral("\n\n"));
}

inline QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool Grava(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Makes a change that every table comparison sees: a new material, a new employee.
inline void Altera(Database& base, const QString& nome)
{
    base.Executa(QStringLiteral("INSERT INTO produtos (descricao, Saldo_Atual, Saldo_Base, Valor) "
                                "VALUES (:d, 0, 0, 12.34)"),
                 {{QStringLiteral("d"), nome}});
    base.Executa(QStringLiteral("UPDATE contadores SET ProximoNumeroPedido = "
                                "ProximoNumeroPedido + 1"));
}

// Runs `comando` on a data file while the index `indice` is, in the file's schema, a partial
// index that takes no row (put back after): the rows change and the index does not, as when a
// file is damaged. False when a step failed.
inline bool PassaPeloIndice(const QString& path, const QString& indice, const QString& comando)
{
    auto declara = [&](const QString& sql) {
        auto base = Database::open(path);
        QSqlQuery q(base->connection());
        if (!q.exec(QStringLiteral("PRAGMA writable_schema = ON")))
            return false;
        q.prepare(QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE name = ?"));
        q.addBindValue(sql);
        q.addBindValue(indice);
        return q.exec() && q.numRowsAffected() == 1;
    };
    QString original;
    {
        auto base = Database::open(path);
        const Rows r =
            base->Abre_Consulta(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = :n"),
                                {{QStringLiteral("n"), indice}});
        if (!r.found())
            return false;
        original = r.first().text(u"sql");
    }
    if (!declara(original + QStringLiteral(" WHERE 0")))
        return false;
    bool feito = false;
    {
        auto base = Database::open(path);
        feito = QSqlQuery(base->connection()).exec(comando);
    }
    return declara(original) && feito;
}

// Data files that are no good copy of Tarvo's data, made from a good one at `path`:
// "pagina zerada" (one page of a table zeroed), "outro programa" (another program's SQLite file),
// "vazio" (0 bytes), "chave trocada" (a material's stored search key no longer its name's, the
// file otherwise sound), "entrada a menos" (a material without its entry in an index),
// "entrada a mais" (an index entry of a material that is gone). With livres, the file also holds
// free pages (a backup then copies it compacted rather than as it stands).
inline bool Estraga(const QString& path, const QString& como, bool livres = false)
{
    QFile::remove(path);
    if (como == u"vazio")
        return Grava(path, {});
    if (como == u"outro programa") {
        Database::create(path)->Executa(QStringLiteral("CREATE TABLE notas (n int)"));
        return true;
    }
    const QString pasta = QFileInfo(path).absolutePath();
    const QString nome = QFileInfo(path).fileName();
    Cria_Base_Teste(pasta, nome, true);
    {
        auto base = Database::open(path);
        base->Executa(QStringLiteral("INSERT INTO produtos (descricao, Saldo_Atual, Valor) VALUES "
                                     "('AÇÃO DE TESTE', 0, 1)"));
        if (livres) {
            base->Executa(QStringLiteral("CREATE TABLE sobra (b BLOB)"));
            base->Executa(QStringLiteral("INSERT INTO sobra VALUES (zeroblob(200000))"));
            base->Executa(QStringLiteral("DROP TABLE sobra"));
        }
    }
    if (como == u"entrada a menos")
        return PassaPeloIndice(path, QStringLiteral("produtos_descricao_chave"),
                               QStringLiteral("INSERT INTO produtos (descricao) VALUES ('SEM')"));
    if (como == u"entrada a mais")
        return PassaPeloIndice(path, QStringLiteral("produtos_descricao_chave"),
                               QStringLiteral("DELETE FROM produtos WHERE descricao = 'AÇÃO DE "
                                              "TESTE'"));
    QByteArray bytes = Bytes(path);
    if (como == u"chave trocada") {
        // The key is in the row and in its index; both changed, the file stays consistent.
        if (bytes.count("ACAO DE TESTE") != 2)
            return false;
        bytes.replace("ACAO DE TESTE", "ACAO DE TESTF");
        return Grava(path, bytes);
    }
    // The page that holds the materials' rows.
    const qsizetype linha = bytes.indexOf("AÇÃO DE TESTE");
    const qsizetype pagina = 4096;
    if (linha < pagina)
        return false;
    bytes.replace(linha / pagina * pagina, pagina, QByteArray(pagina, '\0'));
    return Grava(path, bytes);
}

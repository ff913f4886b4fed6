/*
 * Creates a data file and later compares it with what the program ships. cria runs the schema
 * script through comandos, adds the ledger tables and first rows, and leaves the queries to
 * gravaCatalogo, which alinhaCatalogo also calls when consultasDiferentes finds a difference. For
 * checking, confere joins integridade, on SQLite, with confereConteudo; both collect findings as
 * text and go on, while exigeTarvo throws to turn a foreign file away. They share the Database's
 * loaded catalogue, so code that compares or rewrites tarvo_consultas reloads it.
 */
#include "data/Schema.h"

#include "data/Catalogue.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/DocumentTables.h"
#include "data/LedgerTables.h"

#include <QFile>
#include <tuple>

namespace {

// The tables confereConteudo probes one by one. A table left out of this list gets no "ausente"
// finding when a file lacks it.
const QStringList Tabelas = {
    QStringLiteral("Passwords"),
    QStringLiteral("tab_config"),
    QStringLiteral("tab_dicas"),
    QStringLiteral("produtos"),
    QStringLiteral("categoria"),
    QStringLiteral("UNIDADE"),
    QStringLiteral("estado"),
    QStringLiteral("funcionario"),
    QStringLiteral("fornecedor"),
    QStringLiteral("Pedidos_Compra"),
    QStringLiteral("estoque_entrada"),
    QStringLiteral("nota_entrada"),
    QStringLiteral("movimento"),
    QStringLiteral("solicitacao"),
    QStringLiteral("defeituosos"),
    QStringLiteral("tab_setor"),
    QStringLiteral("contadores"),
    QStringLiteral("historico_backup"),
    QStringLiteral("tarvo_consultas"),
    QStringLiteral("tarvo_meta"),
    QStringLiteral("livro_estoque"),
    QStringLiteral("inventario"),
    QStringLiteral("inventario_item"),
    QStringLiteral("livro_estoque_ordem"),
    QStringLiteral("livro_estoque_indexado"),
};

QString paramNames(const std::vector<StoredParam>& params)
{
    QStringList names;
    for (const StoredParam& p : params)
        names << p.name + u' ' + Catalogue::typeName(p.type);
    return names.join(QStringLiteral(", "));
}

// The result fields the program reads that the file's query does not return; the error when
// the query does not run.
QStringList camposAusentes(Database& base, const StoredQuery& doArquivo,
                           const StoredQuery& esperada)
{
    // Only fields missing from the file's query count, and case is ignored: if it returns a and b
    // where A and c are expected, the finding names c alone. Extra fields pass.
    try {
        QStringList faltam;
        const QStringList tem = base.resultFields(doArquivo);
        for (const QString& campo : base.resultFields(esperada))
            if (!tem.contains(campo, Qt::CaseInsensitive))
                faltam << campo;
        if (faltam.isEmpty())
            return {};
        return {QStringLiteral("não devolve o campo %1").arg(faltam.join(QStringLiteral(", ")))};
    } catch (const DbError& e) {
        // A failure of either query becomes the finding itself, so the caller can go on to the
        // next query.
        return {e.texto()};
    }
}

// Texts compare as written, apart from line ends and blanks around them.
QString textoNormal(const QString& sql)
{
    // "SELECT a\r\n\r\n  FROM t" becomes "SELECT a\nFROM t". Blanks inside a line still count, so
    // "SELECT  a" and "SELECT a" differ.
    QStringList linhas =
        QString(sql).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    for (QString& l : linhas)
        l = l.trimmed();
    linhas.removeAll(QString());
    return linhas.join(u'\n');
}

} // namespace

// Gathers lines until one ends in ";" outside a $$ body. A ";" in the middle of a line does not
// split, and neither does one followed by a comment on the same line: the statement then runs on
// to the next line that ends in ";".
QStringList Schema::comandos(const QString& script)
{
    QStringList out;
    QStringList current;
    bool body = false;
    for (const QString& line : script.split(u'\n')) {
        const QString t = line.trimmed();
        // Inside a body, blank and "--" lines belong to the function's text and are kept.
        if (!body && (t.isEmpty() || t.startsWith(u"--")))
            continue;
        current << line;
        // An odd number of $$ on a line opens or closes a body. A body opened and closed on one
        // line has two, and leaves the state as it was.
        if (line.count(QStringLiteral("$$")) % 2 == 1)
            body = !body;
        if (!body && t.endsWith(u';')) {
            QString sql = current.join(u'\n').trimmed();
            sql.chop(1);
            out << sql;
            current.clear();
        }
    }
    // A last statement without its ";" is still returned.
    if (!current.join(QString()).trimmed().isEmpty())
        out << current.join(u'\n').trimmed();
    return out;
}

// The delete and the inserts share one transaction, so the file is not left with half a catalogue
// when an insert fails.
void Schema::gravaCatalogo(Database& base, const Catalogue& catalogo)
{
    Transaction t(base);
    base.Executa(QStringLiteral("DELETE FROM tarvo_consultas"));
    for (const StoredQuery& q : catalogo.queries()) {
        base.Executa(
            QStringLiteral("INSERT INTO tarvo_consultas (nome, tipo, parametros, texto) "
                           "VALUES (:nome, :tipo, :parametros, :texto)"),
            {{QStringLiteral("nome"), q.name},
             {QStringLiteral("tipo"), q.action ? QStringLiteral("action") : QStringLiteral("rows")},
             {QStringLiteral("parametros"), Catalogue::encodeParams(q.params)},
             {QStringLiteral("texto"), q.sql}});
    }
    t.commit();
    // The queries already loaded in base are the old ones until this reload.
    base.reloadCatalogue();
}

// Inner line ends and indentation count here, unlike in textoNormal. A file can therefore be
// rewritten by alinhaCatalogo for a difference that confereConteudo does not report.
QStringList Schema::consultasDiferentes(Database& base)
{
    QStringList out;
    const Catalogue programa = Catalogue::shipped(base.engine());
    base.reloadCatalogue();
    const Catalogue& arquivo = base.catalogue();
    // The loop below walks the program's queries only, so an extra query in the file shows up
    // through this count.
    if (arquivo.queries().size() != programa.queries().size())
        out << QStringLiteral("o catálogo tem %1 consultas (o programa tem %2)")
                   .arg(arquivo.queries().size())
                   .arg(programa.queries().size());
    for (const StoredQuery& esperada : programa.queries()) {
        const StoredQuery* q = arquivo.find(esperada.name);
        if (!q || q->sql.trimmed() != esperada.sql.trimmed() || q->action != esperada.action ||
            Catalogue::encodeParams(q->params) != Catalogue::encodeParams(esperada.params))
            out << QStringLiteral("consulta %1 difere da do programa").arg(esperada.name);
    }
    return out;
}

// The tables are aligned before the queries are compared. The result speaks of the queries alone:
// false does not mean that the tables were left untouched.
bool Schema::alinhaCatalogo(Database& base)
{
    Alinha_Tabelas_Documentos(base);
    Alinha_Livro_Estoque(base);
    if (consultasDiferentes(base).isEmpty())
        return false;
    gravaCatalogo(base, Catalogue::shipped(base.engine()));
    return true;
}

void Schema::cria(Database& base, const QString& senhaAdminCodificada)
{
    // Must come before the script is opened, since the script is itself read from the resources.
    const Catalogue catalogo = Catalogue::shipped(base.engine()); // registers the resources
    QFile f(base.dialect().schemaResource());
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("3024"), QStringLiteral("Esquema não encontrado."));
    // Covers everything down to the commit, including gravaCatalogo, which opens a Transaction of
    // its own inside this one.
    Transaction t(base);
    for (const QString& sql : comandos(QString::fromUtf8(f.readAll())))
        base.Executa(sql);
    Cria_Livro_Estoque(base);
    base.Executa(QStringLiteral("INSERT INTO tarvo_meta (chave, valor) VALUES ('versao', :v)"),
                 {{QStringLiteral("v"), QString::number(Versao)}});
    base.Executa(
        QStringLiteral("INSERT INTO Passwords (Cod_User, Usuario, Nome_Usuario, Senha, Nivel) "
                       "VALUES (1, 'ADMIN', 'Administrador do Sistema', :senha, 'Administrador')"),
        {{QStringLiteral("senha"), senhaAdminCodificada}});
    // Inserting code 1 explicitly does not advance PostgreSQL's sequence. With setval at 1 the
    // next generated code is 2; without it the next account would be given 1 again and collide.
    if (base.engine() == Engine::PostgreSQL)
        base.Executa(
            QStringLiteral("SELECT setval(pg_get_serial_sequence('passwords', 'cod_user'), 1)"));
    gravaCatalogo(base, catalogo);
    t.commit();
    base.reloadCatalogue();
}

void Schema::exigeTarvo(Database& base)
{
    // WHERE 1 = 0 makes the engine resolve the table without reading a row.
    for (const QString& tabela :
         {QStringLiteral("tarvo_meta"), QStringLiteral("tarvo_consultas")}) {
        try {
            base.Abre_Consulta(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tabela));
        } catch (const DbError& e) {
            // Only a missing table makes it a foreign file, not a dropped connection or a lock.
            const QString semTabela =
                base.engine() == Engine::SQLite ? QStringLiteral("1") : QStringLiteral("42P01");
            // SQLite's 1 is its general error code, while 42P01 is PostgreSQL's own code for an
            // undefined table. Other errors go on unchanged to the caller.
            if (e.numero() == semTabela)
                throw Dialect::notOurs(base.target());
            throw;
        }
    }
}

// A missing row, a text that is not a number and a failed query all give 0, so a caller cannot
// tell a file without a version from one that could not be read.
int Schema::versao(Database& base)
{
    try {
        const Rows r = base.Abre_Consulta(
            QStringLiteral("SELECT valor FROM tarvo_meta WHERE chave = 'versao'"));
        return r.found() ? r.first().text(u"valor").toInt() : 0;
    } catch (const DbError&) {
        return 0;
    }
}

QStringList Schema::integridade(Database& base, const QString& tabela, bool rapida)
{
    QStringList problemas;
    // The table name comes from the file checked: a string literal, quotes doubled.
    QString pragma =
        rapida ? QStringLiteral("PRAGMA quick_check") : QStringLiteral("PRAGMA integrity_check");
    if (!tabela.isEmpty())
        pragma +=
            QStringLiteral("('%1')").arg(QString(tabela).replace(u'\'', QStringLiteral("''")));
    try {
        const Rows r = base.Abre_Consulta(pragma);
        for (const auto row : r) {
            const QString msg = row.value(r.fields().value(0)).toString();
            if (msg != u"ok")
                problemas << QStringLiteral("integridade: %1").arg(msg);
        }
        // No rows at all means that nothing was checked, which must not pass for "ok".
        if (r.isEmpty())
            problemas << QStringLiteral("integridade: tabela %1 não verificada").arg(tabela);
    } catch (const DbError& e) {
        problemas << QStringLiteral("integridade: %1").arg(e.texto());
    }
    return problemas;
}

QStringList Schema::confere(Database& base)
{
    QStringList problemas;
    if (base.engine() == Engine::SQLite)
        problemas << integridade(base);
    problemas << confereConteudo(base);
    return problemas;
}

// The probes catch their own DbError, so a missing table costs one finding and the later checks
// still run.
QStringList Schema::confereConteudo(Database& base)
{
    QStringList problemas;
    for (const QString& tabela : Tabelas) {
        try {
            base.Abre_Consulta(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(tabela));
        } catch (const DbError& e) {
            problemas << QStringLiteral("tabela %1 ausente: %2").arg(tabela, e.texto());
        }
    }
    for (const QString& tabela : {QStringLiteral("tab_config"), QStringLiteral("tab_dicas"),
                                  QStringLiteral("contadores")}) {
        try {
            const int n =
                base.Abre_Consulta(QStringLiteral("SELECT * FROM %1").arg(tabela)).count();
            // Both an empty table and one with two rows are reported.
            if (n != 1)
                problemas
                    << QStringLiteral("tabela %1 tem %2 linhas (deve ter uma)").arg(tabela).arg(n);
        } catch (const DbError&) {
            // reported above
        }
    }
    try {
        if (base.Abre_Consulta(QStringLiteral("SELECT Cod_User FROM Passwords")).isEmpty())
            problemas << QStringLiteral("nenhuma conta de usuário em Passwords");
    } catch (const DbError&) {
    }
    // A stored search key that is not the key of its text: a name changed behind the engine's
    // back (a flipped bit in a backup shows here first).
    for (const auto& [tabela, codigo, texto, chave, nome] :
         {std::tuple{"produtos", "COD_MAT", "descricao", "descricao_chave", "material"},
          std::tuple{"fornecedor", "cod_forne", "razao", "razao_chave", "fornecedor"}}) {
        try {
            // The SQLite key column compares without case; the check compares every bit.
            const QString binario =
                base.engine() == Engine::SQLite ? QStringLiteral(" COLLATE BINARY") : QString();
            // For materials on SQLite the condition reads COALESCE(descricao_chave, '') COLLATE
            // BINARY <> COALESCE(tarvo_chave(descricao), ''). Without COALESCE a null key would
            // make the comparison null, and the row would drop out of the findings unseen.
            const Rows r =
                base.Abre_Consulta(QStringLiteral("SELECT %2 FROM %1 WHERE COALESCE(%4, '')%5 <> "
                                                  "COALESCE(tarvo_chave(%3), '') ORDER BY %2")
                                       .arg(QLatin1String(tabela), QLatin1String(codigo),
                                            QLatin1String(texto), QLatin1String(chave), binario));
            for (const auto row : r)
                problemas << QStringLiteral("%1 %2: a chave de busca não confere com o nome")
                                 .arg(QLatin1String(nome), row.text(QString::fromLatin1(codigo)));
        } catch (const DbError&) {
            // a missing table is reported above
        }
    }
    const int v = versao(base);
    if (v != Versao)
        problemas << QStringLiteral("versão do esquema %1 (esperada %2)").arg(v).arg(Versao);

    // The comparison must see the queries now in the file, not those loaded earlier.
    base.reloadCatalogue();
    try {
        Catalogue& arquivo = base.catalogue();
        const Catalogue programa = Catalogue::shipped(base.engine());
        for (const StoredQuery& esperada : programa.queries()) {
            const StoredQuery* q = arquivo.find(esperada.name);
            if (!q) {
                problemas << QStringLiteral("consulta %1 ausente").arg(esperada.name);
                continue;
            }
            // Equal counts plus a match by name and type for each expected parameter: their order
            // may differ, an extra or missing one may not.
            bool iguais =
                q->params.size() == esperada.params.size() && q->action == esperada.action;
            for (const StoredParam& p : esperada.params) {
                const StoredParam* achado = q->param(p.name);
                iguais = iguais && achado && achado->type == p.type;
            }
            if (!iguais) {
                problemas << QStringLiteral("consulta %1: parâmetros (%2), esperados (%3)")
                                 .arg(esperada.name, paramNames(q->params),
                                      paramNames(esperada.params));
                // The text and result fields are not compared once the parameters differ; this one
                // finding stands for the query.
                continue;
            }
            QStringList diferencas;
            if (textoNormal(q->sql) != textoNormal(esperada.sql))
                diferencas << QStringLiteral("o texto SQL difere do que o programa traz");
            // An action returns no rows, so it has no result fields to compare.
            if (!q->action)
                diferencas << camposAusentes(base, *q, esperada);
            if (!diferencas.isEmpty())
                problemas << QStringLiteral("consulta %1: %2")
                                 .arg(esperada.name, diferencas.join(QStringLiteral("; ")));
        }
    } catch (const DbError& e) {
        problemas << QStringLiteral("catálogo de consultas: %1").arg(e.texto());
    }
    return problemas;
}

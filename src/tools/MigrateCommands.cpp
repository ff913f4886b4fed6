/*
 * Copies one database into a new or empty target, compares the two table by table and, when asked,
 * points rede.ini at the result. A data file is built under a temporary name and gets its final
 * one only after the tables matched; a PostgreSQL target is written directly. The target is
 * checked before anything is written, a dry run stops after the plan, and rede.ini is changed
 * last.
 */
#include "tools/Cli.h"
#include "tools/Commands.h"

#include "copy/Migration.h"
#include "data/Database.h"
#include "data/Ini.h"
#include "data/OpenBase.h"
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <QUuid>
#include <sys/stat.h>

namespace {

// Used for what is printed and for rede.ini; a file path comes back unchanged.
QString semSenha(const QString& alvo)
{
    return isPostgres(alvo) ? QUrl(alvo).toString(QUrl::RemovePassword) : alvo;
}

// The same stored password is handed over for the source and for the target.
QString senhaPostgres()
{
    const Settings s(QDir(Pasta_Programa()).filePath(QStringLiteral("tarvo.conf")));
    return s.value(QStringLiteral("postgresql/password")).toString();
}

int uso()
{
    return Cli::usoErrado(QStringLiteral("migrate"));
}

// A width of -18 pads the name on the right and 10 pads a number on the left, which keeps the
// columns in line. Without a copy there is nothing to compare, so only source rows are shown.
void mostra(QTextStream& out, const std::vector<Migration::Table>& tabelas, bool copiou)
{
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("tabela"), -18)
               .arg(QStringLiteral("origem"), 10)
               .arg(copiou ? QStringLiteral("destino") : QString(), 10)
               .arg(copiou ? QStringLiteral("soma de conferência") : QString());
    for (const Migration::Table& t : tabelas) {
        if (!copiou) {
            out << QStringLiteral("%1 %2\n").arg(t.name, -18).arg(t.sourceRows, 10);
            continue;
        }
        // Equal tables show one checksum; different ones show the source's and the target's,
        // parted by a slash.
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(t.name, -18)
                   .arg(t.sourceRows, 10)
                   .arg(t.targetRows, 10)
                   .arg(t.same() ? t.targetSum : t.sourceSum + QStringLiteral(" / ") + t.targetSum)
                   .arg(t.same() ? QStringLiteral("igual") : QStringLiteral("DIFERENTE"));
    }
    for (const Migration::Table& t : tabelas)
        if (t.rounded > 0)
            out << QStringLiteral("%1: %2 valor(es) com mais casas decimais do que a coluna de "
                                  "destino guarda, copiado(s) arredondado(s).\n")
                       .arg(t.name)
                       .arg(t.rounded);
}

// A PostgreSQL target may take tables only when it has none.
void confereDestinoVazio(const QString& alvo)
{
    if (!isPostgres(alvo)) {
        // lstat: a link that points nowhere is there too, and the copy would land where it
        // points.
        struct stat st {};
        if (::lstat(QFile::encodeName(alvo).constData(), &st) == 0)
            throw DbError(QStringLiteral("3204"),
                          QStringLiteral("O arquivo de destino já existe: %1").arg(alvo));
        // A bare file name resolves to the current folder here. The check spares a long copy that
        // would have nowhere to go.
        if (!QFileInfo(QFileInfo(alvo).absolutePath()).isDir())
            throw DbError(QStringLiteral("3044"),
                          QStringLiteral("A pasta de destino não existe: %1")
                              .arg(QFileInfo(alvo).absolutePath()));
        return;
    }
    auto destino = Database::open(alvo, senhaPostgres());
    // Only the current schema is counted, so tables in other schemas don't block the copy.
    // count(*) gives one row even when there are no tables, so first() has a row to read.
    const Rows r = destino->Abre_Consulta(
        QStringLiteral("SELECT count(*) AS n FROM information_schema.tables WHERE table_schema = "
                       "current_schema()"));
    if (r.first().value(u"n").toInt() > 0)
        throw DbError(QStringLiteral("3204"),
                      QStringLiteral("O banco de dados de destino já tem tabelas."));
}

} // namespace

int Comando_Migrate(const QStringList& args)
{
    QTextStream& out = Cli::out();
    QTextStream& err = Cli::err();
    QStringList alvos;
    bool ensaio = false;
    bool gravaRede = false;
    for (const QString& a : args) {
        if (a == u"--dry-run")
            ensaio = true;
        else if (a == u"--write-rede-ini")
            gravaRede = true;
        else if (a.startsWith(u"--"))
            return uso();
        else
            alvos << a;
    }
    if (alvos.size() != 2)
        return uso();
    const QString origem = alvos[0];
    const QString destino = alvos[1];

    QString provisorio; // a new data file is built under this name, renamed when complete
    try {
        auto base = Database::open(origem, senhaPostgres());
        Migration migracao(*base);
        confereDestinoVazio(destino);
        out << "Origem: " << semSenha(origem) << "\nDestino: " << semSenha(destino) << "\n";
        // The dry run comes after the target check, so it reports an existing file or a filled
        // database just as a real run does.
        if (ensaio) {
            mostra(out, migracao.plan(), false);
            out << "Ensaio: nada foi gravado.\n";
            return 0;
        }
        std::unique_ptr<Database> alvo;
        if (isPostgres(destino)) {
            alvo = Database::create(destino, senhaPostgres());
        } else {
            const QFileInfo f(destino);
            // The name lies in the destination's own folder, so the later rename needs no copy
            // between file systems, and the random part keeps two runs apart. For "copia.db" it is
            // ".copia.db.", 32 hex digits and ".tmp". Both values go into one arg() call, so a
            // "%2" in the file name is not replaced.
            provisorio = f.absoluteDir().filePath(
                QStringLiteral(".%1.%2.tmp")
                    .arg(f.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
            alvo = Database::create(provisorio);
        }
        // The lambda ends the life of progresso before the table is printed, which clears the
        // progress line first.
        const auto tabelas = [&] {
            Cli::Progresso progresso(QStringLiteral("Copiando"));
            // plan() is run here only for its number of tables, so it is left out when no progress
            // is shown.
            const qsizetype total = progresso.ativo() ? qsizetype(migracao.plan().size()) : 0;
            qsizetype feitas = 0;
            // The count is raised after use: with 4 tables the calls report 0, 1, 2 and 3 of 4.
            return migracao.copyInto(*alvo,
                                     [&](const QString&) { progresso.mostra(feitas++, total); });
        }();
        out.flush();
        mostra(out, tabelas, true);
        // Closes the target before its file is renamed or removed.
        alvo.reset();
        bool iguais = true;
        for (const auto& t : tabelas)
            iguais = iguais && t.same();
        if (!iguais) {
            if (!provisorio.isEmpty())
                QFile::remove(provisorio);
            err << "migrate: as tabelas diferem; nada foi gravado no destino.\n";
            return 1;
        }
        if (!provisorio.isEmpty()) {
            // rename(2) would replace a file made meanwhile; QFile::rename does not.
            if (!QFile::rename(provisorio, destino)) {
                QFile::remove(provisorio);
                err << "migrate: não foi possível gravar " << destino << "\n";
                return 1;
            }
            // The temporary name no longer exists, and an empty provisorio tells the handler below
            // that nothing is left to remove.
            provisorio.clear();
        }
        out << "Migração concluída: todas as tabelas conferem.\n";
        if (gravaRede) {
            // rede.ini gets an absolute path, as the program may start in another folder.
            const QString caminho =
                isPostgres(destino) ? semSenha(destino) : QFileInfo(destino).absoluteFilePath();
            const QString rede = Arquivo_Rede(Pasta_Programa());
            // A failure here gives status 1, but the finished copy stays in place.
            if (!Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), caminho, rede)) {
                err << "migrate: não foi possível gravar " << rede << "\n";
                return 1;
            }
            out << rede << ": Caminho = " << caminho << "\n";
            if (isPostgres(destino) && !QUrl(destino).password().isEmpty())
                out << "A senha não foi gravada em rede.ini: guarde-a no arquivo de senhas do "
                       "PostgreSQL (~/.pgpass) ou em tarvo.conf (postgresql/password).\n";
        }
        return 0;
    } catch (const DbError& e) {
        // Leaving the try block has already destroyed alvo, so the file is closed by now.
        // provisorio was set before the file was created, so a half-made one is removed too.
        if (!provisorio.isEmpty())
            QFile::remove(provisorio);
        err << "migrate: " << e.texto() << "\n";
        return 1;
    }
}

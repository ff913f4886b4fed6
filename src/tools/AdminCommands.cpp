/*
 * Implements two commands of the command-line tool: one creates a data base, the other checks an
 * existing one. Both read the installation's settings for the PostgreSQL password, print the
 * settings' warnings without stopping for them, and turn a DbError into a message and exit status
 * 1. Creation validates its arguments and the ADMIN password before it touches the target. The
 * check opens the base, makes sure it is the right kind, and only then cleans up and gathers its
 * findings.
 */
#include "tools/Cli.h"
#include "tools/Commands.h"
#include "tools/PasswordPrompt.h"

#include "data/Database.h"
#include "data/NewDataFile.h"
#include "data/OpenBase.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/StockCheck.h"
#include "maintenance/backup/BackupService.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace {

// The login and password-change fields take at most this many characters.
constexpr int SenhaMaxima = 10;

// A target as it may be shown: a password in a URL never reaches the output.
QString shown(const QString& target)
{
    return isPostgres(target) ? QUrl(target).toString(QUrl::RemovePassword) : target;
}

Settings installationSettings()
{
    return Settings(QDir(Pasta_Programa()).filePath(QStringLiteral("tarvo.conf")));
}

} // namespace

int Comando_Create(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString target;
    QString passwordFile;
    bool demo = false;
    for (int i = 0; i < args.size(); ++i) {
        // An option given last without its value, or a second target, matches none of the first
        // three branches and is refused as unexpected.
        if (args[i] == u"--demo") {
            demo = true;
        } else if (args[i] == u"--admin-password-file" && i + 1 < args.size()) {
            passwordFile = args[++i];
        } else if (!args[i].startsWith(u"--") && target.isEmpty()) {
            target = args[i];
        } else {
            return Cli::usoErrado(QStringLiteral("create"),
                                  QStringLiteral("argumento inesperado: %1").arg(args[i]));
        }
    }
    if (target.isEmpty())
        return Cli::usoErrado(QStringLiteral("create"), QStringLiteral("falta o ALVO."));
    // Tested before the password is asked for, so nobody types one in vain. A PostgreSQL target is
    // no path and skips this test.
    if (!isPostgres(target) && QFile::exists(target)) {
        err << "create: o arquivo já existe: " << target << "\n";
        return 1;
    }
    const auto senha =
        passwordFile.isEmpty()
            ? PasswordPrompt::fromTerminal(QStringLiteral("Senha do usuário ADMIN: "))
            : PasswordPrompt::fromFile(passwordFile);
    if (!senha)
        return 1;
    // A password longer than the login field accepts could be stored here but never typed there,
    // hence the upper limit.
    if (senha->isEmpty() || senha->size() > SenhaMaxima) {
        err << "create: a senha do ADMIN deve ter de 1 a " << SenhaMaxima << " caracteres.\n";
        return 1;
    }
    const Settings settings = installationSettings();
    for (const QString& a : settings.avisos())
        err << "create: AVISO: " << a << "\n";
    try {
        // The password is encoded before it is handed over, with the iteration count from the
        // settings.
        Cria_Base_Dados(target, Codifica_Senha(*senha, settings.iteracoes()), demo,
                        QDate::currentDate(), settings.senhaPostgres());
        // Opened anew so that the version printed is read from the base just created. A failure
        // here also ends in the handler below, with status 1.
        auto base = Database::open(target, settings.senhaPostgres());
        out << "Criado: " << shown(target) << " (versão do esquema " << Schema::versao(*base)
            << ")\n";
        return 0;
    } catch (const DbError& e) {
        err << "create: " << e.texto() << "\n";
        return 1;
    }
}

int Comando_Check(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1)
        return Cli::usoErrado(QStringLiteral("check"));
    const QString target = args.first();
    try {
        const Settings settings = installationSettings();
        // Said first: a password left unused is why a connection may fail.
        for (const QString& a : settings.avisos())
            out << "AVISO: " << a << "\n";
        auto base = Database::open(target, settings.senhaPostgres());
        // Must come before the cleanup: it throws for a base it does not accept, and then no
        // leftover beside that file is removed.
        Schema::exigeTarvo(*base);
        // The copies an interrupted backup or restore left beside the data hold all of it.
        BackupService(isPostgres(target) ? target : QFileInfo(target).absoluteFilePath(), {},
                      Pasta_Programa())
            .Remove_Sobras();
        out << "Base: " << shown(target) << "\n";
        out << "Versão do esquema: " << Schema::versao(*base) << "\n";
        // Every finding is a failure: a nightly job sees it by the exit status alone.
        QStringList problemas = Schema::confere(*base);
        // Balances and ledger are examined only when the schema has no findings. With two schema
        // findings the report counts 2 and says nothing about balances; those may show up in the
        // next run.
        if (problemas.isEmpty())
            problemas << Confere_Saldos(*base) << Confere_Livro(*base);
        for (const QString& p : problemas)
            out << "PROBLEMA: " << p << "\n";
        const auto outros =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // One group or other bit is enough: mode 0640 gives the warning, 0600 does not. It is not
        // added to problemas, so the exit status stays the same.
        if (!isPostgres(target) && (QFile::permissions(target) & outros))
            out << "AVISO: o arquivo pode ser lido por outros usuários (chmod 600 " << target
                << ")\n";
        if (problemas.isEmpty()) {
            out << "OK: integridade, tabelas, consultas armazenadas (texto, parâmetros e "
                   "campos), saldos e livro de estoque conferem.\n";
            return 0;
        }
        out << problemas.size() << " problema(s) encontrado(s).\n";
        return 1;
    } catch (const DbError& e) {
        err << "check: " << e.texto() << "\n";
        return 1;
    }
}

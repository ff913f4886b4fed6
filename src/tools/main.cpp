#include "tools/Cli.h"
#include "tools/Commands.h"

#include <QCoreApplication>

namespace {

using Comando_Args = int (*)(const QStringList&);

struct Entrada {
    const char* nome;
    Comando_Args rodar;
};

// print builds its own application (it needs fonts); every other command runs here.
const Entrada Entradas[] = {
    {"create", Comando_Create},   {"check", Comando_Check},   {"encode", Comando_Encode},
    {"decode", Comando_Decode},   {"backup", Comando_Backup}, {"restore", Comando_Restore},
    {"migrate", Comando_Migrate}, {"locate", Comando_Locate}, {"export", Comando_Export},
    {"import", Comando_Import},
};

// The commands that speak only when something fails with --quiet.
bool aceitaQuieto(const QString& comando)
{
    return comando == u"backup" || comando == u"restore" || comando == u"print" ||
           comando == u"migrate" || comando == u"export" || comando == u"import";
}

} // namespace

int main(int argc, char** argv)
{
    Cli::silenciaAvisosQt();
    if (argc > 1 && qstrcmp(argv[1], "print") == 0)
        return Comando_Print(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Cli::usoErrado({}, QStringLiteral("falta o comando."));
    const QString comando = args.takeFirst();
    if (comando == u"--help" || comando == u"-h" || comando == u"help")
        return Cli::ajuda(args.value(0));
    if (comando == u"--version" || comando == u"-V") {
        Cli::out() << "tarvo-admin " << TARVO_VERSION << "\n";
        return Cli::Ok;
    }
    for (const Entrada& e : Entradas) {
        if (comando != QLatin1String(e.nome))
            continue;
        if (Cli::pedeAjuda(args))
            return Cli::ajuda(comando);
        if (aceitaQuieto(comando))
            Cli::setQuiet(Cli::tiraQuieto(args));
        return e.rodar(args);
    }
    return Cli::usoErrado({}, QStringLiteral("comando desconhecido: %1").arg(comando));
}

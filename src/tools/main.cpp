#include "data/ProgramFolder.h"
#include "tools/Cli.h"
#include "tools/Commands.h"
#include "tools/Dispatch.h"
#include "tools/entry/HandOver.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// print builds its own application (it needs fonts); every other command runs here.
const Entrada Entradas[] = {
    {"create", Comando_Create},   {"check", Comando_Check},   {"encode", Comando_Encode},
    {"decode", Comando_Decode},   {"backup", Comando_Backup}, {"restore", Comando_Restore},
    {"migrate", Comando_Migrate}, {"locate", Comando_Locate}, {"export", Comando_Export},
    {"import", Comando_Import},
};

} // namespace

// The full command program: tarvo-admin hands it every command it does not run itself.
int main(int argc, char** argv)
{
    // Started by tarvo-admin: the program folder is the one of the tarvo-admin the user ran.
    if (const QByteArray pasta = qgetenv(Pasta_Entrada_Var); !pasta.isEmpty()) {
        qunsetenv(Pasta_Entrada_Var);
        Define_Pasta_Executavel(QFile::decodeName(pasta));
    }
    Cli::silenciaAvisosQt();
    if (argc > 1 && qstrcmp(argv[1], "print") == 0)
        return Comando_Print(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    return Roda_Linha(app.arguments().mid(1), Entradas);
}

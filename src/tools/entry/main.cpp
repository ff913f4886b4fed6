#include "tools/Cli.h"
#include "tools/Commands.h"
#include "tools/Dispatch.h"
#include "tools/entry/HandOver.h"

#include <QCoreApplication>
#include <cstring>

namespace {

// What tarvo-admin runs itself: the codec's commands need Qt Core and nothing more, so they do
// not wait for the seventy libraries the other commands load.
const Entrada Locais[] = {{"encode", Comando_Encode}, {"decode", Comando_Decode}};

bool local(int argc, char** argv)
{
    if (argc < 2 || Palavra_Geral(argv[1]))
        return true;
    for (const Entrada& e : Locais)
        if (std::strcmp(argv[1], e.nome) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (!local(argc, argv))
        return Entrega_Comando(argv);
    Cli::silenciaAvisosQt();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarvo-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    return Roda_Linha(app.arguments().mid(1), Locais);
}

/*
 * Answers the version and help options on the console, or else builds the application and runs its
 * event loop. The service objects live on main's stack and are handed out as pointers through ctx,
 * which Startup receives. Screens are registered before Startup begins, and its result decides
 * between leaving at once and entering the loop.
 */
#include "data/OpenBase.h"
#include "data/Settings.h"
// Each folder adds its registration here; their order is not the formatter's business.
// clang-format off
#include "buying/Registro_Compras.h"
#include "help/Registro_Ajuda.h"
#include "movements/Registro_Movimentos.h"
#include "maintenance/screens/Registro_Manutencao.h"
#include "registries/Registro.h"
#include "reports/screens/Registro_Relatorios.h"
// clang-format on
#include "shell/DesktopSystem.h"
#include "shell/QtMessages.h"
#include "shell/QtScreens.h"
#include "shell/Startup.h"
#include "shell/SystemClock.h"
#include "shell/Variaveis.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstdio>
#include <optional>

namespace {

// Answered before the toolkit starts, so they need no display.
std::optional<int> Linha_De_Comando(int argc, char** argv)
{
    if (argc < 2)
        return std::nullopt;
    const QByteArray arg = argv[1];
    if (arg == "--version" || arg == "-V") {
        std::printf("tarvo %s\n", TARVO_VERSION);
        return 0;
    }
    if (arg == "--help" || arg == "-h") {
        std::printf("uso: tarvo [--version | --help]\n"
                    "Abre o Tarvo sobre a base de dados que rede.ini da pasta do programa "
                    "indica.\n"
                    "Opções do Qt (como -platform) também são aceitas; veja tarvo(1).\n");
        return 0;
    }
    // Any other argument is left for QApplication, which handles Qt's own options.
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    if (const auto saida = Linha_De_Comando(argc, argv))
        return *saida;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    // The toolkit's own dialogs (file chooser, standard buttons) speak the program's language.
    QTranslator traducao;
    if (traducao.load(QStringLiteral("qtbase_pt_BR"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traducao);

    // Declared before ctx, these four are destroyed after it, so the pointers it holds stay valid
    // for its whole life.
    QtMessages messages;
    QtScreens screens;
    SystemClock clock;
    DesktopSystem system;

    Variaveis ctx;
    // Set first, because the path of the settings file is built from it.
    ctx.Pasta_Programa = Pasta_Programa();
    Settings settings(QDir(ctx.Pasta_Programa).filePath(QStringLiteral("tarvo.conf")));
    ctx.messages = &messages;
    ctx.screens = &screens;
    ctx.clock = &clock;
    ctx.settings = &settings;
    ctx.system = &system;

    Registra_Cadastros(screens);
    Registra_Ajuda(screens);
    Registra_Movimentos(screens);
    Registra_Relatorios(screens);
    Registra_Manutencao(screens);
    Registra_Compras(screens);

    Startup startup(ctx);
    // Finding another instance counts as a normal exit, code 0; a database error gives the shell
    // code 1.
    switch (startup.Inicia()) {
    case Startup::Resultado::Outra_Instancia:
        return 0;
    case Startup::Resultado::Erro_Base:
        return 1;
    case Startup::Resultado::Rodando:
        break;
    }
    return QApplication::exec();
}

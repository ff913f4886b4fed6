#include "data/OpenBase.h"
#include "data/Settings.h"
// Each folder adds its registration here; their order is not the formatter's business.
// clang-format off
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

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    QApplication::setApplicationVersion(QStringLiteral(TARVO_VERSION));
    // The toolkit's own dialogs (file chooser, standard buttons) speak the program's language.
    QTranslator traducao;
    if (traducao.load(QStringLiteral("qtbase_pt_BR"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&traducao);

    QtMessages messages;
    QtScreens screens;
    SystemClock clock;
    DesktopSystem system;

    Variaveis ctx;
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

    Startup startup(ctx);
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

// Shows a help screen with the real message boxes, to look at it as a user does:
//   help_preview Frm_Sugestao mail/server=127.0.0.1 mail/port=2525 ...
#include "help/Registro_Ajuda.h"
#include "shell/DesktopSystem.h"
#include "shell/QtMessages.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QDialog>

namespace {

class ShownScreens : public ScreenService {
public:
    int exec(QDialog& screen) override { return screen.exec(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString nome =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Frm_Sugestao");
    TestContext t;
    for (int i = 2; i < argc; ++i) {
        const QString par = QString::fromLocal8Bit(argv[i]);
        t.settings->setValue(par.section(u'=', 0, 0), par.section(u'=', 1));
    }
    QtMessages messages;
    t.ctx.messages = &messages;
    DesktopSystem system;
    t.ctx.system = &system;
    ShownScreens telas;
    t.ctx.screens = &telas;
    Registra_Ajuda(telas);
    return telas.open(nome, t.ctx, nullptr) < 0 ? 1 : 0;
}

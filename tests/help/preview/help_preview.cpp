// Shows a help screen with the real message boxes, to look at it as a user does:
//   help_preview Frm_Sugestao mail/server=127.0.0.1 mail/port=2525 ...
#include "help/Registro_Ajuda.h"
#include "shell/DesktopSystem.h"
#include "support/Preview.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p(false);
    for (int i = 2; i < argc; ++i) {
        const QString par = QString::fromLocal8Bit(argv[i]);
        p.t.settings->setValue(par.section(u'=', 0, 0), par.section(u'=', 1));
    }
    DesktopSystem system;
    p.t.ctx.system = &system;
    Registra_Ajuda(p.telas);
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Sugestao"));
    return p.telas.open(nome, p.t.ctx, nullptr) < 0 ? 1 : 0;
}

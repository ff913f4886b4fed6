// Shows the backup or the restore screen over a data file, with real message boxes, to look at
// them as a user does:
//   maintenance_preview Frm_Back_UP|Frm_Restore DATA_FILE [FOLDER]
// FOLDER is put in the backup screen's field, or opened in the restore screen's folder tree.
#include "maintenance/screens/Frm_Back_UP.h"
#include "maintenance/screens/Frm_Restore.h"
#include "maintenance/screens/Registro_Manutencao.h"
#include "shell/QtMessages.h"
#include "shell/frm_sel_path.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

namespace {

class ShownScreens : public ScreenService {
public:
    int exec(QDialog& screen) override { return screen.exec(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    if (argc < 3)
        return 2;
    const QString nome = QString::fromLocal8Bit(argv[1]);
    const QString arquivo = QString::fromLocal8Bit(argv[2]);
    const QString pasta = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    TestContext t;
    QtMessages mensagens;
    ShownScreens telas;
    t.ctx.messages = &mensagens;
    t.ctx.screens = &telas;
    t.ctx.Base = Abre_Base_Teste(arquivo);
    t.ctx.Report = Abre_Base_Teste(arquivo);
    t.ctx.Sessao.Nome_Usuario = QStringLiteral("Administrador do Sistema");
    Registra_Manutencao(telas);
    int r = 0;
    if (nome == u"Frm_Restore") {
        Frm_Restore tela(t.ctx);
        if (!pasta.isEmpty())
            tela.Dir1_Change(pasta);
        r = tela.exec();
    } else {
        Frm_Back_UP tela(t.ctx);
        if (!pasta.isEmpty())
            tela.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(pasta);
        r = tela.exec();
    }
    t.ctx.Report.reset();
    t.ctx.Base.reset();
    return r;
}

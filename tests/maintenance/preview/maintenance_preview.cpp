// Shows the backup or the restore screen over a data file, with real message boxes, to look at
// them as a user does:
//   maintenance_preview Frm_Back_UP|Frm_Restore DATA_FILE [FOLDER]
// FOLDER is put in the backup screen's field, or opened in the restore screen's folder tree.
#include "maintenance/screens/Frm_Back_UP.h"
#include "maintenance/screens/Frm_Restore.h"
#include "maintenance/screens/Registro_Manutencao.h"
#include "support/Preview.h"

#include <QApplication>
#include <QLineEdit>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvo"));
    if (argc < 3)
        return 2;
    const QString nome = Preview::argumento(argc, argv, 1);
    const QString pasta = Preview::argumento(argc, argv, 3);
    Preview p(false);
    p.abre(Preview::argumento(argc, argv, 2));
    Registra_Manutencao(p.telas);
    if (nome == u"Frm_Restore") {
        Frm_Restore tela(p.t.ctx);
        if (!pasta.isEmpty())
            tela.Dir1_Change(pasta);
        return tela.exec();
    }
    Frm_Back_UP tela(p.t.ctx);
    if (!pasta.isEmpty())
        tela.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(pasta);
    return tela.exec();
}

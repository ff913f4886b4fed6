#include "toolkit/FixedWindow.h"

#include <QDialog>

void Fixa_Janela(QDialog& janela)
{
    janela.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    janela.setSizeGripEnabled(false);
    janela.setFixedSize(janela.size().expandedTo(janela.minimumSizeHint()));
}

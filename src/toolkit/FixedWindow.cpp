#include "toolkit/FixedWindow.h"

#include <QDialog>

void Fixa_Janela(QDialog& janela, bool caixaFechar)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint |
                            Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
    if (caixaFechar)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    janela.setWindowFlags(flags);
    janela.setSizeGripEnabled(false);
    janela.setFixedSize(janela.size().expandedTo(janela.minimumSizeHint()));
}

#include "toolkit/FixedWindow.h"

#include <QDialog>
#include <QLayout>

void Fixa_Janela(QDialog& janela, bool caixaFechar)
{
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint |
                            Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
    if (caixaFechar)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    janela.setWindowFlags(flags);
    janela.setSizeGripEnabled(false);
    // A layout that fixes the window's size applies it now rather than at the first show, so the
    // window is centred with the size it will have.
    if (QLayout* l = janela.layout())
        l->activate();
    janela.setFixedSize(janela.size().expandedTo(janela.minimumSizeHint()));
}

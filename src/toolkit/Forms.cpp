/*
 * Focus, highlight and centring helpers shared by the screens. They accept null and do nothing
 * with it, and they treat a Rotex_Text or a DateBox through its inner box where the outer widget
 * alone would not be enough.
 */
#include "toolkit/Forms.h"

#include "rotex/ClassicColor.h"
#include "rotex/Rotex_Text.h"
#include "toolkit/DateBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <cmath>

void Foco_Seguro(QWidget* controle)
{
    if (!controle || !controle->isVisible() || !controle->isEnabled())
        return;
    // A labelled field is disabled through its inner box only.
    if (auto* rotex = qobject_cast<Rotex_Text*>(controle); rotex && !rotex->textBox()->isEnabled())
        return;
    controle->setFocus(Qt::OtherFocusReason);
}

void Destaca_Foco(QWidget* controle, bool ligado)
{
    if (!controle)
        return;
    // Turning the highlight off paints white and clears bold; the field's earlier colour and
    // weight are not remembered.
    const QColor cor = Cor_Classica(ligado ? Amarelo_Foco : Branco);
    if (auto* rotex = qobject_cast<Rotex_Text*>(controle)) {
        rotex->setBackColor(cor);
        QFont f = rotex->Font();
        f.setBold(ligado);
        rotex->setFont_(f);
        return;
    }
    QPalette p = controle->palette();
    p.setColor(QPalette::Base, cor);
    // A drop-down list that takes no typing is painted as a button.
    if (auto* lista = qobject_cast<QComboBox*>(controle); lista && !lista->isEditable())
        p.setColor(QPalette::Button, cor);
    controle->setPalette(p);
    QFont f = controle->font();
    f.setBold(ligado);
    controle->setFont(f);
    // The inner editor gets the same palette and font explicitly, since it is the part that shows
    // the text.
    if (auto* dateBox = qobject_cast<DateBox*>(controle)) {
        dateBox->editor()->setPalette(p);
        dateBox->editor()->setFont(f);
        return;
    }
    // On gaining the highlight, a plain text box selects its content, so typing replaces it.
    if (auto* caixa = qobject_cast<QLineEdit*>(controle); caixa && ligado)
        caixa->selectAll();
}

void Centraliza_Form(QWidget* janela)
{
    if (!janela)
        return;
    QScreen* tela = janela->screen();
    if (!tela)
        return;
    const QRect area = tela->geometry();
    // Before the first show a window that was never resized takes its size hint.
    QSize tamanho = janela->size();
    // Once visible, the frame with its title bar is what gets centred.
    if (janela->isVisible())
        tamanho = janela->frameGeometry().size();
    else if (!janela->testAttribute(Qt::WA_Resized))
        tamanho = janela->sizeHint().expandedTo(janela->minimumSize());
    // Rounds down even below zero: on a 1080 high screen, a 601 high window gets top 239, and one
    // 1101 high gets -11, where integer division would give -10.
    const int top = int(std::floor((area.height() - tamanho.height()) / 2.0));
    const int left = int(std::floor((area.width() - tamanho.width()) / 2.0));
    // The screen's own origin is added because a second monitor does not start at 0,0.
    janela->move(area.x() + left, area.y() + top);
}

/*
 * Applies the shared colours, fonts and button pictures to controls a document screen has already
 * built. Each function changes only the controls passed to it and keeps no state.
 */
#include "movements/DocumentLook.h"

#include "rotex/Rotex_Text.h"
#include "toolkit/PictureButton.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const QColor Cinza(128, 128, 128);       // &H808080
const QColor Vermelho_Escuro(128, 0, 0); // &H000080

// A screen without one of the buttons leaves its pointer null, and that button is skipped.
void Papel(PictureButton* botao, PictureButton::Role papel)
{
    if (botao)
        botao->setRole(papel);
}

} // namespace

void Mostrador(QLineEdit* caixa)
{
    // Starts from the box's own palette, so its other colours stay as they were.
    QPalette p = caixa->palette();
    p.setColor(QPalette::Base, Cinza);
    p.setColor(QPalette::Text, Qt::white);
    caixa->setPalette(p);
}

void Campo_Calculado(Rotex_Text* campo)
{
    campo->setEnabled_(false);
    campo->setBackColor(Cinza);
    campo->setAlignment(Rotex_Text::Alinha_Centro);
    QFont negrito = campo->Font();
    negrito.setBold(true);
    campo->setFont_(negrito);
}

void Rotulo_Saldo(QLabel* rotulo)
{
    QFont grande = rotulo->font();
    grande.setBold(true);
    // Scales the current size, so call this once per label: 10 points become 16, and a second call
    // would give 25.6.
    grande.setPointSizeF(grande.pointSizeF() * 1.6);
    rotulo->setFont(grande);
    QPalette vermelho = rotulo->palette();
    vermelho.setColor(QPalette::WindowText, Vermelho_Escuro);
    rotulo->setPalette(vermelho);
}

void Papeis_Botoes(const BotoesDocumento& b)
{
    Papel(b.pesquisaFornecedor, PictureButton::Pesquisar);
    Papel(b.incluiFornecedor, PictureButton::Novo);
    Papel(b.pesquisaMaterial, PictureButton::Pesquisar);
    Papel(b.incluiMaterial, PictureButton::Novo);
    Papel(b.incluiLinha, PictureButton::Incluir);
    Papel(b.excluiLinha, PictureButton::Excluir);
}

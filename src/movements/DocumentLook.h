#pragma once

class PictureButton;
class QLabel;
class QLineEdit;
class Rotex_Text;

// The look the document screens share, so that each screen names its controls only.

// A box that shows what a lookup found (a supplier's or a material's name): grey with
// white text.
void Mostrador(QLineEdit* caixa);

// A value the screen computes (a line's or a document's total) in a labelled field the
// user cannot type into: grey, bold, centred.
void Campo_Calculado(Rotex_Text* campo);

// The material's current balance beside its code: large, bold, dark red.
void Rotulo_Saldo(QLabel* rotulo);

// The pictures of the buttons beside the codes and under the lines grid; any may be absent.
struct BotoesDocumento {
    PictureButton* pesquisaFornecedor = nullptr;
    PictureButton* incluiFornecedor = nullptr;
    PictureButton* pesquisaMaterial = nullptr;
    PictureButton* incluiMaterial = nullptr;
    PictureButton* incluiLinha = nullptr;
    PictureButton* excluiLinha = nullptr;
};
void Papeis_Botoes(const BotoesDocumento& botoes);

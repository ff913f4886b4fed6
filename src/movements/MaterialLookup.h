#pragma once

#include "data/Quantity.h"

#include <QObject>
#include <QString>

class FieldLeft;
class QAbstractButton;
class QDialog;
class QLabel;
class QWidget;
class Rotex_Text;
class Variaveis;

// The material of the line being entered on a document screen: the code field, the
// description (a typed field with the type-ahead over the shared description list,
// or a locked box that only shows it), the quantity, the balance label and the
// search button. Leaving the code looks the material up by code; leaving a typed
// description looks it up by description; an unknown material offers the materials
// registry. The balance shown is kept exact for the screens' stock check.
class MaterialLookup : public QObject {
    Q_OBJECT
public:
    struct Controls {
        Rotex_Text* codigo = nullptr; // txtref / TxtCodigo_produto
        QWidget* descricao =
            nullptr; // txtdesc (Rotex_Text, typed) or Txtproduto (QLineEdit, shown)
        Rotex_Text* quantidade = nullptr;    // txtqtd / TxtQtd
        QLabel* estoque = nullptr;           // LBL_ESTOQUE (may be absent)
        QAbstractButton* pesquisa = nullptr; // Bt_Pesquisa_Material (may be absent)
    };
    struct Options {
        int origem = 0; // Origem_Pesquisa of the search button
        // Yes to registering an unknown code: after the registry, focus the code and
        // look it up again (withdrawal, request); otherwise nothing more (receipt, order).
        bool reconsultaCodigo = true;
        // An empty code empties the description shown (receipt, order).
        bool vazioLimpaDescricao = false;
        // A material found by its description shows its balance (not on the defective
        // screen, which shows it only for a code).
        bool descricaoMostraSaldo = true;
        // Yes to registering an unknown description: when the registry is left with its
        // exit button, the description is looked up again (not on the defective screen).
        bool reconsultaDescricao = true;
        // Entering the code puts the caret at its start (withdrawal, request, defective);
        // otherwise the whole code is selected, as a labelled field does.
        bool cursorNoInicio = false;
    };

    MaterialLookup(Variaveis& ctx, QDialog& screen, FieldLeft& left, Controls controls,
                   Options options);

    // The lookups, as leaving their fields runs them. Throw DbError.
    void Consulta_Codigo();
    void Consulta_Descricao();
    // The search dialog with this screen's origin; it fills the code and looks it up.
    void Pesquisa();
    // Empties code, description and quantity; the balance back to "0".
    void Limpa();
    // The balance back to "0" (after a line is added).
    void Zera_Estoque();

    // The balance shown for the material found last (0 when none).
    Quantity saldo() const { return saldo_; }
    QString codigo() const;
    QString descricao() const;
    QString quantidade() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Mostra(const QString& codigo, const QString& descricao, const QVariant& saldo);
    bool Pergunta_Cadastro();
    void setDescricao(const QString& texto);

    Variaveis& ctx_;
    QDialog& screen_;
    Controls c_;
    Options o_;
    Rotex_Text* descricaoDigitada_ = nullptr;
    Quantity saldo_;
};

#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Ficha_Estoque;
}

// The stock card of a material ("Ficha de Estoque"): for a period (this month at first), the
// balance at its start, every ledger row with its document, supplier or employee, quantity in or
// out and the balance after, and the balance at its end. Enter or a double click on a row opens
// its document on its own screen; F6 prints. Whoever opens it may set the property "codigo".
class Frm_Ficha_Estoque : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Ficha_Estoque(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Ficha_Estoque() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Mostra();
    void Abre_Linha();
    void Imprime();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Ficha_Estoque> ui;
    bool mostrada_ = false;
};

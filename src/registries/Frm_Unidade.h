#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Unidade;
}

// The units of measure: list and add (an existing abbreviation is kept as it is).
class Frm_Unidade : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Unidade(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Unidade() override;

private:
    void Monta_Grid();
    void Novo();
    void Salva();
    void Cancela();
    void Clique_Grid();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Unidade> ui;
};

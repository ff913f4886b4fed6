#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Setor;
}

// The company's sectors or places and the person in charge of each.
class Frm_Setor : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Setor(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Setor() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Monta_Grid();
    void Consulta_Setor();
    void Clique_Grid();
    void Ordena(int botao, int x);
    void Salva();
    void Exclui();
    void Recusa();
    void Cancela();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Setor> ui;
};

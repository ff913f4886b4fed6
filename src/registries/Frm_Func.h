#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Func;
}

// The employees, keyed by the registration number the user types: a save
// inserts a new number and updates an existing one.
class Frm_Func : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Func(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Func() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void Monta_Grid();
    void Consulta_Funcionario();
    void Novo();
    void Salva();
    void Cancela();
    void Seleciona_Linha();
    void CMD_ORDENA_Click();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Func> ui;
    short coluna = 0;
    QString ordem;
    bool marcando_ = false;
};

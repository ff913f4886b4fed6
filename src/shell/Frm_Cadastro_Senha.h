#pragma once

#include <QDialog>
#include <QVariant>
#include <memory>

class Grid;
class Variaveis;
namespace Ui {
class Frm_Cadastro_Senha;
}

// The user accounts and the installation-wide login switch.
class Frm_Cadastro_Senha : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Cadastro_Senha(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Cadastro_Senha() override;

    // Loads the account of a grid row, as a click on it does.
    void Escolhe_Linha(int linha);

    void BT_salvar_Click();
    void BT_excluir_Click();
    void BT_cancelar_Click();

protected:
private:
    void Preenche_Grid();
    void Carrega_Conta();
    void Check1_Click();
    bool Campos_Preenchidos();
    bool Nome_Livre();
    void Limpa();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Cadastro_Senha> ui;
    QVariant senhaGuardada_; // stored Senha of the loaded account, never shown
};

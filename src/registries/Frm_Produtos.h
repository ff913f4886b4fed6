#pragma once

#include <QDialog>
#include <memory>

class Rows;
class Rotex_Text;
class Variaveis;
namespace Ui {
class Frm_Produtos;
}

// The materials registry. A material is loaded by its code (typed, or chosen in
// the search dialog) and saved as an insert when the code field is blank.
//
// A movement screen that opens it for a new description sets Pula_Codigo (and
// Reconsulta_Descricao when it wants to look the description up again): the
// screen then returns Reconsultar when it was closed with "Sair (ESC)" while
// Reconsulta_Descricao was set, and clears both flags however it is closed.
class Frm_Produtos : public QDialog {
    Q_OBJECT
public:
    static constexpr int Reconsultar = 2;

    explicit Frm_Produtos(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Produtos() override;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Carrega_Categorias();
    void Carrega_Unidades();
    void Consulta_Codigo(QWidget* focoPara);
    void Monta_Grid_Fornecedores(const QString& codigo);
    void Preenche_Grid_Fornecedores(const Rows& rows);
    void Alarga_Telefone();
    void Formata_Quantidade(QWidget* campo);
    void Quantidade_Invalida(Rotex_Text* campo);
    void Valida_Campo_Valor();
    void Pesquisa();
    void Abre_Ficha();
    void Inclui_Categoria();
    void Salva();
    void Cancela();
    void Sai();
    void Troca_Aba(int aba);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Produtos> ui;
};

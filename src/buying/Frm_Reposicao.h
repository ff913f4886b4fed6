#pragma once

#include <QDialog>
#include <memory>
#include <vector>

struct Rascunho_Pedido;
class Variaveis;
namespace Ui {
class Frm_Reposicao;
}

// What runs short: the materials under their minimum with the quantity to buy, by
// category and by last supplier. Marked lines become one new purchase order (or
// quotation) per supplier on the order screen, for the user to check and save; the
// list prints, exports and gives labels of the marked materials.
class Frm_Reposicao : public QDialog {
    Q_OBJECT
public:
    // Grid columns.
    enum Coluna {
        Marca,
        Codigo,
        Descricao,
        Categoria,
        Unidade,
        Saldo,
        Minimo,
        Em_Pedido,
        Sugerido,
        Fornecedor,
        Valor,
        Cod_Forne, // hidden
        Colunas
    };

    explicit Frm_Reposicao(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Reposicao() override;

    // The documents the marked lines make, one per last supplier (those without one
    // together, supplier left to fill), in supplier-name order.
    std::vector<Rascunho_Pedido> Rascunhos() const;

private:
    void Preenche_Filtros();
    void Localiza();
    void Marca_Linha(int row);
    void Marca_Todos();
    void Mostra_Marcados();
    void Gera_Pedidos();
    void Etiquetas();
    void Imprime();
    QStringList Marcados(int coluna) const;

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Reposicao> ui;
};

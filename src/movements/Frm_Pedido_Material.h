#pragma once

#include "data/Money.h"
#include "movements/DocumentNumber.h"

#include <QDialog>
#include <memory>

class DocumentLines;
class FieldLeft;
class MaterialLookup;
struct Order;
struct Rascunho_Pedido;
class SupplierLookup;
class Rows;
class Variaveis;
namespace Ui {
class Frm_Pedido_Material;
}

// Purchase orders and quotations addressed to one supplier. A document is called back
// by its number (a number no document has is kept for the new one) and saved again by
// replacing its rows. The open orders and the open internal requests are listed on
// their own tabs; a request line starts an order line.
class Frm_Pedido_Material : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Pedido_Material(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Pedido_Material() override;

    // Shows a new document prepared elsewhere; nothing is saved until the user saves.
    void Prepara(const Rascunho_Pedido& rascunho);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Preenche_Abertos();
    DocumentNumber::Found Consulta_Pedido(const QString& numero);
    void Mostra_Pedido(const Rows& rows);
    void Inclui_Material();
    void Formata_Valor();
    void Calcula_Total_Linha();
    void Inclui_Linha();
    void Clique_Linha(int row);
    void Exclui_Linhas();
    void Abre_Pedido_Aberto(int row);
    void Abre_Solicitacao(int row);
    void Imprime();
    void Salva();
    void Cancela();
    void Mostra_Totais();
    Order Documento() const;

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Pedido_Material> ui;
    FieldLeft* left_;
    std::unique_ptr<DocumentLines> linhas_;
    SupplierLookup* fornecedor_;
    MaterialLookup* material_;
    DocumentNumber* numero_;
};

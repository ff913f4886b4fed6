#pragma once

#include "movements/DocumentNumber.h"

#include <QDialog>
#include <QString>
#include <memory>

class DocumentLines;
class FieldLeft;
class MaterialLookup;
class SupplierLookup;
class Variaveis;
namespace Ui {
class Frm_Estoque_Entrada;
}

// Goods received from a supplier against an incoming invoice: the header, the lines
// (one per material received; equal materials stay apart), and the list of the
// invoices stored. Saving stores the lines and raises each material's balance; an
// invoice called back by its number and saved again replaces its stored lines and
// counts once.
class Frm_Estoque_Entrada : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Estoque_Entrada(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Estoque_Entrada() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Configura_Linhas();
    void Preenche_Notas();
    DocumentNumber::Found Consulta_Nota(const QString& numero);
    void Chama_Nota(int row);
    void Valor_Nota();
    void Valor_Linha(QWidget* para);
    void Formata_Valor_Unitario();
    void Data_Saiu(QWidget* para);
    void Inclui_Linha();
    void Marca_Linha();
    void Exclui_Linhas();
    void Mostra_Totais();
    void Mostra_Diferenca(bool comMoeda);
    void Salva();
    void Cancela();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Estoque_Entrada> ui;
    std::unique_ptr<DocumentLines> linhas_;
    FieldLeft* left_;
    SupplierLookup* fornecedor_;
    MaterialLookup* material_;
    DocumentNumber* numero_;
};

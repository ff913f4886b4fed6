#pragma once

#include "movements/DocumentNumber.h"

#include <QDialog>
#include <memory>

class DocumentLines;
class EmployeePicker;
class FieldLeft;
class MaterialLookup;
class Rows;
class Variaveis;
namespace Ui {
class Frm_Solicitacao_Interna;
}

// Internal requests for material: a requester and one line per material. A request is
// called back by its number and saved again with exactly the lines on the screen. No
// stock moves; the balance is only shown while a line is entered. The second tab lists
// the open requests.
class Frm_Solicitacao_Interna : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Solicitacao_Interna(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Solicitacao_Interna() override;

private:
    void Preenche_Abertos();
    // False once it has shown a request or cleared the screen (a save that led here stops).
    DocumentNumber::Found Consulta_Solicitacao(const QString& numero);
    void Mostra_Solicitacao(const Rows& rows);
    void Inclui_Linha();
    void Exclui_Linhas();
    void Salva();
    void Cancela();
    void Troca_Aba();
    void Mostra_Itens(bool carregado = false);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Solicitacao_Interna> ui;
    FieldLeft* left_;
    std::unique_ptr<DocumentLines> linhas_;
    EmployeePicker* funcionario_;
    MaterialLookup* material_;
    DocumentNumber* numero_;
};

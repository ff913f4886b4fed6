#pragma once

#include "movements/DocumentNumber.h"

#include <QDialog>
#include <QString>
#include <memory>

class DocumentLines;
class EmployeePicker;
class FieldLeft;
class MaterialLookup;
class Variaveis;
namespace Ui {
class Frm_Retirada;
}

// Material withdrawn by an employee: one line per material (equal materials merge),
// each line no more than the balance; the lines still out and those returned today,
// where a double-click records a return or puts a line back among the open ones.
// A withdrawal called back by its number stays called back until Cancel or a save,
// and saving it again leaves its stored lines equal to the screen's.
class Frm_Retirada : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Retirada(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Retirada() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Configura_Linhas();
    void Preenche_Listas();
    DocumentNumber::Found Consulta_Retirada(const QString& numero);
    void Inclui_Linha();
    void Exclui_Linhas();
    void Mostra_Itens();
    void Salva();
    void Cancela();
    void Devolve(int row);
    void Reabre(int row);
    void Troca_Aba();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Retirada> ui;
    std::unique_ptr<DocumentLines> linhas_;
    FieldLeft* left_;
    EmployeePicker* funcionario_;
    MaterialLookup* material_;
    DocumentNumber* numero_;
};

#pragma once

#include "movements/DocumentNumber.h"

#include <QDialog>
#include <memory>

class EmployeePicker;
class FieldLeft;
class MaterialLookup;
class Variaveis;
namespace Ui {
class Frm_Materiais_Defeito;
}

// Defective material: one unit of a material found defective, who brought it, the day,
// the defect and its destination (repair or written off). Each record takes one unit
// out of stock once; the list under the form calls a record back for change.
class Frm_Materiais_Defeito : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Materiais_Defeito(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Materiais_Defeito() override;

private:
    void Preenche_Defeitos();
    void Pesquisa();
    void Chama_Registro(int row);
    DocumentNumber::Found Consulta_Registro(const QString& id);
    void Salva();
    void Cancela();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Materiais_Defeito> ui;
    FieldLeft* left_;
    EmployeePicker* funcionario_;
    MaterialLookup* material_;
    DocumentNumber* numero_;
};

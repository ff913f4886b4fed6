#pragma once

#include "reports/Etiquetas.h"

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Etiquetas;
}

// The choice of a label sheet and copies before the labels are previewed, printed or
// saved as PDF. Who opens it sets, before it is shown, one of the properties
// "materiais" (the codes, QStringList), "nota" (a receipt's number: one label per unit
// received or per line) or "locais" (location texts, QStringList).
class Frm_Etiquetas : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Etiquetas(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Etiquetas() override;

    // The labels as chosen now (read from the data file). Throws DbError.
    PreparedReport Etiquetas();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Conta();
    void Visualiza();
    std::vector<Etiqueta_Material> Materiais();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Etiquetas> ui;
    std::vector<Folha_Etiquetas> folhas_;
    bool preparada_ = false;
};

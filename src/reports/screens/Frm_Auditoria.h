#pragma once

#include <QDialog>
#include <memory>

class Rows;
class Variaveis;
namespace Ui {
class Frm_Auditoria;
}

// How many materials were registered on a day, the average minutes per registration
// over an 8-hour day, and how many the registry holds.
class Frm_Auditoria : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Auditoria(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Auditoria() override;

private:
    void Zera_Contadores();
    void Localiza();
    void Mostra_Cadastrados(const Rows& cadastrados);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Auditoria> ui;
};

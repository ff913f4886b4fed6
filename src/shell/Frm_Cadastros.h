#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Cadastros;
}

// The launcher of four registries, opened from the toolbar.
class Frm_Cadastros : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Cadastros(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Cadastros() override;

private:
    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Cadastros> ui;
};

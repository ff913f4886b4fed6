#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_dicas;
}

// The operating tips; its box decides whether they show at the next start.
class Frm_dicas : public QDialog {
    Q_OBJECT
public:
    explicit Frm_dicas(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_dicas() override;

    // Every way of closing writes the setting.
    void done(int resultado) override;

private:
    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_dicas> ui;
};

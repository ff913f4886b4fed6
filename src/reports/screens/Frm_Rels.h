#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Rels;
}

// The reports launcher: materials, employees and suppliers lists.
class Frm_Rels : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Rels(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Rels() override;

private:
    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Rels> ui;
};

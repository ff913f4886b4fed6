/*
 * Declares a dialog that keeps the caller's Variaveis by reference, so that object must outlive
 * it; Ui::Frm_Categoria is only forward-declared, so the destructor is defined elsewhere.
 */
#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Categoria;
}

// The material categories: list, add, rename, delete.
class Frm_Categoria : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Categoria(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Categoria() override;

private:
    void Monta_Grid();
    void Novo();
    void Salva();
    void Exclui();
    void Recusa(int materiais);
    void Cancela();
    void Clique_Grid();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Categoria> ui;
};

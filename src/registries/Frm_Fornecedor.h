#pragma once

#include <QDialog>
#include <QPoint>
#include <map>
#include <memory>

class Rows;
class Variaveis;
namespace Ui {
class Frm_Fornecedor;
}

// The suppliers registry. A supplier is loaded only through the search dialog
// (which writes its code into the hidden Txtcod); the window has a fixed size
// and stays where it was placed.
class Frm_Fornecedor : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Fornecedor(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Fornecedor() override;

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Carrega_Estados();
    void Consulta_Fornecedor();
    void Monta_Grid_Produtos();
    void Preenche_Grid_Produtos(const Rows& rows);
    void Pesquisa();
    void Salva();
    QString Texto_Salvo(QWidget* campo) const;
    void Cancela();
    void Troca_Aba(int aba);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Fornecedor> ui;
    // Stored telephones the mask cannot show (another format): the text shown for
    // each, and what a save sends while the user has not changed it.
    std::map<const QWidget*, std::pair<QString, QString>> telefones_;
    QPoint posicao_;
    bool fixada_ = false;
};

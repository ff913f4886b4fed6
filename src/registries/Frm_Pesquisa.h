#pragma once

#include <QDialog>
#include <memory>

class QTimer;
class RowStream;
class Variaveis;
struct SearchOrigin;
namespace Ui {
class Frm_Pesquisa;
}

// Finds a supplier or a material by its first letters and hands the chosen code
// to the field of the calling screen (its parent) named by Origem_Pesquisa.
class Frm_Pesquisa : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Pesquisa(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Pesquisa() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Configura_Grid();
    void Pesquisa_Digitada();
    void Lista_Todos();
    void Preenche(const QString& texto, bool ordenado);
    void Conta_Lista();
    void Vira_Zebra(int linhas);
    void Escolhe();
    void Abre_Ficha();
    void Cancela();
    void Sai();
    void Enter();

    Variaveis& ctx_;
    const SearchOrigin* origem_;
    std::unique_ptr<Ui::Frm_Pesquisa> ui;
    QTimer* Timer1;
    std::shared_ptr<RowStream> lista_; // the list shown while it is still being read
};

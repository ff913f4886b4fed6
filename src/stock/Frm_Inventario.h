#pragma once

#include <QDialog>
#include <QSet>
#include <memory>

class QWidget;
class Variaveis;
namespace Ui {
class Frm_Inventario;
}

// The physical count ("Inventário"): opening a count freezes the chosen materials' balances;
// count sheets print by location, with or without the system balance; counted quantities are
// typed line by line, the line found by its material code or bar code (a scanner types it and
// Enter); the differences show with their value; a Supervisor or an Administrador posts it
// ("Efetivar"); an open count can be cancelled. Lines are marked with a click or Space; the
// labels ("Etiquetas") are of the marked lines, or of the current one when none is marked.
// Whoever opens it may set the property "numero".
class Frm_Inventario : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Inventario(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Inventario() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Consulta_Numero(QWidget* para);
    void Carrega(int numero);
    void Abre();
    void Le_Codigo(QWidget* para);
    void Lanca_Contagem(QWidget* para);
    void Efetiva();
    void Cancela_Inventario();
    void Limpa();
    void Imprime(const QString& relatorio, bool comSaldo);
    void Mostra_Estado();
    void Marca_Linha(int row);
    void Pinta_Marcados();
    void Etiquetas();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Inventario> ui;
    int numero_ = 0;
    bool aberto_ = false;
    QSet<QString> marcados_; // material codes, kept across reloads of the grid
    int linha_ = 0;          // the grid row of the material read, 0 when none
    bool mostrada_ = false;
};

#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Abre_Total_Txt;
}

// Points the next start at another data file or a PostgreSQL server: writes rede.ini and ends.
class Frm_Abre_Total_Txt : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Abre_Total_Txt(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Abre_Total_Txt() override;

    // The file dialog: returns the chosen path, or empty when cancelled. Tests
    // replace it.
    std::function<QString(QWidget* parent)> Escolhe_Arquivo;
    // The dialog's name filter: the description, then the database file name in
    // any letter case.
    static QString Filtro();

    void cmdEscolhe_Click();
    void cmd_Atualizar_Click();

private:
    static QString Dialogo_Arquivo(QWidget* parent);
    void Mostra_Escolha();
    // The server's fields checked, the connection tried and a typed password kept in the libpq
    // password file; *caminho receives the URL. False after telling the user why.
    bool Confere_Servidor(QString* caminho);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Abre_Total_Txt> ui;
};

#pragma once

#include "exchange/Importa.h"

#include <QDialog>
#include <functional>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Importa;
}

// The import of materials, suppliers or employees from a CSV file: "Conferir" shows
// each row's fate (and every refusal by line and column) without writing; "Importar"
// writes all rows in one transaction, or none when any is refused.
class Frm_Importa : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Importa(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Importa() override;

    // Asks for the file to import; tests replace it.
    std::function<QString(QWidget*)> chooseFile;

private:
    ImportKind Tipo() const;
    bool Le(QByteArray& conteudo);
    void Mostra(const ImportReport& r);
    void Confere();
    void Importa_Arquivo();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Importa> ui;
};

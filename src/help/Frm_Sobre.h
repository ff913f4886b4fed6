#pragma once

#include <QDialog>
#include <memory>

class Variaveis;
namespace Ui {
class Frm_Sobre;
}

// The product's name, its version and the developer's contact details; starts the
// system information tool. The contact lines come from tarvo.conf (about/company,
// about/web, about/analyst, about/email, about/phone; the e-mail falls back to
// mail/recipient); a line with no value is not shown.
class Frm_Sobre : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Sobre(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Sobre() override;

    // "Compilação " + major.minor.revision of this build.
    static QString Versao_Compilacao();

private:
    void Mostra_Contato();
    void Abre_Informacoes_Sistema();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Sobre> ui;
};

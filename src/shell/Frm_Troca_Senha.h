#pragma once

#include <QDialog>
#include <memory>

class QLabel;
class QLineEdit;
class Variaveis;
namespace Ui {
class Frm_Troca_Senha;
}

// Sets a new password for the user who has just proved the old one in the login.
class Frm_Troca_Senha : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Troca_Senha(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Troca_Senha() override;

    // The user name as typed in the login.
    void setUsuario(const QString& usuario);
    QLabel* lblUser() const;
    QLineEdit* Text1() const;
    QLineEdit* Text2() const;

    void BtnOK_Click();

protected:
private:
    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Troca_Senha> ui;
};

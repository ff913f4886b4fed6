#pragma once

#include "toolkit/TypeAhead.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QListWidget;
class KeyPreview;
class Variaveis;
namespace Ui {
class Frm_Senha;
}

// The login: checks user and password against Passwords and fills Sessao.
class Frm_Senha : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Senha(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Senha() override;

    QLineEdit* txtUser() const;
    QLineEdit* txtSenha() const;
    QListWidget* List4() const;

    void BtnOK_Click();
    void BtnCancelar_Click();
    void btnNSenha_Click();

    // Every way out but a good OK (Cancel, F3, Esc, Alt+F4, the window manager's
    // close) ends the program: nothing runs without a session.
    void done(int resultado) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Carrega_Usuarios();
    void Escreve_Data();
    void Pergunta_Primeiro_Uso();
    void Completa_Usuario();
    void Enter_Apertado();
    void Recodifica_Senha(const QString& codUser, const QString& senha);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Senha> ui;
    KeyPreview* teclas_;
    TypeAhead usuarios_; // completion over List4's entries
};

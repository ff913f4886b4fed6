#pragma once

#include <QDialog>
#include <memory>

class QTimer;
class Variaveis;
namespace Ui {
class Frm_Inicial;
}

// The splash: reopens the database, asks for the login when the installation
// wants one, then hands the session to the main window and shows the tips.
class Frm_Inicial : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Inicial(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Inicial() override;

    QString Status() const;
    QTimer* Timer1() const { return timer1_; }
    QTimer* Timer2() const { return timer2_; }

    // The user cannot close the splash (Esc, Alt+F4, the window manager's close):
    // only its timers do.
    void reject() override {}

signals:
    // Sessao is final: the main window writes its user and level panels.
    void Sessao_Pronta();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Timer1_Timer();
    void Timer2_Timer();
    void Mostra_Dicas();
    bool Erro_Fatal(const class DbError& e);

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Inicial> ui;
    QTimer* timer1_;
    QTimer* timer2_;
};

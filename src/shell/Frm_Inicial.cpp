/*
 * Runs the start-up as a chain of timers. The constructor opens the database and starts Timer1;
 * Timer1_Timer asks for the login if one is needed and starts Timer2; Timer2_Timer announces the
 * session, closes the splash and shows the tips. A database error in the opening, the login check
 * or the tips goes to Erro_Fatal, which ends the program.
 */
#include "shell/Frm_Inicial.h"
#include "ui_Frm_Inicial.h"

#include "data/Lookups.h"
#include "shell/Frm_Senha.h"
#include "shell/Fucoes.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/WaitCursor.h"

#include <QTimer>

Frm_Inicial::Frm_Inicial(Variaveis& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx),
      ui(std::make_unique<Ui::Frm_Inicial>())
{
    ui->setupUi(this);
    // Palettes, not a style sheet: a style sheet would reach the login shown over it.
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    fundo.setColor(QPalette::WindowText, Qt::white);
    fundo.setColor(QPalette::Light, QColor(0x90, 0x90, 0x90));
    fundo.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
    setPalette(fundo);
    setAutoFillBackground(true);
    QPalette cinza = ui->lblVersao->palette();
    cinza.setColor(QPalette::WindowText, QColor(0xA0, 0xA0, 0xA0));
    ui->lblVersao->setPalette(cinza);
    setFixedSize(size());

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(ctx_.intervalos.Timer1);
    connect(timer1_, &QTimer::timeout, this, &Frm_Inicial::Timer1_Timer);
    timer2_ = new QTimer(this);
    timer2_->setObjectName(QStringLiteral("Timer2"));
    timer2_->setInterval(ctx_.intervalos.Timer2);
    connect(timer2_, &QTimer::timeout, this, &Frm_Inicial::Timer2_Timer);
    timer1_->start();

    WaitCursor::Ocupado();
    try {
        Abre_Base(ctx_);
    } catch (const DbError& e) {
        Erro_Fatal(e);
    }
}

Frm_Inicial::~Frm_Inicial() = default;

QString Frm_Inicial::Status() const
{
    return ui->lblStatus->text();
}

void Frm_Inicial::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    Centraliza_Form(this);
}

bool Frm_Inicial::Erro_Fatal(const DbError& e)
{
    // At start-up a database error ends the program.
    timer1_->stop();
    timer2_->stop();
    WaitCursor::Normal();
    // Both timers are stopped by now: the event loop of a message box could otherwise run
    // Timer1_Timer without an open database.
    ctx_.MsgBox(e.texto(), MessageService::Critical);
    ctx_.system->Encerra();
    // The constructor can come here before the dialog's own loop runs, so the close is queued for
    // that loop. It calls done() because reject() is empty in this class.
    QTimer::singleShot(0, this, [this] { done(Rejected); });
    return false;
}

void Frm_Inicial::Timer1_Timer()
{
    try {
        // Only a value of false asks for the login; true or no value goes straight on to Timer2.
        if (const auto login = Config_Login(*ctx_.Base)) {
            WaitCursor::Ocupado();
            if (!*login) {
                ui->lblStatus->setText(QStringLiteral("Requisitando Autorização ..."));
                // The login runs its own loop: Timer1 must not fire again meanwhile.
                timer1_->stop();
                if (ctx_.screens->open<Frm_Senha>(ctx_, this) != QDialog::Accepted) {
                    // The login has ended the program; nothing goes on without a session.
                    WaitCursor::Normal();
                    done(Rejected);
                    return;
                }
                ui->lblStatus->setText(QStringLiteral("Autenticando Usuário e Senha..."));
            }
        }
    } catch (const DbError& e) {
        Erro_Fatal(e);
        return;
    }
    timer1_->stop();
    timer2_->start();
}

void Frm_Inicial::Timer2_Timer()
{
    // Emitted before accept(), so the main window has its menus enabled before the tips appear.
    emit Sessao_Pronta();
    timer2_->stop();
    accept();
    Mostra_Dicas();
    WaitCursor::Normal();
}

void Frm_Inicial::Mostra_Dicas()
{
    try {
        // No value counts as false and shows no tips. The splash is hidden by now, so the tips
        // take its parent.
        if (Dicas_Proxima(*ctx_.Base).value_or(false))
            ctx_.screens->open(QStringLiteral("Frm_dicas"), ctx_, parentWidget());
    } catch (const DbError& e) {
        Erro_Fatal(e);
    }
}

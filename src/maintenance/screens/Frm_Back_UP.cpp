/*
 * Runs the backup dialog: it checks that a folder is chosen and a database is open, hands the work
 * to a worker thread and reports the result. but_gen_rpt_Click starts the task, Progresso follows
 * the codec meanwhile, and Termina ends the run on the window's thread. The worker leaves its
 * outcome in feito_ or falha_, which Termina reads once the thread has ended, so they need no
 * lock.
 */
#include "maintenance/screens/Frm_Back_UP.h"
#include "ui_Frm_Back_UP.h"

#include "maintenance/clsHuffman.h"
#include "maintenance/screens/BackgroundTask.h"
#include "maintenance/screens/BackupWork.h"
#include "maintenance/screens/Mostra_Falha.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "shell/frm_sel_path.h"
#include "toolkit/FixedScreen.h"

#include <QCloseEvent>

Frm_Back_UP::Frm_Back_UP(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Back_UP>()),
      codec_(new clsHuffman(this)), tarefa_(new BackgroundTask(this))
{
    ui->setupUi(this);
    ui->BT_Sair->setToolTip(QStringLiteral("Sair (ESC)"));
    connect(ui->Command1, &QPushButton::clicked, this, &Frm_Back_UP::Command1_Click);
    connect(ui->but_gen_rpt, &QPushButton::clicked, this, &Frm_Back_UP::but_gen_rpt_Click);
    // Emitted on the worker thread; delivered here in order, before the work's end.
    connect(codec_, &clsHuffman::Progress, this, &Frm_Back_UP::Progresso);

    Esconde_Progresso(ui->Label3, ui->ProgressBar1);
    adjustSize(); // the size its contents need, not the drawn one
    Monta_Tela(*this, {.buttons = {.sair = ui->BT_Sair}});
}

Frm_Back_UP::~Frm_Back_UP() = default;

bool Frm_Back_UP::Trabalhando() const
{
    return tarefa_->running();
}

void Frm_Back_UP::done(int resultado)
{
    // accept, reject and the window's close button all come through here, so one test covers them.
    // The accept in Termina passes because the task clears its running flag before calling back.
    if (Trabalhando())
        return;
    QDialog::done(resultado);
}

void Frm_Back_UP::Command1_Click()
{
    ctx_.screens->open<frm_sel_path>(ctx_, this, [this](frm_sel_path& seletor) {
        connect(&seletor, &frm_sel_path::Escolhido, this,
                [this](const QString& pasta) { ui->Text2->setText(pasta); });
    });
}

void Frm_Back_UP::but_gen_rpt_Click()
{
    if (Trabalhando())
        return;
    if (ui->Text2->text().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Selecione o local do Backup e clique no botao Criar Backup..."),
                    MessageService::Information, MessageService::Ok,
                    QStringLiteral("Selecionar local do Backup..."));
        return;
    }
    if (!ctx_.Base) {
        ctx_.MsgBox(QStringLiteral("Nenhuma base de dados está aberta."), MessageService::Critical);
        return;
    }
    ui->Label3->show();
    ui->ProgressBar1->show();
    ui->Label3->setText(QStringLiteral("Iniciando backup..."));
    ui->but_gen_rpt->setEnabled(false);
    // Both are emptied before the thread starts, because Termina tells success from failure by
    // which one is set; a leftover would report an earlier run.
    feito_.reset();
    falha_.reset();
    // The service opens connections of its own on the worker thread: the program's stay here.
    auto servico = Servico_Da_Base(ctx_);
    // Read from the widget here, on the window's thread, and captured by value, as the worker must
    // not touch the widgets.
    const QString pasta = ui->Text2->text();
    tarefa_->start(
        [this, servico, pasta] {
            falha_ = Executa_Trabalho([&] { feito_ = servico->Backup(pasta, *codec_); });
        },
        [this] { Termina(); });
}

void Frm_Back_UP::Progresso(qint16 Procent)
{
    ui->Label3->setText(QStringLiteral("compactando base de dados"));
    ui->ProgressBar1->setValue(Procent);
    // Tests the bar and not Procent, since setValue ignores a number outside the bar's range. At
    // 100 the compression is over but the work is not, so the label names the step that follows.
    if (ui->ProgressBar1->value() == 100)
        ui->Label3->setText(QStringLiteral("Salvando base de dados..."));
}

// Records the finished backup in the history. A database error is shown and returned as false but
// does not undo the backup, which is already on disk.
bool Frm_Back_UP::Grava_Historico()
{
    try {
        // The clock is read once, so date and time belong to the same moment even around midnight.
        const QDateTime agora = ctx_.clock->now();
        ctx_.Base->Consulta_Nomeada(
            QStringLiteral("SP_Historico_INC"),
            {{QStringLiteral("pdata"), agora.date().toString(QStringLiteral("dd/MM/yyyy"))},
             {QStringLiteral("PHora"), agora.time().toString(QStringLiteral("HH:mm:ss"))},
             {QStringLiteral("Puser"), ctx_.Sessao.Usuario},
             {QStringLiteral("pcaminho"), ui->Text2->text().trimmed()}},
            Run::Action);
        return true;
    } catch (const DbError& e) {
        ctx_.MsgBox(
            QStringLiteral("O BACKUP foi gravado, mas não foi registrado no histórico:\r\n") +
                e.texto(),
            MessageService::Critical);
        return false;
    }
}

void Frm_Back_UP::Termina()
{
    ui->ProgressBar1->setValue(0);
    if (feito_) {
        // Only a backup complete on disk is told as done, and only then recorded.
        ctx_.MsgBox(clsHuffman::Mensagem_Sucesso(), MessageService::Information);
        Grava_Historico();
    } else if (falha_) {
        Mostra_Falha(ctx_, *falha_);
    }
    // Raised before accept, so receivers run while the dialog is still open.
    emit Terminado();
    accept();
}

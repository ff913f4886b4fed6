/*
 * Lets the user pick a backup file by drive, folder and name, and restores it into the open
 * database on a worker thread. Drive and tree changes go through Dir1_Change, which keeps the
 * folder in pasta_ and refills the file list. A chosen file's full path is kept in Label1_1, where
 * CMD_RESTORE_Click reads it back. The worker sets restaurado_ or falha_, and Termina reads them
 * after the thread has ended and refreshes what the program had loaded.
 */
#include "maintenance/screens/Frm_Restore.h"
#include "ui_Frm_Restore.h"

#include "data/Location.h"
#include "maintenance/backup/BackupFolder.h"
#include "maintenance/clsHuffman.h"
#include "maintenance/screens/BackgroundTask.h"
#include "maintenance/screens/BackupWork.h"
#include "maintenance/screens/Mostra_Falha.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

Frm_Restore::Frm_Restore(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Restore>()),
      codec_(new clsHuffman(this)), tarefa_(new BackgroundTask(this))
{
    ui->setupUi(this);
    ui->BT_Sair->setToolTip(QStringLiteral("Sair (ESC)"));

    pastas_ = Monta_Arvore_Pastas(*ui->Dir1, *ui->Drive1);
    // Remembered as the place Sem_Acesso falls back to when another drive or folder cannot be
    // read.
    primeiroDrive_ = ui->Drive1->itemText(0);

    // textActivated fires only on a choice by the user, so the setCurrentIndex in Sem_Acesso does
    // not come back into Drive1_Change.
    connect(ui->Drive1, &QComboBox::textActivated, this, &Frm_Restore::Drive1_Change);
    // Must follow Monta_Arvore_Pastas: a view gets its selection model together with its model,
    // and a connection made earlier would be to the wrong object.
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) { Dir1_Change(pastas_->filePath(atual)); });
    // The tree fills in the background: the folder is shown once its branch has been read.
    connect(pastas_, &QFileSystemModel::directoryLoaded, this, &Frm_Restore::Mostra_Pasta);
    // A file is chosen by the mouse or by the arrow keys, as in the users' file lists.
    connect(ui->File1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        // The item is null when the list is emptied, as Dir1_Change does on each new folder.
        if (item)
            File1_Click(item->text());
    });
    // Covers a click on the item that is already current, which raises no change. It is needed
    // when the same drive is chosen again: Drive1_Change clears the path, but the list and its
    // current item stay.
    connect(ui->File1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { File1_Click(item->text()); });
    connect(ui->CMD_RESTORE, &QPushButton::clicked, this, &Frm_Restore::CMD_RESTORE_Click);
    connect(codec_, &clsHuffman::Progress, this, &Frm_Restore::Progresso);

    Esconde_Progresso(ui->Label3, ui->ProgressBar1);
    Dir1_Change(QDir::rootPath());
    adjustSize(); // the size its contents need, not the drawn one
    Monta_Tela(*this, {.buttons = {.sair = ui->BT_Sair}, .enterAsTab = false});
}

Frm_Restore::~Frm_Restore() = default;

QString Frm_Restore::Arquivo() const
{
    return ui->Label1_1->text();
}

QStringList Frm_Restore::Arquivos() const
{
    QStringList nomes;
    for (int i = 0; i < ui->File1->count(); ++i)
        nomes << ui->File1->item(i)->text();
    return nomes;
}

bool Frm_Restore::Trabalhando() const
{
    return tarefa_->running();
}

void Frm_Restore::done(int resultado)
{
    // Blocks each way of closing the dialog while the restore runs. Termina can still accept, as
    // the task is no longer running by then.
    if (Trabalhando())
        return;
    QDialog::done(resultado);
}

void Frm_Restore::Sem_Acesso()
{
    ctx_.MsgBox(QStringLiteral("Pasta sem acesso ..."), MessageService::Information,
                MessageService::Ok, QStringLiteral("Drive sem acesso ..."));
    ui->Drive1->setCurrentIndex(0);
    // Cannot loop: Dir1_Change does not call Sem_Acesso for the first drive itself, even if that
    // one is unreadable.
    Dir1_Change(QDir::fromNativeSeparators(primeiroDrive_));
}

void Frm_Restore::Drive1_Change(const QString& drive)
{
    // Cleared before the tests, so a failed change of drive does not leave the earlier file ready
    // to be restored.
    ui->Label1_1->clear();
    const QDir raiz(QDir::fromNativeSeparators(drive));
    if (!raiz.exists() || !raiz.isReadable()) {
        Sem_Acesso();
        return;
    }
    Dir1_Change(raiz.absolutePath());
}

void Frm_Restore::Dir1_Change(const QString& pasta)
{
    const QDir dir(pasta);
    if (!pasta_.isEmpty() && dir.absolutePath() == pasta_)
        return; // the tree catching up with the folder already shown
    ui->Label1_1->clear();
    if (!dir.exists() || !dir.isReadable()) {
        // The first drive is always readable; anything else falls back to it.
        if (QDir(QDir::fromNativeSeparators(primeiroDrive_)) != dir)
            Sem_Acesso();
        return;
    }
    // Set before Mostra_Pasta, whose setCurrentIndex makes the tree report the new folder and
    // re-enter Dir1_Change. That call finds the same path and returns at the top; otherwise the
    // folder would be processed twice.
    pasta_ = dir.absolutePath();
    Mostra_Pasta();
    ui->File1->clear();
    // "*.BK" in any letter case, as the users' file lists showed them.
    for (const QString& nome : dir.entryList(QDir::Files | QDir::Readable, QDir::Name))
        if (nome.endsWith(QStringLiteral(".bk"), Qt::CaseInsensitive))
            ui->File1->addItem(nome);
}

void Frm_Restore::Mostra_Pasta()
{
    const QModelIndex indice = pastas_->index(pasta_);
    // Happens while the model has no entry for the folder yet; directoryLoaded calls this again
    // when more has been read.
    if (!indice.isValid())
        return;
    // Expanding a branch reads it; each branch read calls this again, one level deeper.
    for (QModelIndex acima = indice.parent(); acima.isValid(); acima = acima.parent())
        ui->Dir1->expand(acima);
    // Skipped when already current, because this also runs for each branch that loads.
    if (ui->Dir1->currentIndex() != indice)
        ui->Dir1->setCurrentIndex(indice);
    ui->Dir1->scrollTo(indice);
}

void Frm_Restore::File1_Click(const QString& nome)
{
    QString caminho = QDir::toNativeSeparators(pasta_);
    if (!caminho.endsWith(QDir::separator()))
        caminho += QDir::separator();
    ui->Label1_1->setText(caminho + nome);
}

void Frm_Restore::CMD_RESTORE_Click()
{
    if (Trabalhando())
        return;
    if (Arquivo().isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Selecione o arquivo de backup e clique no botão restaurar..."),
                    MessageService::Information, MessageService::Ok,
                    QStringLiteral("Selecione o caminho ..."));
        return;
    }
    if (!ctx_.Base) {
        ctx_.MsgBox(QStringLiteral("Nenhuma base de dados está aberta."), MessageService::Critical);
        return;
    }
    // The label shows the path in the system's form; Qt's file functions take forward slashes on
    // any platform.
    const QString arquivo = QDir::fromNativeSeparators(Arquivo());
    // Without its .sha256 only the codec's one-byte checksum vouches for the file.
    const bool semSoma = !QFileInfo::exists(BackupFolder::sha256De(arquivo));
    if (semSoma &&
        ctx_.MsgBox(QStringLiteral("O arquivo de backup não tem soma SHA-256 (%1.sha256): não é "
                                   "possível ter certeza de que ele não está danificado.\n"
                                   "Deseja restaurar assim mesmo?")
                        .arg(QFileInfo(arquivo).fileName()),
                    MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Mensagem de Sistema")) != MessageService::AnswerYes)
        return;
    // Asked last, because a yes here already ends the other connections. After it nothing more can
    // be cancelled, so no one is disconnected for a restore the user then gives up.
    if (!Confirma_Outras_Conexoes())
        return;
    ui->ProgressBar1->show();
    ui->Label3->show();
    ui->CMD_RESTORE->setEnabled(false);
    // Both outcomes are reset before the thread starts, so Termina cannot read those of an earlier
    // run.
    restaurado_ = false;
    falha_.reset();
    // The program's connections stay open: the new data reaches them through the engine.
    auto servico = Servico_Da_Base(ctx_);
    tarefa_->start(
        [this, servico, arquivo, semSoma] {
            falha_ = Executa_Trabalho([&] {
                // semSoma is true only when the file had no checksum beside it and the user agreed
                // to go on.
                servico->Restore(arquivo, *codec_, semSoma);
                // Reached only if Restore did not throw; on an exception it stays false and falha_
                // holds the reason.
                restaurado_ = true;
            });
        },
        [this] { Termina(); });
}

// Returns true when the restore may go on: there are no other connections, or the user agreed and
// they were ended. A failure to list or to end them stops the restore.
bool Frm_Restore::Confirma_Outras_Conexoes()
{
    std::vector<Location::Conexao> outras;
    if (!Protegido(ctx_,
                   [&] { outras = Location::outrasConexoes(*ctx_.Base, {ctx_.Report.get()}); }))
        return false;
    if (outras.empty())
        return true;
    const auto resposta = ctx_.MsgBox(
        QStringLiteral("A restauração encerra estas conexões com a base de dados:\n\n%1\n\nO "
                       "que não foi salvo nelas se perde. Deseja restaurar mesmo assim?")
            .arg(Location::textos(outras).join(u'\n')),
        MessageService::Question, MessageService::YesNo, QStringLiteral("Mensagem de Sistema"));
    if (resposta != MessageService::AnswerYes)
        return false;
    // Passes on the same list the user was shown, so a connection opened while the question was on
    // screen is not in it.
    return Protegido(ctx_, [&] { Location::encerra(*ctx_.Base, outras); });
}

void Frm_Restore::Progresso(qint16 Procent)
{
    ui->Label3->setText(QStringLiteral("Descompactando base de dados"));
    ui->ProgressBar1->setValue(Procent);
    // Decompression is over at 100, but the data still has to be loaded, so the label moves on to
    // that step.
    if (ui->ProgressBar1->value() == 100)
        ui->Label3->setText(QStringLiteral("Restaurando base de dados ..."));
}

void Frm_Restore::Termina()
{
    // Tested before falha_, so the refresh below happens only when the data was really replaced.
    if (restaurado_) {
        // The stored queries and the lists read before may have changed with the data.
        for (Database* base : {ctx_.Base.get(), ctx_.Report.get()})
            if (base)
                base->reloadCatalogue();
        // An empty list holds nothing out of date, so it is reloaded only when it has entries. A
        // failure here does not stop the dialog from closing.
        if (!ctx_.Descricoes.isEmpty())
            Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    } else if (falha_) {
        Mostra_Falha(ctx_, *falha_, windowTitle());
    }
    ui->ProgressBar1->setValue(0);
    // Sent on success and on failure alike, after the messages and before the dialog closes.
    emit Terminado();
    accept();
}

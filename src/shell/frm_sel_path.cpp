/*
 * Lets the user pick a folder from a drive list and a folder tree, with Label1_1 holding the
 * current choice. Drive and tree changes both end in Dir1_Change, which writes that label; OK
 * reads it back through Caminho, emits Escolhido and accepts the dialog.
 */
#include "shell/frm_sel_path.h"
#include "ui_frm_sel_path.h"

#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/FolderTree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>

frm_sel_path::frm_sel_path(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::frm_sel_path>())
{
    ui->setupUi(this);
    pastas_ = Monta_Arvore_Pastas(*ui->Dir1, *ui->Drive1);

    primeiroDrive_ = ui->Drive1->itemText(0);

    // textActivated fires only when the user picks an entry, so the setCurrentIndex(0) in
    // Drive1_Change does not call it again.
    connect(ui->Drive1, &QComboBox::textActivated, this, &frm_sel_path::Drive1_Change);
    connect(ui->Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& atual) { Dir1_Change(pastas_->filePath(atual)); });
    connect(ui->cmdOk, &QPushButton::clicked, this, [this] {
        emit Escolhido(Caminho());
        accept();
    });

    Dir1_Change(QDir::rootPath());
    Monta_Tela(*this, {.closeBox = false});
}

frm_sel_path::~frm_sel_path() = default;

QString frm_sel_path::Caminho() const
{
    return ui->Label1_1->text();
}

void frm_sel_path::Drive1_Change(const QString& drive)
{
    const QDir raiz(QDir::fromNativeSeparators(drive));
    if (!raiz.exists() || !raiz.isReadable()) {
        ctx_.MsgBox(QStringLiteral("Não posso acesar o drive ..."), MessageService::Information,
                    MessageService::Ok, QStringLiteral("Drive sem acesso ..."));
        ui->Drive1->setCurrentIndex(0);
        Dir1_Change(QDir::fromNativeSeparators(primeiroDrive_));
        return;
    }
    Dir1_Change(raiz.absolutePath());
}

void frm_sel_path::Dir1_Change(const QString& pasta)
{
    const QModelIndex indice = pastas_->index(pasta);
    // Moving the tree's current index fires currentChanged, which calls this method again; the
    // comparison stops that second pass, because the index is already current by then.
    if (indice.isValid() && ui->Dir1->currentIndex() != indice) {
        ui->Dir1->setCurrentIndex(indice);
        ui->Dir1->scrollTo(indice);
    }
    ui->Label1_1->setText(QDir::toNativeSeparators(pasta));
}

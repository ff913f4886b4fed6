#pragma once

#include "maintenance/backup/BackupError.h"
#include "maintenance/backup/BackupService.h"

#include <QDialog>
#include <memory>
#include <optional>

class BackgroundTask;
class QFileSystemModel;
class clsHuffman;
class Variaveis;
namespace Ui {
class Frm_Restore;
}

// Turns a backup file the user picks back into the database in use.
class Frm_Restore : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Restore(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Restore() override;

    // The chosen backup file, as Label1(1) shows it ("" = none).
    QString Arquivo() const;
    // The backup files the list shows for the current folder.
    QStringList Arquivos() const;
    void Drive1_Change(const QString& drive);
    void Dir1_Change(const QString& pasta);
    void File1_Click(const QString& nome);
    void CMD_RESTORE_Click();
    bool Trabalhando() const;
    // Closing is refused while the restore runs.
    void done(int resultado) override;

signals:
    // The restore ended (done or refused) and its messages were shown.
    void Terminado();

private:
    void Progresso(qint16 Procent);
    void Termina();
    void Sem_Acesso();
    void Mostra_Pasta(); // the tree shows the folder of the file list
    // Other workstations on the data: named, asked, and their connections ended. False when
    // the user says no.
    bool Confirma_Outras_Conexoes();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Restore> ui;
    QFileSystemModel* pastas_;
    QString pasta_;
    QString primeiroDrive_;
    clsHuffman* codec_;
    BackgroundTask* tarefa_;
    bool restaurado_ = false;
    std::optional<BackupError> falha_;
};

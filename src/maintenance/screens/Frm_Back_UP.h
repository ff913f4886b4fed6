#pragma once

#include "maintenance/backup/BackupError.h"
#include "maintenance/backup/BackupService.h"

#include <QDialog>
#include <memory>
#include <optional>

class BackgroundTask;
class clsHuffman;
class Variaveis;
namespace Ui {
class Frm_Back_UP;
}

// Backs the database in use up into tarvo_Backup.bk of a folder the user picks.
class Frm_Back_UP : public QDialog {
    Q_OBJECT
public:
    explicit Frm_Back_UP(Variaveis& ctx, QWidget* parent = nullptr);
    ~Frm_Back_UP() override;

    void Command1_Click();
    void but_gen_rpt_Click();
    bool Trabalhando() const;
    // Closing is refused while the backup runs.
    void done(int resultado) override;

signals:
    // The backup ended (done or failed) and its messages were shown.
    void Terminado();

private:
    void Progresso(qint16 Procent);
    void Termina();
    bool Grava_Historico();

    Variaveis& ctx_;
    std::unique_ptr<Ui::Frm_Back_UP> ui;
    clsHuffman* codec_;
    BackgroundTask* tarefa_;
    std::optional<BackupService::Backup_Feito> feito_;
    std::optional<BackupError> falha_;
};

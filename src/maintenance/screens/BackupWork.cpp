/*
 * Holds the service set-up, error capture and progress display shared by the backup and restore
 * screens.
 */
#include "maintenance/screens/BackupWork.h"

#include "data/Database.h"
#include "data/Settings.h"
#include "maintenance/backup/BackupService.h"
#include "shell/Variaveis.h"

#include <QWidget>

std::shared_ptr<BackupService> Servico_Da_Base(Variaveis& ctx)
{
    // Shared ownership lets the worker's lambda keep the service alive until the work ends.
    return std::make_shared<BackupService>(
        ctx.Base->target(),
        ctx.settings ? ctx.settings->value(QStringLiteral("postgresql/password")).toString()
                     : QString(),
        ctx.Pasta_Programa);
}

std::optional<BackupError> Executa_Trabalho(const std::function<void()>& trabalho)
{
    try {
        trabalho();
        return std::nullopt;
    } catch (const BackupError& e) {
        // A BackupError keeps its own kind and other standard exceptions become Database errors.
        // None of these may escape, since an exception leaving a thread's function ends the
        // program.
        return e;
    } catch (const std::exception& e) {
        return BackupError(BackupError::Database, QString::fromLocal8Bit(e.what()));
    }
}

void Esconde_Progresso(QWidget* rotulo, QWidget* barra)
{
    for (QWidget* w : {rotulo, barra}) {
        QSizePolicy politica = w->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        w->setSizePolicy(politica);
        w->hide();
    }
}

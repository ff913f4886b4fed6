/*
 * Picks the icon for a backup failure; every branch shows the error's own message with an Ok
 * button.
 */
#include "maintenance/screens/Mostra_Falha.h"

#include "maintenance/backup/BackupError.h"
#include "shell/Variaveis.h"

void Mostra_Falha(Variaveis& ctx, const BackupError& falha, const QString& titulo)
{
    // Tested before the kind, so a drive that isn't ready keeps its exclamation icon.
    if (falha.codec() && falha.codec()->driveNotReady())
        ctx.MsgBox(falha.message(), MessageService::Exclamation, MessageService::Ok, titulo);
    else if (falha.kind() == BackupError::Codec)
        ctx.MsgBox(falha.message(), MessageService::NoIcon, MessageService::Ok, titulo);
    else
        ctx.MsgBox(falha.message(), MessageService::Critical, MessageService::Ok, titulo);
}

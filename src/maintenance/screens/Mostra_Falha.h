#pragma once

#include <QString>

class BackupError;
class Variaveis;

// Tells the user why a backup or restore did not happen: the codec's own errors as the codec
// shows them (the warning icon for a missing medium, else no icon), the others as errors.
void Mostra_Falha(Variaveis& ctx, const BackupError& falha, const QString& titulo = {});

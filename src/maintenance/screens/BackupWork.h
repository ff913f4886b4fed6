#pragma once

#include "maintenance/backup/BackupError.h"

#include <functional>
#include <memory>
#include <optional>

class BackupService;
class QWidget;
class Variaveis;

// What the backup and restore screens share around the service.

// The service on the database the program has open (never a default file).
std::shared_ptr<BackupService> Servico_Da_Base(Variaveis& ctx);

// Runs the work (on the worker thread): the failure to show, if it threw.
std::optional<BackupError> Executa_Trabalho(const std::function<void()>& trabalho);

// The status label and the progress bar, hidden until the work starts, with their room
// kept: the window has a fixed size.
void Esconde_Progresso(QWidget* rotulo, QWidget* barra);

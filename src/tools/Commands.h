#pragma once

#include <QStringList>

// tarvo-admin sub-commands; args exclude the command name. Each returns the exit code.
int Comando_Create(const QStringList& args);
int Comando_Check(const QStringList& args);
int Comando_Encode(const QStringList& args);
int Comando_Decode(const QStringList& args);
int Comando_Migrate(const QStringList& args);

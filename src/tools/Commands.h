#pragma once

#include <QStringList>

// tarvo-admin sub-commands; args exclude the command name. Each returns the exit code.
int Comando_Create(const QStringList& args);
int Comando_Check(const QStringList& args);
int Comando_Encode(const QStringList& args);
int Comando_Decode(const QStringList& args);
// Builds its own (display-free) GUI application for the fonts; argv as main got it.
int Comando_Print(int argc, char** argv);
int Comando_Backup(const QStringList& args);
int Comando_Restore(const QStringList& args);
int Comando_Migrate(const QStringList& args);
int Comando_Locate(const QStringList& args);
// The lists as spreadsheets; the registries from CSV files.
int Comando_Export(const QStringList& args);
int Comando_Import(const QStringList& args);
// print etiquetas ...: sheets of labels with bar codes (args after "etiquetas").
int Imprime_Etiquetas(const QStringList& args);

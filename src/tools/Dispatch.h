#pragma once

#include <QStringList>
#include <span>

// One command of tarvo-admin: its name and what runs it (the arguments after the name).
struct Entrada {
    const char* nome;
    int (*rodar)(const QStringList&);
};

// Words that Roda_Linha answers itself, whatever commands a program holds: help and the version.
bool Palavra_Geral(const char* palavra);

// tarvo-admin's command line after the program's name, as both its programs read it: help, the
// version, or the command of entradas that args names (with its --help and --quiet); a missing or
// unknown command is a wrong command line. Returns the exit status.
int Roda_Linha(QStringList args, std::span<const Entrada> entradas);

#pragma once

#include <QString>

// One workstation of the soak: a random day of work through the save steps and reads the screens
// use, on its own connection, until the deadline (ms since the epoch); every save journaled.
struct WorkstationArgs {
    int id = 0;
    QString target;
    QString journal;
    QString workFolder;
    qint64 deadline = 0;
    quint32 seed = 0;
};
int runWorkstation(const WorkstationArgs& a);

// The kind of an error as the soak counts it: "recusa: ..." is one of the program's own rules,
// "conexão: ..." the message for an action the server's going away broke, "falha: ..." a failure.
class DbError;
QString errorKind(const DbError& e, bool postgres);

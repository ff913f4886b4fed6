#pragma once

#include <QString>

// Where the program folder (rede.ini, tarvo.conf, the default tarvo.mdb) is, from what
// the machine says. Kept apart from the lookups so that each rule is tested by itself.
struct ProgramFolderFacts {
    QString home;          // TARVO_HOME, as set (may be relative)
    QString workingFolder; // against which a relative TARVO_HOME is read
    QString executableFolder;
    bool executableFolderWritable = false;
    bool installed = false; // the executable sits in the installation's bin folder
    QString sharedHome;     // [paths] home of the machine-wide settings file
    QString userDataFolder; // the user's data folder
};

// TARVO_HOME when set; else the executable's folder when it is a folder of its own (a
// build tree, a copied folder); else, for an installed program, the machine-wide folder
// when one is named, or the user's data folder.
QString Escolhe_Pasta_Programa(const ProgramFolderFacts& facts);

// For a program started in another's place (tarvo-admin's full command program): the folder of
// the program the user ran, taken as the executable's folder from then on.
void Define_Pasta_Executavel(const QString& pasta);

// The facts of this process. The machine-wide settings file is /etc/tarvo/tarvo.conf.
ProgramFolderFacts Fatos_Pasta_Programa();

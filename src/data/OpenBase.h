#pragma once

#include "data/Database.h"

#include <QString>
#include <memory>

class Settings;

// The program folder (see ProgramFolder.h).
QString Pasta_Programa();

// rede.ini of that folder, found without regard to the case of its name.
QString Arquivo_Rede(const QString& pastaPrograma);

struct BaseAberta {
    QString caminho;                  // Caminho_Base
    std::unique_ptr<Database> base;   // Base
    std::unique_ptr<Database> report; // the report connection, same data
};

// The data half of Abre_Base: Caminho from rede.ini in the folder (empty means
// tarvo.mdb there), both connections opened shared, SP_SENHA required.
// Throws DbError (a missing file, not a data file, no SP_SENHA).
BaseAberta Abre_Base_Dados(const QString& pastaPrograma, const Settings& settings);

#pragma once

#include <QString>
#include <memory>

class Database;

// The data a command works on: --database ALVO, else the program's own as it opens it
// (rede.ini of the program folder). Throws DbError.
std::unique_ptr<Database> Base_Do_Comando(const QString& alvo);

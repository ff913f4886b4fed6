/*
 * Opens the database a command works on, reading tarvo.conf from the program folder first because
 * both ways of opening take its settings.
 */
#include "tools/CommandBase.h"

#include "data/Database.h"
#include "data/OpenBase.h"
#include "data/Settings.h"

#include <QDir>

std::unique_ptr<Database> Base_Do_Comando(const QString& alvo)
{
    const Settings settings(QDir(Pasta_Programa()).filePath(QStringLiteral("tarvo.conf")));
    if (alvo.isEmpty())
        return std::move(Abre_Base_Dados(Pasta_Programa(), settings).report);
    return Database::open(alvo, settings.senhaPostgres());
}

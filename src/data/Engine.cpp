/*
 * Chooses the engine from the target's prefix alone, ignoring case; any other text, even an empty
 * one, means SQLite.
 */
#include "data/Engine.h"

#include <QString>

Engine engineOf(const QString& target)
{
    return target.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
                   target.startsWith(u"postgres://", Qt::CaseInsensitive)
               ? Engine::PostgreSQL
               : Engine::SQLite;
}

bool isPostgres(const QString& target)
{
    return engineOf(target) == Engine::PostgreSQL;
}

#pragma once

#include "data/DbError.h"

#include <libpq-fe.h>
#include <sqlite3.h>

class Database;

// The errors of the engines' own interfaces, as the data layer reports them.
DbError sqliteError(sqlite3* h);
DbError postgresError(Database& base, PGconn* c, const PGresult* r);

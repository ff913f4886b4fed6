#pragma once

class QString;

enum class Engine { SQLite, PostgreSQL };

// The engine a target names: PostgreSQL for a postgresql:// (or postgres://) URL, else SQLite
// (a file path).
Engine engineOf(const QString& target);
bool isPostgres(const QString& target);

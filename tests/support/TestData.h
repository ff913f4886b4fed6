#pragma once

#include "data/Database.h"

#include <QString>
#include <memory>

// Fresh data files for tests: the full schema, the stored-query catalogue and the
// first rows (ADMIN with code 1, password "admin"), in a file under folder.
// Fast: the PBKDF2 iterations are kept low for tests.
QString Cria_Base_Teste(const QString& folder,
                        const QString& fileName = QStringLiteral("tarvo.mdb"), bool demo = false);
std::unique_ptr<Database> Abre_Base_Teste(const QString& path);

// The PostgreSQL server of the test run, from TARVO_PG_URL (a server the test
// fixture started); empty when none is running.
QString Servidor_Postgres();
// A new empty database on that server, with the schema and first rows; its URL.
QString Cria_Base_Postgres(const QString& name, bool demo = false);
// A new database on that server with nothing in it (for tarvo-admin create); its URL.
QString Base_Postgres_Vazia(const QString& name);
// A new Tarvo database on that server owned by role tarvo_pw, which must give its password
// (*senha receives it); its URL, without the password. Empty when the run has no server.
QString Cria_Base_Postgres_Senha(const QString& name, QString* senha);

// A statement run on a SQLite file by another process (the sqlite3 shell), which does not wait
// for the file: empty when it was done, else what the shell said (e.g. "database is locked").
QString Grava_Em_Outro_Processo(const QString& arquivo, const QString& sql);

#pragma once

#include <QDate>
#include <QString>

// Makes a new data file of this program: its tables, stored queries and first rows, and
// the account ADMIN with the password already in its stored form (plus the sample
// registries and documents when demo). A file is built under a temporary name in its
// folder and renamed into place only when complete, so that an interrupted creation
// leaves no half-made file; an existing file is never replaced. A postgresql:// target
// must be an empty database and is filled in one transaction. Throws DbError.
void Cria_Base_Dados(const QString& alvo, const QString& senhaAdminCodificada, bool demo,
                     const QDate& hoje, const QString& senhaPostgres = {});

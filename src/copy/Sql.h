#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Database;

// One of the copier's own statements on db, forward only, values bound in order. Throws DbError.
QSqlQuery runSql(Database& db, const QString& sql, const QVariantList& binds = {});

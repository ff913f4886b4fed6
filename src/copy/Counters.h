#pragma once

#include "copy/Tables.h"

class Database;

// The identity counter of a copied table, once its rows are in: at least the largest code of the
// rows and the highest the source's counter ever gave, so that codes of deleted records are not
// given again. Throws DbError.
void restoreCounter(Database& from, Database& to, const TableLayout& table);

#pragma once

class Database;

// The stock ledger's and the physical count's tables, indexes and triggers, in the caller's
// transaction. Throws DbError.
void Cria_Livro_Estoque(Database& base);
// Gives a data file made before the stock ledger its tables, with one opening row per
// material holding its balance at that moment (no earlier history is invented); a file whose
// ledger has no order table by material (StockIndex.h) gets it, filled from the ledger, and on
// SQLite loses the ledger's own index by material. Nothing is written to a file that has them.
// One transaction; true when it changed the file.
bool Alinha_Livro_Estoque(Database& base);

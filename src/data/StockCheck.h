#pragma once

#include "data/Rows.h"

#include <QStringList>

class Database;

// The materials whose Saldo_Atual disagrees with the documents: the balance last typed
// on the registry, plus receipt lines, minus withdrawal lines still out, minus one per
// defective record. Fields: COD_MAT, descricao, Saldo_Atual, Saldo_Esperado.
Rows Saldos_Divergentes(Database& base);

// The same as lines a check reports, one per material (empty when every balance agrees).
QStringList Confere_Saldos(Database& base);
// The materials whose Saldo_Atual disagrees with the stock ledger: with the balance after of
// its last row, or with the sum of its quantities. Fields: COD_MAT, descricao, Saldo_Atual,
// Ultimo_Saldo, Soma_Livro.
Rows Livro_Divergente(Database& base);
// The ledger's order table by material (StockIndex.h) against the ledger: every row up to the
// mark there once under its key, nothing else. Each row missing, extra or with another key, in
// the words of tarvo-admin check. Throws DbError.
QStringList Confere_Ordem_Livro(Database& base);
// Those materials and Confere_Ordem_Livro's findings in the words of tarvo-admin check, one
// text each.
QStringList Confere_Livro(Database& base);

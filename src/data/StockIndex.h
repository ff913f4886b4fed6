#pragma once

#include <QString>
#include <QtGlobal>

class Database;

// The stock ledger's order by material on SQLite (livro_estoque_ordem), kept out of the saves'
// transactions: a save appends its ledger rows only, and the key of every row above the mark
// (livro_estoque_indexado.ate, the tail) is merged in later, in bulk and in key order. The
// card's queries read the merged rows and the tail together, so nothing read depends on when
// the merge runs. PostgreSQL keeps its own index on the ledger and never merges.

// The mark as a scalar subquery, for the program's own SQL texts.
QString Marca_Do_Livro();

// The tail at which a save asks for a merge (rows).
constexpr int Cauda_Livro_Padrao = 4000;
int Cauda_Livro();
// For a test or the bench: another threshold for this process (1: after every save).
void Define_Cauda_Livro(int linhas);

// The rows of the tail (ids above the mark). Throws DbError.
qint64 Cauda_Do_Livro(Database& base);
// Merges the whole tail in one write transaction (nested in the caller's, if any) and moves the
// mark to the ledger's last id. Nothing on PostgreSQL. Returns the rows merged. Throws DbError.
qint64 Indexa_Livro(Database& base);

// After a commit that appended ledger rows: when the tail has reached the threshold, the merge
// runs on a worker thread with a connection of its own, so the save returns at once. Requests
// for a file already waiting coalesce; a failed merge is left to the next request (a crash
// loses nothing: the next merge takes the whole tail).
void Pede_Indexacao(const QString& alvo);
// Waits until no merge is waiting or running (tests, the bench, a program closing its file).
void Espera_Indexacao();

// What the worker has done in this process: merges, rows, time and data pages written.
struct Indexacoes {
    qint64 vezes = 0;
    qint64 linhas = 0;
    double ms = 0;
    qint64 paginas = 0;
    int falhas = 0;
};
Indexacoes Indexacoes_Feitas();
// The data pages a SQLite connection has written so far.
int Paginas_Gravadas(Database& base);

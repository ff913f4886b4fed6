#pragma once

#include "data/Quantity.h"

#include <QString>
#include <QStringList>
#include <vector>

class QDateTime;

class Database;

// What changed a balance, as the stock ledger (livro_estoque.tipo) records it.
enum class Lancamento {
    Abertura,        // the balance a file had when it first got the ledger
    Entrada,         // a receipt line
    Estorno_Entrada, // a re-saved receipt takes its stored lines back
    Retirada,        // a withdrawal line (a re-save moves the difference)
    Devolucao,       // a withdrawal line returned
    Reabertura,      // a returned line reopened
    Defeito,         // a defective record (and the unit moving with a change of material)
    Cadastro,        // a balance typed on the materials registry
    Inventario,      // a posted physical count
};

// The code stored in livro_estoque.tipo ("ENTRADA", ...) and its name on screen and paper.
QString Codigo_Lancamento(Lancamento tipo);
QString Nome_Lancamento(const QString& codigo);

// livro_estoque.quando: local time as "YYYY-MM-DD HH:MM:SS", which sorts as time does.
QString Momento_Livro(const QDateTime& quando);
QDateTime Le_Momento_Livro(const QString& texto);

// The document and line a change comes from (documento empty when it has none).
struct Origem {
    Lancamento tipo;
    QString documento = {};
    int linha = 0;
};

// The one place that changes a material's Saldo_Atual: the balance moves by qtd (signed) and
// one ledger row records when, who (the connection's Autor), the material, the quantity, the
// origin and the balance after, in the caller's transaction. A material that does not exist
// changes nothing. Throws DbError.
// Before a save moves any balance: the balance rows of these materials (codes as typed; repeats
// and blanks ignored) locked at once in material-code order, so that two saves touching the same
// materials in another order wait for each other instead of deadlocking. SQLite's saves hold
// the whole file already.
void Trava_Saldos(Database& base, const QStringList& codigos);
void Soma_Saldo(Database& base, const QString& cod_mat, Quantity qtd, const Origem& origem);
// Many changes of Soma_Saldo at once (a document's lines): two statements whatever their number.
// The ledger rows follow the order given, each balance after counting the changes before it;
// zero quantities are skipped. The caller locks the balances first (Trava_Saldos).
struct Movimento {
    QString cod_mat;
    Quantity qtd;
    Origem origem;
};
void Soma_Saldos(Database& base, const std::vector<Movimento>& movimentos);
void Subtrai_Saldo(Database& base, const QString& cod_mat, Quantity qtd, const Origem& origem);
// Sets the balance (the registry's typed balance, a count): the difference goes through
// Soma_Saldo, and the typed base of the balance check moves with it. Returns the difference.
Quantity Define_Saldo(Database& base, const QString& cod_mat, Quantity novo, const Origem& origem);

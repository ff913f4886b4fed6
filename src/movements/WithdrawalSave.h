#pragma once

#include "data/Quantity.h"
#include "movements/SavedDocument.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

// A withdrawal as its screen saves it: who took the material, and one line per material.
struct WithdrawalLine {
    QString codigo;
    Quantity quantidade;
};

struct Withdrawal {
    QString numero;      // the number called back; ignored for a new withdrawal
    QString funcionario; // employee code
    QDate data;          // the day of the save
    std::vector<WithdrawalLine> linhas;
};

// The withdrawal's save, in one transaction. A new one (alterar false) draws its
// number and stores every line, each lowering its balance. A called-back one keeps
// its number and leaves the stored lines equal to these: lines no longer given are
// deleted (an open one gives its quantity back), lines given again are updated and
// the balance moves by the difference only, new lines are inserted. The balances of
// the materials it lowers are read again inside the transaction; one below zero
// refuses the whole save (StockRefusal). Throws DbError.
SavedDocument Grava_Retirada(Database& base, const Withdrawal& retirada, bool alterar);

// A line's return and its reopening, one transaction each; each moves the balance by
// the stored quantity. False (nothing changed) when the line is not in the state the
// list showed (another workstation got there first) or no longer exists.
bool Devolve_Material(Database& base, const QString& id, const QString& codMat);
bool Reabre_Material(Database& base, const QString& id, const QString& codMat);

#pragma once

#include "data/Money.h"
#include "data/Quantity.h"
#include "movements/SavedDocument.h"

#include <QString>
#include <optional>
#include <vector>

class Database;

// A purchase order or quotation as its screen saves it: the header, repeated on every
// stored row, and one row per line.
struct OrderLine {
    QString codigo;
    Quantity quantidade;
    std::optional<Money> unitario; // none: no unit value typed
    Money valor;                   // line total
};

struct Order {
    QString numero; // typed, or empty for the next number
    QString fornecedor;
    QString data; // dd/mm/yyyy
    QString condicao;
    QString prazo;
    QString ipi;
    QString solicitante;
    bool cotacao = true;
    std::vector<OrderLine> linhas;

    // The order's total: the sum of its line totals.
    Money total() const;
};

// The order's save, in one transaction. An empty number draws the next one; a typed
// number is kept. A stored document (alterar) loses its old rows first. The lines are
// stored from the last to the first, every row carrying the order's total. Throws
// DbError; then nothing is written.
SavedDocument Grava_Pedido(Database& base, const Order& pedido, bool alterar);

#pragma once

#include "data/Money.h"
#include "data/Quantity.h"
#include "movements/SavedDocument.h"

#include <QString>
#include <optional>
#include <vector>

class Database;

// A goods receipt as its screen saves it: the header texts and the lines.
struct ReceiptLine {
    QString codigo;
    Quantity quantidade;
    std::optional<Money> unitario; // none: no unit value typed
    Money valor;
};

struct Receipt {
    QString numero;                 // blank: drawn from the invoice sequence
    QString fornecedor;             // supplier code
    QString data;                   // "dd/mm/yyyy"
    std::optional<Money> valorNota; // none: not typed
    std::vector<ReceiptLine> linhas;
};

// The receipt's save, in one transaction: the number drawn when blank; the lines
// stored under the number (a re-saved invoice) give their quantities back and are
// deleted; then each line, last to first, is inserted and raises its balance. Any
// failure rolls everything back. Throws DbError.
SavedDocument Grava_Entrada(Database& base, const Receipt& nota);

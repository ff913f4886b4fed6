#pragma once

#include "data/Money.h"

#include <QString>
#include <vector>

class Database;

// A purchase order or quotation as the screen saves it: the header repeated on every
// stored row, one row per line (texts as the grid shows them).
struct Pedido_Compra {
    struct Linha {
        QString cod_produto;
        QString quantidade;
        QString valor_unitario; // "R$ 1.234,50"
        QString valor;          // line total, same form
    };

    QString numero; // typed, or empty for the next number
    QString cod_forne;
    QString data; // dd/mm/yyyy
    QString condicao;
    QString prazo;
    QString ipi;
    QString solicitante;
    bool cotacao = true;
    std::vector<Linha> linhas;

    // The order's total: the sum of its line totals.
    Money total() const;

    // One transaction. An empty number draws the next one (stored in numero); a
    // stored document (alterar) loses its old rows first. Every row carries the
    // order's total. Throws DbError; then nothing is written and numero is unchanged.
    void grava(Database& base, bool alterar);
};

#pragma once

#include "data/Money.h"
#include "data/Quantity.h"

#include <QString>
#include <optional>
#include <vector>

// A new purchase order or quotation prepared by another screen (the replenishment list),
// shown on the order screen for the user to check and save like any other.
struct Rascunho_Pedido {
    struct Linha {
        QString codigo;
        QString descricao;
        Quantity quantidade;
        std::optional<Money> unitario; // none: no unit value known
    };
    bool cotacao = false;
    QString fornecedor; // cod_forne
    QString razao;
    std::vector<Linha> linhas;
};

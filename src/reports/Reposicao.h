#pragma once

#include "data/Quantity.h"
#include "reports/ReportDocument.h"

#include <QString>

class Database;

// What runs short: the materials whose balance is under their minimum (Saldo_Min), with
// what open purchase orders already bring, the quantity to buy and where it was bought
// last.
struct Filtro_Reposicao {
    QString categoria;  // empty: every category
    QString fornecedor; // cod_forne of the last receipt; empty: any
};

// minimum - balance - on order, never below zero.
Quantity Sugestao(Quantity saldo, Quantity minimo, Quantity emPedido);

// The list's rows, in description order: COD_MAT, descricao, Categoria, unidade,
// localizacao, Saldo_Atual, Saldo_Min, Em_Pedido (open purchase orders, quotations not
// counted), Sugerido, cod_forne, razao and Valor_Unitario of the last receipt line.
// Throws DbError.
PreparedReport Relatorio_Reposicao(Database& report, const Filtro_Reposicao& filtro = {});

#pragma once

#include "reports/ReportDefinition.h"

// The band layouts of the four reports, as drawn for the program.
ReportDefinition Layout_Produtos();
ReportDefinition Layout_Fornecedores();
ReportDefinition Layout_Funcionarios();
// The purchase-order document; its non-detail fields are the values of PedidoValores.
ReportDefinition Layout_Pedido();
// The stock card of a material: opening, one line per ledger row, closing.
ReportDefinition Layout_Ficha();
// A count sheet (with or without the system balance) and a count's differences.
ReportDefinition Layout_Contagem(bool comSaldo);
ReportDefinition Layout_Diferencas();
// The replenishment list: the materials under their minimum and what to buy.
ReportDefinition Layout_Reposicao();

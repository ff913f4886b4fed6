#pragma once

#include "reports/ReportDefinition.h"

// The band layouts of the four reports, as drawn for the program.
ReportDefinition Layout_Produtos();
ReportDefinition Layout_Fornecedores();
ReportDefinition Layout_Funcionarios();
// The purchase-order document; its non-detail fields are the values of PedidoValores.
ReportDefinition Layout_Pedido();
// The replenishment list: the materials under their minimum and what to buy.
ReportDefinition Layout_Reposicao();

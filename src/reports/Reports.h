#pragma once

#include "reports/ReportDocument.h"

#include <QString>
#include <optional>

class Database;

// The four reports, each with its rows on the report connection. Throw DbError.
PreparedReport Relatorio_Produtos(Database& report);
PreparedReport Relatorio_Fornecedores(Database& report);
PreparedReport Relatorio_Funcionarios(Database& report);
// The document of a purchase order or quotation by its number as typed. A number with
// no saved line (or no number at all) gives a document that says so.
PreparedReport Relatorio_Pedido(Database& report, const QString& numero);

// The order number a text holds, when it holds a whole number.
std::optional<qint64> Numero_Pedido(const QString& numero);

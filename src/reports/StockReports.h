#pragma once

#include "reports/ReportDocument.h"

#include <QDate>
#include <QString>

class Database;

// The stock card of a material over a period ("Ficha de Estoque"). Throws DbError.
PreparedReport Relatorio_Ficha(Database& base, const QString& codigo, const QDate& de,
                               const QDate& ate);
// The count sheets of a count, by location; a blind sheet leaves the system balance out.
PreparedReport Relatorio_Contagem(Database& base, int numero, bool comSaldo);
// A count's differences (counted minus system) and their value.
PreparedReport Relatorio_Diferencas(Database& base, int numero);

#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>
#include <optional>

// The number and date patterns the screens use, with Brazilian separators,
// independent of the system locale:
//   "###,###,##0.00"  "R$ ###,###,##0.00"  "0#"  "##00"  "###.000"
//   "R$ #,##0.00;(R$ #,##0.00)"  "dd/mm/yyyy"
// In a pattern ',' is the thousands mark and '.' the decimal mark; the output uses
// '.' for thousands and ',' for decimals. Halves round to even.
QString Formata(double value, QStringView pattern);
QString Formata(Money value, QStringView pattern);
QString Formata(const QDate& date, QStringView pattern = u"dd/mm/yyyy");

// Reverse parses: Brazilian numbers ("1.234,5", "12", "-3,25") and dates
// "dd/mm/yyyy" (also "d/m/yyyy"); nullopt when the text is not one.
std::optional<double> Le_Numero(QStringView text);
std::optional<QDate> Le_Data(QStringView text);

// True when the text reads as a Brazilian number (what the screens call numeric).
bool E_Numero(QStringView text);

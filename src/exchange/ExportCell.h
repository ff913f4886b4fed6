#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// One cell of an exported list, typed: spreadsheets get numbers as numbers, money
// with two decimals and dates as dates.
struct ExportCell {
    enum Kind { Empty, Text, Number, Money, Date };
    Kind kind = Empty;
    QString text;      // Text
    double number = 0; // Number
    qint64 cents = 0;  // Money
    QDate date;        // Date

    static ExportCell fromText(const QString& t);
    // A cell as a screen shows it: "R$ 1.234,50" is money, "25/12/2026" a date, "12,5"
    // a number; a code with leading zeros or a long run of digits stays text.
    static ExportCell shown(const QString& t);
    // A value read from the data file; money when the column holds money.
    static ExportCell value(const QVariant& v, bool money);

    // Whether a spreadsheet would take the text for a formula.
    static bool looksLikeFormula(QStringView t);
};

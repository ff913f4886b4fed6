#pragma once

#include <QString>

class ExportSource;
class QIODevice;

// Writes a list as a spreadsheet file chosen by its suffix: ".xlsx" (numbers, money with
// two decimals and dates typed; a bold header row that stays in view; the list's column
// widths; written in constant memory) or ".csv" (UTF-8 with a byte-order mark, ';'
// between fields, ',' for decimals). A text a spreadsheet would run as a formula is kept
// a text. The file appears whole or not at all. False with *error set on failure.
bool Exporta(ExportSource& lista, const QString& caminho, QString* error);

// Whether the path names a format Exporta writes.
bool Formato_Exportavel(const QString& caminho);

// The CSV form, onto an open device.
bool Exporta_Csv(ExportSource& lista, QIODevice& saida, QString* error);
bool Exporta_Xlsx(ExportSource& lista, const QString& caminho, QString* error);

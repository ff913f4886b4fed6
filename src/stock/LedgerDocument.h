#pragma once

#include <QString>

class QWidget;
class Variaveis;

// Opens the document a ledger row comes from on its own screen, called back by its number:
// receipts, withdrawals (and their returns and reopens), defective records, counts, and the
// material itself for a balance typed on the registry. False when the kind has no screen (an
// opening row).
bool Abre_Documento(Variaveis& ctx, QWidget* parent, const QString& tipo, const QString& documento);

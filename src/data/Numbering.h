#pragma once

#include <QString>
#include <functional>

class Database;

enum class Documento { NotaFiscal, Movimento, Solicitacao, Pedido };

// Draws the next number of a document kind: advance, then read, inside the caller's
// transaction (or one of its own), so two workstations never get the same number.
// entreAvancoELeitura runs between the two steps; the program gives none, tests widen the window
// there to show that nothing else can draw in it.
int Proximo_Numero(Database& base, Documento documento,
                   const std::function<void()>& entreAvancoELeitura = {});

#pragma once

#include <QString>

class Database;

enum class Documento { NotaFiscal, Movimento, Solicitacao, Pedido };

// Draws the next number of a document kind: advance, then read, inside the caller's
// transaction (or one of its own), so two workstations never get the same number.
int Proximo_Numero(Database& base, Documento documento);

// The stock-balance pair: SP_ATUALIZA_SALDO_ESTOQUE_+ / _- with the cell texts.
void Soma_Saldo(Database& base, const QString& cod_mat, const QString& qtd);
void Subtrai_Saldo(Database& base, const QString& cod_mat, const QString& qtd);

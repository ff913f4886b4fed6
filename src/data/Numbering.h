#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Database;

enum class Documento { NotaFiscal, Movimento, Solicitacao, Pedido };

// Draws the next number of a document kind: advance, then read, inside the caller's
// transaction (or one of its own), so two workstations never get the same number.
// entreAvancoELeitura runs between the two steps; the program gives none, tests widen the window
// there to show that nothing else can draw in it.
int Proximo_Numero(Database& base, Documento documento,
                   const std::function<void()>& entreAvancoELeitura = {});

// The stock-balance pair: SP_ATUALIZA_SALDO_ESTOQUE_+ / _- with the cell texts.
void Soma_Saldo(Database& base, const QString& cod_mat, const QString& qtd);
void Subtrai_Saldo(Database& base, const QString& cod_mat, const QString& qtd);

// Before a save moves any balance: the balance rows of these materials (codes as typed; repeats
// and blanks ignored) locked at once in material-code order, so that two saves touching the same
// materials in another order wait for each other instead of deadlocking. SQLite's saves hold
// the whole file already.
void Trava_Saldos(Database& base, const QStringList& codigos);

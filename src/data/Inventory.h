#pragma once

#include "data/Money.h"
#include "data/Quantity.h"

#include <QString>
#include <optional>
#include <vector>

class Database;

// A physical count ("Inventário"): the chosen materials' balances frozen when it opens, the
// quantities counted typed line by line, and the posting that sets each balance to the counted
// quantity plus whatever moved between the freeze and the posting. Each write below is one
// transaction, run again whole where the engine says it may be (a deadlock, a serialization
// failure, a busy file) or the connection was lost before its COMMIT.

// Which materials a count holds: all, one category, the locations beginning with a text.
struct Selecao_Inventario {
    QString categoria; // empty: every category
    QString local;     // empty: every location; else its beginning, without regard to case
};

// The levels that may post a count.
bool Pode_Efetivar(const QString& nivel);

struct Conflito_Inventario {
    QString material;
    int inventario = 0;
};

struct Inventario_Aberto {
    int numero = 0; // 0 when nothing was opened
    int itens = 0;
    // The chosen materials that an open count already holds (then nothing was written).
    std::vector<Conflito_Inventario> conflitos;
};

// Opens a count over the selection in one transaction (the user and clock of the connection).
// A selection with no material opens nothing. Throws DbError.
Inventario_Aberto Abre_Inventario(Database& base, const Selecao_Inventario& selecao);

struct Cabecalho_Inventario {
    int numero = 0;
    QString aberto_em; // as the ledger writes moments
    QString filtro;
    QString situacao; // "ABERTO", "EFETIVADO", "CANCELADO"
    QString fechado_em;
    int itens = 0;
    bool aberto() const { return situacao == u"ABERTO"; }
};
std::optional<Cabecalho_Inventario> Le_Inventario(Database& base, int numero);

struct Item_Inventario {
    QString codigo;
    QString descricao;
    QString unidade;
    QString localizacao;
    QString codigoInterno;
    Money valor; // the registry's unit value
    Quantity congelado;
    std::optional<Quantity> contado;
    // Counted minus system (zero while not counted) and its value at the unit value.
    Quantity diferenca() const { return contado ? *contado - congelado : Quantity(); }
    Money valorDiferenca() const;
};
// The lines in location order.
std::vector<Item_Inventario> Itens_Inventario(Database& base, int numero);

// Types a counted quantity (nullopt clears it); an open count only. Throws DbError.
void Conta_Item(Database& base, int numero, const QString& codigo, std::optional<Quantity> contado);

// Posts an open count: one ledger row (kind count) per counted line that differs, moving the
// balance by counted minus frozen, so that a withdrawal made during the count is kept. Lines not
// counted are left as they are. Then the count is read-only. Refused (DbError) to a level that
// may not post and for a count that is not open. Returns the rows written.
int Efetiva_Inventario(Database& base, int numero, const QString& nivel);
// Cancels an open count (nothing moves). Throws DbError for a count that is not open.
void Cancela_Inventario(Database& base, int numero);

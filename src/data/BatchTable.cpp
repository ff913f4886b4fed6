/*
 * Lets SQLite query a JSON array of rows as a table, through its virtual table interface. planeja
 * arranges for the text argument to reach filtra, which has Tabela::le parse it or find it among
 * the last texts read; acabou, coluna and proxima then walk the rows. Parsed rows are constant and
 * shared by pointer between the table and its cursors, so a text pushed out of recentes stays
 * alive while a cursor still reads it.
 */
#include "data/BatchTable.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <array>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

namespace {

constexpr int Valores = 10;
// Columns: ordem, v0..v9, then the hidden argument.
constexpr int Coluna_Ordem = 0;
// The hidden argument follows ordem and the ten values, so its index is 11.
constexpr int Coluna_Texto = Valores + 1;
// The longest text kept for the next statement (a few thousand lines).
constexpr int Guardado_Max = 256 * 1024;

using Valor = std::variant<std::monostate, qint64, double, QByteArray>;
using Linha = std::array<Valor, Valores>;

// The text is kept beside its rows because le compares it byte for byte to recognise a repeat.
struct Lido {
    QByteArray texto;
    std::vector<Linha> linhas;
};

// What `value ->> i` gives for a JSON scalar: integers stay integers, the rest are reals.
Valor valor(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Bool:
        return qint64(v.toBool());
    case QJsonValue::Double: {
        // The variant keeps an integer as 64 bits; through a double, 9007199254740993 would become
        // 9007199254740992.
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong)
            return n.toLongLong();
        return v.toDouble();
    }
    case QJsonValue::String:
        return v.toString().toUtf8();
    case QJsonValue::Array:
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Object:
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    default:
        return {};
    }
}

struct Tabela : sqlite3_vtab {
    // The last texts read on this connection: a save reads the same lines in a few statements.
    std::array<std::shared_ptr<const Lido>, 2> recentes;

    // Returns null with erro filled when the text is not an array or a row is too long; neither
    // case touches recentes.
    std::shared_ptr<const Lido> le(const char* texto, int tamanho, QString& erro)
    {
        // A hit does not change the order, so the entry replaced next is the one parsed longest
        // ago, not the one least used.
        for (const auto& r : recentes)
            if (r && r->texto.size() == tamanho &&
                std::memcmp(r->texto.data(), texto, tamanho) == 0)
                return r;
        QJsonParseError e{};
        // fromRawData reads SQLite's buffer without copying it. That buffer does not outlast the
        // call, so the text kept below is a real copy.
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromRawData(texto, tamanho), &e);
        if (e.error != QJsonParseError::NoError || !doc.isArray()) {
            erro = QStringLiteral("tarvo_lote: o lote não é uma lista JSON");
            return nullptr;
        }
        auto lido = std::make_shared<Lido>();
        lido->texto = QByteArray(texto, tamanho);
        const QJsonArray linhas = doc.array();
        // Each row starts as ten empty values, so a short row, or an element that is not an array,
        // reads as NULL where nothing is filled in.
        lido->linhas.resize(size_t(linhas.size()));
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QJsonArray valores = linhas.at(i).toArray();
            if (valores.size() > Valores) {
                erro = QStringLiteral("tarvo_lote: linha com mais de %1 valores").arg(Valores);
                return nullptr;
            }
            for (qsizetype j = 0; j < valores.size(); ++j)
                lido->linhas[size_t(i)][size_t(j)] = valor(valores.at(j));
        }
        // A very long document is parsed again by each statement rather than held after it.
        if (tamanho <= Guardado_Max) {
            recentes[1] = std::move(recentes[0]);
            recentes[0] = lido;
        }
        return lido;
    }
};

struct Cursor : sqlite3_vtab_cursor {
    std::shared_ptr<const Lido> lido;
    size_t linha = 0;
};

int conecta(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** tabela, char**)
{
    QByteArray colunas = "CREATE TABLE x(ordem INTEGER";
    for (int i = 0; i < Valores; ++i)
        colunas += ", v" + QByteArray::number(i);
    // A HIDDEN column is how SQLite takes a table function's argument: tarvo_lote(x) means lote =
    // x.
    colunas += ", lote HIDDEN)";
    if (const int rc = sqlite3_declare_vtab(db, colunas.constData()); rc != SQLITE_OK)
        return rc;
    *tabela = new Tabela{};
    return SQLITE_OK;
}

int desconecta(sqlite3_vtab* tabela)
{
    // sqlite3_vtab has no virtual destructor, so the cast is needed for the cached texts to be
    // released.
    delete static_cast<Tabela*>(tabela);
    return SQLITE_OK;
}

// Requires an equality on the hidden column and passes its value to filtra; a call without the
// argument is an error.
int planeja(sqlite3_vtab* tabela, sqlite3_index_info* info)
{
    int texto = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn != Coluna_Texto)
            continue;
        // Refuses this plan only: SQLite then tries another, for instance a join order in which
        // the text is already known.
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            return SQLITE_CONSTRAINT;
        texto = i;
    }
    if (texto < 0) {
        sqlite3_free(tabela->zErrMsg);
        tabela->zErrMsg = sqlite3_mprintf("tarvo_lote: falta o lote");
        return SQLITE_ERROR;
    }
    // argvIndex 1 makes the text argv[0] in filtra. With omit SQLite does not test the equality
    // again, which would drop the rows because coluna returns NULL for the hidden column.
    info->aConstraintUsage[texto].argvIndex = 1;
    info->aConstraintUsage[texto].omit = 1;
    info->estimatedCost = 1000;
    info->estimatedRows = 1000;
    // Rows come out in array order, so only a single ascending sort on ordem is already met; any
    // other is left to SQLite.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == Coluna_Ordem && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int abre(sqlite3_vtab*, sqlite3_vtab_cursor** cursor)
{
    *cursor = new Cursor{};
    return SQLITE_OK;
}

int fecha(sqlite3_vtab_cursor* cursor)
{
    delete static_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// SQLite may call this again on the same cursor, as for the inner side of a join, so the old
// position and rows are cleared first.
int filtra(sqlite3_vtab_cursor* c, int, const char*, int argc, sqlite3_value** argv)
{
    auto* cursor = static_cast<Cursor*>(c);
    auto* tabela = static_cast<Tabela*>(c->pVtab);
    cursor->lido.reset();
    cursor->linha = 0;
    // A NULL text is an empty table, not an error: without lido, acabou reports the end at once.
    if (argc < 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return SQLITE_OK;
    // The text is asked for before its length, since this call may convert the value and the
    // length must be that of the converted text.
    const auto* texto = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int tamanho = sqlite3_value_bytes(argv[0]);
    QString erro;
    cursor->lido = tabela->le(texto ? texto : "", tamanho, erro);
    if (!cursor->lido) {
        sqlite3_free(tabela->zErrMsg);
        // The message goes through %s so that a percent sign in it is not taken as a format.
        tabela->zErrMsg = sqlite3_mprintf("%s", erro.toUtf8().constData());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int proxima(sqlite3_vtab_cursor* c)
{
    ++static_cast<Cursor*>(c)->linha;
    return SQLITE_OK;
}

int acabou(sqlite3_vtab_cursor* c)
{
    const auto* cursor = static_cast<Cursor*>(c);
    return !cursor->lido || cursor->linha >= cursor->lido->linhas.size();
}

int coluna(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int i)
{
    const auto* cursor = static_cast<Cursor*>(c);
    if (i == Coluna_Ordem) {
        sqlite3_result_int64(ctx, sqlite3_int64(cursor->linha));
        return SQLITE_OK;
    }
    if (i > Valores)
        return SQLITE_OK; // the hidden text itself is never read back
    const Valor& v = cursor->lido->linhas[cursor->linha][size_t(i - 1)];
    // An empty value matches none of these and sets no result, which SQLite reads as NULL.
    // SQLITE_TRANSIENT makes SQLite copy a text, so it does not depend on the cursor.
    if (const auto* n = std::get_if<qint64>(&v))
        sqlite3_result_int64(ctx, *n);
    else if (const auto* d = std::get_if<double>(&v))
        sqlite3_result_double(ctx, *d);
    else if (const auto* t = std::get_if<QByteArray>(&v))
        sqlite3_result_text(ctx, t->constData(), int(t->size()), SQLITE_TRANSIENT);
    return SQLITE_OK;
}

int linhaDoCursor(sqlite3_vtab_cursor* c, sqlite3_int64* rowid)
{
    *rowid = sqlite3_int64(static_cast<Cursor*>(c)->linha);
    return SQLITE_OK;
}

// No xCreate: the table exists only as this function, never in a file.
const sqlite3_module Modulo = {
    0,       nullptr, conecta, planeja, desconecta,    desconecta, abre,    fecha,
    filtra,  proxima, acabou,  coluna,  linhaDoCursor, nullptr,    nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr,       nullptr,    nullptr, nullptr};

} // namespace

// A module belongs to one connection, so this is needed on each connection that uses tarvo_lote.
void Registra_Tabela_Lote(sqlite3* conexao)
{
    sqlite3_create_module_v2(conexao, "tarvo_lote", &Modulo, nullptr, nullptr);
}

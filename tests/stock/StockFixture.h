/*
 * Helpers the stock tests share to set up and read back stock. Novo_Material registers a material
 * together with its opening ledger row; Saldo then reads the registry's balance, while Livro and
 * Linhas_Livro read the ledger itself, so a test can check one against the other. Q turns a
 * literal into the Quantity they take and return.
 */
#pragma once

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Stock.h"

#include <QString>

// A material registered as the registry does it: the row, then the typed balance through the
// stock door (one ledger row of kind registry). Its code.
inline QString Novo_Material(Database& base, const QString& nome, Quantity saldo,
                             const QString& categoria = {}, const QString& local = {},
                             const QString& valor = QStringLiteral("2,50"))
{
    // One transaction spans the row and its balance, so both are committed together.
    Transaction t(base);
    base.Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                          {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                           {QStringLiteral("pfunc"), 1},
                           {QStringLiteral("Pdescricao"), nome},
                           {QStringLiteral("pcategoria"), categoria},
                           {QStringLiteral("punidade"), QStringLiteral("UN")},
                           {QStringLiteral("plocalizacao"), local},
                           {QStringLiteral("pvalor"), valor},
                           {QStringLiteral("pconsumo"), false}},
                          Run::Action);
    const QString cod = Codigo_Incluido(base);
    // The ledger row names the material's own code as its document.
    Define_Saldo(base, cod, saldo, {Lancamento::Cadastro, cod});
    t.commit();
    return cod;
}

// A null balance reads as zero.
inline Quantity Saldo(Database& base, const QString& cod)
{
    return base
        .Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"), {{QStringLiteral("Pcod"), cod}})
        .first()
        .quantity(u"Saldo_Atual")
        .value_or(Quantity());
}

// A material's ledger rows in the order they were appended.
inline Rows Livro(Database& base, const QString& cod)
{
    // Ordered by id, so the last row is the newest movement.
    return base.Abre_Consulta(
        QStringLiteral("SELECT id, quando, Cod_user, tipo, documento, linha, quantidade, "
                       "saldo_apos FROM livro_estoque WHERE cod_mat = :c ORDER BY id"),
        {{QStringLiteral("c"), cod.toLongLong()}});
}

// Counts the rows of all materials; take it before and after an action to see how many it added.
inline int Linhas_Livro(Database& base)
{
    return base.Abre_Consulta(QStringLiteral("SELECT COUNT(*) AS n FROM livro_estoque"))
        .first()
        .value(u"n")
        .toInt();
}

// The decimal mark is a comma, as in "1,5".
inline Quantity Q(const char* texto)
{
    return Quantity::parse(QString::fromLatin1(texto)).value();
}

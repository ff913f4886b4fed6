/*
 * Seeds categories, units, materials, suppliers and employees for tests by calling the stored
 * queries with named parameters. The helpers that return a code insert first and then read the
 * highest code in the table through Um_Texto, so the result is the new row's only while each
 * insert takes the highest code and nothing else inserts in between. They need an open database
 * that already has the tables and stored queries.
 */
#pragma once

// Registry rows seeded as the screens send them, through the stored queries.

#include "data/Database.h"

#include <QString>

// Returns the first column of the first row as text, whatever that column is called. No row gives
// an empty string, and so does a NULL, such as max() over an empty table.
inline QString Um_Texto(Database& base, const QString& sql, const Params& binds = {})
{
    const Rows rows = base.Abre_Consulta(sql, binds);
    return rows.found() ? rows.first().value(rows.fields().first()).toString() : QString();
}

inline QString Nova_Categoria(Database& base, const QString& nome)
{
    base.Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                          {{QStringLiteral("Pdescricao"), nome}}, Run::Action);
    return Um_Texto(base, QStringLiteral("SELECT max(Cod_cat) FROM categoria"));
}

// Returns nothing, as the caller already holds the sigla by which Novo_Material refers to a unit.
inline void Nova_Unidade(Database& base, const QString& sigla, const QString& descricao)
{
    base.Consulta_Nomeada(
        QStringLiteral("SP_UNIDADE_INCLUI"),
        {{QStringLiteral("punidade"), sigla}, {QStringLiteral("Pdescricao"), descricao}},
        Run::Action);
}

// A material with the given texts, as the registry would send them; its code.
inline QString Novo_Material(Database& base, const QString& descricao, const QString& saldo = {},
                             const QString& valor = {},
                             const QString& categoria = QStringLiteral("Limpeza"),
                             const QString& unidade = QStringLiteral("UN"))
{
    // Category and unit travel as text, not as codes, and fields the caller cannot set go as empty
    // strings, with pconsumo false. The date is fixed at 22/12/2026, so results do not depend on
    // the day the tests run.
    base.Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                          {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                           {QStringLiteral("pfunc"), QStringLiteral("1")},
                           {QStringLiteral("Pdescricao"), descricao},
                           {QStringLiteral("pcategoria"), categoria},
                           {QStringLiteral("punidade"), unidade},
                           {QStringLiteral("pSaldo_Atual"), saldo},
                           {QStringLiteral("pSaldo_Min"), QString()},
                           {QStringLiteral("pCODIGO_INTERNO"), QString()},
                           {QStringLiteral("pObs"), QString()},
                           {QStringLiteral("pconsumo"), false},
                           {QStringLiteral("plocalizacao"), QString()},
                           {QStringLiteral("pvalor"), valor}},
                          Run::Action);
    return Um_Texto(base, QStringLiteral("SELECT max(COD_MAT) FROM produtos"));
}

// A supplier with a company name (and optionally a state); its code.
inline QString Novo_Fornecedor(Database& base, const QString& razao, const QString& uf = {})
{
    Params p;
    // Every parameter is first pushed as an empty string, so the query receives all of them. The
    // order matters, because the lines after the loop fill two of them by position: counting from
    // 0, pRazao is 1 and pUF is 11. Inserting a name before either one shifts those indexes.
    for (const char* nome : {"pFantasia", "pRazao", "pCNPJ", "pInscricao", "PSite",   "PEmail",
                             "PENDERECO", "pNum",   "pComp", "PBAIRRO",    "PCIDADE", "pUF",
                             "PCONTATO",  "pcargo", "pTel",  "pCel",       "pCom",    "pFax",
                             "pObs",      "pBco",   "pag",   "pConta"})
        p.push_back({QString::fromLatin1(nome), QString()});
    p[1].second = razao;
    p[11].second = uf;
    base.Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Inc"), p, Run::ActionFailOnError);
    return Um_Texto(base, QStringLiteral("SELECT max(cod_forne) FROM fornecedor"));
}

// The code is chosen by the caller, so there is nothing to read back.
inline void Novo_Funcionario(Database& base, const QString& cod, const QString& nome)
{
    base.Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                          {{QStringLiteral("Pcod"), cod}, {QStringLiteral("pNome"), nome}},
                          Run::Action);
}

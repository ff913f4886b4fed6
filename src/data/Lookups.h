#pragma once

#include "data/Database.h"
#include "data/Rows.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The program's queries whose condition takes a typed value. The value is always
// bound; LIKE is case- and accent-insensitive on both engines and keeps the user's
// wildcards; prefix searches use an index.

// funcionario rows whose cod_func is like the typed code (no wildcard added): nome.
Rows Funcionario_Por_Codigo(Database& base, const QString& codigo);
// produtos rows whose descricao is like the typed text (no wildcard added):
// COD_MAT, descricao, Saldo_Atual.
Rows Produto_Por_Descricao(Database& base, const QString& descricao);
// fornecedor rows whose razao begins with the text: razao, cod_forne.
Rows Fornecedor_Prefixo(Database& base, const QString& inicio);
// produtos rows whose descricao begins with the text: descricao, COD_MAT;
// ordered by descricao when ordenado.
Rows Produto_Prefixo(Database& base, const QString& inicio, bool ordenado);
// The same two as queries for a caller that reads their rows a block at a time.
Database::BoundQuery Fornecedor_Prefixo_Lista(Database& base, const QString& inicio);
Database::BoundQuery Produto_Prefixo_Lista(Database& base, const QString& inicio, bool ordenado);
// What a scanner or a user typed in a material-code field: a material's code, or else
// its CODIGO_INTERNO (exact, spaces around it ignored). The material's code; empty when
// neither names a material. Several materials sharing a CODIGO_INTERNO: the lowest code.
QString Busca_Material_Lido(Database& base, const QString& lido);
// The account row of Passwords whose Usuario equals the name (exact), as for editing.
Rows Senha_Por_Usuario(Database& base, const QString& usuario);
// Writes Senha (already in its stored form) of that account.
void Grava_Senha(Database& base, const QString& usuario, const QString& senhaCodificada);

// The lists the screens fill their pick lists from, read whole.

// Category names in name order (categoria.descricao).
QStringList Nomes_Categorias(Database& base);
// Unit abbreviations as the table lists them (UNIDADE.unidade).
QStringList Siglas_Unidades(Database& base);
// The states of the supplier's pick list ("MG - Minas Gerais"), as the table lists them.
QStringList Estados(Database& base);
// Every material description, in the table's order (the type-ahead list).
QStringList Descricoes_Produtos(Database& base);

// An employee of the pick lists: registration number and name.
struct Funcionario_Nome {
    QString codigo;
    QString nome;
};
// Every employee in the order stored (by number), for the employee pickers.
std::vector<Funcionario_Nome> Nomes_Funcionarios(Database& base);

// The login's reads.
// Account names in name order, accounts without a name left out.
QStringList Usuarios(Database& base);
// The login flag of tab_config; nullopt when the table has no row.
std::optional<bool> Config_Login(Database& base);
// Whether the tips show at start (tab_dicas.proxima); nullopt when the table has no row.
std::optional<bool> Dicas_Proxima(Database& base);

// The key the last insert of this connection was given (an AUTOINCREMENT or identity column),
// read in the same transaction.
QString Codigo_Incluido(Database& base);

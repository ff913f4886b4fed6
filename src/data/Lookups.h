#pragma once

#include "data/Rows.h"

#include <QString>

class Database;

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
// The account row of Passwords whose Usuario equals the name (exact), as for editing.
Rows Senha_Por_Usuario(Database& base, const QString& usuario);
// Writes Senha (already in its stored form) of that account.
void Grava_Senha(Database& base, const QString& usuario, const QString& senhaCodificada);

#pragma once

#include "data/Quantity.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

// The stock card of a material ("Ficha de Estoque") over a period, read from the ledger.
struct Linha_Ficha {
    QString quando; // "YYYY-MM-DD HH:MM:SS"
    QString tipo;   // the ledger's kind code (Nome_Lancamento gives its name)
    QString documento;
    int linha = 0;
    QString nome; // the receipt's supplier or the employee, where the document has one
    Quantity quantidade;
    Quantity saldo; // after the change
    Quantity entrada() const { return quantidade > Quantity() ? quantidade : Quantity(); }
    Quantity saida() const { return quantidade < Quantity() ? -quantidade : Quantity(); }
};

struct Ficha_Estoque {
    bool encontrado = false; // the material exists
    QString codigo;
    QString descricao;
    QString unidade;
    QDate de;
    QDate ate;
    Quantity abertura;   // the balance at the start of the first day
    Quantity fechamento; // the balance at the end of the last day
    std::vector<Linha_Ficha> linhas;
};

// The card of a material from the first to the last day (both included). The opening balance
// is the ledger's last balance before the period (one index seek). Throws DbError.
Ficha_Estoque Le_Ficha(Database& base, const QString& codigo, const QDate& de, const QDate& ate);

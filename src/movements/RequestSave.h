#pragma once

#include "data/Quantity.h"
#include "movements/SavedDocument.h"

#include <QDate>
#include <QString>
#include <vector>

class Database;

// An internal request as its screen saves it: the requester and one line per material.
// Requests move no stock.
struct RequestLine {
    QString codigo;
    Quantity quantidade;
};

struct Request {
    QString numero;      // the number called back; ignored for a new request
    QString funcionario; // requester's employee code
    QDate data;          // the day of the save
    std::vector<RequestLine> linhas;
};

// The request's save, in one transaction. A new one (alterar false) draws its number
// and inserts every line, the last first. A called-back one keeps its number and
// leaves the stored lines equal to these: stored ones updated, new ones inserted, those
// no longer given deleted. Throws DbError; then nothing is written.
SavedDocument Grava_Solicitacao(Database& base, const Request& solicitacao, bool alterar);

#pragma once

#include <QString>
#include <vector>

class Database;

// An internal request as the screen saves it: the requester and one line per
// material (code and quantity as the grid shows them). Requests move no stock.
struct Solicitacao {
    struct Linha {
        QString cod_mat;
        QString qtd;
    };

    QString numero; // kept when altering; drawn when new
    QString matricula;
    QString data; // dd/mm/yyyy
    std::vector<Linha> linhas;

    // One transaction. New: draws the next request number, stores it in numero and
    // inserts the lines. Altered: the stored lines become the screen's lines (stored
    // ones updated, new ones inserted, removed ones deleted). Throws DbError; then
    // nothing is written and numero is unchanged.
    void grava(Database& base, bool alterar);
};

#pragma once

#include "movements/SavedDocument.h"

#include <QString>

class Database;

// A defective-material record as its screen saves it.
struct Defect {
    enum Destino { Conserto = 1, Eliminado = 2 };

    QString id; // the record called back; ignored for a new record
    QString funcionario;
    QString data; // dd/mm/yyyy, as the date box shows it
    QString codigo;
    Destino status = Conserto;
    QString obs;
};

// The record's save, in one transaction. Each record stands for one unit out of stock:
// a new record (alterar false) takes it from its material; a record saved again takes
// nothing more, and when its material changed the unit moves from the old material's
// balance to the new one's. Throws DbError (nothing written), also when the record to
// update no longer exists. A new record's number is given by the database, not here.
SavedDocument Grava_Defeito(Database& base, const Defect& registro, bool alterar);

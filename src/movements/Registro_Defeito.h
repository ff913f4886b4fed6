#pragma once

#include <QString>

class Database;

// A defective-material record as the screen saves it. Each record stands for one
// unit out of stock: a new record takes it from its material; a re-saved record
// takes nothing more, and when its material changed the unit moves from the old
// material's balance to the new one's.
struct Registro_Defeito {
    enum Destino { Conserto = 1, Eliminado = 2 };

    QString id; // empty: a new record
    QString matricula;
    QString data; // dd/mm/yyyy
    QString cod_mat;
    Destino status = Conserto;
    QString obs;

    // Inserts or updates the record and its balances in one transaction. Throws DbError
    // (nothing written), also when the record to update no longer exists.
    void grava(Database& base) const;
};

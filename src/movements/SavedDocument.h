#pragma once

#include <QString>

// What a document save did: the number used (drawn or as typed), and whether it
// replaced a stored document ("Registro Alterado") or wrote a new one.
struct SavedDocument {
    QString numero;
    bool alterado = false;
};

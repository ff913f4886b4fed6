#pragma once

#include <QString>

// What the search dialog does for each caller code (Origem_Pesquisa): what it
// searches and the caller's field that receives the chosen code.
struct SearchOrigin {
    int code = 0;
    bool suppliers = false; // suppliers by razao; otherwise materials by descricao
    QString caller;         // the screen that sets this code
    QString field;          // receives the code; its leave handling runs next
    QString focusAfter;     // focused after the lookup, when not empty

    // The entry for a code; nullptr for a code no caller uses.
    static const SearchOrigin* find(int code);
};

#pragma once

struct sqlite3;

// `tarvo_lote(:plinhas)`, SQLite's reading of a document's lines (see Lote): one row per element
// of the JSON array, `ordem` its position from 0 and v0..v9 its values as `value ->> i` gives
// them (true and false as 1 and 0), except that a whole number is an integer even when written
// with a fraction or an exponent (a Lote writes it without either). The text is parsed once per
// connection however many statements of a save read it, and its values are read without a JSON
// lookup each; rows come in `ordem` order, so ORDER BY ordem costs nothing.
void Registra_Tabela_Lote(sqlite3* conexao);

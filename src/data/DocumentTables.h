#pragma once

class Database;

// Brings a data file made before the document screens' tables in line: the one row per
// invoice (nota_entrada, filled from the stored lines), the indexes the lists and the
// numbering read, and on PostgreSQL quantities and balances as exact numerics. Nothing
// is written to a file already in line. One transaction. Throws DbError.
bool Alinha_Tabelas_Documentos(Database& base);

#pragma once

#include <QString>
#include <QStringList>

class Database;
class Catalogue;

// Making and checking a data file: its tables, first rows and stored-query catalogue.
class Schema {
public:
    static constexpr int Versao = 1;

    // Tables, first rows, the program's catalogue and the account ADMIN (code 1) with
    // the password already in its stored form. One transaction.
    static void cria(Database& base, const QString& senhaAdminCodificada);
    // Replaces the catalogue table's contents.
    static void gravaCatalogo(Database& base, const Catalogue& catalogo);
    // Brings the file's stored queries in line with the ones this program ships (a file made
    // by an older version lacks new queries and keeps old texts). True when it rewrote them.
    static bool alinhaCatalogo(Database& base);
    // How the file's stored queries differ from the ones this program ships (empty: none).
    static QStringList consultasDiferentes(Database& base);
    // Refuses a file or database without this program's tables (an empty file, another
    // program's): DbError naming it.
    static void exigeTarvo(Database& base);
    // The schema version recorded in the file; 0 when none.
    static int versao(Database& base);
    // What is wrong with the file (empty when nothing): integrity, tables, single rows,
    // and every stored query the program uses: present, of the same kind and parameters, with
    // the SQL text the program ships and the result fields it reads.
    static QStringList confere(Database& base);
    // The two halves of confere on SQLite, for a caller that runs the integrity check its own
    // way. integridade: PRAGMA integrity_check of the whole file; of one table and its indexes
    // (tabela given: the free list and pages no tree owns are not looked at); or PRAGMA
    // quick_check (rapida: every page, the free list and the rows, indexes not compared with
    // their tables). The findings as confere words them.
    static QStringList integridade(Database& base, const QString& tabela = {}, bool rapida = false);
    // confere without the integrity check.
    static QStringList confereConteudo(Database& base);
    // The statements of a schema script (";" at a line end, $$ bodies kept whole).
    static QStringList comandos(const QString& script);
};

#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

class Database;

// What PRAGMA integrity_check(table) proves of a SQLite table beyond quick_check of the whole
// file (which looks at every tree's pages and every row's columns): each row has its entry in
// each of the table's indexes, and each index has as many entries as the table has rows. Here
// in pieces by rowid range, each run on any connection that reads the file in the same state,
// so that one large table need not keep one thread for all of it. The findings are worded as
// the pragma words them, numbering rows in rowid order from 1.
class IndexCheck {
public:
    // For a table with rowids whose indexes are all on plain columns, neither unique nor
    // partial, and each searched by its whole key and the rowid; nullopt for any other (the
    // whole pragma is its check) and for a table without indexes (quick_check is its check).
    static std::optional<IndexCheck> para(Database& base, const QString& tabela);

    // About the rows the whole pragma reads of a table, each index counted (its rowid span times
    // one plus its indexes); 0 when not known (a table without rowids).
    static qint64 custo(Database& base, const QString& tabela);

    const QString& tabela() const { return tabela_; }
    const QStringList& indices() const { return indices_; }
    // The smallest and largest rowid when planned (both 0 for an empty table).
    qint64 menor() const { return menor_; }
    qint64 maior() const { return maior_; }
    // Ranges of about `linhas` rowids each, no more than `maximo`, that together cover every
    // rowid there can be.
    std::vector<std::pair<qint64, qint64>> faixas(qint64 linhas, int maximo) const;

    struct Pedaco {
        qint64 linhas = 0;     // rows read
        QStringList problemas; // "integridade: row N missing from index X", the engine's error
        bool inteiro = true;   // every row of the range was read and checked
    };
    // The rows with a rowid from de to ate, each looked up in every index.
    Pedaco confere(Database& base, qint64 de, qint64 ate) const;

    struct Entradas {
        std::vector<qint64> porIndice; // in the order of indices()
        QStringList problemas;
    };
    Entradas entradas(Database& base) const;
    // Each index whose entries are not as many as the rows the pieces read.
    QStringList compara(const std::vector<qint64>& entradas, qint64 linhas) const;

private:
    IndexCheck() = default;
    QString tabela_;
    QStringList indices_;
    QString consulta_;
    qint64 menor_ = 0;
    qint64 maior_ = 0;
};

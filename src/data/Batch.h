#pragma once

#include "data/Catalogue.h"

#include <QJsonArray>
#include <QString>
#include <QVariant>
#include <vector>

class Dialect;

// A document's lines for one statement: every value converted to its column's declared type as a
// stored query's parameter is (the same checks, the same errors naming the parameter), the rows
// kept as a JSON array of arrays that the stored query reads from one text parameter with
// json_each (SQLite) or json_array_elements (PostgreSQL), in the order given. A text reaches the
// engine unchanged whatever it holds: JSON quotes it, and the text is bound, never pasted.
class Lote {
public:
    Lote(const Dialect& dialect, std::vector<StoredParam> colunas);
    // One row, a value per column. Throws DbError (3464) for a value that does not convert.
    void linha(const std::vector<QVariant>& valores);
    bool empty() const { return linhas_.isEmpty(); }
    qsizetype size() const { return linhas_.size(); }
    // The parameter's value: the rows as compact JSON.
    QString texto() const;

private:
    const Dialect& dialect_;
    std::vector<StoredParam> colunas_;
    QJsonArray linhas_;
};

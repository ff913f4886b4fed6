#pragma once

#include "data/Engine.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlDatabase;

// The declared type of a stored-query parameter: what its text is converted to.
enum class ParamType { Text, Int, Number, Money, Date, Flag };

struct StoredParam {
    QString name;
    ParamType type = ParamType::Text;
};

struct StoredQuery {
    QString name;
    bool action = false; // executed, returns nothing
    std::vector<StoredParam> params;
    QString sql; // parameters written as :name
    const StoredParam* param(QStringView name) const;
};

// The stored queries of a data file, kept in its table tarvo_consultas.
class Catalogue {
public:
    Catalogue() = default;
    explicit Catalogue(std::vector<StoredQuery> queries);

    // Reads the table of an open connection. Throws DbError.
    static Catalogue read(const QSqlDatabase& db);
    // The catalogue shipped with the program for that engine.
    static Catalogue shipped(Engine engine);
    // The text format of src/data/sql/queries*.sql.
    static std::vector<StoredQuery> parse(const QString& text);

    const StoredQuery* find(QStringView name) const;
    const std::vector<StoredQuery>& queries() const { return queries_; }

    static QString typeName(ParamType type);
    static std::optional<ParamType> typeFromName(QStringView name);
    // "name type,name type" as stored in the table.
    static QString encodeParams(const std::vector<StoredParam>& params);
    static std::optional<std::vector<StoredParam>> decodeParams(const QString& text);

private:
    void add(StoredQuery query); // replaces one of the same name
    std::vector<StoredQuery> queries_;
    QHash<QString, size_t> index_; // lower-case name -> position
};

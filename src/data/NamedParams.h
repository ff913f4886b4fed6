#pragma once

#include "data/Catalogue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Dialect;

// SQL with named parameters (":name") rewritten to the positional markers the engine binds.
class NamedParams {
public:
    struct Rewritten {
        QString sql;
        QStringList names; // one per positional marker, in order
    };
    // The declared type of a name, when it has one (PostgreSQL casts the marker to it).
    using TypeOf = std::function<std::optional<ParamType>(const QString& name)>;
    // "?", as the drivers bind, or PostgreSQL's own "$1", "$2"... for a statement sent through
    // libpq itself.
    enum class Markers { Positional, Numbered };

    // Replaces every :name outside quotes and comments by the dialect's marker; "::" (a
    // PostgreSQL cast) is left alone.
    static Rewritten rewrite(const QString& sql, const Dialect& dialect, const TypeOf& typeOf,
                             Markers markers = Markers::Positional);
};

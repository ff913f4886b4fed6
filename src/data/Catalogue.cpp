/*
 * Builds catalogues of stored queries and looks them up by name without regard to case. shipped
 * parses the common resource file and then the engine's own, whose queries replace common ones of
 * the same name; read takes them from the data file's table instead. Both go through add, which
 * keeps index_ in step with queries_. Parameter lists pass between text and StoredParam through
 * encodeParams and decodeParams, and bad text ends as a DbError in parse and read.
 */
#include "data/Catalogue.h"

#include "data/DbError.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool same(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString resourceText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("3024"),
                      QStringLiteral("Arquivo não encontrado: %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

} // namespace

// Resources of a static library must be registered by hand (outside any namespace).
static void registerSqlResources()
{
    Q_INIT_RESOURCE(sql);
}

// Returns null for an undeclared name; the pointer is into params and lasts as long as that list
// is unchanged.
const StoredParam* StoredQuery::param(QStringView wanted) const
{
    for (const StoredParam& p : params)
        if (same(p.name, wanted))
            return &p;
    return nullptr;
}

Catalogue::Catalogue(std::vector<StoredQuery> queries)
{
    for (StoredQuery& q : queries)
        add(std::move(q));
}

void Catalogue::add(StoredQuery query)
{
    const QString key = query.name.toLower();
    if (const auto it = index_.constFind(key); it != index_.constEnd()) {
        // The new query takes the old one's position, so the index stays right.
        queries_[*it] = std::move(query);
        return;
    }
    // The size before the push is the position the query is about to take.
    index_.insert(key, queries_.size());
    queries_.push_back(std::move(query));
}

// The pointer is into queries_, so it dies with the catalogue or when that vector is changed.
const StoredQuery* Catalogue::find(QStringView name) const
{
    const auto it = index_.constFind(name.toString().toLower());
    return it == index_.constEnd() ? nullptr : &queries_[*it];
}

QString Catalogue::typeName(ParamType type)
{
    switch (type) {
    case ParamType::Text:
        return QStringLiteral("text");
    case ParamType::Int:
        return QStringLiteral("int");
    case ParamType::Number:
        return QStringLiteral("number");
    case ParamType::Money:
        return QStringLiteral("money");
    case ParamType::Date:
        return QStringLiteral("date");
    case ParamType::Flag:
        return QStringLiteral("flag");
    }
    return {};
}

// Compares against typeName, so the spellings are kept in one place; a new type must be added both
// to that switch and to this list.
std::optional<ParamType> Catalogue::typeFromName(QStringView name)
{
    for (ParamType t : {ParamType::Text, ParamType::Int, ParamType::Number, ParamType::Money,
                        ParamType::Date, ParamType::Flag})
        if (same(typeName(t), name))
            return t;
    return std::nullopt;
}

// An Int named id and a Text named nome give "id int,nome text".
QString Catalogue::encodeParams(const std::vector<StoredParam>& params)
{
    QStringList parts;
    for (const StoredParam& p : params)
        parts << p.name + u' ' + typeName(p.type);
    return parts.isEmpty() ? QStringLiteral("") : parts.join(u',');
}

// nullopt means bad text, while an empty text is a valid empty list. Extra spaces are accepted,
// but each part must be exactly a name and a known type.
std::optional<std::vector<StoredParam>> Catalogue::decodeParams(const QString& text)
{
    std::vector<StoredParam> out;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList w = part.simplified().split(u' ');
        if (w.size() != 2)
            return std::nullopt;
        const auto type = typeFromName(w[1]);
        if (!type)
            return std::nullopt;
        out.push_back({w[0], *type});
    }
    return out;
}

// Blocks of:   -- query: NAME rows|action
//              -- params: name type, name type
//              SQL text (up to the next "-- query:" line)
// Other comment lines are notes and are dropped.
std::vector<StoredQuery> Catalogue::parse(const QString& text)
{
    std::vector<StoredQuery> out;
    StoredQuery* current = nullptr;
    QStringList sql;
    // Closes the block being read. It must run before the next push_back, which may move the
    // queries and leave current pointing at nothing.
    auto finish = [&] {
        if (current) {
            current->sql = sql.join(u'\n').trimmed();
            // The closing semicolon goes because the text may be placed inside another statement,
            // as Database::resultFields does.
            if (current->sql.endsWith(u';'))
                current->sql.chop(1);
        }
        sql.clear();
    };
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u"-- query:")) {
            finish();
            const QStringList w = line.mid(9).simplified().split(u' ');
            if (w.size() != 2 || (w[1] != u"rows" && w[1] != u"action"))
                throw DbError(QStringLiteral("3000"),
                              QStringLiteral("Catálogo de consultas inválido: %1").arg(line));
            out.push_back({w[0], w[1] == u"action", {}, {}});
            current = &out.back();
        } else if (line.startsWith(u"-- params:")) {
            const auto params = decodeParams(line.mid(10));
            // A list that comes before the first query header is refused like one that cannot be
            // decoded.
            if (!current || !params)
                throw DbError(QStringLiteral("3000"),
                              QStringLiteral("Catálogo de consultas inválido: %1").arg(line));
            current->params = *params;
        } else if (line.startsWith(u"--") || line.isEmpty()) {
            continue;
        } else if (current) {
            // The raw line is kept for its indentation; text before the first header is dropped.
            sql << raw;
        }
    }
    // The last block has no header after it to close it.
    finish();
    return out;
}

Catalogue Catalogue::shipped(Engine engine)
{
    // Must come before the first resource is opened, or its path would not be found.
    registerSqlResources();
    Catalogue c(parse(resourceText(QStringLiteral(":/tarvo/sql/queries.sql"))));
    const QString own = engine == Engine::SQLite
                            ? QStringLiteral(":/tarvo/sql/queries_sqlite.sql")
                            : QStringLiteral(":/tarvo/sql/queries_postgres.sql");
    // Added second so that the engine's version wins over the common one.
    for (StoredQuery& q : parse(resourceText(own)))
        c.add(std::move(q));
    return c;
}

Catalogue Catalogue::read(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT nome, tipo, parametros, texto FROM tarvo_consultas")))
        throw DbError(q.lastError().nativeErrorCode(), q.lastError().databaseText());
    std::vector<StoredQuery> queries;
    while (q.next()) {
        StoredQuery s;
        s.name = q.value(0).toString();
        // Any other tipo makes it a query that returns rows.
        s.action = q.value(1).toString() == u"action";
        const auto params = decodeParams(q.value(2).toString());
        if (!params)
            throw DbError(QStringLiteral("3000"),
                          QStringLiteral("Parâmetros inválidos na consulta %1").arg(s.name));
        s.params = *params;
        s.sql = q.value(3).toString();
        queries.push_back(std::move(s));
    }
    return Catalogue(std::move(queries));
}

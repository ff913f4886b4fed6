#include "data/Database.h"

#include "data/Catalogue.h"
#include "data/Decimal.h"
#include "data/Dialect.h"
#include "data/Formats.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool isPostgresUrl(const QString& target)
{
    return target.startsWith(u"postgresql://", Qt::CaseInsensitive) ||
           target.startsWith(u"postgres://", Qt::CaseInsensitive);
}

DbError typeError(const QString& param, const QVariant& value)
{
    return DbError(QStringLiteral("3464"),
                   QStringLiteral("Tipo de dados incompatível na expressão de critério "
                                  "(parâmetro %1: \"%2\").")
                       .arg(param, value.toString()));
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant& v)
{
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

// A parameter value in its declared type; an empty text is NULL, as for an unset one.
QVariant convert(const QString& param, const QVariant& v, ParamType type)
{
    if (v.isNull() || !v.isValid())
        return {};
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    if (type == ParamType::Text)
        return v.toString();
    if (text && s.isEmpty())
        return {};
    switch (type) {
    case ParamType::Int: {
        if (v.typeId() == QMetaType::Bool)
            return qlonglong(v.toBool() ? 1 : 0);
        if (isIntegral(v))
            return v.toLongLong();
        std::optional<Decimal> d;
        if (text)
            d = Decimal::parseBrazilian(s);
        else if (isNumeric(v))
            d = Decimal::fromDouble(v.toDouble());
        if (d) {
            bool whole = true;
            for (QChar c : d->fractionDigits())
                whole = whole && c == u'0';
            const auto n = d->scaledInteger(0);
            if (whole && n)
                return qlonglong(*n);
        }
        throw typeError(param, v);
    }
    case ParamType::Number: {
        if (isNumeric(v))
            return v.toDouble();
        if (text)
            if (const auto d = Decimal::parseBrazilian(s))
                return d->toDouble();
        throw typeError(param, v);
    }
    case ParamType::Money: {
        if (isIntegral(v))
            return qlonglong(v.toLongLong() * 100);
        if (isNumeric(v))
            if (const auto c = Decimal::fromDouble(v.toDouble()).scaledInteger(2))
                return qlonglong(*c);
        if (text)
            if (const auto m = Money::parse(s))
                return qlonglong(m->cents());
        throw typeError(param, v);
    }
    case ParamType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (text)
            if (const auto d = Le_Data(s))
                return *d;
        throw typeError(param, v);
    }
    case ParamType::Flag: {
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        if (isNumeric(v))
            return v.toDouble() != 0.0;
        const QString l = s.toLower();
        if (l == u"true" || l == u"verdadeiro" || l == u"sim" || l == u"-1" || l == u"1")
            return true;
        if (l == u"false" || l == u"falso" || l == u"não" || l == u"nao" || l == u"0")
            return false;
        throw typeError(param, v);
    }
    case ParamType::Text:
        break;
    }
    return v;
}

struct Rewritten {
    QString sql;
    QStringList names; // one per positional marker, in order
};

// Replaces every :name outside quotes and comments by the dialect's positional
// marker; "::" (a PostgreSQL cast) is left alone.
template <typename TypeOf>
Rewritten rewrite(const QString& sql, const Dialect& dialect, TypeOf typeOf)
{
    Rewritten out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto identChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.sql += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            const qsizetype end = j < 0 ? n : j;
            out.sql += sql.mid(i, end - i);
            i = end;
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            out.sql += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && identChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            out.names << name;
            out.sql += dialect.placeholder(typeOf(name));
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

const QVariant* given(const Params& params, QStringView name)
{
    for (const auto& [k, v] : params)
        if (QStringView(k).compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

std::optional<ParamType> typeOfValue(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return ParamType::Date;
    if (v.typeId() == QMetaType::Bool)
        return ParamType::Flag;
    return std::nullopt;
}

} // namespace

Database::Database(QString target, QString connectionName)
    : target_(std::move(target)), connectionName_(std::move(connectionName))
{
}

struct Database::Prepared {
    QString sql;
    QStringList names;
    std::unique_ptr<QSqlQuery> query;
};

Database::~Database()
{
    prepared_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) {
            if (depth_ > 0)
                db.rollback();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

static std::unique_ptr<Database> connectTo(const QString& target, const QString& pgPassword,
                                           bool creating);

std::unique_ptr<Database> Database::open(const QString& target, const QString& pgPassword)
{
    return connectTo(target, pgPassword, false);
}

std::unique_ptr<Database> Database::create(const QString& target, const QString& pgPassword)
{
    return connectTo(target, pgPassword, true);
}

std::unique_ptr<Database> Database::make(const QString& target, Engine engine)
{
    const QString name =
        QStringLiteral("tarvo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::unique_ptr<Database> db(new Database(target, name));
    db->dialect_ = std::make_unique<Dialect>(engine);
    return db;
}

static std::unique_ptr<Database> connectTo(const QString& target, const QString& pgPassword,
                                           bool creating)
{
    const bool pg = isPostgresUrl(target);
    std::unique_ptr<Database> base =
        Database::make(target, pg ? Engine::PostgreSQL : Engine::SQLite);
    QSqlDatabase db =
        QSqlDatabase::addDatabase(base->dialect().driverName(), base->connectionName());
    if (pg) {
        const QUrl url(target);
        const QUrlQuery query(url);
        db.setDatabaseName(url.path().mid(1));
        // A socket folder may come as ?host=/path, as libpq accepts it.
        db.setHostName(query.hasQueryItem(QStringLiteral("host"))
                           ? query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                           : url.host());
        if (url.port() > 0)
            db.setPort(url.port());
        if (!url.userName().isEmpty())
            db.setUserName(url.userName(QUrl::FullyDecoded));
        // A password written in the URL (that is, in rede.ini) is never used.
        if (!pgPassword.isEmpty())
            db.setPassword(pgPassword);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        const QFileInfo info(target);
        if (creating) {
            if (info.exists())
                throw DbError(QStringLiteral("3204"),
                              QStringLiteral("O banco de dados já existe: %1").arg(target));
            // Owner-only from the first byte on.
            const int fd =
                ::open(QFile::encodeName(target).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
            if (fd < 0)
                throw DbError(QStringLiteral("3044"),
                              QStringLiteral("Não foi possível criar o arquivo: %1").arg(target));
            ::close(fd);
        } else if (!info.isFile()) {
            throw DbError(QStringLiteral("3024"),
                          QStringLiteral("Não foi possível encontrar o arquivo '%1'.").arg(target));
        }
        db.setDatabaseName(target);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open())
        throw base->dialect().error(db.lastError());
    base->dialect().prepare(db);
    // A file that is not a database fails on its first read.
    QSqlQuery probe(db);
    const QString sql = pg ? QStringLiteral("SELECT count(*) FROM information_schema.tables")
                           : QStringLiteral("SELECT count(*) FROM sqlite_master");
    if (!probe.exec(sql))
        throw base->dialect().error(probe.lastError());
    if (!pg)
        probe.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (pg && creating) {
        // Tables are only ever added to an empty database, never mixed into another's.
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                       "WHERE table_schema = current_schema()")))
            throw base->dialect().error(probe.lastError());
        if (probe.next() && probe.value(0).toInt() > 0)
            throw DbError(QStringLiteral("3204"),
                          QStringLiteral("O banco de dados já tem tabelas."));
    }
    return base;
}

Engine Database::engine() const
{
    return dialect_->engine();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(connectionName_, false);
}

Catalogue& Database::catalogue()
{
    if (!catalogue_)
        catalogue_ = std::make_unique<Catalogue>(Catalogue::read(connection()));
    return *catalogue_;
}

void Database::reloadCatalogue()
{
    prepared_.clear();
    catalogue_.reset();
}

bool Database::hasStoredQuery(const QString& nome)
{
    return catalogue().find(nome) != nullptr;
}

namespace {

Rows readRows(QSqlQuery& q, const Dialect& dialect)
{
    const QSqlRecord record = q.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    std::vector<QMetaType> types;
    for (int i = 0; i < record.count(); ++i)
        types.push_back(record.field(i).metaType());
    std::vector<QVariantList> data;
    while (q.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << dialect.readValue(q.value(i), types[size_t(i)]);
        data.push_back(std::move(row));
    }
    if (q.lastError().isValid())
        throw dialect.error(q.lastError());
    return Rows(std::move(fields), std::move(data));
}

} // namespace

Rows Database::run(const QString& sql, const std::vector<QVariant>& values, bool returnsRows)
{
    QSqlQuery q(connection());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // Without values the text runs as it is: PostgreSQL cannot prepare DDL.
    if (values.empty()) {
        if (!q.exec(sql))
            throw dialect_->error(q.lastError());
    } else {
        if (!q.prepare(sql))
            throw dialect_->error(q.lastError());
        for (int i = 0; i < int(values.size()); ++i)
            q.bindValue(i, values[size_t(i)]);
        if (!q.exec())
            throw dialect_->error(q.lastError());
    }
    if (!returnsRows || !q.isSelect())
        return {};
    return readRows(q, *dialect_);
}

Database::Prepared& Database::prepared(const StoredQuery& query)
{
    const QString key = query.name.toLower();
    auto it = prepared_.find(key);
    if (it != prepared_.end())
        return *it->second;
    auto p = std::make_unique<Prepared>();
    const Rewritten r =
        rewrite(query.sql, *dialect_, [&](const QString& name) -> std::optional<ParamType> {
            if (const StoredParam* sp = query.param(name))
                return sp->type;
            return std::nullopt;
        });
    for (const QString& name : r.names)
        if (!query.param(name))
            throw DbError(
                QStringLiteral("3061"),
                QStringLiteral("Parâmetro não declarado na consulta %1: %2").arg(query.name, name));
    p->sql = r.sql;
    p->names = r.names;
    p->query = std::make_unique<QSqlQuery>(connection());
    p->query->setForwardOnly(true);
    p->query->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    // A query without parameters runs unprepared (PostgreSQL prepares no DDL); others
    // are prepared once and run again with new values.
    if (!p->names.isEmpty() && !p->query->prepare(p->sql))
        throw dialect_->error(p->query->lastError());
    return *prepared_.emplace(key, std::move(p)).first->second;
}

Rows Database::Consulta_Nomeada(const QString& nome, const Params& params, Run run)
{
    const StoredQuery* query = catalogue().find(nome);
    if (!query)
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Item não encontrado nesta coleção (consulta %1).").arg(nome));
    for (const auto& [k, v] : params) {
        if (!query->param(k))
            throw DbError(QStringLiteral("3265"),
                          QStringLiteral("Item não encontrado nesta coleção (parâmetro %1 de %2).")
                              .arg(k, query->name));
    }
    Prepared& p = prepared(*query);
    QSqlQuery& q = *p.query;
    bool ok = false;
    if (p.names.isEmpty()) {
        ok = q.exec(p.sql);
    } else {
        for (int i = 0; i < p.names.size(); ++i) {
            const StoredParam* sp = query->param(p.names[i]);
            const QVariant* v = given(params, p.names[i]);
            const QVariant converted = v ? convert(sp->name, *v, sp->type) : QVariant();
            q.bindValue(i, dialect_->bindValue(converted, sp->type));
        }
        ok = q.exec();
    }
    if (!ok) {
        const DbError e = dialect_->error(q.lastError());
        q.finish();
        throw e;
    }
    const bool rows = !query->action && run != Run::Action && run != Run::ActionFailOnError;
    Rows out = rows && q.isSelect() ? readRows(q, *dialect_) : Rows();
    q.finish();
    return out;
}

QStringList Database::resultFields(const StoredQuery& query)
{
    const Rewritten r =
        rewrite(QStringLiteral("SELECT * FROM (%1) AS campos WHERE 1 = 0").arg(query.sql),
                *dialect_, [&](const QString& name) -> std::optional<ParamType> {
                    if (const StoredParam* p = query.param(name))
                        return p->type;
                    return std::nullopt;
                });
    return run(r.sql, std::vector<QVariant>(size_t(r.names.size())), true).fields();
}

Rows Database::Abre_Consulta(const QString& sql, const Params& binds)
{
    return runOwn(sql, binds, true);
}

void Database::Executa(const QString& sql, const Params& binds)
{
    runOwn(sql, binds, false);
}

// The program's own SQL: each value is bound as the type it already has.
Rows Database::runOwn(const QString& sql, const Params& binds, bool returnsRows)
{
    const Rewritten r =
        rewrite(sql, *dialect_, [&](const QString& name) -> std::optional<ParamType> {
            const QVariant* v = given(binds, name);
            return v ? typeOfValue(*v) : std::nullopt;
        });
    std::vector<QVariant> values;
    for (const QString& name : r.names) {
        const QVariant* v = given(binds, name);
        values.push_back(v ? dialect_->bindValue(*v, typeOfValue(*v)) : QVariant());
    }
    return run(r.sql, values, returnsRows);
}

void Database::begin()
{
    if (depth_ == 0) {
        QSqlQuery q(connection());
        if (!q.exec(dialect_->beginStatement()))
            throw dialect_->error(q.lastError());
        failed_ = false;
    }
    ++depth_;
}

void Database::commit()
{
    if (depth_ <= 0)
        return;
    if (--depth_ > 0)
        return;
    QSqlQuery q(connection());
    if (failed_) {
        q.exec(QStringLiteral("ROLLBACK"));
        failed_ = false;
        throw DbError(QStringLiteral("3000"), QStringLiteral("A transação foi desfeita."));
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        const DbError e = dialect_->error(q.lastError());
        QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
        throw e;
    }
}

void Database::rollback()
{
    if (depth_ <= 0)
        return;
    failed_ = true;
    if (--depth_ > 0)
        return;
    QSqlQuery(connection()).exec(QStringLiteral("ROLLBACK"));
    failed_ = false;
}

Transaction::~Transaction()
{
    if (!done_)
        db_.rollback();
}

void Transaction::commit()
{
    done_ = true;
    db_.commit();
}

/*
 * Copies the program's tables from one open database to another, between SQLite and PostgreSQL in
 * either direction, and checks the result by comparing row counts and checksums. The constructor
 * holds a snapshot transaction on the source and refuses a schema version other than the program's
 * own. copyInto then works in one target transaction: it creates the schema, reads the column
 * layout back from the target, empties the tables and copies them one by one. Each value passes
 * through canonical(), whose text feeds the checksum and, for most kinds, the writer. The target's
 * rows are then turned into the same text and summed, and the commit happens only when every table
 * matches.
 */
#include "data/Migration.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <charconv>
#include <cmath>
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace {

// Tables the target gets from the program itself: the schema version and the catalogue
// of stored queries written for its own engine.
bool propriaDoPrograma(const QString& tabela)
{
    // plan() and layoutOf() both skip these two tables, so whatever Schema::cria puts in them is
    // neither deleted nor overwritten by the copy. Case is ignored because the two engines may
    // spell a name differently.
    return tabela.compare(u"tarvo_meta", Qt::CaseInsensitive) == 0 ||
           tabela.compare(u"tarvo_consultas", Qt::CaseInsensitive) == 0;
}

// Names come from the program's own schema; anything else is refused rather than quoted.
const QString& nomeSimples(const QString& nome)
{
    // Table and column names are joined into SQL text without quotes throughout, so this pattern
    // is the rule that makes such joining work. A name with a space, an accent or a quote raises
    // error 3000.
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ok.match(nome).hasMatch())
        throw DbError(QStringLiteral("3000"),
                      QStringLiteral("Nome inesperado no esquema: %1").arg(nome));
    return nome;
}

void executa(QSqlQuery& q, Database& base, const QString& sql)
{
    if (!q.exec(sql))
        throw base.dialect().error(q.lastError());
}

QSqlQuery consulta(Database& base, const QString& sql, const QVariantList& binds = {})
{
    // The returned query has already run and stands before its first row, so callers must call
    // next() before reading a value. Binds are positional and fill the ? marks in list order.
    // Forward-only mode means that rows cannot be revisited.
    QSqlQuery q(base.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw base.dialect().error(q.lastError());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw base.dialect().error(q.lastError());
    return q;
}

sqlite3* sqliteHandle(Database& base)
{
    return Dialect::sqliteHandle(base.connection());
}

// Reads the connection's latest error, which the next SQLite call on the same handle may replace,
// so it has to be built straight after the failing call.
DbError sqliteError(sqlite3* h)
{
    return DbError(QString::number(sqlite3_extended_errcode(h)),
                   QString::fromUtf8(sqlite3_errmsg(h)));
}

// Float: a binary floating-point column of PostgreSQL (float4, float8).
enum class Kind { Int, Flag, Number, Float, Date, Text };

// Matches parts of the declared name, so the order of the tests decides. On PostgreSQL float4 and
// float8 are caught before the general "float" test, since they are compared bit by bit, while
// numeric goes on to Number. On SQLite a FLOAT or REAL column is a Number. Names that match
// nothing, such as varchar, are Text.
Kind kindOf(const QString& declared, bool pg)
{
    const QString t = declared.toLower();
    if (t.contains(u"bool"))
        return Kind::Flag;
    if (t.contains(u"int"))
        return Kind::Int;
    if (t.contains(u"date"))
        return Kind::Date;
    if (pg && (t == u"float4" || t == u"float8"))
        return Kind::Float;
    if (t.contains(u"real") || t.contains(u"double") || t.contains(u"float") ||
        t.contains(u"numeric") || t.contains(u"decimal"))
        return Kind::Number;
    return Kind::Text;
}

// A value as read from either engine; text is UTF-8, valid until the next row.
struct Value {
    enum class Type { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view text;
};

void appendInteger(std::string& out, qint64 n)
{
    // The longest value, -9223372036854775808, takes 20 characters. std::to_chars writes no
    // terminating zero, hence the append by range.
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, n);
    out.append(b, r.ptr);
}

void appendShortest(std::string& out, double x)
{
    char b[32];
    const auto r = std::to_chars(b, b + sizeof b, x);
    out.append(b, r.ptr);
}

bool appendNonFinite(std::string& out, double x)
{
    // std::to_chars would write "nan" and "inf"; these spellings are the ones PostgreSQL prints. A
    // true result tells the caller that the value is already written and no digits follow.
    if (std::isnan(x))
        out += "NaN";
    else if (std::isinf(x))
        out += x > 0 ? "Infinity" : "-Infinity";
    else
        return false;
    return true;
}

// A double as a plain decimal (no exponent, no trailing zeros) from its shortest exact
// digits; rounded half away from zero to `scale` decimals when scale >= 0, as a
// PostgreSQL numeric column of that scale rounds the same text. Returns whether digits
// were dropped.
bool appendDecimal(std::string& out, double x, int scale)
{
    if (appendNonFinite(out, x))
        return false;
    char buf[32];
    // Scientific form gives the digits and the exponent separately. 1234.5 becomes "1.2345e+03",
    // so d holds 12345, n is 5, exponent is 3 and inteiros is 4. A double needs at most 17 digits,
    // which leaves room in d for the one a carry may add.
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char d[24];
    int n = 0;
    for (; p < r.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d[n++] = *p;
    int exponent = 0;
    // p stands on the 'e'. std::from_chars accepts a minus sign but not a plus, so a plus is
    // stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    int inteiros = exponent + 1; // digits before the decimal mark: d = 0.DDD x 10^inteiros
    // The digits to keep are those before the decimal mark plus scale. For 2.675 at scale 2, d is
    // 2675 and keep is 3; the dropped 5 rounds 267 up to 268, giving 2.68. Working on the decimal
    // digits matters, because the binary value of 2.675 lies slightly below it and arithmetic
    // rounding could give 2.67.
    const bool arredonda = scale >= 0 && inteiros + scale < n;
    if (arredonda) {
        const int keep = inteiros + scale;
        // A negative keep means that even the first digit lies beyond the rounding position, so
        // the result is zero: 0.001 at scale 1 has keep -1. With keep 0 the first digit still
        // decides: 0.06 at scale 1 becomes 0.1 through the carry below.
        const bool up = keep >= 0 && d[keep] >= '5';
        n = std::max(keep, 0);
        if (up) {
            int i = n - 1;
            while (i >= 0 && d[i] == '9')
                d[i--] = '0';
            if (i >= 0) {
                ++d[i];
            } else {
                // Every kept digit was a 9, or none was kept, so a new leading 1 is put in front
                // and the decimal mark moves one place. 9.996 at scale 2 turns 999 into 1000 with
                // inteiros 2, and ends as 10.
                std::memmove(d + 1, d, size_t(n));
                d[0] = '1';
                ++n;
                ++inteiros;
            }
        }
    }
    // Trailing zeros go, whether they were there or came from a carry, to match trim_scale in
    // canonicalSql.
    while (n > 0 && d[n - 1] == '0')
        --n;
    // Reached by zero itself and by values rounded away to nothing. The sign is dropped, so -0.001
    // at scale 2 gives "0", as a PostgreSQL numeric has no negative zero.
    if (n == 0) {
        out += '0';
        return arredonda;
    }
    if (negative)
        out += '-';
    // Three layouts follow from where the decimal mark falls. 0.00123 has digits 123 and inteiros
    // -2, giving "0." then "00" then "123". 1200 has digits 12 and inteiros 4, giving "12" then
    // "00". Otherwise the mark falls inside the digits.
    if (inteiros <= 0) {
        out += "0.";
        out.append(size_t(-inteiros), '0');
        out.append(d, size_t(n));
    } else if (n <= inteiros) {
        out.append(d, size_t(n));
        out.append(size_t(inteiros - n), '0');
    } else {
        out.append(d, size_t(inteiros));
        out += '.';
        out.append(d + inteiros, size_t(n - inteiros));
    }
    return arredonda;
}

template <typename T> void appendBits(std::string& out, T x)
{
    using Bits = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    // Writes the highest four bits first, which is the order of encode(float8send(x), 'hex') on
    // the server. The float 1 gives 3f800000. Copying through memcpy reads the bits without
    // breaking the aliasing rules.
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    static constexpr char hex[] = "0123456789abcdef";
    for (int s = int(sizeof bits) * 8 - 4; s >= 0; s -= 4)
        out += hex[(bits >> s) & 0xf];
}

bool isoDate(std::string_view t)
{
    // Tests only the shape of the first ten characters, so a time may follow them and canonical()
    // cuts it off. Month and day ranges are not checked: 2024-13-45 passes here.
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[size_t(i)] < '0' || t[size_t(i)] > '9')
            return false;
    return true;
}

bool textTrue(std::string_view t)
{
    // Empty text, "0" and "false" in any letter case are false; every other text counts as true.
    const QByteArrayView b(t.data(), qsizetype(t.size()));
    return !(b.isEmpty() || b == "0" || b.compare("false", Qt::CaseInsensitive) == 0);
}

// Describes a column of the target, and is applied to the source's values too, so that both
// checksums are built under the same rules.
struct Column {
    QString name;
    QString type; // the target's own type name (udt name on PostgreSQL)
    Kind kind;
    int scale = -1; // decimals a PostgreSQL numeric column keeps; -1: as given
    int bits = 64;  // width of a float column
};

// A value's text is sent as it is (Plain: made here of digits, signs and dashes) or with
// the escapes a text needs (Quoted).
enum class Form { Null, Plain, Quoted };

// A value's text as the target column will hold it and as both engines agree to read it
// back: integers and numbers as plain decimals (rounded to the column's scale), flags as
// 1 or 0, dates as yyyy-mm-dd, float columns as their bits. A value of an unexpected type
// is passed on as it is, for the target to refuse or the comparison to find. *rounded is
// set when the column's scale drops digits of the value.
Form canonical(const Value& v, const Column& c, std::string& out, bool* rounded = nullptr)
{
    using T = Value::Type;
    // A null leaves out untouched; addCanonical and the writers go by the returned form.
    if (v.type == T::Null)
        return Form::Null;
    switch (c.kind) {
    case Kind::Int:
        if (v.type == T::Integer) {
            appendInteger(out, v.integer);
            return Form::Plain;
        }
        // A whole real such as 3.0 is taken as the integer 3. The limit lies just below 2^63
        // (about 9.223e18), so the cast cannot overflow; NaN fails the first comparison and
        // infinity the second. 3.5 is passed on as text "3.5".
        if (v.type == T::Real && std::trunc(v.real) == v.real && std::abs(v.real) < 9.2e18) {
            appendInteger(out, qint64(v.real));
            return Form::Plain;
        }
        break;
    case Kind::Flag:
        // A flag that is not null ends as 1 or 0 whatever type it was read as, so 5 and "yes" both
        // become 1.
        if (v.type == T::Text)
            out += textTrue(v.text) ? '1' : '0';
        else
            out += (v.type == T::Integer ? v.integer != 0 : v.real != 0) ? '1' : '0';
        return Form::Plain;
    case Kind::Number:
        if (v.type == T::Integer) {
            appendInteger(out, v.integer);
            return Form::Plain;
        }
        if (v.type == T::Real) {
            // The text is rounded here, before it is both summed and written, so a value shortened
            // by the column's scale still matches what the target stores. The loss is reported
            // only through *rounded.
            if (appendDecimal(out, v.real, c.scale) && rounded)
                *rounded = true;
            return Form::Plain;
        }
        break;
    case Kind::Float:
        // A 32-bit column is narrowed first, so the bits are those the column will hold. This text
        // serves the checksum only; PostgresWriter sends a decimal made by appendFloat instead.
        if (v.type != T::Text) {
            const double x = v.type == T::Integer ? double(v.integer) : v.real;
            if (c.bits == 32)
                appendBits(out, float(x));
            else
                appendBits(out, x);
            return Form::Plain;
        }
        break;
    case Kind::Date:
        // "2024-03-05T00:00:00" is cut to "2024-03-05". Text without that shape leaves the switch
        // and is passed on whole.
        if (v.type == T::Text && isoDate(v.text)) {
            out += v.text.substr(0, 10);
            return Form::Plain;
        }
        break;
    case Kind::Text:
        break;
    }
    // Reached by Text columns and by values whose type does not suit their column. They are marked
    // Quoted because the content is arbitrary and may hold tabs or backslashes.
    if (v.type == T::Integer)
        appendInteger(out, v.integer);
    else if (v.type == T::Real)
        appendShortest(out, v.real);
    else
        out += v.text;
    return Form::Quoted;
}

// The text sent for a float column: the shortest that reads back as the same bits.
void appendFloat(std::string& out, const Value& v, int bits)
{
    // The float overload matters for 32 bits: the float nearest 0.1 is written as "0.1", while the
    // same value widened to double would be written with many more digits.
    const double x = v.type == Value::Type::Integer ? double(v.integer) : v.real;
    if (appendNonFinite(out, x))
        return;
    char b[32];
    const auto r =
        bits == 32 ? std::to_chars(b, b + sizeof b, float(x)) : std::to_chars(b, b + sizeof b, x);
    out.append(b, r.ptr);
}

// Adding signed 64-bit values would overflow a 64-bit total after a few rows. PostgreSQL sums
// bigint into an exact numeric, so the total here must be exact too, not wrapped.
__extension__ typedef __int128 Soma;

// Sum of the rows' MD5 (first eight bytes, as a signed integer): the same rows give the
// same sum in any order, and PostgreSQL computes it on its side in one query. It finds
// copying faults, not forgery.
class Checksum {
public:
    void add(std::string_view row)
    {
        md5_.reset();
        md5_.addData(QByteArrayView(row.data(), qsizetype(row.size())));
        // Big-endian order is what makes this equal to the server's reading of the first 16 hex
        // digits of md5() as a bigint.
        sum_ += qFromBigEndian<qint64>(md5_.resultView().data());
    }
    QString text() const
    {
        // The digits are filled in from the end of the buffer. The remainder takes the sign of s,
        // so each digit is made positive by itself and s is never negated, which would overflow
        // for the lowest value. For -37 the digits are 7, then 3, then the sign. The do loop gives
        // "0" for an empty table.
        Soma s = sum_;
        const bool negative = s < 0;
        char b[48];
        char* p = b + sizeof b;
        do {
            const int digit = int(s % 10);
            *--p = char('0' + (digit < 0 ? -digit : digit));
            s /= 10;
        } while (s != 0);
        if (negative)
            *--p = '-';
        return QString::fromLatin1(p, b + sizeof b - p);
    }

private:
    QCryptographicHash md5_{QCryptographicHash::Md5};
    Soma sum_ = 0;
};

// One value of a row's checksum text: nulls differ from every text.
void addCanonical(std::string& row, Form form, Kind kind, std::string_view text)
{
    // The quote before a text keeps the text \N apart from a null, and the separator closes each
    // value so that "ab","c" and "a","bc" differ. A row of 7, null and the text ab gives 7, \N and
    // 'ab, each followed by the character 31. canonicalSql must build exactly the same.
    if (form == Form::Null)
        row += "\\N";
    else if (kind == Kind::Text)
        (row += '\'') += text;
    else
        row += text;
    row += '\x1f';
}

// The same row text computed by PostgreSQL from what a column holds.
QString canonicalSql(const Column& c)
{
    // Each branch must give the text that canonical() and addCanonical() give for the same stored
    // value, so a change in one needs the same change in the other. Every expression yields null
    // for a null column, the CASE because it has no ELSE, and coalesce then turns it into \N.
    QString e;
    switch (c.kind) {
    case Kind::Int:
        e = QStringLiteral("CAST(%1 AS text)");
        break;
    case Kind::Flag:
        e = QStringLiteral("CASE WHEN %1 THEN '1' WHEN NOT %1 THEN '0' END");
        break;
    case Kind::Number:
        e = QStringLiteral("CAST(trim_scale(%1) AS text)");
        break;
    case Kind::Float:
        e = c.bits == 32 ? QStringLiteral("encode(float4send(%1), 'hex')")
                         : QStringLiteral("encode(float8send(%1), 'hex')");
        break;
    case Kind::Date:
        e = QStringLiteral("to_char(%1, 'YYYY-MM-DD')");
        break;
    case Kind::Text:
        e = QStringLiteral("'''' || CAST(%1 AS text)");
        break;
    }
    return QStringLiteral("coalesce(%1, '\\N'), chr(31)").arg(e.arg(c.name));
}

// Callers call next() first and read values only after it returned true. Text views belong to the
// reader and last until the following next().
class SourceRows {
public:
    virtual ~SourceRows() = default;
    virtual bool next() = 0;
    virtual Value value(int i) = 0;
};

// A SQLite table read through the engine itself, without a Qt value per field.
class TableRows final : public SourceRows {
public:
    TableRows(Database& base, const QString& select) : h_(sqliteHandle(base))
    {
        const QByteArray sql = select.toUtf8();
        // When this throws, the destructor does not run, but there is nothing to finalize, since
        // SQLite leaves the statement null on failure.
        if (sqlite3_prepare_v2(h_, sql.constData(), int(sql.size()), &st_, nullptr) != SQLITE_OK)
            throw sqliteError(h_);
    }
    ~TableRows() override { sqlite3_finalize(st_); }
    TableRows(const TableRows&) = delete;
    TableRows& operator=(const TableRows&) = delete;

    bool next() override
    {
        // Anything other than a row or the normal end is an error; treating it as the end would
        // cut the copy short without a sign.
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw sqliteError(h_);
        return false;
    }
    Value value(int i) override
    {
        Value v;
        // The storage type is asked for each value, not for the column, as SQLite lets one column
        // hold different types. It is asked before any read, because a read may convert the value.
        // Blobs fall into the default branch and are taken as text.
        switch (sqlite3_column_type(st_, i)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
            v.type = Value::Type::Integer;
            v.integer = sqlite3_column_int64(st_, i);
            break;
        case SQLITE_FLOAT:
            v.type = Value::Type::Real;
            v.real = sqlite3_column_double(st_, i);
            break;
        default:
            v.type = Value::Type::Text;
            // The length is read after the text, since fetching the text may convert the value and
            // change its size. The view points into SQLite's own memory, which the next step
            // invalidates.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st_, i));
            v.text = std::string_view(t, size_t(sqlite3_column_bytes(st_, i)));
        }
        return v;
    }

private:
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
};

// A PostgreSQL table read in slices: a result is otherwise either held in memory whole
// or fetched one row per round trip.
class PostgresRows final : public SourceRows {
public:
    PostgresRows(Database& base, const QString& select, int columns)
        : base_(base), q_(base.connection()), texts_(size_t(columns))
    {
        // A cursor declared this way lives only inside a transaction, which Migration's reading_
        // provides. Its name is fixed, so a connection can have only one such reader at a time.
        // The first slice is fetched at once, so next() has a result to walk.
        executa(q_, base_, QStringLiteral("DECLARE tarvo_leitura NO SCROLL CURSOR FOR ") + select);
        fetch();
    }
    ~PostgresRows() override
    {
        // Frees the cursor name for the next table. A failure is ignored, because a destructor
        // must not throw and the transaction may already have failed.
        QSqlQuery fim(base_.connection());
        fim.exec(QStringLiteral("CLOSE tarvo_leitura"));
    }
    PostgresRows(const PostgresRows&) = delete;
    PostgresRows& operator=(const PostgresRows&) = delete;

    bool next() override
    {
        if (q_.next())
            return true;
        if (q_.lastError().isValid())
            throw base_.dialect().error(q_.lastError());
        // A slice shorter than Fatia is the last one. 45000 rows come as 20000, 20000 and 5000;
        // with exactly 40000 a third, empty fetch ends the reading.
        if (q_.size() < Fatia)
            return false;
        fetch();
        return q_.next();
    }
    Value value(int i) override
    {
        const QVariant x = q_.value(i);
        Value v;
        if (x.isNull())
            return v;
        // Booleans join the integers as 1 and 0, the way a SQLite source holds them, so
        // canonical() sees the same types from both engines.
        switch (x.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            v.type = Value::Type::Integer;
            v.integer = x.toLongLong();
            return v;
        case QMetaType::Double:
            v.type = Value::Type::Real;
            v.real = x.toDouble();
            return v;
        default:
            break;
        }
        // Each column has its own buffer, so the view returned for one column stays valid while
        // the others of the row are read.
        QByteArray& t = texts_[size_t(i)];
        t = x.typeId() == QMetaType::QDate ? x.toDate().toString(Qt::ISODate).toUtf8()
                                           : x.toString().toUtf8();
        v.type = Value::Type::Text;
        v.text = std::string_view(t.constData(), size_t(t.size()));
        return v;
    }

private:
    static constexpr int Fatia = 20000;
    void fetch()
    {
        executa(q_, base_, QStringLiteral("FETCH FORWARD %1 FROM tarvo_leitura").arg(Fatia));
    }

    Database& base_;
    QSqlQuery q_;
    std::vector<QByteArray> texts_;
};

std::unique_ptr<SourceRows> rowsOf(Database& base, const QString& select, int columns)
{
    if (base.engine() == Engine::SQLite)
        return std::make_unique<TableRows>(base, select);
    return std::make_unique<PostgresRows>(base, select, columns);
}

DbError postgresError(Database& base, PGconn* c, const PGresult* r)
{
    // r is null when the failure came from sending data rather than from a result. Without an
    // SQLSTATE the error is classed as a connection error. The message is taken from the
    // connection, so this must run before later calls replace it.
    const char* estado = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    return base.dialect().error(
        QSqlError(QString(), QString::fromUtf8(PQerrorMessage(c)),
                  estado ? QSqlError::StatementError : QSqlError::ConnectionError,
                  QString::fromLatin1(estado ? estado : "")));
}

// Rows into a PostgreSQL table through COPY, the server's own bulk load, on the
// connection (and in the transaction) of the target: text format, a tab between
// values, \N for null.
class PostgresWriter {
public:
    PostgresWriter(Database& target, const QString& table, const std::vector<Column>& columns)
        : target_(target), columns_(columns)
    {
        // From here until flush() or the destructor the target's connection is in copy mode and
        // can run no other statement. The columns are held by reference, so the vector must
        // outlive the writer.
        c_ = Dialect::postgresHandle(target.connection());
        QStringList nomes;
        for (const Column& col : columns)
            nomes << col.name;
        const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                                   .arg(table, nomes.join(QStringLiteral(", ")))
                                   .toUtf8();
        PGresult* r = PQexec(c_, sql.constData());
        const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
        if (!ok) {
            // The error is built before the result is cleared and the connection drained, as both
            // would take away what it reads. open_ is still false here, and no copy has to be
            // cancelled.
            const DbError e = postgresError(target_, c_, r);
            PQclear(r);
            drain();
            throw e;
        }
        PQclear(r);
        open_ = true;
    }
    // A copy left unfinished by an error is cancelled, leaving the connection usable for
    // the rollback.
    ~PostgresWriter()
    {
        if (open_) {
            PQputCopyEnd(c_, "migração interrompida");
            drain();
        }
    }
    PostgresWriter(const PostgresWriter&) = delete;
    PostgresWriter& operator=(const PostgresWriter&) = delete;

    void add(size_t i, const Value& v, Form form, std::string_view text)
    {
        // Values must come in column order, starting at 0, because the tab is the only thing that
        // separates them.
        if (i > 0)
            buffer_ += '\t';
        if (form == Form::Null) {
            buffer_ += "\\N";
        } else if (form == Form::Quoted) {
            // These four characters have a meaning in COPY text. Without the doubled backslash, a
            // text made of \N would be loaded as a null; unescaped tabs and line breaks would
            // split the row.
            for (const char ch : text) {
                switch (ch) {
                case '\\':
                    buffer_ += "\\\\";
                    break;
                case '\t':
                    buffer_ += "\\t";
                    break;
                case '\n':
                    buffer_ += "\\n";
                    break;
                case '\r':
                    buffer_ += "\\r";
                    break;
                default:
                    buffer_ += ch;
                }
            }
        } else if (columns_[i].kind == Kind::Float) {
            // The text received here is the hex of the bits, made for the checksum, so the number
            // is written afresh from the value itself.
            appendFloat(buffer_, v, columns_[i].bits);
        } else {
            buffer_ += text;
        }
    }
    void endRow()
    {
        buffer_ += '\n';
        // Rows gather until the buffer reaches 256 KiB, so the buffer may pass that size by up to
        // one row.
        if (buffer_.size() >= Bloco)
            send();
    }
    void flush()
    {
        send();
        // Cleared before the copy is ended, so that neither fail() nor the destructor tries to end
        // it a second time.
        open_ = false;
        if (PQputCopyEnd(c_, nullptr) != 1)
            fail(nullptr);
        // The server's verdict on the whole load arrives here: a value it refuses may show up only
        // now and not at the row that caused it.
        PGresult* r = PQgetResult(c_);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(r);
        PQclear(r);
        drain();
    }

private:
    static constexpr size_t Bloco = 256 * 1024;
    void send()
    {
        if (!buffer_.empty() && PQputCopyData(c_, buffer_.data(), int(buffer_.size())) != 1)
            fail(nullptr);
        buffer_.clear();
    }
    [[noreturn]] void fail(PGresult* r)
    {
        // Takes over r, which may be null. The error is captured first, because ending the copy
        // and draining replace the connection's message. With open_ cleared, the destructor leaves
        // the connection alone.
        const DbError e = postgresError(target_, c_, r);
        PQclear(r);
        if (open_) {
            PQputCopyEnd(c_, "migração interrompida");
            open_ = false;
        }
        drain();
        throw e;
    }
    void drain()
    {
        // libpq accepts a new command only after PQgetResult has returned null. The copy must have
        // been ended before, since an open one keeps answering PGRES_COPY_IN.
        while (PGresult* r = PQgetResult(c_))
            PQclear(r);
    }

    Database& target_;
    const std::vector<Column>& columns_;
    PGconn* c_ = nullptr;
    std::string buffer_;
    bool open_ = false;
};

// Rows into a SQLite table, each value in the type its column keeps.
class SqliteWriter {
public:
    SqliteWriter(Database& target, const QString& table, const std::vector<Column>& columns)
        : h_(sqliteHandle(target)), columns_(columns)
    {
        QStringList nomes;
        for (const Column& c : columns)
            nomes << c.name;
        // One statement with a ? for each column is prepared once and run again for every row.
        const QByteArray sql =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, nomes.join(QStringLiteral(", ")),
                     QStringList(nomes.size(), QStringLiteral("?")).join(QStringLiteral(", ")))
                .toUtf8();
        if (sqlite3_prepare_v2(h_, sql.constData(), int(sql.size()), &st_, nullptr) != SQLITE_OK)
            throw sqliteError(h_);
    }
    ~SqliteWriter() { sqlite3_finalize(st_); }
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;

    void add(size_t i, const Value& v, Form form, std::string_view text)
    {
        // SQLite numbers its parameters from 1.
        const int at = int(i) + 1;
        const Kind kind = columns_[i].kind;
        int rc;
        // A whole real for an Int column, such as 3.0, is bound as the text "3", which the
        // column's integer affinity stores as 3. Numbers go in as doubles even when read as
        // integers. Text is bound with SQLITE_TRANSIENT, so SQLite keeps its own copy: copyRows
        // reuses the buffer for the next column.
        if (form == Form::Null)
            rc = sqlite3_bind_null(st_, at);
        else if (kind == Kind::Int && v.type == Value::Type::Integer)
            rc = sqlite3_bind_int64(st_, at, v.integer);
        else if (kind == Kind::Flag)
            rc = sqlite3_bind_int(st_, at, text == "1" ? 1 : 0);
        else if (kind == Kind::Number && v.type != Value::Type::Text)
            rc = sqlite3_bind_double(st_, at,
                                     v.type == Value::Type::Integer ? double(v.integer) : v.real);
        else
            rc = sqlite3_bind_text(st_, at, text.data(), int(text.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK)
            throw sqliteError(h_);
    }
    void endRow()
    {
        if (sqlite3_step(st_) != SQLITE_DONE) {
            const DbError e = sqliteError(h_);
            sqlite3_reset(st_);
            throw e;
        }
        // The statement must be reset before it can be bound and run again. Old bindings survive a
        // reset, so each row has to bind every column, nulls included.
        sqlite3_reset(st_);
    }
    // Nothing is buffered here; it exists because copyRows calls flush() on either writer.
    void flush() {}

private:
    sqlite3* h_;
    sqlite3_stmt* st_ = nullptr;
    const std::vector<Column>& columns_;
};

// Copies every row of rows into writer, adding each to the checksum.
template <typename Writer>
void copyRows(SourceRows& rows, Writer& writer, const std::vector<Column>& columns, Checksum& soma,
              Migration::Table& out)
{
    // Both strings are kept across rows so that their memory is reused.
    std::string linha;
    std::string texto;
    while (rows.next()) {
        linha.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            const Value v = rows.value(int(i));
            texto.clear();
            bool arredondado = false;
            // The checksum takes the text the target is expected to hold, not the raw source
            // value, so rounding or a change of type does not count as a difference. out.rounded
            // counts values, not rows.
            const Form form = canonical(v, columns[i], texto, &arredondado);
            out.rounded += arredondado;
            addCanonical(linha, form, columns[i].kind, texto);
            writer.add(i, v, form, texto);
        }
        writer.endRow();
        soma.add(linha);
        ++out.sourceRows;
    }
    // Must come after the last row: PostgresWriter still holds buffered rows, and only here does
    // it learn whether the server accepted them.
    writer.flush();
}

} // namespace

// One table as the target defines it. The order of columns is shared by the SELECT, the writer and
// the checksum expression, so positions in it can stand for columns everywhere.
struct Migration::Layout {
    QString table;
    std::vector<Column> columns;
    QString counter; // the column a sequence numbers; empty when none

    QString columnList() const
    {
        QStringList names;
        for (const Column& c : columns)
            names << c.name;
        return names.join(QStringLiteral(", "));
    }
};

Migration::Migration(Database& source) : source_(source)
{
    if (source_.engine() == Engine::SQLite) {
        // The write lock without writing: a consistent copy, and no workstation can
        // write into the file while it is copied.
        try {
            reading_ = std::make_unique<Transaction>(source_, Transaction::Snapshot);
        } catch (const DbError&) {
            throw DbError(QStringLiteral("3261"),
                          QStringLiteral("A base de origem está sendo gravada por outra estação. "
                                         "Feche o Tarvo nas outras estações e tente de novo."));
        }
    } else {
        // Counts the other client connections to the same database, leaving out this one and the
        // server's background processes. Any other client stops the migration.
        QSqlQuery outros = consulta(
            source_, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                    "current_database() AND pid <> pg_backend_pid() AND "
                                    "backend_type = 'client backend'"));
        if (outros.next() && outros.value(0).toInt() > 0)
            throw DbError(QStringLiteral("3261"),
                          QStringLiteral("A base de origem está aberta em outra estação (%1 "
                                         "conexão(ões)). Feche o Tarvo nas outras estações e "
                                         "tente de novo.")
                              .arg(outros.value(0).toInt()));
        reading_ = std::make_unique<Transaction>(source_, Transaction::Snapshot);
    }
    int versao = 0;
    try {
        // A database without a readable version is reported as not belonging to the program, the
        // same as version 0.
        versao = Schema::versao(source_);
    } catch (const DbError&) {
        versao = 0;
    }
    // The version must be equal, not merely older, because copyTable selects the target's columns
    // by name from the source.
    if (versao != Schema::Versao) {
        reading_.reset();
        throw DbError(QStringLiteral("3262"),
                      versao == 0
                          ? QStringLiteral("A origem não é uma base de dados do Tarvo.")
                          : QStringLiteral("A origem tem a versão %1 do esquema; esta versão do "
                                           "programa conhece a versão %2.")
                                .arg(versao)
                                .arg(Schema::Versao));
    }
}

Migration::~Migration() = default;

std::vector<Migration::Table> Migration::plan()
{
    // The underscore is a wildcard in LIKE, so it is escaped: only names that really begin with
    // sqlite_, the engine's own tables, are left out.
    QSqlQuery nomes =
        source_.engine() == Engine::SQLite
            ? consulta(source_,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
            : consulta(source_, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                               "WHERE table_schema = current_schema() AND "
                                               "table_type = 'BASE TABLE' ORDER BY table_name"));
    QStringList tabelas;
    while (nomes.next())
        tabelas << nomes.value(0).toString();
    std::vector<Table> out;
    for (const QString& t : tabelas) {
        if (propriaDoPrograma(t))
            continue;
        // The counts are taken now by a full count of each table; copyInto counts the rows again
        // as it copies them.
        QSqlQuery n =
            consulta(source_, QStringLiteral("SELECT count(*) FROM %1").arg(nomeSimples(t)));
        Table tabela;
        tabela.name = t;
        tabela.sourceRows = n.next() ? n.value(0).toLongLong() : 0;
        out.push_back(tabela);
    }
    return out;
}

std::vector<Migration::Layout> Migration::layoutOf(Database& target)
{
    std::vector<Layout> out;
    if (target.engine() == Engine::PostgreSQL) {
        QSqlQuery q = consulta(
            target,
            QStringLiteral(
                "SELECT c.table_name, c.column_name, c.udt_name, c.is_generated, c.is_identity, "
                "c.numeric_scale FROM information_schema.columns c JOIN information_schema.tables "
                "t ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE' "
                "ORDER BY c.table_name, c.ordinal_position"));
        while (q.next()) {
            const QString tabela = q.value(0).toString();
            if (propriaDoPrograma(tabela))
                continue;
            // Rows come ordered by table name and then by column position, so a change of name
            // starts a new table and the latest layout is always the last one. Dropping the ORDER
            // BY would split tables.
            if (out.empty() || out.back().table != tabela)
                out.push_back(Layout{nomeSimples(tabela), {}, {}});
            if (q.value(3).toString() == u"ALWAYS")
                continue; // generated from the other columns
            const QString coluna = nomeSimples(q.value(1).toString());
            const QString tipo = q.value(2).toString();
            Column c{coluna, tipo, kindOf(tipo, true)};
            // A numeric declared without a scale has null here and keeps -1, so its values are not
            // rounded.
            if (c.kind == Kind::Number && !q.isNull(5))
                c.scale = q.value(5).toInt();
            if (tipo == u"float4")
                c.bits = 32;
            out.back().columns.push_back(c);
            if (q.value(4).toString() == u"YES")
                out.back().counter = coluna;
        }
        return out;
    }
    QSqlQuery tabelas = consulta(
        target, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name "
                               "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    // SQLite does not report AUTOINCREMENT as a column property, so it is looked for in the text
    // of the CREATE TABLE.
    std::vector<std::pair<QString, bool>> lista;
    while (tabelas.next())
        lista.emplace_back(tabelas.value(0).toString(), tabelas.value(1).toString().contains(
                                                            u"AUTOINCREMENT", Qt::CaseInsensitive));
    for (const auto& [tabela, autoincremento] : lista) {
        if (propriaDoPrograma(tabela))
            continue;
        Layout l{nomeSimples(tabela), {}, {}};
        // table_xinfo lists generated columns too, marked in field 6 with 2 (virtual) or 3
        // (stored). Field 5 is the position in the primary key, and AUTOINCREMENT is allowed only
        // on a single-column key, hence the test for 1.
        QSqlQuery c = consulta(target, QStringLiteral("PRAGMA table_xinfo(%1)").arg(tabela));
        while (c.next()) {
            const int oculta = c.value(6).toInt();
            if (oculta == 2 || oculta == 3)
                continue; // generated from the other columns
            const QString coluna = nomeSimples(c.value(1).toString());
            const QString tipo = c.value(2).toString();
            l.columns.push_back(Column{coluna, tipo, kindOf(tipo, false)});
            if (autoincremento && c.value(5).toInt() == 1)
                l.counter = coluna;
        }
        out.push_back(std::move(l));
    }
    return out;
}

void Migration::copyTable(const Layout& t, Database& target, Table& out)
{
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(t.columnList(), t.table);
    const int n = int(t.columns.size());
    Checksum soma;
    {
        // The inner block ends the writer and then the reader before anything is verified, which
        // finishes the insert statement and closes the cursor, so that its name is free for the
        // next table.
        const auto origem = rowsOf(source_, select, n);
        if (target.engine() == Engine::PostgreSQL) {
            PostgresWriter gravar(target, t.table, t.columns);
            copyRows(*origem, gravar, t.columns, soma, out);
        } else {
            SqliteWriter gravar(target, t.table, t.columns);
            copyRows(*origem, gravar, t.columns, soma, out);
        }
    }
    out.sourceSum = soma.text();

    // What the target now holds: PostgreSQL sums the rows it stored itself, in one query;
    // a new data file is read back.
    if (target.engine() == Engine::PostgreSQL) {
        QStringList partes;
        for (const Column& c : t.columns)
            partes << canonicalSql(c);
        // The inverse of nothing but a mirror of Checksum: the row text is hashed as UTF-8, the
        // first 16 hex digits become 64 bits and then a signed bigint, and these are summed. An
        // empty table has a null sum, turned into 0 to match Checksum's "0". The cast to text
        // keeps every digit of a total that may exceed 64 bits.
        QSqlQuery q = consulta(
            target, QStringLiteral("SELECT count(*), CAST(coalesce(sum(CAST(CAST('x' || "
                                   "left(md5(convert_to(concat(%1), 'UTF8')), 16) AS bit(64)) AS "
                                   "bigint)), 0) AS text) FROM %2")
                        .arg(partes.join(QStringLiteral(", ")), t.table));
        if (!q.next())
            throw target.dialect().error(q.lastError());
        out.targetRows = q.value(0).toLongLong();
        out.targetSum = q.value(1).toString();
        return;
    }
    // The same SELECT is run on the target, and what was stored goes through canonical() again.
    // This catches values SQLite converted differently on the way in, which a sum over the bound
    // values would miss.
    TableRows conferir(target, select);
    Checksum somaDestino;
    qint64 linhas = 0;
    std::string linha;
    std::string texto;
    while (conferir.next()) {
        linha.clear();
        for (int i = 0; i < n; ++i) {
            texto.clear();
            const Column& c = t.columns[size_t(i)];
            const Form form = canonical(conferir.value(i), c, texto);
            addCanonical(linha, form, c.kind, texto);
        }
        somaDestino.add(linha);
        ++linhas;
    }
    out.targetRows = linhas;
    out.targetSum = somaDestino.text();
}

void Migration::restoreCounters(const Layout& t, Database& target)
{
    if (t.counter.isEmpty())
        return;
    // The highest code ever given, so that codes of deleted records are not given again.
    qint64 contador = 0;
    // The name is compared without regard to case because t.table is spelled as the target spells
    // it, and a PostgreSQL target folds unquoted names to lower case.
    if (source_.engine() == Engine::SQLite) {
        QSqlQuery q = consulta(
            source_,
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
            {t.table});
        if (q.next())
            contador = q.value(0).toLongLong();
    } else {
        // The names are lowered to match PostgreSQL's folding of unquoted names. The last value is
        // null while the sequence has not been used, and the counter then stays at 0.
        QSqlQuery q = consulta(
            source_,
            QStringLiteral(
                "SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(?, ?) AS regclass))"),
            {t.table.toLower(), t.counter.toLower()});
        if (q.next() && !q.isNull(0))
            contador = q.value(0).toLongLong();
    }
    // Rows may carry codes above the stored counter, so the larger one wins. With a counter of 57
    // and a highest code of 50, the next code is 58. An empty table gives null, read as 0.
    QSqlQuery maior =
        consulta(target, QStringLiteral("SELECT max(%1) FROM %2").arg(t.counter, t.table));
    if (maior.next())
        contador = std::max(contador, maior.value(0).toLongLong());
    // Nothing was ever numbered, so the target's counter keeps its starting state; a default
    // sequence would refuse 0.
    if (contador < 1)
        return;
    if (target.engine() == Engine::PostgreSQL) {
        consulta(target,
                 QStringLiteral(
                     "SELECT setval(CAST(pg_get_serial_sequence(?, ?) AS regclass), ?, true)"),
                 {t.table.toLower(), t.counter.toLower(), contador});
    } else {
        // sqlite_sequence has no unique key, and SQLite adds a row by itself when rows go into an
        // AUTOINCREMENT table, so the old row is removed first to avoid having two.
        consulta(target, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {t.table});
        consulta(target, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                 {t.table, contador});
    }
}

std::vector<Migration::Table> Migration::copyInto(Database& target,
                                                  const std::function<void(const QString&)>& note)
{
    Transaction tx(target);
    // The tables of this program's schema, then without the first rows it writes.
    Schema::cria(target, QString());
    // Read only after the schema exists, since the target's own tables decide what is copied and
    // in which types.
    const std::vector<Layout> layout = layoutOf(target);
    QSqlQuery q(target.connection());
    for (const Layout& t : layout)
        executa(q, target, QStringLiteral("DELETE FROM %1").arg(t.table));
    // Clears the counters left by the first rows; restoreCounters sets them again for each table.
    if (target.engine() == Engine::SQLite)
        executa(q, target, QStringLiteral("DELETE FROM sqlite_sequence"));

    std::vector<Table> out;
    for (const Layout& t : layout) {
        Table tabela;
        tabela.name = t.table;
        copyTable(t, target, tabela);
        restoreCounters(t, target);
        if (note)
            note(QStringLiteral("%1: %2 linha(s)").arg(t.table).arg(tabela.sourceRows));
        out.push_back(tabela);
    }
    // The list is returned whether or not the commit happens, so a caller must test same() on
    // every entry to know that the data was kept.
    for (const Table& t : out) {
        if (!t.same())
            return out; // not committed: the target stays empty
    }
    tx.commit();
    return out;
}

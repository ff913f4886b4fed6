/*
 * Computes a row count and an order-independent sum for a table, to compare copies of its data.
 * Each row becomes one canonical text, whose hashes are added up. PostgreSQL builds the text and
 * the sum inside one query; for other engines the rows are read and summed here.
 */
#include "copy/Checksum.h"

#include "copy/SourceRows.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

QString Checksum::text() const
{
    // Digits are taken from the signed value, since negating the lowest one would overflow: -47
    // gives 7, then 4, then the sign, written backwards from the buffer's end. The do loop makes
    // zero print as 0.
    ChecksumTotal s = sum_;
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

// The quote before text tells a stored \N from a null, and the closing separator tells "ab", "c"
// from "a", "bc".
void addCanonical(std::string& row, Form form, Kind kind, std::string_view text)
{
    if (form == Form::Null)
        row += "\\N";
    else if (kind == Kind::Text)
        (row += '\'') += text;
    else
        row += text;
    row += '\x1f';
}

namespace {

// The same row text computed by PostgreSQL from what a column holds.
QString canonicalSql(const Column& c)
{
    // Must give the same characters as addCanonical. A null column makes each expression null,
    // which coalesce turns into \N.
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

} // namespace

TableSum targetSum(Database& target, const TableLayout& t)
{
    TableSum out;
    if (target.engine() == Engine::PostgreSQL) {
        QStringList partes;
        for (const Column& c : t.columns)
            partes << canonicalSql(c);
        QSqlQuery q(target.connection());
        q.setForwardOnly(true);
        // The first 16 hex digits of the MD5 are read as a signed 64-bit number. PostgreSQL sums
        // bigint as numeric, so the total cannot overflow, and an empty table gives 0.
        if (!q.exec(QStringLiteral("SELECT count(*), CAST(coalesce(sum(CAST(CAST('x' || "
                                   "left(md5(convert_to(concat(%1), 'UTF8')), 16) AS bit(64)) AS "
                                   "bigint)), 0) AS text) FROM %2")
                        .arg(partes.join(QStringLiteral(", ")), t.table)) ||
            !q.next())
            throw target.dialect().error(q.lastError());
        out.rows = q.value(0).toLongLong();
        out.sum = q.value(1).toString();
        return out;
    }
    const int n = int(t.columns.size());
    const auto conferir =
        rowsOf(target, QStringLiteral("SELECT %1 FROM %2").arg(t.columnList(), t.table), n);
    Checksum soma;
    std::string linha;
    std::string texto;
    while (conferir->next()) {
        linha.clear();
        for (int i = 0; i < n; ++i) {
            texto.clear();
            const Column& c = t.columns[size_t(i)];
            const Form form = canonical(conferir->value(i), c, texto);
            addCanonical(linha, form, c.kind, texto);
        }
        soma.add(linha);
        ++out.rows;
    }
    out.sum = soma.text();
    return out;
}

/*
 * Scans the SQL once from left to right, copying text through and swapping each :name for a
 * marker, while the names are collected in the order of their markers. Each branch consumes one
 * whole token and moves i past it, so a colon inside a quoted text or a -- comment is never taken
 * for a parameter.
 */
#include "data/NamedParams.h"

#include "data/Dialect.h"

NamedParams::Rewritten NamedParams::rewrite(const QString& sql, const Dialect& dialect,
                                            const TypeOf& typeOf, Markers markers)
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
                    // A doubled quote is an escaped one, so 'd''água :x' is a single literal. An
                    // unclosed quote runs to the end of the text.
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
            // A name used twice is listed twice, with a marker for each use. It is added before
            // the marker is numbered, so the first one is $1.
            out.names << name;
            QString marker = dialect.placeholder(typeOf(name));
            if (markers == Markers::Numbered)
                marker.replace(u'?', u'$' + QString::number(out.names.size()));
            out.sql += marker;
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

/*
 * Writes values read from either engine in one text form per column kind, so that equal values
 * give equal text. kindOf sorts a declared type into a Kind; canonical then picks the writer for
 * that Kind and tells by its Form whether the text needs escapes. The append helpers add to the
 * caller's string and do not clear it. appendFloat stands apart: it writes the text to send for a
 * float column, where canonical gives the bits.
 */
#include "copy/Values.h"

#include <QByteArrayView>
#include <charconv>
#include <cmath>
#include <cstring>

// The tests match parts of the lowercased name and the first hit wins: "bigint" is Int,
// "timestamp" holds none of the words and is Text.
Kind kindOf(const QString& declared, bool postgres)
{
    const QString t = declared.toLower();
    if (t.contains(u"bool"))
        return Kind::Flag;
    if (t.contains(u"int"))
        return Kind::Int;
    if (t.contains(u"date"))
        return Kind::Date;
    // Must come before the "float" test below, which would make these columns Number.
    if (postgres && (t == u"float4" || t == u"float8"))
        return Kind::Float;
    if (t.contains(u"real") || t.contains(u"double") || t.contains(u"float") ||
        t.contains(u"numeric") || t.contains(u"decimal"))
        return Kind::Number;
    return Kind::Text;
}

namespace {

void appendInteger(std::string& out, qint64 n)
{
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
    // Scientific form puts the digits first: 1234.5 is written 1.2345e+03, so d holds 12345, n is
    // 5 and inteiros becomes 4.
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
    // from_chars takes a minus sign but no plus, so a plus is stepped over.
    std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
    int inteiros = exponent + 1; // digits before the decimal mark: d = 0.DDD x 10^inteiros
    const bool arredonda = scale >= 0 && inteiros + scale < n;
    if (arredonda) {
        // Digits that survive: 1234.567 at scale 2 keeps 4 + 2 = 6 of 7, and the dropped 7 raises
        // the last one, giving 1234.57. A negative keep is less than half a unit and cannot round
        // up.
        const int keep = inteiros + scale;
        const bool up = keep >= 0 && d[keep] >= '5';
        n = std::max(keep, 0);
        if (up) {
            int i = n - 1;
            while (i >= 0 && d[i] == '9')
                d[i--] = '0';
            if (i >= 0) {
                ++d[i];
            } else {
                // Every kept digit was a 9, or none was kept, so a leading 1 moves the mark: 9.99
                // at scale 1 becomes 10, and 0.005 at scale 2 becomes 0.01.
                std::memmove(d + 1, d, size_t(n));
                d[0] = '1';
                ++n;
                ++inteiros;
            }
        }
    }
    while (n > 0 && d[n - 1] == '0')
        --n;
    // Zero, or a value rounded away to nothing, has no sign, so -0.0 and 0 give the same text.
    if (n == 0) {
        out += '0';
        return arredonda;
    }
    if (negative)
        out += '-';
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

// Highest four bits first at fixed width: a float of 1 gives 3f800000.
template <typename T> void appendBits(std::string& out, T x)
{
    using Bits = std::conditional_t<sizeof(T) == 8, quint64, quint32>;
    Bits bits;
    std::memcpy(&bits, &x, sizeof bits);
    static constexpr char hex[] = "0123456789abcdef";
    for (int s = int(sizeof bits) * 8 - 4; s >= 0; s -= 4)
        out += hex[(bits >> s) & 0xf];
}

// Checks the shape only, not the month or day, and accepts anything after the tenth character,
// such as a time.
bool isoDate(std::string_view t)
{
    if (t.size() < 10 || t[4] != '-' || t[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (t[size_t(i)] < '0' || t[size_t(i)] > '9')
            return false;
    return true;
}

bool textTrue(std::string_view t)
{
    const QByteArrayView b(t.data(), qsizetype(t.size()));
    return !(b.isEmpty() || b == "0" || b.compare("false", Qt::CaseInsensitive) == 0);
}

} // namespace

// *rounded is only ever set to true, so one flag can gather a whole row if the caller clears it
// first.
Form canonical(const Value& v, const Column& c, std::string& out, bool* rounded)
{
    using T = Value::Type;
    if (v.type == T::Null)
        return Form::Null;
    switch (c.kind) {
    case Kind::Int:
        if (v.type == T::Integer) {
            appendInteger(out, v.integer);
            return Form::Plain;
        }
        // The bound keeps the cast inside qint64; NaN fails the trunc test and infinities fail the
        // bound.
        if (v.type == T::Real && std::trunc(v.real) == v.real && std::abs(v.real) < 9.2e18) {
            appendInteger(out, qint64(v.real));
            return Form::Plain;
        }
        break;
    case Kind::Flag:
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
            if (appendDecimal(out, v.real, c.scale) && rounded)
                *rounded = true;
            return Form::Plain;
        }
        break;
    case Kind::Float:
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
        if (v.type == T::Text && isoDate(v.text)) {
            out += v.text.substr(0, 10);
            return Form::Plain;
        }
        break;
    case Kind::Text:
        break;
    }
    // Reached by Text columns and by values that do not suit their kind: 2.5 in an Int column goes
    // on as quoted 2.5.
    if (v.type == T::Integer)
        appendInteger(out, v.integer);
    else if (v.type == T::Real)
        appendShortest(out, v.real);
    else
        out += v.text;
    return Form::Quoted;
}

void appendFloat(std::string& out, const Value& v, int bits)
{
    const double x = v.type == Value::Type::Integer ? double(v.integer) : v.real;
    if (appendNonFinite(out, x))
        return;
    char b[32];
    // Narrowing first gives the shortest digits for 32 bits: 0.1 rather than 0.10000000149011612.
    const auto r =
        bits == 32 ? std::to_chars(b, b + sizeof b, float(x)) : std::to_chars(b, b + sizeof b, x);
    out.append(b, r.ptr);
}

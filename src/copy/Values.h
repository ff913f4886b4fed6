#pragma once

#include <QString>
#include <QtGlobal>
#include <string>
#include <string_view>

// Float: a binary floating-point column of PostgreSQL (float4, float8).
enum class Kind { Int, Flag, Number, Float, Date, Text };

// The kind of a column from the type the target declares for it.
Kind kindOf(const QString& declared, bool postgres);

// A value as read from either engine; text is UTF-8, valid until the next row.
struct Value {
    enum class Type { Null, Integer, Real, Text };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view text;
};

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
Form canonical(const Value& v, const Column& c, std::string& out, bool* rounded = nullptr);

// The text sent for a float column: the shortest that reads back as the same bits.
void appendFloat(std::string& out, const Value& v, int bits);

/*
 * Converts a loosely typed value to the declared type of a query parameter. Null and blank cases
 * are settled first, then each type tries the forms it accepts, from exact ones to parsed text,
 * and whatever is left ends in the same 3464 error. Text numbers go through Decimal or Money, so
 * the comma is the decimal mark.
 */
#include "data/ParamConversion.h"

#include "data/DbError.h"
#include "data/Decimal.h"
#include "data/Formats.h"
#include "data/Money.h"

#include <QDate>
#include <QDateTime>

namespace {

// Returns the error for the caller to throw, which lets the compiler see that each case ends
// there.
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

} // namespace

QVariant ParamConversion::convert(const QString& param, const QVariant& v, ParamType type)
{
    if (v.isNull() || !v.isValid())
        return {};
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    // Text is settled before the blank check, so an empty text stays an empty text and keeps its
    // outer spaces, while for the other types a blank text becomes NULL.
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
        // scaledInteger(0) alone would hide a fraction, so the digits are checked first: "12,00"
        // gives 12, but "12,5" is an error and not a rounded number.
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
        if (v.metaType() == QMetaType::fromType<Money>())
            return qlonglong(v.value<Money>().cents());
        // A plain integer means whole units, not cents: 12 becomes 1200. Only a Money value
        // already carries cents, which is why it is tested before this.
        if (isIntegral(v))
            return qlonglong(v.toLongLong() * 100);
        // Integers have already returned, so this takes floating values: 12.5 becomes 1250.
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
        // Any number but zero is true, whereas a text must be one of the words below: the number 2
        // is accepted and the text "2" is refused.
        if (isNumeric(v))
            return v.toDouble() != 0.0;
        // For a value that is not text, s is empty, matches neither list and ends in the error.
        const QString l = s.toLower();
        if (l == u"true" || l == u"verdadeiro" || l == u"sim" || l == u"-1" || l == u"1")
            return true;
        if (l == u"false" || l == u"falso" || l == u"não" || l == u"nao" || l == u"0")
            return false;
        throw typeError(param, v);
    }
    // Text returned before the switch; the case is here so that the switch names the type.
    case ParamType::Text:
        break;
    }
    return v;
}

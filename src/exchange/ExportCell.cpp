/*
 * Builds typed cells from text or from stored values, so that the writers can choose a format by
 * kind. shown tries money, then date, then number, and a text that fits none of them, or that its
 * parser refuses, ends in fromText. value goes by the variant's type instead, and its money flag
 * outranks that type. An empty text or a null value gives an Empty cell.
 */
#include "exchange/ExportCell.h"

#include "data/Formats.h"
#include "data/Money.h"
#include "data/Quantity.h"

#include <QRegularExpression>

ExportCell ExportCell::fromText(const QString& t)
{
    ExportCell c;
    if (!t.isEmpty()) {
        c.kind = Text;
        c.text = t;
    }
    return c;
}

ExportCell ExportCell::shown(const QString& shown)
{
    const QString t = shown.trimmed();
    if (t.isEmpty())
        return {};
    if (t.startsWith(u"R$") || t.startsWith(u"(R$") || t.startsWith(u"-R$")) {
        if (const auto m = ::Money::parse(t)) {
            ExportCell c;
            c.kind = Money;
            c.cents = m->cents();
            return c;
        }
    }
    static const QRegularExpression data(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    if (data.match(t).hasMatch()) {
        if (const auto d = Le_Data(t)) {
            ExportCell c;
            c.kind = Date;
            c.date = *d;
            return c;
        }
    }
    // Up to twelve digits before the comma, no leading zero: a number, not a code.
    static const QRegularExpression numero(
        QStringLiteral("^-?(0|[1-9]\\d{0,2}(\\.\\d{3}){1,3}|[1-9]\\d{0,11})(,\\d{1,6})?$"));
    // "1.234,5" fits the grouped form and "1234,5" the plain one; "007" fits neither and stays
    // text.
    if (numero.match(t).hasMatch()) {
        if (const auto n = Le_Numero(t)) {
            ExportCell c;
            c.kind = Number;
            c.number = *n;
            return c;
        }
    }
    // The text as given, not the trimmed copy the tests used.
    return fromText(shown);
}

ExportCell ExportCell::value(const QVariant& v, bool money)
{
    if (v.isNull())
        return {};
    ExportCell c;
    switch (v.typeId()) {
    case QMetaType::QDate:
        c.kind = Date;
        c.date = v.toDate();
        return c;
    case QMetaType::QDateTime:
        c.kind = Date;
        c.date = v.toDateTime().date();
        return c;
    case QMetaType::Bool:
        return fromText(v.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não"));
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        break;
    default:
        // In a money column other types go on too, so an amount stored as text can still become
        // money.
        if (!money)
            return fromText(v.toString());
    }
    if (money) {
        // Exact cents from the stored number, as the screens read money.
        const auto q = Quantity::fromValue(v);
        if (!q)
            return fromText(v.toString());
        c.kind = Money;
        // Half a cent rounds away from zero: 12345 thousandths become 12350 / 10 = 1235 cents, and
        // -12345 become -1235.
        c.cents = (q->thousandths() + (q->thousandths() >= 0 ? 5 : -5)) / 10;
        return c;
    }
    c.kind = Number;
    c.number = v.toDouble();
    return c;
}

bool ExportCell::looksLikeFormula(QStringView t)
{
    if (t.isEmpty())
        return false;
    const QChar c = t.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

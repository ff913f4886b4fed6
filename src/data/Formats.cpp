/*
 * Turns numbers, money and dates into text by pattern, and reads Brazilian text back. Both numeric
 * overloads go through Decimal to format, which picks the pattern's section by sign and leaves the
 * digits to applySection. Reading returns nullopt for text that does not parse, and E_Numero is
 * simply whether Le_Numero succeeds.
 */
#include "data/Formats.h"

#include "data/Decimal.h"

#include <QRegularExpression>
#include <cmath>

namespace {

bool isPlaceholder(QChar c)
{
    return c == u'#' || c == u'0';
}

// One section of a number pattern applied to a magnitude.
QString applySection(const Decimal& magnitude, QStringView section)
{
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (isPlaceholder(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section without placeholders is literal text and the number does not appear in it.
    if (first < 0)
        return section.toString();
    // Everything outside the first and last placeholder is copied as it stands: "(R$ #,##0.00)"
    // gives the prefix "(R$ ", the body "#,##0.00" and the suffix ")".
    const QStringView prefix = section.left(first);
    const QStringView suffix = section.mid(last + 1);
    const QStringView body = section.mid(first, last - first + 1);

    const qsizetype point = body.indexOf(u'.');
    const QStringView intPart = point >= 0 ? body.left(point) : body;
    const QStringView fracPart = point >= 0 ? body.mid(point + 1) : QStringView();
    const bool grouping = intPart.contains(u',');

    // Decimals are rounded to the count of placeholders, but kept as zeros only up to the last
    // '0': "0.0#" allows two and shows at least one, so 1.5 gives "1,5".
    int maxDecimals = 0;
    int minDecimals = 0;
    for (QChar c : fracPart) {
        if (isPlaceholder(c)) {
            ++maxDecimals;
            if (c == u'0')
                minDecimals = maxDecimals;
        }
    }
    // Each placeholder from the first '0' on demands a digit, a '#' included: "0#" needs two, so 5
    // gives "05", while "##0" needs one.
    int minInteger = 0;
    bool zeroSeen = false;
    for (QChar c : intPart) {
        zeroSeen = zeroSeen || c == u'0';
        if (zeroSeen && isPlaceholder(c))
            ++minInteger;
    }

    const Decimal r = magnitude.rounded(maxDecimals);
    QString integer = r.integerDigits();
    // With no '0' before the point a zero integer part vanishes: 0.5 in "###.000" gives ",500".
    if (integer == u"0" && minInteger == 0)
        integer.clear();
    while (integer.size() < minInteger)
        integer.prepend(u'0');
    if (grouping) {
        // Inserting from the right keeps the positions still to come valid: "1234567" takes a dot
        // at 4, then at 1, giving "1.234.567".
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, u'.');
    }
    QString fraction = r.fractionDigits();
    while (fraction.size() > minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);

    QString out = prefix.toString() + integer;
    if (!fraction.isEmpty())
        out += u',' + fraction;
    return out + suffix.toString();
}

QString format(const Decimal& value, QStringView pattern)
{
    const qsizetype semicolon = pattern.indexOf(u';');
    // The second section gets the magnitude without a sign, since it carries its own mark, such as
    // parentheses. Without that section the first one is used and a minus goes before the whole
    // text, prefix included.
    if (value.negative() && semicolon >= 0) {
        Decimal magnitude = *Decimal::parseBrazilian(
            QString(value.integerDigits() + u',' + value.fractionDigits()));
        return applySection(magnitude, pattern.mid(semicolon + 1));
    }
    const QStringView positive = semicolon >= 0 ? pattern.left(semicolon) : pattern;
    if (!value.negative())
        return applySection(value, positive);
    const auto magnitude =
        *Decimal::parseBrazilian(QString(value.integerDigits() + u',' + value.fractionDigits()));
    const QString text = applySection(magnitude, positive);
    // A value that rounds to zero shows no sign.
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    return text.contains(nonZero) ? u'-' + text : text;
}

} // namespace

QString Formata(double value, QStringView pattern)
{
    // NaN and the infinities have no digits to show and give empty text.
    if (!std::isfinite(value))
        return {};
    return format(Decimal::fromDouble(value), pattern);
}

QString Formata(Money value, QStringView pattern)
{
    return format(Decimal::fromCents(value.cents()), pattern);
}

QString Formata(const QDate& date, QStringView pattern)
{
    if (!date.isValid())
        return {};
    QString qtPattern = pattern.toString();
    // In Qt's date patterns "mm" means minutes, so the month must be asked for as "MM".
    qtPattern.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return date.toString(qtPattern);
}

std::optional<double> Le_Numero(QStringView text)
{
    const auto d = Decimal::parseBrazilian(text);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

std::optional<QDate> Le_Data(QStringView text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(text.trimmed().toString());
    if (!m.hasMatch())
        return std::nullopt;
    // The expression checks only the shape; QDate rejects days that do not exist, such as
    // 31/02/2024.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

bool E_Numero(QStringView text)
{
    return Le_Numero(text).has_value();
}

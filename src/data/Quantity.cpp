#include "data/Quantity.h"

#include "data/Decimal.h"

#include <cmath>

std::optional<Quantity> Quantity::parse(QStringView text)
{
    const auto d = Decimal::parseBrazilian(text);
    if (!d)
        return std::nullopt;
    const auto t = d->scaledInteger(Decimals);
    if (!t)
        return std::nullopt;
    return fromThousandths(*t);
}

std::optional<Quantity> Quantity::fromValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return Quantity();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return whole(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v))
            return std::nullopt;
        // What the program stores is the double nearest a whole number of thousandths; below
        // 10^12 no two thousandths share a double, so that number is the value's shortest
        // decimal too, without writing it out.
        if (const double t = std::nearbyint(v * 1000); std::abs(t) < 1e15 && t / 1000 == v)
            return fromThousandths(qint64(t));
        const auto t = Decimal::fromDouble(v).scaledInteger(Decimals);
        if (!t)
            return std::nullopt;
        return fromThousandths(*t);
    }
    default: {
        // Numeric text as an engine writes it ("2.400"), or as a screen shows it.
        const QString s = value.toString().trimmed();
        if (s.isEmpty())
            return Quantity();
        if (s.contains(u'.') && !s.contains(u','))
            return parse(QString(s).replace(u'.', u','));
        return parse(s);
    }
    }
}

QString Quantity::text() const
{
    const quint64 a = thousandths_ < 0 ? quint64(0) - quint64(thousandths_) : quint64(thousandths_);
    QString s = QString::number(a / 1000);
    quint64 fraction = a % 1000;
    if (fraction != 0) {
        QString f = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u',' + f;
    }
    if (thousandths_ < 0)
        s.prepend(u'-');
    return s;
}

QString Quantity::padded() const
{
    if (!isWhole())
        return text();
    const qint64 n = thousandths_ / 1000;
    if (n < 0)
        return QStringLiteral("-%1").arg(-n, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

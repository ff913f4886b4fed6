#include "data/Rows.h"

#include "data/DbError.h"
#include "data/Decimal.h"

#include <QDate>
#include <QDateTime>

Rows::Rows(QStringList fields, std::vector<QVariantList> data)
    : fields_(std::move(fields)), data_(std::move(data))
{
}

int Rows::fieldIndex(QStringView field) const
{
    // Callers mostly name a field as the query wrote it: that match is a plain compare.
    for (int i = 0; i < fields_.size(); ++i)
        if (QStringView(fields_[i]) == field)
            return i;
    for (int i = 0; i < fields_.size(); ++i)
        if (QStringView(fields_[i]).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Rows::requireField(QStringView field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Campo não encontrado no resultado: %1").arg(field));
    return i;
}

QVariant Rows::value(int row, QStringView field) const
{
    const int column = requireField(field);
    if (row < 0 || row >= count())
        throw DbError(QStringLiteral("3021"), QStringLiteral("Nenhum registro atual."));
    return data_[size_t(row)][column];
}

QVariant Rows::Row::value(QStringView field) const
{
    return rows_->value(index_, field);
}

QString Rows::Row::text(QStringView field) const
{
    return textOf(value(field));
}

QString Rows::textAt(int row, int column) const
{
    if (row < 0 || row >= count())
        throw DbError(QStringLiteral("3021"), QStringLiteral("Nenhum registro atual."));
    const QVariantList& values = data_[size_t(row)];
    return column >= 0 && column < values.size() ? textOf(values[column]) : QString();
}

QString Rows::textOf(const QVariant& v)
{
    if (v.isNull())
        return {};
    // Dates read as the screens show them.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // Whole quantities without a fraction; others with a comma, as typed.
        return QString::number(d, 'g', QLocale::FloatingPointShortest).replace(u'.', u',');
    }
    return v.toString();
}

bool Rows::Row::isNull(QStringView field) const
{
    return value(field).isNull();
}

namespace {

// A stored number as an exact decimal: engines give doubles, integers, or (SQLite
// NUMERIC holding text, PostgreSQL numeric at high precision) a text with a point.
std::optional<Decimal> Decimal_Guardado(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return Decimal::parseBrazilian(QString::number(v.toLongLong()));
    case QMetaType::QString: {
        // A text with a comma was stored as typed; the engines write a point.
        QString t = v.toString().trimmed();
        if (t.contains(u','))
            return Decimal::parseBrazilian(t);
        return Decimal::parseBrazilian(t.replace(u'.', u','));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<Money> Rows::Row::money(QStringView field) const
{
    const auto d = Decimal_Guardado(value(field));
    if (!d)
        return std::nullopt;
    const auto cents = d->rounded(2).scaledInteger(2);
    if (!cents)
        return std::nullopt;
    return Money::fromCents(*cents);
}

std::optional<Quantity> Rows::Row::quantity(QStringView field) const
{
    const QVariant v = value(field);
    if (v.isNull() || !v.isValid() ||
        (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    return Quantity::fromValue(v);
}

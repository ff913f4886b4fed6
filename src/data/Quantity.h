#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>

// A stock quantity or balance, exact to three decimals (whole thousandths), as the
// data file keeps them on both engines. Typed texts and stored values are rounded
// to the thousandth once, half to even; sums never drift.
class Quantity {
public:
    static constexpr int Decimals = 3;

    constexpr Quantity() = default;
    static constexpr Quantity fromThousandths(qint64 t)
    {
        Quantity q;
        q.thousandths_ = t;
        return q;
    }
    static constexpr Quantity whole(qint64 n) { return fromThousandths(n * 1000); }
    // Brazilian text as typed or shown: "2,4", "1.234,5", "05", "-3". Empty or not a
    // number: nullopt.
    static std::optional<Quantity> parse(QStringView text);
    // A value read from the data file (double, integer, numeric text); null is zero.
    static std::optional<Quantity> fromValue(const QVariant& value);

    constexpr qint64 thousandths() const { return thousandths_; }
    constexpr bool isZero() const { return thousandths_ == 0; }
    constexpr bool isWhole() const { return thousandths_ % 1000 == 0; }

    constexpr Quantity operator+(Quantity o) const
    {
        return fromThousandths(thousandths_ + o.thousandths_);
    }
    constexpr Quantity operator-(Quantity o) const
    {
        return fromThousandths(thousandths_ - o.thousandths_);
    }
    constexpr Quantity operator-() const { return fromThousandths(-thousandths_); }
    constexpr Quantity& operator+=(Quantity o)
    {
        thousandths_ += o.thousandths_;
        return *this;
    }
    constexpr Quantity& operator-=(Quantity o)
    {
        thousandths_ -= o.thousandths_;
        return *this;
    }
    constexpr auto operator<=>(const Quantity&) const = default;

    // Decimal comma, no grouping, no trailing zeros: "2,4", "16", "-0,125". This is
    // the text the stored queries receive.
    QString text() const;
    // The "0#" / "##00" look of a quantity cell: a whole quantity takes at least two
    // digits ("05"); a fraction keeps its decimals ("2,4").
    QString padded() const;

private:
    qint64 thousandths_ = 0;
};

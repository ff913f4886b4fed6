#pragma once

#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

// An exact amount of money in whole cents.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents)
    {
        Money m;
        m.cents_ = cents;
        return m;
    }
    // Brazilian texts: "R$ 1.234,50", "1.234,50", "12,5", "12", "(R$ 3,00)", "-3,00".
    // Fractions beyond the cent are rounded half to even. Empty or not a number: nullopt.
    static std::optional<Money> parse(QStringView text);

    constexpr qint64 cents() const { return cents_; }
    double toDouble() const { return double(cents_) / 100.0; }

    constexpr Money operator+(Money o) const { return fromCents(cents_ + o.cents_); }
    constexpr Money operator-(Money o) const { return fromCents(cents_ - o.cents_); }
    constexpr Money& operator+=(Money o)
    {
        cents_ += o.cents_;
        return *this;
    }
    constexpr Money& operator-=(Money o)
    {
        cents_ -= o.cents_;
        return *this;
    }
    constexpr auto operator<=>(const Money&) const = default;

    // quantity * unit value, the quantity as typed ("12,5"); rounded half to even.
    static std::optional<Money> times(QStringView quantity, Money unit);

private:
    qint64 cents_ = 0;
};

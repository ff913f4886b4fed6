#pragma once

#include <QString>
#include <optional>

// An exact decimal read from text: sign, digits and the count of digits after the
// decimal mark. Money, quantities and the number formats share it, so that no value
// typed by the user passes through binary floating point before it is rounded.
class Decimal {
public:
    // Brazilian text: "R$ 1.234,50", "1.234,5", "12", "-3,25", "(R$ 3,00)".
    static std::optional<Decimal> parseBrazilian(QStringView text);
    // The shortest text that reads back as the same double.
    static Decimal fromDouble(double value);
    static Decimal fromCents(qint64 cents);

    bool negative() const { return negative_; }
    const QString& digits() const { return digits_; }
    int scale() const { return scale_; }
    bool isZero() const;

    // Rounded half to even at that many decimals.
    Decimal rounded(int decimals) const;
    // The integer part and the fraction (exactly `scale()` digits).
    QString integerDigits() const;
    QString fractionDigits() const;
    // Whole value when it fits and has no fraction after rounding to `decimals`.
    std::optional<qint64> scaledInteger(int decimals) const;
    double toDouble() const;

private:
    void normalise();
    bool negative_ = false;
    QString digits_ = QStringLiteral("0"); // without a decimal mark
    int scale_ = 0;
};

/*
 * Turns typed Brazilian texts into whole cents and multiplies a typed quantity by a unit amount.
 * Both parse through Decimal, and a text that does not parse or a result that does not fit gives
 * nullopt, so a caller never gets a clipped amount.
 */
#include "data/Money.h"

#include "data/Decimal.h"

#include <limits>

std::optional<Money> Money::parse(QStringView text)
{
    const auto d = Decimal::parseBrazilian(text);
    if (!d)
        return std::nullopt;
    const auto cents = d->scaledInteger(2);
    if (!cents)
        return std::nullopt;
    return fromCents(*cents);
}

std::optional<Money> Money::times(QStringView quantity, Money unit)
{
    const auto q = Decimal::parseBrazilian(quantity);
    if (!q)
        return std::nullopt;
    // Exact product in cents scaled by the quantity's decimals, then one rounding.
    const auto mantissa = q->scaledInteger(q->scale());
    if (!mantissa || q->scale() > 18)
        return std::nullopt;
    __extension__ using Wide = __int128;
    const Wide product = Wide(*mantissa) * Wide(unit.cents());
    Wide divisor = 1;
    for (int i = 0; i < q->scale(); ++i)
        divisor *= 10;
    Wide quotient = product / divisor;
    const Wide remainder = product % divisor;
    const Wide twice = (remainder < 0 ? -remainder : remainder) * 2;
    // 0,5 times 25 cents is 125 / 10: quotient 12, remainder 5, an exact half, and 12 is even so
    // it stays. With 27 cents, 13 becomes 14. The step follows the product's sign because a
    // truncated quotient may be 0.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        quotient += product < 0 ? -1 : 1;
    if (quotient > Wide(std::numeric_limits<qint64>::max()) ||
        quotient < Wide(std::numeric_limits<qint64>::min()))
        return std::nullopt;
    return fromCents(qint64(quotient));
}

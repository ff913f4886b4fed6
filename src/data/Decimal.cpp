/*
 * Turns Brazilian text, doubles and cents into one exact form: a sign, a string of decimal digits
 * and a count of those after the mark. The three factories fill these parts and finish with
 * normalise(), so the other methods can rely on at least one integer digit, no needless leading
 * zeros and no negative zero. rounded() works on the digit characters alone, and scaledInteger()
 * builds on it.
 */
#include "data/Decimal.h"

#include <QLocale>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<Decimal> Decimal::parseBrazilian(QStringView text)
{
    QStringView t = text.trimmed();
    bool negative = false;
    if (t.size() >= 2 && t.front() == u'(' && t.back() == u')') {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    auto takeSign = [&] {
        if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
            if (t.front() == u'-')
                negative = !negative;
            t = t.mid(1).trimmed();
            return true;
        }
        return false;
    };
    // The sign may stand before or after R$ but not both: "-R$ 3" and "R$ -3" are read, while "-R$
    // -3" leaves its second minus for the digit loop, which refuses it.
    const bool signFirst = takeSign();
    if (t.startsWith(u"R$")) {
        t = t.mid(2).trimmed();
        if (!signFirst)
            takeSign();
    }
    if (t.isEmpty())
        return std::nullopt;

    QString digits;
    int scale = 0;
    bool decimalMark = false;
    bool anyDigit = false;
    // Starts as the null character, so a leading point is refused but a leading comma passes: ",5"
    // gives digits "5" with scale 1, which normalise() turns into "05", that is 0,5.
    QChar previous;
    for (QChar c : t) {
        if (isDigit(c)) {
            digits += c;
            anyDigit = true;
            if (decimalMark)
                ++scale;
        } else if (c == u'.' && !decimalMark && isDigit(previous)) {
            // thousands mark
        } else if (c == u',' && !decimalMark && previous != u'.') {
            decimalMark = true;
        } else {
            return std::nullopt;
        }
        previous = c;
    }
    if (!anyDigit || previous == u'.')
        return std::nullopt;
    Decimal d;
    d.negative_ = negative;
    d.digits_ = digits;
    d.scale_ = scale;
    d.normalise();
    return d;
}

Decimal Decimal::fromDouble(double value)
{
    Decimal d;
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (s.startsWith(u'-')) {
        d.negative_ = true;
        s.remove(0, 1);
    }
    const qsizetype point = s.indexOf(u'.');
    if (point >= 0) {
        d.scale_ = int(s.size() - point - 1);
        s.remove(point, 1);
    }
    d.digits_ = s;
    d.normalise();
    return d;
}

Decimal Decimal::fromCents(qint64 cents)
{
    Decimal d;
    d.negative_ = cents < 0;
    // Via unsigned so that the most negative value keeps its digits.
    const quint64 magnitude = cents < 0 ? quint64(0) - quint64(cents) : quint64(cents);
    d.digits_ = QString::number(magnitude);
    d.scale_ = 2;
    d.normalise();
    return d;
}

// Five cents arrive as digits "5" with scale 2 and become "005", so integerDigits() gives "0" and
// fractionDigits() "05".
void Decimal::normalise()
{
    // Enough leading zeros for a non-empty integer part.
    while (digits_.size() <= scale_)
        digits_.prepend(u'0');
    qsizetype lead = 0;
    while (lead < digits_.size() - scale_ - 1 && digits_[lead] == u'0')
        ++lead;
    digits_.remove(0, lead);
    if (isZero())
        negative_ = false;
}

bool Decimal::isZero() const
{
    for (QChar c : digits_)
        if (c != u'0')
            return false;
    return true;
}

Decimal Decimal::rounded(int decimals) const
{
    Decimal r = *this;
    if (scale_ <= decimals) {
        r.digits_ += QString(decimals - scale_, u'0');
        r.scale_ = decimals;
        return r;
    }
    const int drop = scale_ - decimals;
    QString kept = digits_.left(digits_.size() - drop);
    const QString gone = digits_.right(drop);
    bool up = false;
    if (gone[0] > u'5') {
        up = true;
    } else if (gone[0] == u'5') {
        bool rest = false;
        for (qsizetype i = 1; i < gone.size(); ++i)
            rest = rest || gone[i] != u'0';
        const int last = kept.isEmpty() ? 0 : kept.back().digitValue();
        up = rest || last % 2 == 1;
    }
    // The carry runs left through the nines: 9.99 at one decimal keeps "99", turns it into "00"
    // and gains a leading 1, giving "100" with scale 1, that is 10.0.
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == u'9') {
            kept[i] = u'0';
            --i;
        }
        if (i < 0)
            kept.prepend(u'1');
        else
            kept[i] = QChar(kept[i].unicode() + 1);
    }
    r.digits_ = kept.isEmpty() ? QStringLiteral("0") : kept;
    r.scale_ = decimals;
    r.normalise();
    return r;
}

QString Decimal::integerDigits() const
{
    return digits_.left(digits_.size() - scale_);
}

QString Decimal::fractionDigits() const
{
    return digits_.right(scale_);
}

std::optional<qint64> Decimal::scaledInteger(int decimals) const
{
    const Decimal r = rounded(decimals);
    QString d = r.digits_;
    // Eighteen digits always fit a qint64; longer values are refused rather than overflowing.
    if (d.size() > 18)
        return std::nullopt;
    bool ok = false;
    const qint64 v = d.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return r.negative_ ? -v : v;
}

double Decimal::toDouble() const
{
    QString s = integerDigits();
    if (scale_ > 0)
        s += u'.' + fractionDigits();
    const double v = s.toDouble();
    return negative_ ? -v : v;
}

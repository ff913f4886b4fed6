#include "maintenance/HuffmanProgress.h"

#include <cmath>

HuffmanProgress::HuffmanProgress(std::function<void(qint16)> sink) : m_sink(std::move(sink)) {}

qint16 HuffmanProgress::value(quint64 position, quint64 total, int scale, int offset)
{
    // Same order of operations as the percentage is defined (divide, then scale), in double
    // precision; std::nearbyint rounds halves to even in the default rounding mode.
    const double v = double(position) / double(total) * scale + offset;
    return qint16(std::nearbyint(v));
}

void HuffmanProgress::at(quint64 position, quint64 total, int scale, int offset)
{
    raise(value(position, total, scale, offset));
}

void HuffmanProgress::multiples(quint64 first, quint64 last, quint64 step, quint64 total, int scale,
                                int offset)
{
    // Only the first multiple of each run of equal values can raise anything.
    for (quint64 p = (first + step - 1) / step * step; p <= last;) {
        const qint16 v = value(p, total, scale, offset);
        raise(v);
        p = firstChange(p, last / step, step, total, scale, offset, v);
    }
}

quint64 HuffmanProgress::firstChange(quint64 from, quint64 lastMultiple, quint64 step,
                                     quint64 total, int scale, int offset, qint16 v)
{
    quint64 lo = from / step + 1;
    quint64 hi = lastMultiple + 1;
    while (lo < hi) {
        const quint64 mid = lo + (hi - lo) / 2;
        if (value(mid * step, total, scale, offset) != v)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo * step;
}

void HuffmanProgress::finish()
{
    if (m_last != 100)
        raise(100);
}

void HuffmanProgress::raise(qint16 value)
{
    if (value == m_last)
        return;
    m_last = value;
    if (m_sink)
        m_sink(value);
}

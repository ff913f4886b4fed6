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
    for (quint64 p = (first + step - 1) / step * step; p <= last; p += step)
        at(p, total, scale, offset);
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

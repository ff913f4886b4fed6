#pragma once

#include <QtGlobal>
#include <algorithm>
#include <functional>

// The codec's percentage: computed at the positions each phase defines it on, handed on only when
// it changes.
class HuffmanProgress {
public:
    explicit HuffmanProgress(std::function<void(qint16)> sink);

    // position / total * scale + offset, rounded half to even.
    static qint16 value(quint64 position, quint64 total, int scale, int offset);

    void at(quint64 position, quint64 total, int scale, int offset);
    // Every multiple of step in [first, last] (both positions as the phase counts them).
    void multiples(quint64 first, quint64 last, quint64 step, quint64 total, int scale, int offset);
    // The work of a phase over [0, length) with the percentage raised at every multiple of step,
    // as a loop over the multiples would, but handed to body(begin, end) in the longest stretches
    // over which the percentage stays the same.
    template <typename Body>
    void stretches(quint64 length, quint64 step, int scale, int offset, Body&& body)
    {
        for (quint64 i = 0; i < length;) {
            const qint16 v = value(i, length, scale, offset);
            raise(v);
            const quint64 next = std::min(
                firstChange(i, (length - 1) / step, step, length, scale, offset, v), length);
            body(i, next);
            i = next;
        }
    }
    // The closing 100, unless it was the last value raised.
    void finish();

private:
    void raise(qint16 value);
    // The first multiple of step after `from` and up to lastMultiple * step whose value is not v,
    // else (lastMultiple + 1) * step. The value never falls as the position grows.
    static quint64 firstChange(quint64 from, quint64 lastMultiple, quint64 step, quint64 total,
                               int scale, int offset, qint16 v);

    std::function<void(qint16)> m_sink;
    qint16 m_last = 0;
};

#pragma once

#include <QtGlobal>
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
    // The closing 100, unless it was the last value raised.
    void finish();

private:
    void raise(qint16 value);

    std::function<void(qint16)> m_sink;
    qint16 m_last = 0;
};

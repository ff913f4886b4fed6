/*
 * Caps a buffer's writes at a byte position.
 */
#include "support/FailDevice.h"

#include <algorithm>

FailDevice::FailDevice(qint64 failAfter, QObject* parent)
    : QBuffer(parent), failAfter_(std::max<qint64>(0, failAfter))
{
}

qint64 FailDevice::writeData(const char* data, qint64 len)
{
    // With a limit of 10 at position 8, a 5-byte write stores 2.
    const qint64 fits = std::min(len, failAfter_ - pos());
    if (len > 0 && fits <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    return QBuffer::writeData(data, fits);
}

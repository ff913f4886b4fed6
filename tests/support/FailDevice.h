#pragma once

#include <QBuffer>

// A device whose writes fail once N bytes have been written, as a full disk would:
// the write that crosses the limit keeps the bytes that fit and reports that count,
// every write after it fails (-1) with "No space left on device". Reads and seeks are
// the buffer's. For testing that a writer reports the failure and leaves no partial
// result behind.
class FailDevice : public QBuffer {
    Q_OBJECT
public:
    explicit FailDevice(qint64 failAfter, QObject* parent = nullptr);
    qint64 failAfter() const { return failAfter_; }

protected:
    qint64 writeData(const char* data, qint64 len) override;

private:
    qint64 failAfter_;
};

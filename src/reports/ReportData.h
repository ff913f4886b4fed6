#pragma once

#include <QStringList>
#include <QVariant>
#include <vector>

// The rows behind a report, read a page at a time so that a long list never sits in
// memory whole.
class ReportData {
public:
    virtual ~ReportData() = default;
    virtual int count() = 0;
    // Up to n rows from row first on (0-based), their values in the order of fields().
    // Reading on from where the last read ended is the cheap case.
    virtual std::vector<QVariantList> read(int first, int n) = 0;
    virtual QStringList fields() = 0;
    // Lets go of what a read holds open (a cursor keeps a read lock on a data file).
    virtual void release() {}
};

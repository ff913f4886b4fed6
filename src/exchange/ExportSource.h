#pragma once

#include "exchange/ExportCell.h"

#include <QString>
#include <vector>

struct ExportColumn {
    QString title;
    int twips = 1200; // the list's own width of the column
};

// A list to export, read in blocks so that a long one never sits in memory whole.
class ExportSource {
public:
    virtual ~ExportSource() = default;
    virtual std::vector<ExportColumn> columns() = 0;
    virtual int count() = 0;
    // Up to n rows from row first on (0-based), one cell per column.
    virtual std::vector<std::vector<ExportCell>> read(int first, int n) = 0;
};

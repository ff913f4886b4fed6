#pragma once

#include "exchange/ExportSource.h"
#include "reports/ReportDocument.h"

// A report's rows as a list to export: one column per field of its detail band, left to
// right, titled by the page-header caption above it, as wide as printed.
class ReportTable : public ExportSource {
public:
    explicit ReportTable(PreparedReport report);

    std::vector<ExportColumn> columns() override { return columns_; }
    int count() override;
    std::vector<std::vector<ExportCell>> read(int first, int n) override;

private:
    PreparedReport report_;
    std::vector<ExportColumn> columns_;
    std::vector<int> index_; // field of each column in the data's fields, -1 none
    std::vector<bool> money_;
};

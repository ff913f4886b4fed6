#pragma once

#include "reports/ReportData.h"

// Rows already read (a stock card, a count sheet), handed to the report engine.
class RowsReportData : public ReportData {
public:
    RowsReportData(QStringList fields, std::vector<QVariantList> rows)
        : fields_(std::move(fields)), rows_(std::move(rows))
    {
    }
    int count() override { return int(rows_.size()); }
    std::vector<QVariantList> read(int first, int n) override
    {
        const int fim = std::min(count(), first + n);
        return first >= fim ? std::vector<QVariantList>()
                            : std::vector<QVariantList>(rows_.begin() + first, rows_.begin() + fim);
    }
    QStringList fields() override { return fields_; }

private:
    QStringList fields_;
    std::vector<QVariantList> rows_;
};

#pragma once

#include "data/Database.h"
#include "reports/ReportData.h"

#include <QSqlQuery>
#include <memory>

// The rows of one stored query on the report connection, streamed through a forward-only
// cursor; reading elsewhere than where the last read ended opens it again there.
class SqlReportData : public ReportData {
public:
    // A stored row query of the catalogue and its parameters. Throws DbError.
    SqlReportData(Database& db, const QString& query, const Params& params = {});
    ~SqlReportData() override;

    int count() override;
    std::vector<QVariantList> read(int first, int n) override;
    QStringList fields() override;
    void release() override;

private:
    void openAt(int first);
    Database& db_;
    QString sql_;
    std::vector<QVariant> binds_;
    std::unique_ptr<QSqlQuery> cursor_;
    std::vector<QMetaType> types_;
    QStringList fields_;
    int next_ = -1; // row the cursor gives next; -1 none open
    int count_ = -1;
};

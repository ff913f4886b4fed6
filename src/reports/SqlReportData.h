#pragma once

#include "data/Database.h"
#include "reports/ReportData.h"

#include <QSqlQuery>
#include <memory>

// The rows of one stored query as they stood when the report first asked for them, copied by the
// engine on the report connection: on SQLite into a temporary database of its own (or a TEMP
// table; the temp folder's files, never the data file) read by rowid ranges, its first block at
// once and the rest when the caller first lets go (release), the data file's read lock held in
// between; on PostgreSQL into a held cursor, which the server keeps materialized outside any
// transaction. Once let go of, nothing stays open on the data while pages are laid out; rows saved
// meanwhile by others neither shift nor repeat the blocks, and each block is read without going
// over the rows before it. The copy goes with the object.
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
    void copy();
    void copySqlite();
    void copyPostgres();
    void copyRest();
    void drop() noexcept;
    std::vector<QVariantList> rowsOf(QSqlQuery& q, int n);
    QSqlQuery run(const QString& sql);

    Database& db_;
    QString sql_;
    std::vector<QVariant> binds_;
    QString name_;
    QString table_;                    // SQLite: the copy's table, in its own database or in TEMP
    bool attached_ = false;            // SQLite: in a database of its own
    std::unique_ptr<QSqlQuery> block_; // SQLite: the prepared read of a rowid range
    std::unique_ptr<QSqlQuery> pin_;   // SQLite: holds the read lock until the copy is whole
    int copied_ = 0;
    std::vector<QMetaType> types_;
    QStringList fields_;
    int count_ = -1;
    int at_ = 0; // PostgreSQL: rows before the cursor's position
};

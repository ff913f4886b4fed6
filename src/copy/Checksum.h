#pragma once

#include "copy/Tables.h"
#include "copy/Values.h"

#include <QCryptographicHash>
#include <QString>
#include <QtEndian>
#include <string>
#include <string_view>

class Database;

__extension__ typedef __int128 ChecksumTotal;

// Sum of the rows' MD5 (first eight bytes, as a signed integer): the same rows give the
// same sum in any order, and PostgreSQL computes it on its side in one query. It finds
// copying faults, not forgery.
class Checksum {
public:
    void add(std::string_view row)
    {
        md5_.reset();
        md5_.addData(QByteArrayView(row.data(), qsizetype(row.size())));
        sum_ += qFromBigEndian<qint64>(md5_.resultView().data());
    }
    QString text() const;

private:
    QCryptographicHash md5_{QCryptographicHash::Md5};
    ChecksumTotal sum_ = 0;
};

// One value of a row's checksum text: nulls differ from every text.
void addCanonical(std::string& row, Form form, Kind kind, std::string_view text);

// What a table of the target holds: its rows and their checksum, as the copy computed it of the
// source. PostgreSQL sums the rows it stored itself, in one query; a SQLite file is read back.
struct TableSum {
    qint64 rows = 0;
    QString sum;
};
TableSum targetSum(Database& target, const TableLayout& table);

/*
 * Streams rows into one table with COPY in text format. The constructor opens the COPY, add and
 * endRow gather escaped text in a buffer that is sent in blocks, and flush sends the rest and
 * waits for the server's verdict. While the COPY is open the connection can run no other
 * statement, so open_ records whether it still has to be ended.
 */
#include "copy/PostgresWriter.h"

#include "copy/EngineErrors.h"
#include "data/Database.h"
#include "data/Dialect.h"

#include <QStringList>
#include <libpq-fe.h>

// The columns are kept by reference, so the caller's vector must outlive the writer.
PostgresWriter::PostgresWriter(Database& target, const QString& table,
                               const std::vector<Column>& columns)
    : target_(target), columns_(columns)
{
    c_ = Dialect::postgresHandle(target.connection());
    QStringList nomes;
    for (const Column& col : columns)
        nomes << col.name;
    const QByteArray sql = QStringLiteral("COPY %1 (%2) FROM STDIN")
                               .arg(table, nomes.join(QStringLiteral(", ")))
                               .toUtf8();
    PGresult* r = PQexec(c_, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COPY_IN;
    if (!ok) {
        // The error is built first because it reads both the result and the connection's message,
        // which the next two calls release or replace.
        const DbError e = postgresError(target_, c_, r);
        PQclear(r);
        drain();
        throw e;
    }
    PQclear(r);
    open_ = true;
}

PostgresWriter::~PostgresWriter()
{
    if (open_) {
        // Ending with a message makes the server fail the COPY and discard its rows.
        PQputCopyEnd(c_, "cópia interrompida");
        drain();
    }
}

void PostgresWriter::add(size_t i, const Value& v, Form form, std::string_view text)
{
    if (i > 0)
        buffer_ += '\t';
    // The bare \N means null. A text that happens to be \N has its backslash doubled below, so the
    // two stay distinct.
    if (form == Form::Null) {
        buffer_ += "\\N";
    } else if (form == Form::Quoted) {
        for (const char ch : text) {
            switch (ch) {
            case '\\':
                buffer_ += "\\\\";
                break;
            case '\t':
                buffer_ += "\\t";
                break;
            case '\n':
                buffer_ += "\\n";
                break;
            case '\r':
                buffer_ += "\\r";
                break;
            default:
                buffer_ += ch;
            }
        }
    } else if (columns_[i].kind == Kind::Float) {
        // Floats are written from the value itself at the column's width, not from the canonical
        // text.
        appendFloat(buffer_, v, columns_[i].bits);
    } else {
        buffer_ += text;
    }
}

void PostgresWriter::flush()
{
    send();
    // Cleared before the end is sent, so that neither fail nor the destructor ends the same COPY
    // twice. The send above still runs with it set, so a failure there cancels the COPY.
    open_ = false;
    if (PQputCopyEnd(c_, nullptr) != 1)
        fail(nullptr);
    // Rows the server refuses, such as a duplicate key, are reported in this result, not when
    // their data was sent.
    PGresult* r = PQgetResult(c_);
    if (PQresultStatus(r) != PGRES_COMMAND_OK)
        fail(r);
    PQclear(r);
    drain();
}

void PostgresWriter::send()
{
    if (!buffer_.empty() && PQputCopyData(c_, buffer_.data(), int(buffer_.size())) != 1)
        fail(nullptr);
    buffer_.clear();
}

void PostgresWriter::fail(PGresult* r)
{
    const DbError e = postgresError(target_, c_, r);
    PQclear(r);
    if (open_) {
        PQputCopyEnd(c_, "cópia interrompida");
        open_ = false;
    }
    drain();
    throw e;
}

void PostgresWriter::drain()
{
    // libpq accepts a new command once PQgetResult has returned null, so the remaining results are
    // read and dropped.
    while (PGresult* r = PQgetResult(c_))
        PQclear(r);
}

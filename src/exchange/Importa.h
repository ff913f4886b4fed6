#pragma once

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class Database;

// Imports registry records from a CSV file: ';' between fields and ',' for decimals (as
// spreadsheets under Brazilian settings save it) or ',' between fields, recognised from
// the header line; UTF-8 (with or without a byte-order mark) or else Windows Latin-1.
// The header names the columns (the registry's field names or its screen's captions, in
// any case, accents or spacing). Every row is checked by the registry's rules; a row
// refused refuses the file: all rows are written in one transaction, or none.
enum class ImportKind { Materiais, Fornecedores, Funcionarios };

// "materiais" (or "produtos"), "fornecedores", "funcionarios"; accents and case ignored.
std::optional<ImportKind> Tipo_Importacao(const QString& nome);

struct ImportProblem {
    int line = 0;   // line of the file (1 is the header)
    QString column; // the column's header, empty for the whole row
    QString reason;
};

struct ImportRow {
    int line = 0;
    QString record; // the row's description, name or reason (razao)
    bool accepted = false;
};

struct ImportReport {
    std::vector<ImportRow> rows;
    std::vector<ImportProblem> problems;
    // The file itself could not be read (empty, unknown column, broken quoting).
    QString fileError;
    bool written = false; // the rows are in the data file

    int accepted() const;
    bool ok() const { return fileError.isEmpty() && problems.empty(); }
};

struct ImportOptions {
    QDate today;         // the registration date of new materials
    QString user;        // Cod_user of who imports (may be empty)
    bool dryRun = false; // check everything, write nothing
};

// Reads, checks and (unless a dry run or refused) writes the records through the
// registry's own stored queries. Throws nothing: an error of the data file is reported
// on the row that met it, and nothing is written.
ImportReport Importa(Database& base, ImportKind kind, const QByteArray& conteudo,
                     const ImportOptions& opcoes);

// The fate of each row and each refusal as lines of text, for the command line.
QStringList Descreve(const ImportReport& r);

/*
 * Writes a list of typed cells as an xlsx or csv file, chosen by the path's suffix. Both writers
 * take the columns first, write a header row, then read the rows in blocks and turn each cell into
 * output by its kind. The csv path formats the text itself and writes to a device, while the xlsx
 * path hands typed values to libxlsxwriter. Each builds its file under a temporary name and
 * replaces the target only at the end, so a failure on the way leaves an existing target as it
 * was.
 */
#include "exchange/Exporta.h"

#include "exchange/ExportSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// Rows asked of the source at a time; this bounds what the export itself holds in memory.
constexpr int Bloco = 2000;

bool Csv(const QString& caminho)
{
    return caminho.endsWith(u".csv", Qt::CaseInsensitive);
}
bool Xlsx(const QString& caminho)
{
    return caminho.endsWith(u".xlsx", Qt::CaseInsensitive);
}

QString Centavos(qint64 cents)
{
    // The sign is taken off first, since -5 / 100 is 0 and would lose it: -5 cents give "-0,05".
    const qint64 a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QChar(u'0'));
}

QString Numero(double n)
{
    // The fewest digits that read back as the same double, without an exponent: 1234.5 gives
    // "1234,5".
    QString t = QLocale::c().toString(n, 'f', QLocale::FloatingPointShortest);
    t.replace(u'.', u',');
    return t;
}

// A text field of the CSV form: a leading quote keeps a formula-looking text a text;
// quoted when it holds the separator, a quote or a line break.
QString Campo_Csv(QString t)
{
    // The mark goes in before the quoting, so that it ends up inside the quotes: =A;B becomes
    // "'=A;B".
    if (ExportCell::looksLikeFormula(t))
        t.prepend(u'\'');
    if (t.contains(u';') || t.contains(u'"') || t.contains(u'\n') || t.contains(u'\r')) {
        t.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + t + u'"';
    }
    return t;
}

QString Texto_Csv(const ExportCell& c)
{
    switch (c.kind) {
    case ExportCell::Empty:
        return {};
    case ExportCell::Text:
        // Only texts pass through Campo_Csv. A negative number also starts with '-', but must stay
        // a number.
        return Campo_Csv(c.text);
    case ExportCell::Number:
        return Numero(c.number);
    case ExportCell::Money:
        return Centavos(c.cents);
    case ExportCell::Date:
        return c.date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return {};
}

bool Escreve(QIODevice& saida, const QString& linha, QString* error)
{
    const QByteArray b = linha.toUtf8();
    // The count is compared in bytes of UTF-8, so a short write is a failure too.
    if (saida.write(b) == b.size())
        return true;
    if (error)
        *error = saida.errorString();
    return false;
}

// Excel's column width (characters of the default font) from twips.
double Largura(int twips)
{
    // Fifteen twips make a pixel at 96 dpi; a character takes 7 pixels and the cell 5 of padding.
    // 1200 twips are 80 pixels, about 10.7 characters. Narrow columns are held at 1.
    const double px = twips / 15.0;
    return std::max(1.0, (px - 5.0) / 7.0);
}

QString Erro_Xlsx(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

} // namespace

bool Formato_Exportavel(const QString& caminho)
{
    return Csv(caminho) || Xlsx(caminho);
}

bool Exporta_Csv(ExportSource& lista, QIODevice& saida, QString* error)
{
    const std::vector<ExportColumn> colunas = lista.columns();
    // The byte-order mark has to be the first thing in the output, ahead of the first title.
    QString linha = QChar(0xFEFF);
    for (size_t i = 0; i < colunas.size(); ++i)
        linha += (i ? QStringLiteral(";") : QString()) + Campo_Csv(colunas[i].title);
    linha += QStringLiteral("\r\n");
    if (!Escreve(saida, linha, error))
        return false;
    const int n = lista.count();
    for (int first = 0; first < n; first += Bloco) {
        const auto rows = lista.read(first, Bloco);
        // Ends the export when the source yields fewer rows than count announced.
        if (rows.empty())
            break;
        QString bloco;
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                if (i)
                    bloco += u';';
                bloco += Texto_Csv(row[i]);
            }
            bloco += QStringLiteral("\r\n");
        }
        if (!Escreve(saida, bloco, error))
            return false;
    }
    return true;
}

bool Exporta_Xlsx(ExportSource& lista, const QString& caminho, QString* error)
{
    const auto falha = [error](const QString& m) {
        if (error)
            *error = m;
        return false;
    };
    // Written beside the target under a temporary name, renamed over it when whole.
    const QFileInfo alvo(caminho);
    // In the target's own directory, so that the rename at the end stays within one file system.
    // Until auto-removal is turned off, each early return deletes the file.
    QTemporaryFile temp(alvo.absoluteDir().filePath(QStringLiteral(".tarvo_XXXXXX.xlsx")));
    if (!temp.open())
        return falha(temp.errorString());
    // Only the name is needed from here on, as the library opens the file itself.
    temp.close();
    const QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options opcoes{};
    // In this mode a row is flushed once a later one begins, so rows must be written in ascending
    // order, the header first.
    opcoes.constant_memory = LXW_TRUE;
    opcoes.tmpdir = const_cast<char*>(tmpdir.constData());
    const QByteArray nome = QFile::encodeName(temp.fileName());
    lxw_workbook* livro = workbook_new_opt(nome.constData(), &opcoes);
    if (!livro)
        return falha(QStringLiteral("Não foi possível criar %1.").arg(caminho));
    lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
    lxw_format* negrito = workbook_add_format(livro);
    format_set_bold(negrito);
    lxw_format* dinheiro = workbook_add_format(livro);
    format_set_num_format(dinheiro, "#,##0.00");
    lxw_format* data = workbook_add_format(livro);
    format_set_num_format(data, "dd/mm/yyyy");

    const std::vector<ExportColumn> colunas = lista.columns();
    for (size_t i = 0; i < colunas.size(); ++i)
        worksheet_set_column(folha, lxw_col_t(i), lxw_col_t(i), Largura(colunas[i].twips), nullptr);
    worksheet_freeze_panes(folha, 1, 0);
    lxw_error e = LXW_NO_ERROR;
    for (size_t i = 0; i < colunas.size() && !e; ++i)
        e = worksheet_write_string(folha, 0, lxw_col_t(i), colunas[i].title.toUtf8().constData(),
                                   negrito);
    const int n = lista.count();
    lxw_row_t linha = 1;
    for (int first = 0; first < n && !e; first += Bloco) {
        const auto rows = lista.read(first, Bloco);
        if (rows.empty())
            break;
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size() && !e; ++i) {
                const ExportCell& c = row[i];
                const lxw_col_t col = lxw_col_t(i);
                switch (c.kind) {
                // Nothing is written, but the column comes from the index, so the cells after it
                // keep their places.
                case ExportCell::Empty:
                    break;
                case ExportCell::Text:
                    // Written as a string cell, so a text starting with '=' needs no leading quote
                    // here.
                    e = worksheet_write_string(folha, linha, col, c.text.toUtf8().constData(),
                                               nullptr);
                    break;
                case ExportCell::Number:
                    e = worksheet_write_number(folha, linha, col, c.number, nullptr);
                    break;
                case ExportCell::Money:
                    e = worksheet_write_number(folha, linha, col, double(c.cents) / 100.0,
                                               dinheiro);
                    break;
                case ExportCell::Date: {
                    // A spreadsheet stores a date as a serial number; without the date format it
                    // would show as that number.
                    lxw_datetime d{c.date.year(), c.date.month(), c.date.day(), 0, 0, 0};
                    e = worksheet_write_datetime(folha, linha, col, &d, data);
                    break;
                }
                }
            }
            ++linha;
        }
    }
    // Closing writes the file out and frees the workbook, so it runs even after a failed cell. The
    // cell's error, being the earlier one, is reported first.
    const lxw_error fim = workbook_close(livro);
    if (e)
        return falha(Erro_Xlsx(e));
    if (fim)
        return falha(Erro_Xlsx(fim));
    // A temporary file is created for its owner alone; the exported one is to be readable by
    // others as well.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (std::rename(nome.constData(), QFile::encodeName(alvo.absoluteFilePath()).constData()))
        return falha(QStringLiteral("Não foi possível gravar %1.").arg(caminho));
    // The temporary name no longer exists after the rename, so there is nothing left for the
    // destructor to remove.
    temp.setAutoRemove(false);
    return true;
}

bool Exporta(ExportSource& lista, const QString& caminho, QString* error)
{
    if (Xlsx(caminho))
        return Exporta_Xlsx(lista, caminho, error);
    if (!Csv(caminho)) {
        if (error)
            *error = QStringLiteral("Formato desconhecido (use .xlsx ou .csv): %1").arg(caminho);
        return false;
    }
    // QSaveFile keeps the output apart from the target until commit.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly)) {
        if (error)
            *error = arquivo.errorString();
        return false;
    }
    if (!Exporta_Csv(lista, arquivo, error)) {
        arquivo.cancelWriting();
        return false;
    }
    if (!arquivo.commit()) {
        if (error)
            *error = arquivo.errorString();
        return false;
    }
    return true;
}

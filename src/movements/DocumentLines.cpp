/*
 * Keeps a document's lines in a vector and mirrors each change into the grid. Configura resets
 * both; append and the two load overloads fill them, the Rows overload first turning stored rows
 * into Line values. Grid row r shows lines_[r - 1], since row 0 holds the headers, so every change
 * in the number of lines must reach both sides. The mark's colours are set by lookOfMark, apart
 * from the text that show writes.
 */
#include "movements/DocumentLines.h"

#include "data/Formats.h"
#include "data/Rows.h"
#include "toolkit/ListGrid.h"

#include <algorithm>

namespace {

const QColor Branco(255, 255, 255);
const QColor Amarelo_Claro(255, 255, 192); // &HC0FFFF
// A marked line's other cells, so the mark shows even where its own column is hidden.
const QColor Rosa_Marcada(255, 210, 210);

// "0012" and "12" are one material.
std::optional<qint64> Codigo_Numero(QStringView codigo)
{
    // A code that isn't a whole number, or doesn't fit in 64 bits, gives nullopt, and find then
    // falls back to comparing text.
    bool ok = false;
    const qint64 n = codigo.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

DocumentLines::DocumentLines(Grid& grid, std::vector<Column> columns)
    : grid_(grid), columns_(std::move(columns))
{
}

// Gives -1 when no column shows the field; lookOfMark relies on this for screens that have no mark
// column.
int DocumentLines::column(Field field) const
{
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].field == field)
            return int(c);
    return -1;
}

void DocumentLines::Configura()
{
    lines_.clear();
    grid_.Clear();
    // Only the header row stays; append and load add the rows for lines.
    grid_.setRows(1);
    grid_.setCols(int(columns_.size()));
    for (int c = 0; c < int(columns_.size()); ++c) {
        const Column& col = columns_[size_t(c)];
        grid_.setColWidth(c, Largura_Legivel(grid_, col.twips, col.header));
        grid_.setColAlignment(c, col.align);
        grid_.setTextMatrix(0, c, col.header);
        if (col.centredHeader)
            grid_.setCellAlignment(0, c, Grid::AlignCenter);
    }
}

Money DocumentLines::total() const
{
    Money t;
    for (const Line& l : lines_)
        t += l.valor;
    return t;
}

// An absent unit value gives an empty cell, while a zero one is still formatted as an amount.
QString DocumentLines::cell(const Line& line, Field field) const
{
    switch (field) {
    case Field::Codigo:
        return line.codigo;
    case Field::Descricao:
        return line.descricao;
    case Field::Quantidade:
        return line.quantidadeTexto;
    case Field::Unitario:
        return line.unitario ? Formata(*line.unitario, u"R$ ###,###,##0.00") : QString();
    case Field::Valor:
        return Formata(line.valor, u"R$ ###,###,##0.00");
    case Field::Marca:
        return line.marcada ? QStringLiteral("X") : QString();
    case Field::Nenhum:
        break;
    }
    return {};
}

QStringList DocumentLines::cells(const Line& line) const
{
    QStringList out;
    out.reserve(int(columns_.size()));
    for (const Column& c : columns_)
        out << cell(line, c.field);
    return out;
}

void DocumentLines::show(int row)
{
    const Line& l = line(row);
    for (int c = 0; c < int(columns_.size()); ++c)
        grid_.setTextMatrix(row, c, cell(l, columns_[size_t(c)].field));
}

int DocumentLines::append(Line line)
{
    // A caller's own text is kept; only an empty one is filled from the exact quantity.
    if (line.quantidadeTexto.isEmpty())
        line.quantidadeTexto = line.quantidade.padded();
    lines_.push_back(std::move(line));
    // Counted after the push, so it is already the new line's grid row; with the header the grid
    // needs one more, e.g. 3 lines take 4 rows.
    const int row = count();
    grid_.setRows(row + 1);
    show(row);
    return row;
}

void DocumentLines::load(std::vector<Line> lines)
{
    // Must come before the assignment below, because Configura clears lines_.
    Configura();
    lines_ = std::move(lines);
    std::vector<QStringList> data;
    data.reserve(lines_.size());
    for (Line& l : lines_) {
        if (l.quantidadeTexto.isEmpty())
            l.quantidadeTexto = l.quantidade.padded();
        data.push_back(cells(l));
    }
    // The rows are made before they are filled in one go from row 1; a document without lines
    // leaves just the header.
    grid_.setRows(count() + 1);
    if (!data.empty())
        grid_.setRowsData(1, data);
}

void DocumentLines::load(const Rows& rows, const Stored& campos)
{
    std::vector<Line> lidas;
    lidas.reserve(size_t(rows.count()));
    for (const Rows::Row r : rows) {
        Line l;
        l.codigo = r.text(campos.codigo);
        l.descricao = r.text(campos.descricao);
        // A quantity without a value counts as zero.
        l.quantidade = r.quantity(campos.quantidade).value_or(Quantity());
        l.quantidadeTexto =
            campos.look == QuantityLook::Plain ? l.quantidade.text() : l.quantidade.padded();
        if (!campos.unitario.isEmpty())
            l.unitario = r.money(campos.unitario);
        if (!campos.valor.isEmpty())
            l.valor = r.money(campos.valor).value_or(Money());
        // With Counts::Nothing, guardada stays at its default; a returned line under
        // UnlessReturned also counts as nothing, since its units are no longer held by the
        // document.
        if (campos.counts == Counts::Stored)
            l.guardada = l.quantidade;
        else if (campos.counts == Counts::UnlessReturned)
            l.guardada = r.value(campos.devolvido).toBool() ? Quantity() : l.quantidade;
        lidas.push_back(std::move(l));
    }
    load(std::move(lidas));
}

int DocumentLines::find(QStringView codigo) const
{
    const auto n = Codigo_Numero(codigo);
    for (int i = 0; i < count(); ++i) {
        const auto m = Codigo_Numero(lines_[size_t(i)].codigo);
        // A numeric code matches only lines whose code is numeric too: "0012" finds "12" but not
        // "12A". Otherwise the trimmed texts must be equal.
        if (n ? (m && *m == *n) : lines_[size_t(i)].codigo.trimmed() == codigo.trimmed())
            return i + 1;
    }
    return 0;
}

// The row must be in 1..count(), as no check is made here. A cell showing "05" that receives 3
// more then shows "8", without the padding.
void DocumentLines::merge(int row, Quantity mais)
{
    Line& l = lines_[size_t(row - 1)];
    l.quantidade += mais;
    l.quantidadeTexto = l.quantidade.text();
    show(row);
}

bool DocumentLines::toggleMark(int row)
{
    if (row < 1 || row > count())
        return false;
    Line& l = lines_[size_t(row - 1)];
    l.marcada = !l.marcada;
    lookOfMark(row);
    return true;
}

void DocumentLines::lookOfMark(int row)
{
    // With no mark column c is -1, so the loop colours every cell and the function ends before
    // touching the mark cell.
    const int c = column(Field::Marca);
    const bool marcada = line(row).marcada;
    for (int col = 0; col < int(columns_.size()); ++col)
        if (col != c)
            grid_.setCellBackColor(row, col, marcada ? Rosa_Marcada : Branco);
    if (c < 0)
        return;
    grid_.setTextMatrix(row, c, marcada ? QStringLiteral("X") : QString());
    grid_.setCellFontBold(row, c, marcada);
    grid_.setCellAlignment(row, c, Grid::AlignCenter);
    grid_.setCellBackColor(row, c, marcada ? Branco : Amarelo_Claro);
}

int DocumentLines::removeMarked()
{
    int removidas = 0;
    // Runs from the bottom up because a removal shifts the rows below it: with rows 2 and 4
    // marked, taking out 4 first leaves 2 where it was.
    for (int row = count(); row >= 1; --row) {
        if (!line(row).marcada)
            continue;
        removeAt(row);
        ++removidas;
    }
    return removidas;
}

bool DocumentLines::removeAt(int row)
{
    if (row < 1 || row > count())
        return false;
    // The line and its grid row go together, which keeps row r on line r.
    lines_.erase(lines_.begin() + (row - 1));
    grid_.RemoveItem(row);
    return true;
}

void DocumentLines::shade(int row, bool& zebra)
{
    if (row < 1 || row > count())
        return;
    grid_.setRowBackColor(row, zebra ? Branco : Amarelo_Claro);
    zebra = !zebra;
}

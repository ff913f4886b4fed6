/*
 * Builds list grids fed by a row stream. The first block is read, then the grid is cleared and its
 * columns, header and field indexes are set up, and last the stream is handed to the grid, which
 * reads the rest itself. A plain Rows is wrapped in a stream and takes the same path.
 */
#include "toolkit/ListGrid.h"

#include "data/RowStream.h"
#include "data/Rows.h"

#include <QPalette>
#include <algorithm>

int Largura_Legivel(const Grid& grid, int twips, QStringView texto)
{
    if (twips <= 0 || texto.isEmpty())
        return twips;
    constexpr int margens = 10; // the cell's text margins and grid line, in pixels
    // Measured in pixels with the grid's font at this moment, then turned into twips to compare
    // with the asked width.
    const int precisa = grid.fontMetrics().horizontalAdvance(texto.toString()) + margens;
    return std::max(twips, Grid::toTwips(precisa));
}

void Fill_List_Grid(Grid& grid, const std::vector<GridColumn>& columns, Rows rows, int minRows,
                    std::function<std::optional<QColor>(int place)> back)
{
    Fill_List_Grid(grid, columns, std::make_shared<RowStream>(rows), minRows, {}, std::move(back));
}

void Le_Primeiro_Bloco(RowStream& rows)
{
    constexpr int PrimeiroBloco = 200;
    // Tops the stream up to 200 rows: one that holds 150 is asked for 50 more, one that holds 200
    // for none.
    if (rows.count() < PrimeiroBloco)
        rows.fetch(PrimeiroBloco - rows.count());
}

void Fill_List_Grid(Grid& grid, const std::vector<GridColumn>& columns,
                    std::shared_ptr<RowStream> rows, int minRows,
                    std::function<void(const DbError&)> failed,
                    std::function<std::optional<QColor>(int place)> back)
{
    Le_Primeiro_Bloco(*rows);
    const int cols = int(columns.size());
    grid.Clear();
    grid.setRows(1);
    grid.setCols(cols);
    // A column without a field keeps -1, which the grid shows as an empty cell.
    std::vector<int> index(size_t(cols), -1);
    for (int c = 0; c < cols; ++c) {
        const GridColumn& col = columns[size_t(c)];
        grid.setColWidth(c, Largura_Legivel(grid, col.twips, col.header));
        grid.setColAlignment(c, col.align);
        grid.setTextMatrix(0, c, col.header);
        if (col.centredHeader)
            grid.setCellAlignment(0, c, Grid::AlignCenter);
        if (!col.field.isEmpty())
            index[size_t(c)] = rows->fieldIndex(col.field);
    }
    // The header counts as a row: with minRows 2, no records give 2 rows and 50 records give 51.
    grid.setRows(std::max(minRows, 1 + rows->count()));
    if (rows->count() == 0 && rows->atEnd())
        return;
    // The source's rows are already out of the grid when this runs, so the minRows floor is
    // restored before the caller is told.
    auto falhou = [&grid, minRows, failed = std::move(failed)](const DbError& e) {
        grid.setRows(std::max(minRows, grid.Rows()));
        if (failed)
            failed(e);
    };
    grid.setSourceRows(1,
                       {std::move(rows), std::move(index), std::move(back), {}, std::move(falhou)});
}

std::shared_ptr<RowStream> Lista_Consulta(Database& base, const QString& nome, const Params& params,
                                          QStringView distinct)
{
    return std::make_shared<RowStream>(base, base.boundQuery(nome, params), distinct);
}

void No_Highlight(Grid& grid)
{
    grid.setHighlight(false);
    // Also through the palette, so the selection looks like any other cell.
    QPalette p = grid.palette();
    // Inactive is changed too, or the selection would show again when the window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, p.color(group, QPalette::Base));
        p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
    }
    grid.setPalette(p);
}

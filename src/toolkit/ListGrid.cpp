#include "toolkit/ListGrid.h"

#include "data/Rows.h"

#include <QPalette>
#include <algorithm>

int Largura_Legivel(const Grid& grid, int twips, QStringView texto)
{
    if (twips <= 0 || texto.isEmpty())
        return twips;
    constexpr int margens = 10; // the cell's text margins and grid line, in pixels
    const int precisa = grid.fontMetrics().horizontalAdvance(texto.toString()) + margens;
    return std::max(twips, Grid::toTwips(precisa));
}

void Fill_List_Grid(Grid& grid, const std::vector<GridColumn>& columns, Rows rows, int minRows,
                    std::function<std::optional<QColor>(int place)> back)
{
    const int cols = int(columns.size());
    grid.Clear();
    grid.setRows(1);
    grid.setCols(cols);
    std::vector<int> index(size_t(cols), -1);
    for (int c = 0; c < cols; ++c) {
        const GridColumn& col = columns[size_t(c)];
        grid.setColWidth(c, Largura_Legivel(grid, col.twips, col.header));
        grid.setColAlignment(c, col.align);
        grid.setTextMatrix(0, c, col.header);
        if (col.centredHeader)
            grid.setCellAlignment(0, c, Grid::AlignCenter);
        if (!col.field.isEmpty())
            index[size_t(c)] = rows.fieldIndex(col.field);
    }
    const int count = rows.count();
    grid.setRows(std::max(minRows, 1 + count));
    if (count > 0)
        grid.setSourceRows(
            1, {std::make_shared<const Rows>(std::move(rows)), std::move(index), std::move(back)});
}

void No_Highlight(Grid& grid)
{
    grid.setHighlight(false);
    // Also through the palette, so the selection looks like any other cell.
    QPalette p = grid.palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, p.color(group, QPalette::Base));
        p.setColor(group, QPalette::HighlightedText, p.color(group, QPalette::Text));
    }
    grid.setPalette(p);
}

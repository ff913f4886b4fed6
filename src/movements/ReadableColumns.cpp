/*
 * Widens visible, titled columns until the header fits the grid's font: a 60-pixel header needs 70
 * pixels with margins, and a wider column keeps its width.
 */
#include "movements/ReadableColumns.h"

#include <algorithm>

std::vector<DocumentLines::Column> Colunas_Legiveis(const Grid& grid,
                                                    std::vector<DocumentLines::Column> colunas)
{
    constexpr int margens = 10; // the cell's text margins and grid line, in pixels
    for (DocumentLines::Column& c : colunas) {
        if (c.twips > 0 && !c.header.isEmpty())
            c.twips = std::max(
                c.twips, Grid::toTwips(grid.fontMetrics().horizontalAdvance(c.header) + margens));
    }
    return colunas;
}

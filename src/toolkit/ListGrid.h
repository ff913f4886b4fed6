#pragma once

#include "toolkit/Grid.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class Rows;

// One column of a registry list: header, width in twips (widened when the header
// would not fit), the field it shows.
struct GridColumn {
    QString header;
    int twips = 0;
    QString field;
    Grid::Align align = Grid::AlignGeneral;
    bool centredHeader = false;
};

// Rebuilds a registry grid from scratch: the columns and header row, then one
// record per row from row 1 down in the order given (nulls empty). The grid
// keeps at least minRows rows (the registry lists show one empty row when there
// is no record; the linked-record tabs show the header only).
// The rows are kept by the grid and read as they are shown. back, when given, colours a row by
// its place in rows when it is drawn.
void Fill_List_Grid(Grid& grid, const std::vector<GridColumn>& columns, Rows rows, int minRows,
                    std::function<std::optional<QColor>(int place)> back = {});

// A column width in twips, widened where the text (a header, a whole date) would be cut
// off: the widths were drawn for a smaller font than the desktop gives. Hidden columns
// (twips 0) stay hidden.
int Largura_Legivel(const Grid& grid, int twips, QStringView texto);

// A registry grid whose selected cell is never drawn highlighted.
void No_Highlight(Grid& grid);

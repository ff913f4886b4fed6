#pragma once

#include "data/Database.h"
#include "toolkit/Grid.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class DbError;
class Rows;
class RowStream;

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

// The same from a stream: its first block is read before the grid is touched (an error then
// throws DbError and leaves the grid as it was), the rest while the list is shown (see
// GridModel::Source). A later failure empties the list down to minRows and is handed to failed.
void Fill_List_Grid(Grid& grid, const std::vector<GridColumn>& columns,
                    std::shared_ptr<RowStream> rows, int minRows,
                    std::function<void(const DbError&)> failed,
                    std::function<std::optional<QColor>(int place)> back = {});

// A stored query's rows for a list, not read yet (see RowStream). Throws DbError.
std::shared_ptr<RowStream> Lista_Consulta(Database& base, const QString& nome,
                                          const Params& params = {}, QStringView distinct = {});
// The first block of a list: what a first page shows and some. Throws DbError.
void Le_Primeiro_Bloco(RowStream& rows);

// A column width in twips, widened where the text (a header, a whole date) would be cut
// off: the widths were drawn for a smaller font than the desktop gives. Hidden columns
// (twips 0) stay hidden.
int Largura_Legivel(const Grid& grid, int twips, QStringView texto);

// A registry grid whose selected cell is never drawn highlighted.
void No_Highlight(Grid& grid);

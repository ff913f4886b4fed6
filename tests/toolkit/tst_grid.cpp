/*
 * Checks the grid through its own calls, its Qt model and simulated mouse and keyboard input. Grid
 * rows count from 1 with the header as row 0, while model rows start at the first data row, so
 * grid row r is model row r - 1 throughout. The helpers fill and read whole columns below the
 * header. The tests that send clicks or keys or look at pixels first show the window and wait for
 * it, since positions, focus and painting depend on that.
 */
#include "toolkit/Grid.h"
#include "toolkit/ListGrid.h"

#include "data/Rows.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// Starts at row 1, so the header text is left out of the comparison.
QStringList column(const Grid& grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.Rows(); ++r)
        out << grid.TextMatrix(r, col);
    return out;
}

// Sets the row count to the cells plus the header: three cells give Rows() 4. The column must
// exist beforehand, because writes outside the grid are ignored.
void fillColumn(Grid& grid, int col, const QStringList& cells)
{
    grid.setRows(int(cells.size()) + 1);
    for (int i = 0; i < cells.size(); ++i)
        grid.setTextMatrix(i + 1, col, cells.at(i));
}

// The point is in viewport coordinates, as the simulated clicks on the viewport need it.
QPoint cellCentre(const Grid& grid, int row, int col)
{
    return grid.visualRect(grid.model()->index(row - 1, col)).center();
}

} // namespace

// Each test builds its own Grid, so none depends on what another left behind. A slot ending in
// _data supplies the rows with which Qt Test repeats the slot of the same name.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void rowZeroIsTheHeader();
    void resizingKeepsWhatFits();
    void widthsInTwips();
    void zeroWidthColumnsStayHidden();
    void addAndRemoveItems();
    void clearKeepsTheShape();
    void rowsDataFillsLargeListsAtOnce();
    void sortOrders_data();
    void sortOrders();
    void sortMovesCellLooksWithTheirRow();
    void listRowsAreReadWhenShown();
    void sortKeepsTheCurrentRowNumber();
    void cellLooks();
    void currentCellFollowsTheUser();
    void rightButtonLeavesTheCurrentCell();
    void headerClickIsRowZero();
    void columnAt_data();
    void columnAt();
    void highlightCanBeSwitchedOff();
    void tabLeavesTheGrid();
    void keysMoveInAHiddenColumn_data();
    void keysMoveInAHiddenColumn();
    void focusShowsTheCurrentRow_data();
    void focusShowsTheCurrentRow();
};

void TestGrid::rowZeroIsTheHeader()
{
    Grid grid;
    grid.setCols(3);
    grid.setRows(3);
    grid.setTextMatrix(0, 1, QStringLiteral("Usuario"));
    grid.setTextMatrix(1, 1, QStringLiteral("ADMIN"));

    // Three grid rows are two model rows: the header is reached through headerData instead.
    QCOMPARE(grid.model()->rowCount(), 2);
    QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Usuario"));
    QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("ADMIN"));
    QCOMPARE(grid.FixedRows(), 1);
}

void TestGrid::resizingKeepsWhatFits()
{
    Grid grid;
    grid.setCols(3);
    grid.setRows(4);
    grid.setTextMatrix(1, 2, QStringLiteral("keep"));
    grid.setTextMatrix(3, 0, QStringLiteral("drop"));

    // Shrinking to two rows discards row 3 for good; growing back must bring an empty row, not the
    // old "drop". The columns below follow the same rule.
    grid.setRows(2);
    grid.setRows(4);
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("keep"));
    QCOMPARE(grid.TextMatrix(3, 0), QString());

    grid.setCols(2);
    grid.setCols(3);
    QCOMPARE(grid.TextMatrix(1, 2), QString());
    // Out of range reads are empty, writes are ignored.
    grid.setTextMatrix(9, 9, QStringLiteral("x"));
    QCOMPARE(grid.TextMatrix(9, 9), QString());
    // The ignored write to (9, 9) must not have grown the grid either.
    QCOMPARE(grid.Rows(), 4);
}

void TestGrid::widthsInTwips()
{
    Grid grid;
    grid.setCols(3);
    grid.setColWidth(1, 1500);
    grid.setColWidth(2, 4300);
    QCOMPARE(grid.ColWidth(1), 1500);
    // 15 twips make a pixel: 1500 / 15 = 100.
    QCOMPARE(grid.columnWidth(1), 100);
    // 4300 / 15 is 286.67, rounded to 287. ColWidth still answers 4300, so the twips are kept as
    // given and not worked back from the pixels, which would give 4305.
    QCOMPARE(grid.columnWidth(2), 287);
    QCOMPARE(grid.ColWidth(2), 4300);
}

void TestGrid::zeroWidthColumnsStayHidden()
{
    Grid grid;
    grid.setCols(3);
    grid.setRows(3);
    grid.setColWidth(0, 0);
    grid.setTextMatrix(1, 0, QStringLiteral("7"));
    QVERIFY(grid.isColumnHidden(0));
    QCOMPARE(grid.ColWidth(0), 0);
    QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("7")); // hidden, still holds text

    // Growing the grid, refilling it and sorting leave it hidden.
    grid.setCols(5);
    // These rows fill two of the five columns; the others stay empty.
    grid.setRowsData(1, {{"2", "b"}, {"1", "a"}});
    grid.setCol(1);
    grid.Sort(Grid::GenericAscending);
    // Sizing to contents gives columns a new width, which must not bring column 0 back into view
    // although it holds text.
    grid.resizeColumnsToContents();
    QVERIFY(grid.isColumnHidden(0));
    QVERIFY(!grid.isColumnHidden(3));
    QCOMPARE(grid.ColWidth(0), 0);

    // A width above zero is what shows the column again.
    grid.setColWidth(0, 800);
    QVERIFY(!grid.isColumnHidden(0));
}

void TestGrid::addAndRemoveItems()
{
    Grid grid;
    grid.setCols(3);
    grid.setRows(1);
    // Tabs separate the cells. With just the header present, the first item becomes row 1.
    grid.AddItem(QStringLiteral("1\tum\tI"));
    grid.AddItem(QStringLiteral("3\ttrês"));
    // The second argument is the grid row to insert at, so "dois" lands between "um" and "três"
    // and pushes the latter to row 3.
    grid.AddItem(QStringLiteral("2\tdois\tII"), 2);
    QCOMPARE(grid.Rows(), 4);
    QCOMPARE(column(grid, 1), (QStringList{"um", "dois", "três"}));
    // "3\ttrês" brings two cells for three columns; the missing one reads as empty.
    QCOMPARE(grid.TextMatrix(3, 2), QString());

    // Takes out grid row 2, "dois", and the row below moves up.
    grid.RemoveItem(2);
    QCOMPARE(column(grid, 0), (QStringList{"1", "3"}));
    grid.RemoveItem(0); // the header row stays
    QCOMPARE(grid.Rows(), 3);
}

void TestGrid::clearKeepsTheShape()
{
    Grid grid;
    grid.setCols(2);
    grid.setRows(3);
    grid.setTextMatrix(0, 0, QStringLiteral("Nota"));
    grid.setTextMatrix(2, 1, QStringLiteral("x"));
    grid.Clear();
    QCOMPARE(grid.Rows(), 3);
    QCOMPARE(grid.Cols(), 2);
    // The header text is wiped along with the cells, so a screen that clears its grid has to write
    // the titles again.
    QCOMPARE(grid.TextMatrix(0, 0), QString());
    QCOMPARE(grid.TextMatrix(2, 1), QString());
}

void TestGrid::rowsDataFillsLargeListsAtOnce()
{
    Grid grid;
    grid.setCols(3);
    grid.setRows(1);
    std::vector<QStringList> rows;
    rows.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        rows.push_back(
            {QString::number(i), QStringLiteral("MATERIAL %1").arg(i), QStringLiteral("x")});
    // Created after the grid has its shape, so it counts just the resets made by the fill.
    QSignalSpy resets(grid.model(), &QAbstractItemModel::modelReset);

    grid.setRowsData(1, rows);
    // One reset for the 100000 rows; telling the view about them one by one would make large lists
    // slow.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(grid.Rows(), 100001);
    // The numbers start at 0 and the rows at 1, so grid row 100000 holds item 99999.
    QCOMPARE(grid.TextMatrix(100000, 1), QStringLiteral("MATERIAL 99999"));
    QCOMPARE(grid.model()->rowCount(), 100000);

    // Rows past the cells given are written over in place; extra cells are cut.
    grid.setRowsData(2, {{"a", "b", "c", "d"}});
    QCOMPARE(grid.TextMatrix(2, 2), QStringLiteral("c"));
    QCOMPARE(grid.TextMatrix(2, 3), QString());
    // Writing one row at row 2 neither adds rows nor cuts off those below it.
    QCOMPARE(grid.Rows(), 100001);
}

void TestGrid::sortOrders_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("sorted");
    const QStringList mixed{"b", "10", "", "B", "9", "a"};
    // Without case "b" and "B" are equal and keep their original order, "b" first. "9" comes
    // before "10" because numbers compare by value.
    QTest::newRow("generic ascending: empty, numbers by value, texts")
        << int(Grid::GenericAscending) << mixed << QStringList{"", "9", "10", "a", "b", "B"};
    QTest::newRow("generic ascending keeps texts without case")
        << int(Grid::GenericAscending) << QStringList{"b", "A", "c"} << QStringList{"A", "b", "c"};
    // Not the ascending result read backwards: "b" still precedes "B", since equal texts keep
    // their order in this direction too.
    QTest::newRow("generic descending")
        << int(Grid::GenericDescending) << mixed << QStringList{"b", "B", "a", "10", "9", ""};
    // The comma is the decimal sign, so "1,5" is one and a half and sorts before "9".
    QTest::newRow("numeric ascending")
        << int(Grid::NumericAscending) << QStringList{"10", "9", "1,5", "100"}
        << QStringList{"1,5", "9", "10", "100"};
    QTest::newRow("numeric descending")
        << int(Grid::NumericDescending) << QStringList{"10", "9", "1,5", "100"}
        << QStringList{"100", "10", "9", "1,5"};
    QTest::newRow("text without case ascending")
        << int(Grid::StringNoCaseAscending) << QStringList{"b", "C", "a"}
        << QStringList{"a", "b", "C"};
    QTest::newRow("text without case descending")
        << int(Grid::StringNoCaseDescending) << QStringList{"b", "C", "a"}
        << QStringList{"C", "b", "a"};
    // Compared by character code: "C" is 67 and "a" is 97.
    QTest::newRow("text ascending: capitals first")
        << int(Grid::StringAscending) << QStringList{"b", "C", "a"} << QStringList{"C", "a", "b"};
    QTest::newRow("text descending")
        << int(Grid::StringDescending) << QStringList{"b", "C", "a"} << QStringList{"b", "a", "C"};
    // Character by character "1" comes before "9", so "100" precedes "9"; "10" is a prefix of
    // "100" and comes first.
    QTest::newRow("text ascending: numbers as text")
        << int(Grid::StringAscending) << QStringList{"10", "9", "100"}
        << QStringList{"10", "100", "9"};
    QTest::newRow("none") << int(Grid::SortNone) << QStringList{"b", "a"} << QStringList{"b", "a"};
}

void TestGrid::sortOrders()
{
    QFETCH(int, order);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, sorted);
    Grid grid;
    grid.setCols(2);
    fillColumn(grid, 1, cells);
    grid.setTextMatrix(0, 1, QStringLiteral("header"));
    // Sort takes no column argument; it works on the current column, so this has to be set before
    // the call.
    grid.setCol(1);

    grid.Sort(Grid::SortOrder(order));
    QCOMPARE(column(grid, 1), sorted);
    // Row 0 takes no part in the sort, although its text would have a place among the cells.
    QCOMPARE(grid.TextMatrix(0, 1), QStringLiteral("header"));
}

void TestGrid::sortMovesCellLooksWithTheirRow()
{
    Grid grid;
    grid.setCols(2);
    fillColumn(grid, 0, {"3", "1", "2"});
    // Looks and text are put on row 1, whose key "3" is the largest, so the sort must carry them
    // to row 3.
    grid.setCellBackColor(1, 1, Qt::yellow);
    grid.setCellFontBold(1, 1, true);
    grid.setTextMatrix(1, 1, QStringLiteral("X"));
    grid.setCol(0);

    grid.Sort(Grid::NumericAscending);
    QCOMPARE(grid.TextMatrix(3, 0), QStringLiteral("3"));
    QCOMPARE(grid.TextMatrix(3, 1), QStringLiteral("X"));
    QCOMPARE(grid.CellBackColor(3, 1), QColor(Qt::yellow));
    QVERIFY(grid.CellFontBold(3, 1));
    // Row 1 now holds key "1", which had no looks of its own; bold or yellow here would mean that
    // they stayed with the position.
    QVERIFY(!grid.CellFontBold(1, 1));
    QCOMPARE(grid.CellBackColor(1, 1), QColor(Qt::white));
}

// A list keeps its query result and reads a cell only when it is drawn or asked for; what the
// screens do with the rows (sort, write a cell, colour one) works as on rows of their own.
void TestGrid::listRowsAreReadWhenShown()
{
    std::vector<QVariantList> data;
    const QStringList nomes = {"PORCA", "ARRUELA", "PARAFUSO", "BUCHA", "ABRACADEIRA"};
    // Row i holds a name, the number 10 - i, a date in December and 2.5 * i. The date at i = 1 is
    // null, to see that it shows as an empty cell.
    for (int i = 0; i < nomes.size(); ++i)
        data.push_back(
            {nomes[i], 10 - i, i == 1 ? QVariant() : QVariant(QDate(2026, 12, 1 + i)), 2.5 * i});
    const Rows rows({"nome", "codigo", "data", "qtd"}, data);
    Grid grid;
    grid.resize(400, 300);
    const QColor amarelo(255, 255, 192);
    // "CODIGO" differs in case from the field "codigo" and must still find it, while "ausente"
    // matches no field and gives an empty column. The colour function receives the place in the
    // result, counted from 0, so place 1 is grid row 2.
    Fill_List_Grid(grid,
                   {{"Nome", 2000, "nome"},
                    {"Código", 700, "CODIGO"},
                    {"Data", 1200, "data"},
                    {"Qtd", 700, "qtd"},
                    {"Nada", 700, "ausente"}},
                   rows, 1, [&](int place) -> std::optional<QColor> {
                       return place % 2 ? amarelo : QColor(Qt::white);
                   });
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Five records and the header.
    QCOMPARE(grid.Rows(), 6);
    QCOMPARE(column(grid, 0), nomes);
    QCOMPARE(column(grid, 1), QStringList({"10", "9", "8", "7", "6"}));
    QCOMPARE(column(grid, 2),
             QStringList({"01/12/2026", "", "03/12/2026", "04/12/2026", "05/12/2026"}));
    // Numbers show with a decimal comma and without needless decimals: 2.5 * 1 gives "2,5" and 2.5
    // * 2 gives "5".
    QCOMPARE(column(grid, 3), QStringList({"0", "2,5", "5", "7,5", "10"}));
    QCOMPARE(column(grid, 4), QStringList({"", "", "", "", ""}));
    QCOMPARE(grid.CellBackColor(2, 3), amarelo);
    // Model row 1 is grid row 2, so the drawing side must report the same colour as CellBackColor.
    QCOMPARE(grid.model()->data(grid.model()->index(1, 0), Qt::BackgroundRole).value<QColor>(),
             amarelo);
    QCOMPARE(grid.CellBackColor(3, 0), QColor(Qt::white));

    // From here one row has a written cell and another a cell with its own colour, while the rest
    // still come from the query result; the sort has to handle both kinds.
    grid.setTextMatrix(2, 3, QStringLiteral("99"));
    grid.setCellBackColor(4, 1, Qt::red);
    QCOMPARE(grid.TextMatrix(2, 0), QStringLiteral("ARRUELA")); // the rest of the row stays
    QCOMPARE(grid.CellBackColor(2, 0), amarelo);

    grid.setCol(0);
    grid.Sort(Grid::StringAscending);
    QCOMPARE(column(grid, 0),
             QStringList({"ABRACADEIRA", "ARRUELA", "BUCHA", "PARAFUSO", "PORCA"}));
    // The written "99" went with ARRUELA in place of its "2,5"; the other values are still those
    // of their records.
    QCOMPARE(column(grid, 3), QStringList({"10", "99", "7,5", "5", "0"}));
    // Colours go with their rows.
    QCOMPARE(grid.CellBackColor(1, 0), QColor(Qt::white)); // ABRACADEIRA, place 4
    QCOMPARE(grid.CellBackColor(2, 0), amarelo);           // ARRUELA, place 1
    // BUCHA was place 3, an odd one, so its row is yellowish; the red was set on column 1 alone
    // and covers just that cell.
    QCOMPARE(grid.CellBackColor(3, 1), QColor(Qt::red));   // BUCHA's own colour
    QCOMPARE(grid.CellBackColor(3, 0), amarelo);
    // Paints at once, so the drawing code runs over the sorted rows within the test.
    grid.viewport()->repaint();

    // Filled again: only the new result shows.
    Fill_List_Grid(grid, {{"Nome", 2000, "nome"}}, Rows({"nome"}, {{"UNICO"}}), 1);
    QCOMPARE(grid.Rows(), 2);
    QCOMPARE(grid.TextMatrix(1, 0), QStringLiteral("UNICO"));
    QCOMPARE(grid.CellBackColor(1, 0), QColor(Qt::white));
    // An empty result leaves just the header row.
    Fill_List_Grid(grid, {{"Nome", 2000, "nome"}}, Rows({"nome"}, {}), 1);
    QCOMPARE(grid.Rows(), 1);
}

void TestGrid::sortKeepsTheCurrentRowNumber()
{
    Grid grid;
    grid.setCols(2);
    fillColumn(grid, 0, {"c", "a", "b"});
    grid.setRow(1);
    grid.setCol(0);
    grid.Sort(Grid::StringAscending);
    QCOMPARE(grid.Row(), 1);
    // The current position stays at row 1 and the content under it changes, from "c" to "a".
    QCOMPARE(grid.Text(), QStringLiteral("a"));
    // The view's own current index must agree: grid row 1 is model row 0.
    QCOMPARE(grid.selectionModel()->currentIndex().row(), 0);
}

void TestGrid::cellLooks()
{
    Grid grid;
    grid.setCols(3);
    grid.setRows(3);
    grid.setTextMatrix(1, 0, QStringLiteral("texto"));
    grid.setTextMatrix(1, 1, QStringLiteral("1.234,50"));
    // The role also carries the vertical alignment, so the mask keeps the horizontal part for the
    // comparisons.
    const auto align = [&](int row, int col) {
        return grid.model()
                   ->index(row - 1, col)
                   .data(Qt::TextAlignmentRole)
                   .value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    };
    // General alignment: numbers right, text left.
    QCOMPARE(align(1, 0), Qt::AlignLeft);
    // "1.234,50" counts as a number with its thousands point and decimal comma.
    QCOMPARE(align(1, 1), Qt::AlignRight);
    grid.setColAlignment(0, Grid::AlignCenter);
    QCOMPARE(align(1, 0), Qt::AlignHCenter);
    grid.setCellAlignment(1, 0, Grid::AlignRight);
    QCOMPARE(align(1, 0), Qt::AlignRight);
    // The cell's own setting overrides the column's for that cell alone; row 2 still follows the
    // column.
    QCOMPARE(align(2, 0), Qt::AlignHCenter);
    // Row 0 is the header, so its alignment is read through headerData.
    grid.setCellAlignment(0, 2, Grid::AlignCenter);
    QCOMPARE(
        grid.model()->headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignHorizontal_Mask,
        Qt::AlignHCenter);

    grid.setRowBackColor(2, QColor(0xC0, 0xFF, 0xFF));
    for (int c = 0; c < 3; ++c)
        QCOMPARE(grid.model()->index(1, c).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(0xC0, 0xFF, 0xFF));
    // A cell with no colour of its own answers with the palette's base colour, not with an invalid
    // one.
    QCOMPARE(grid.CellBackColor(1, 0), grid.palette().color(QPalette::Base));
    grid.setCellFontBold(2, 1, true);
    QVERIFY(grid.model()->index(1, 1).data(Qt::FontRole).value<QFont>().bold());
}

void TestGrid::currentCellFollowsTheUser()
{
    Grid grid;
    grid.resize(400, 300);
    grid.setCols(3);
    grid.setRows(4);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy selChange(&grid, &Grid::SelChange);
    QSignalSpy clicks(&grid, &Grid::Click);
    QSignalSpy downs(&grid, &Grid::MouseDown);

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(grid, 3, 2));
    QCOMPARE(grid.Row(), 3);
    QCOMPARE(grid.Col(), 2);
    QCOMPARE(grid.MouseRow(), 3);
    QCOMPARE(clicks.count(), 1);
    // Row and column both changed with the click, yet it is reported as a single SelChange.
    QCOMPARE(selChange.count(), 1);
    QCOMPARE(downs.count(), 1);
    // The first argument is the button number: 1 for the left, 2 for the right in the next test.
    QCOMPARE(downs.first().at(0).toInt(), 1);

    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(grid.Row(), 2);
    QCOMPARE(selChange.count(), 2);

    grid.setRow(1); // set by the program: no SelChange
    QCOMPARE(selChange.count(), 2);
    grid.setText(QStringLiteral("aqui"));
    // setText writes to the current cell: row 1 from setRow, column 2 still from the click.
    QCOMPARE(grid.TextMatrix(1, 2), QStringLiteral("aqui"));
}

void TestGrid::rightButtonLeavesTheCurrentCell()
{
    Grid grid;
    grid.resize(400, 300);
    grid.setCols(3);
    grid.setRows(4);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setRow(1);
    grid.setCol(0);
    QSignalSpy downs(&grid, &Grid::MouseDown);

    const QPoint at = cellCentre(grid, 3, 2);
    QTest::mousePress(grid.viewport(), Qt::RightButton, {}, at);
    QCOMPARE(downs.count(), 1);
    QCOMPARE(downs.first().at(0).toInt(), 2);
    // The second argument is the x position of the press, which ColumnAt turns into a column. A
    // handler can thus learn what was under the pointer although Row and Col stay where they were.
    QCOMPARE(downs.first().at(1).toInt(), at.x());
    QCOMPARE(grid.Row(), 1);
    QCOMPARE(grid.Col(), 0);
    QCOMPARE(grid.ColumnAt(at.x()), 2);
}

void TestGrid::headerClickIsRowZero()
{
    Grid grid;
    grid.resize(400, 300);
    grid.setCols(3);
    grid.setRows(4);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setRow(2);
    QSignalSpy clicks(&grid, &Grid::Click);
    QSignalSpy doubles(&grid, &Grid::DblClick);

    QHeaderView* header = grid.horizontalHeader();
    // Five pixels inside the second section, to stay clear of the border where a header can be
    // dragged to resize.
    const QPoint at(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(grid.MouseRow(), 0);
    QCOMPARE(grid.MouseCol(), 1);
    // MouseRow and MouseCol tell where the click fell; the current row does not follow it to the
    // header.
    QCOMPARE(grid.Row(), 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(grid.MouseRow(), 0);
}

void TestGrid::columnAt_data()
{
    // Widths 0 (hidden), 1500 (100 px) and 750 (50 px).
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("col");
    // The right edges lie at 0, 100 and 150 px, and the answer is the first column whose edge is
    // at or beyond x. That is why 0 falls on the hidden column, 100 still on column 1 and 101 on
    // column 2.
    QTest::newRow("at zero the hidden column's edge") << 0 << 0;
    QTest::newRow("just right of it") << 1 << 1;
    QTest::newRow("on the first edge") << 100 << 1;
    QTest::newRow("past the first edge") << 101 << 2;
    QTest::newRow("on the last edge") << 150 << 2;
    // -1 means no column, so callers have to check it before using the result as an index.
    QTest::newRow("past every column") << 151 << -1;
}

void TestGrid::columnAt()
{
    QFETCH(int, x);
    QFETCH(int, col);
    Grid grid;
    grid.setCols(3);
    grid.setColWidth(0, 0);
    grid.setColWidth(1, 1500);
    grid.setColWidth(2, 750);
    QCOMPARE(grid.ColumnAt(x), col);
}

void TestGrid::highlightCanBeSwitchedOff()
{
    Grid grid;
    grid.resize(300, 200);
    grid.setCols(2);
    grid.setRows(3);
    grid.setCellBackColor(1, 1, QColor(0, 255, 255));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setRow(1);
    grid.setCol(1);
    // cellCentre counts from the viewport, but the image below is of the whole grid with its
    // header and frame, so the viewport's offset is added.
    const QPoint at = cellCentre(grid, 1, 1) + QPoint(grid.viewport()->x(), grid.viewport()->y());

    // The style may blend a little over the cell; the selection colour is far off.
    const auto nearCyan = [&] {
        const QColor c = grid.grab().toImage().pixelColor(at);
        return c.red() < 24 && c.green() > 230 && c.blue() > 230;
    };
    // With the highlight on, the current cell is painted in the selection colour and its cyan is
    // covered.
    QVERIFY(!nearCyan());
    grid.setHighlight(false);
    QVERIFY(nearCyan());
}

// Keyboard users must be able to get out of a grid: Tab goes to the next control,
// Shift+Tab to the one before, whatever cell is current.
void TestGrid::tabLeavesTheGrid()
{
    QWidget screen;
    // Qt's tab order follows the order of creation, so the three widgets have to be made in this
    // sequence.
    auto* before = new QLineEdit(&screen);
    auto* grid = new Grid(&screen);
    auto* after = new QLineEdit(&screen);
    grid->setCols(3);
    fillColumn(*grid, 0, {QStringLiteral("a"), QStringLiteral("b")});
    grid->setRow(1);
    grid->setCol(0);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));

    grid->setFocus(Qt::TabFocusReason);
    // A Qt table normally uses Tab to step through its cells, and from row 1, column 0 there are
    // cells left to visit; the focus must leave all the same.
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    grid->setFocus(Qt::TabFocusReason);
    // Qt reports Shift+Tab as its own key, Backtab, with the Shift modifier.
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
}

void TestGrid::keysMoveInAHiddenColumn_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    // The test starts at row 2 of five, so Down gives 3 and Up gives 1.
    QTest::newRow("Down") << int(Qt::Key_Down) << 3;
    QTest::newRow("Up") << int(Qt::Key_Up) << 1;
    QTest::newRow("End") << int(Qt::Key_End) << 5;
    QTest::newRow("Home") << int(Qt::Key_Home) << 1;
    QTest::newRow("Page Down stops at the last row") << int(Qt::Key_PageDown) << 5;
}
// The current cell in a hidden key column (the account code): the keys still move
// the row, the column stays, and the user's move is reported.
void TestGrid::keysMoveInAHiddenColumn()
{
    QFETCH(int, key);
    QFETCH(int, row);
    Grid grid;
    grid.resize(300, 200);
    grid.setCols(3);
    grid.setColWidth(0, 0);
    fillColumn(grid, 1, {"a", "b", "c", "d", "e"});
    // Placed by the program before the spy exists, so the count at the end covers the key press
    // alone.
    grid.setRow(2);
    grid.setCol(0);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus(Qt::TabFocusReason);
    QSignalSpy selChange(&grid, &Grid::SelChange);
    QTest::keyClick(&grid, Qt::Key(key));
    QCOMPARE(grid.Row(), row);
    QCOMPARE(grid.Col(), 0);
    // One report for each key, even when End jumps from row 2 to row 5.
    QCOMPARE(selChange.count(), 1);
}

void TestGrid::focusShowsTheCurrentRow_data()
{
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<bool>("hiddenKey");
    QTest::newRow("highlighted grid, current cell in a hidden column") << true << true;
    QTest::newRow("grid that never highlights") << false << false;
}
// Reached with the keyboard, the grid shows which row is current (whatever the
// highlight and the column), and stops showing it when the focus leaves.
void TestGrid::focusShowsTheCurrentRow()
{
    QFETCH(bool, highlight);
    QFETCH(bool, hiddenKey);
    QWidget screen;
    auto* before = new QLineEdit(&screen);
    auto* grid = new Grid(&screen);
    grid->setGeometry(0, 30, 300, 150);
    grid->setCols(3);
    grid->setColWidth(0, hiddenKey ? 0 : 900);
    fillColumn(*grid, 1, {"a", "b", "c"});
    grid->setHighlight(highlight);
    grid->setRow(2);
    grid->setCol(0);
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    before->setFocus();
    // Model row 1 is the current grid row 2, but column 1 is not the current column 0: the mark
    // must reach the row's other cells, also when column 0 is hidden.
    const QRect linha = grid->visualRect(grid->model()->index(1, 1));
    // Just inside the cell's corner, away from its text.
    const QPoint borda(linha.left() + 1, linha.top() + 1);
    const auto pixel = [&] {
        // The grabbed image is in device pixels, so the point is scaled: with a ratio of 2, (1, 1)
        // becomes (2, 2).
        return grid->viewport()->grab().toImage().pixelColor(borda * grid->devicePixelRatioF());
    };
    // The reference colour, taken while the focus is in the line edit; the last check expects
    // exactly this colour back.
    const QColor semFoco = pixel();
    grid->setFocus(Qt::TabFocusReason);
    // The check is repeated until it holds or times out, since the change may need the event loop
    // to run.
    QTRY_VERIFY(pixel() != semFoco);
    QCOMPARE(pixel(), grid->palette().color(QPalette::Active, QPalette::Highlight));
    before->setFocus();
    QTRY_COMPARE(pixel(), semFoco);
}

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"

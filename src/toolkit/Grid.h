#pragma once

#include "toolkit/GridModel.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <memory>
#include <vector>

// The flexible grid the screens use: row 0 is the fixed header row, cells hold
// text, widths are in twips, a zero-width column stays hidden. A QTableView over
// a model of its own; stays fast with 100,000 rows.
class Grid : public QTableView {
    Q_OBJECT
public:
    // Sort orders of the classic grid.
    enum SortOrder {
        SortNone = 0,
        GenericAscending = 1,
        GenericDescending = 2,
        NumericAscending = 3,
        NumericDescending = 4,
        StringNoCaseAscending = 5,
        StringNoCaseDescending = 6,
        StringAscending = 7,
        StringDescending = 8,
    };
    enum Align { AlignLeft = 1, AlignCenter = 4, AlignRight = 7, AlignGeneral = 9 };

    explicit Grid(QWidget* parent = nullptr);
    ~Grid() override;

    // The whole list's rows: rows of a source still being read are read first.
    int Rows() const;
    void setRows(int rows); // keeps the existing cells that still fit
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return 1; }

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // Fills rows [firstRow, firstRow + data.size()) at once (fast path for lists).
    void setRowsData(int firstRow, const std::vector<QStringList>& data);
    // Shows rows [firstRow, ...) from a query result without copying it: texts read and colours
    // computed as the rows are drawn or asked for (see GridModel::Source).
    void setSourceRows(int firstRow, GridModel::Source source);
    // Writes one column of rows [firstRow, ...) at once, from the first text of each entry.
    void setColumnData(int col, int firstRow, const std::vector<QStringList>& data);
    // Appends a row whose cells are given tab-separated (AddItem).
    void AddItem(const QString& tabbed);
    // Inserts the row at that index (1 = first data row).
    void AddItem(const QString& tabbed, int index);
    void RemoveItem(int row);
    // Empties every cell (header included), keeping rows and columns.
    void Clear();

    int ColWidth(int col) const; // twips
    void setColWidth(int col, int twips);
    int RowHeight(int row) const; // twips
    void setColAlignment(int col, Align a);
    void setCellAlignment(int row, int col, Align a);
    void setCellBackColor(int row, int col, const QColor& c);
    QColor CellBackColor(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);
    bool CellFontBold(int row, int col) const;
    void setRowBackColor(int row, const QColor& c);

    // Current cell.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    QString Text() const; // text of the current cell
    void setText(const QString& t);

    // The view's search for a row by its first letters, over the whole list.
    void keyboardSearch(const QString& search) override;
    // Sorts rows 1.. by the current column.
    void Sort(SortOrder order);
    // Scrolls so that the last row is visible.
    void ScrollToEnd();
    int TopRow() const;
    // Column whose right edge lies at or right of x (pixels in the viewport); -1 past the last.
    int ColumnAt(int x) const;
    // Whether the selected cell is drawn highlighted.
    void setHighlight(bool on);
    bool Highlight() const { return highlight_; }
    // Whether Enter on the focused grid reaches it (KeyPressed) instead of moving on
    // to the next field: set where Enter acts on the current row (Liga_Clique).
    void setEnterActs(bool on) { enterActs_ = on; }
    bool EnterActs() const { return enterActs_; }
    // Row and column under the mouse at its last press (row 0 is the header; -1 none).
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }

    // Twips <-> logical pixels (15 twips to a pixel).
    static int toPixels(int twips) { return (twips + 7) / 15; }
    static int toTwips(int pixels) { return pixels * 15; }

signals:
    void Click();
    void DblClick();
    // Mouse press with the classic button number (1 left, 2 right, 4 middle) and position.
    void MouseDown(int button, int x, int y);
    void KeyPressed(int key);
    // The current cell changed, by the user or by the program.
    void RowColChange();
    // The user moved the current cell (mouse or keys).
    void SelChange();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Reads the rest of a source being read when row is not among the rows read.
    void reach(int row) const;
    void applyCurrent();
    void applyWidth(int col);
    void noteMouse(const QPoint& viewportPos);
    void userMoved(const QModelIndex& current);
    bool moveInHiddenColumn(const QKeyEvent* e);

    GridModel* model_;
    std::vector<int> widths_; // twips
    int row_ = 1;
    int col_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    bool highlight_ = true;
    bool enterActs_ = false;
    bool applying_ = false;
    bool pressed_ = false;
};

#pragma once

#include <QColor>
#include <QString>
#include <QTableView>
#include <memory>

class GridModel;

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

    int Rows() const;
    void setRows(int rows);          // keeps the existing cells that still fit
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return 1; }

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // Fills rows [firstRow, firstRow + data.size()) at once (fast path for lists).
    void setRowsData(int firstRow, const std::vector<QStringList>& data);
    // Appends a row whose cells are given tab-separated (AddItem).
    void AddItem(const QString& tabbed);
    void RemoveItem(int row);
    // Empties every cell (header included), keeping rows and columns.
    void Clear();

    int ColWidth(int col) const;     // twips
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;    // twips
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
    QString Text() const;            // text of the current cell
    void setText(const QString& t);

    // Sorts rows 1.. by the current column.
    void Sort(SortOrder order);
    // Scrolls so that the last row is visible.
    void ScrollToEnd();
    int TopRow() const;
    // Column whose right edge lies at or right of x (pixels in the viewport).
    int ColumnAt(int x) const;
    // Whether the selected cell is drawn highlighted.
    void setHighlight(bool on);

signals:
    void Click();
    void DblClick();
    // Mouse press with the classic button number (1 left, 2 right) and position.
    void MouseDown(int button, int x, int y);
    void KeyPressed(int key);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    GridModel* model_;
};

/*
 * Shows a text grid as a table view over a GridModel: grid row 0 is drawn by the horizontal
 * header, and grid row r is view row r - 1. The current cell lives in row_ and col_; applyCurrent
 * pushes it to the selection model, and userMoved takes the view's own moves back and emits the
 * signals. applying_ is raised while the grid itself changes the selection or a width, so that the
 * echo is ignored. widths_ keeps exact twips where the view has rounded pixels. reach and complete
 * bring in rows a background read has not delivered yet.
 */
#include "toolkit/Grid.h"
#include "toolkit/GridExport.h"

#include "data/Formats.h"
#include "toolkit/GridModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

constexpr int DefaultWidth = 960; // twips
constexpr int DefaultRowHeight = 240;

// Draws the current cell without the selection colour when the grid says so.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(Grid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!grid_->Highlight())
            option->state &= ~QStyle::State_Selected;
    }

private:
    const Grid* grid_;
};

struct GenericKey {
    int kind; // 0 empty, 1 number, 2 text
    double number;
    QString text;
};

// Empties come first, then numbers by value, then texts: "", "9", "10", "abc". Values are compared
// only within one kind, so a number is never measured against a text.
bool genericLess(const GenericKey& a, const GenericKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.kind == 1)
        return a.number < b.number;
    return a.text < b.text;
}

GenericKey genericKey(const QString& t)
{
    if (t.trimmed().isEmpty())
        return {0, 0, {}};
    if (const auto n = Le_Numero(t.trimmed()))
        return {1, *n, {}};
    return {2, 0, t.toCaseFolded()};
}

int classicButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 4;
    default:
        return 0;
    }
}

} // namespace

Grid::Grid(QWidget* parent) : QTableView(parent), model_(new GridModel(this))
{
    model_->setBaseFont(font());
    // The selection model exists only once the model is set, so the connection to it below must
    // stay after this line.
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // As in the classic grid, Tab moves on to the next control instead of walking the cells.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(toPixels(DefaultRowHeight));
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->viewport()->installEventFilter(this);
    // Header sizes that did not come from applyWidth are taken into widths_. Without the applying_
    // test a width set to 100 twips would be shown as 7 pixels and read back as 105.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (!applying_ && col >= 0 && size_t(col) < widths_.size() && !isColumnHidden(col))
            widths_[size_t(col)] = toTwips(size);
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) { userMoved(current); });
    // A reset or a sort keeps the current row and column numbers.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { applyCurrent(); });
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { applyCurrent(); });
    setCols(2);
    setRows(2);
    Liga_Exportacao(*this);
}

Grid::~Grid() = default;

int Grid::Rows() const
{
    model_->complete();
    return model_->gridRows();
}

void Grid::reach(int row) const
{
    // A row already read costs nothing; one beyond them makes the model read everything left, not
    // just up to that row.
    if (row >= model_->gridRows())
        model_->complete();
}

void Grid::setRows(int rows)
{
    rows = std::max(1, rows);
    model_->setGridRows(rows);
    // A current row past the end moves to the last row, and it leaves the header once data rows
    // exist: row 7 cut to 5 rows gives 4, cut to 1 row gives 0, and grown to 3 rows gives 1.
    if (row_ >= rows)
        row_ = rows - 1;
    if (row_ < 1 && rows > 1)
        row_ = 1;
    applyCurrent();
}

int Grid::Cols() const
{
    return model_->gridCols();
}

void Grid::setCols(int cols)
{
    cols = std::max(1, cols);
    const int old = model_->gridCols();
    model_->setGridCols(cols);
    // The model has grown by now, so the view has sections for the new columns; widths_ must be
    // resized before applyWidth indexes it. Columns that stay keep their widths.
    widths_.resize(size_t(cols), DefaultWidth);
    for (int c = old; c < cols; ++c)
        applyWidth(c);
    if (col_ >= cols)
        col_ = cols - 1;
    applyCurrent();
}

QString Grid::TextMatrix(int row, int col) const
{
    reach(row);
    return model_->text(row, col);
}

void Grid::setTextMatrix(int row, int col, const QString& text)
{
    model_->setText(row, col, text);
}

void Grid::setRowsData(int firstRow, const std::vector<QStringList>& data)
{
    model_->setRows(firstRow, data);
}

void Grid::setSourceRows(int firstRow, GridModel::Source source)
{
    model_->setSourceRows(firstRow, std::move(source));
}

void Grid::setColumnData(int col, int firstRow, const std::vector<QStringList>& data)
{
    model_->setColumn(col, firstRow, data);
}

void Grid::AddItem(const QString& tabbed)
{
    AddItem(tabbed, Rows());
}

void Grid::AddItem(const QString& tabbed, int index)
{
    // Clamped so that nothing goes above the header and an index past the end appends. Rows()
    // finishes a pending read first, so the end is the true one.
    model_->insertLine(std::clamp(index, 1, Rows()), tabbed.split(u'\t'));
}

void Grid::RemoveItem(int row)
{
    if (row < 1 || row >= Rows())
        return;
    model_->removeLine(row);
    // The current row may have fallen off the end: with 3 rows and row 2 removed, Rows() is 2 and
    // row_ becomes 1. With no data row left it becomes 0, which applyCurrent shows as no current
    // cell.
    if (row_ >= Rows())
        row_ = std::max(Rows() > 1 ? 1 : 0, Rows() - 1);
    applyCurrent();
}

void Grid::Clear()
{
    model_->clearTexts();
}

int Grid::ColWidth(int col) const
{
    return col >= 0 && size_t(col) < widths_.size() ? widths_[size_t(col)] : 0;
}

void Grid::setColWidth(int col, int twips)
{
    if (col < 0 || size_t(col) >= widths_.size())
        return;
    widths_[size_t(col)] = std::max(0, twips);
    applyWidth(col);
}

void Grid::applyWidth(int col)
{
    // The flag is simply cleared at the end, not restored, so applyWidth and applyCurrent must not
    // be nested in each other.
    applying_ = true;
    const int twips = widths_[size_t(col)];
    if (twips <= 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        setColumnWidth(col, toPixels(twips));
    }
    applying_ = false;
}

int Grid::RowHeight(int row) const
{
    if (row == 0)
        return toTwips(horizontalHeader()->sizeHint().height());
    reach(row);
    if (row < 0 || row >= model_->gridRows())
        return 0;
    return toTwips(rowHeight(row - 1));
}

void Grid::setColAlignment(int col, Align a)
{
    model_->setColAlign(col, int(a));
}

void Grid::setCellAlignment(int row, int col, Align a)
{
    reach(row);
    // lookRef indexes the line unchecked, so a bad row or column is turned away here, after reach
    // has brought in a row still to be read. The colour and bold setters do the same.
    if (row < 0 || row >= model_->gridRows() || col < 0 || col >= Cols())
        return;
    model_->lookRef(row, col).align = int(a);
    model_->lookChanged(row, col);
}

void Grid::setCellBackColor(int row, int col, const QColor& c)
{
    reach(row);
    if (row < 0 || row >= model_->gridRows() || col < 0 || col >= Cols())
        return;
    model_->lookRef(row, col).back = c;
    model_->lookChanged(row, col);
}

QColor Grid::CellBackColor(int row, int col) const
{
    const auto back = model_->look(row, col).back;
    return back ? *back : palette().color(QPalette::Base);
}

void Grid::setCellFontBold(int row, int col, bool bold)
{
    reach(row);
    if (row < 0 || row >= model_->gridRows() || col < 0 || col >= Cols())
        return;
    // The model makes its bold font from a copy of the grid's font; the copy is refreshed in case
    // the font was changed after the constructor took it.
    model_->setBaseFont(font());
    model_->lookRef(row, col).bold = bold;
    model_->lookChanged(row, col);
}

bool Grid::CellFontBold(int row, int col) const
{
    return model_->look(row, col).bold;
}

void Grid::setRowBackColor(int row, const QColor& c)
{
    for (int col = 0; col < Cols(); ++col)
        setCellBackColor(row, col, c);
}

int Grid::Row() const
{
    return row_;
}

void Grid::setRow(int row)
{
    reach(row);
    if (row < 0 || row >= model_->gridRows() || row == row_)
        return;
    row_ = row;
    // applyCurrent keeps userMoved quiet, so the signal is emitted here, and SelChange is not:
    // that one is kept for the view's own moves. Row 0 is accepted and leaves the view without a
    // current cell.
    applyCurrent();
    emit RowColChange();
}

int Grid::Col() const
{
    return col_;
}

void Grid::setCol(int col)
{
    if (col < 0 || col >= Cols() || col == col_)
        return;
    col_ = col;
    applyCurrent();
    emit RowColChange();
}

QString Grid::Text() const
{
    return TextMatrix(row_, col_);
}

void Grid::setText(const QString& t)
{
    setTextMatrix(row_, col_, t);
}

void Grid::applyCurrent()
{
    if (applying_)
        return;
    applying_ = true;
    // Grid row 3 becomes view row 2. Row 0 has no view row, so the view's current cell is cleared
    // while row_ and col_ keep their numbers.
    if (row_ >= 1 && row_ < model_->gridRows() && col_ >= 0 && col_ < Cols())
        selectionModel()->setCurrentIndex(model_->index(row_ - 1, col_),
                                          QItemSelectionModel::ClearAndSelect);
    else
        selectionModel()->clearCurrentIndex();
    applying_ = false;
}

void Grid::userMoved(const QModelIndex& current)
{
    // An invalid index means that the view has no current cell; row_ and col_ then keep their
    // numbers, which applyCurrent can put back.
    if (applying_ || !current.isValid())
        return;
    const int row = current.row() + 1;
    const int col = current.column();
    if (row == row_ && col == col_)
        return;
    // Both are stored before the signals, so a slot reading Row() or Text() gets the new cell.
    row_ = row;
    col_ = col;
    emit RowColChange();
    emit SelChange();
}

void Grid::Sort(SortOrder order)
{
    const int col = col_;
    switch (order) {
    case GenericAscending:
    case GenericDescending: {
        // Descending swaps the two keys instead of negating the result: equal keys must compare
        // false both ways, or the sort's ordering rule is broken.
        const bool down = order == GenericDescending;
        model_->sortBy(col, genericKey, [down](const GenericKey& a, const GenericKey& b) {
            return down ? genericLess(b, a) : genericLess(a, b);
        });
        break;
    }
    case NumericAscending:
    case NumericDescending: {
        const bool down = order == NumericDescending;
        // Text that is no number counts as 0 and lands among the zeros, unlike the generic sort,
        // which puts it after the numbers.
        auto key = [](const QString& t) { return Le_Numero(t.trimmed()).value_or(0.0); };
        model_->sortBy(col, key, [down](double a, double b) { return down ? b < a : a < b; });
        break;
    }
    case StringNoCaseAscending:
    case StringNoCaseDescending: {
        const bool down = order == StringNoCaseDescending;
        auto key = [](const QString& t) { return t.toCaseFolded(); };
        model_->sortBy(col, key,
                       [down](const QString& a, const QString& b) { return down ? b < a : a < b; });
        break;
    }
    case StringAscending:
    case StringDescending: {
        const bool down = order == StringDescending;
        // Plain QString order goes by character code, so "Z" comes before "a"; the two sorts above
        // this one fold the case first.
        auto key = [](const QString& t) { return t; };
        model_->sortBy(col, key,
                       [down](const QString& a, const QString& b) { return down ? b < a : a < b; });
        break;
    }
    case SortNone:
        break;
    }
}

void Grid::ScrollToEnd()
{
    // scrollToBottom knows only the rows read so far, so the rest is read first.
    model_->complete();
    scrollToBottom();
}

int Grid::TopRow() const
{
    const int r = rowAt(0);
    return r >= 0 ? r + 1 : 1;
}

int Grid::ColumnAt(int x) const
{
    // Starts left of the viewport by the amount scrolled and adds up the shown widths. With two
    // 64-pixel columns and no scrolling, x = 64 gives column 0, x = 65 gives column 1 and x = 129
    // gives -1.
    int right = -horizontalOffset();
    for (int c = 0; c < Cols(); ++c) {
        if (!isColumnHidden(c))
            right += columnWidth(c);
        if (right >= x)
            return c;
    }
    return -1;
}

void Grid::setHighlight(bool on)
{
    highlight_ = on;
    viewport()->update();
}

void Grid::noteMouse(const QPoint& p)
{
    const int r = rowAt(p.y());
    mouseRow_ = r >= 0 ? r + 1 : -1;
    mouseCol_ = columnAt(p.x());
}

void Grid::mousePressEvent(QMouseEvent* e)
{
    noteMouse(e->position().toPoint());
    pressed_ = e->button() == Qt::LeftButton;
    if (e->button() == Qt::LeftButton)
        QTableView::mousePressEvent(e);
    else
        setFocus(Qt::MouseFocusReason); // other buttons leave the current cell alone
    emit MouseDown(classicButton(e->button()), int(e->position().x()), int(e->position().y()));
}

void Grid::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    // Click needs a left press noted before it. A double click sends press, release, double click,
    // release; as the double click does not set pressed_, the last release gives no second Click.
    if (e->button() == Qt::LeftButton && pressed_)
        emit Click();
    pressed_ = false;
}

void Grid::mouseDoubleClickEvent(QMouseEvent* e)
{
    noteMouse(e->position().toPoint());
    QTableView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit DblClick();
}

void Grid::keyPressEvent(QKeyEvent* e)
{
    // Sent before the key acts, so a slot still finds the old current cell.
    emit KeyPressed(e->key());
    // The end of the list is its last row, read or not.
    if (e->key() == Qt::Key_End)
        model_->complete();
    if (enterActs_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept(); // acted on: it does not go on to the screen as a Tab
        return;
    }
    if (!moveInHiddenColumn(e))
        QTableView::keyPressEvent(e);
}

// The current cell often sits in a hidden key column (a code the user never sees),
// where the view refuses to move at all: Up, Down, Page Up, Page Down, Home and End
// move the row and keep the column, as the classic grid did.
bool Grid::moveInHiddenColumn(const QKeyEvent* e)
{
    const int rows = model_->gridRows();
    if (col_ < 0 || col_ >= Cols() || !isColumnHidden(col_) || rows < 2)
        return false;
    if (e->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier))
        return false;
    // A page is the rows that fit less one, so one row stays in sight: 320 pixels with rows of 16
    // give 20 - 1 = 19. The inner max avoids dividing by zero, the outer one lets a very low grid
    // still move by 1.
    const int page = std::max(1, viewport()->height() / std::max(1, rowHeight(0)) - 1);
    int row = row_;
    switch (e->key()) {
    case Qt::Key_Up:
        row -= 1;
        break;
    case Qt::Key_Down:
        row += 1;
        break;
    case Qt::Key_PageUp:
        row -= page;
        break;
    case Qt::Key_PageDown:
        row += page;
        break;
    case Qt::Key_Home:
        row = 1;
        break;
    case Qt::Key_End:
        row = rows - 1;
        break;
    default:
        return false;
    }
    row = std::clamp(row, 1, rows - 1);
    const QModelIndex to = model_->index(row - 1, col_);
    // applying_ is not raised, so userMoved picks this up and emits both signals, as for a move
    // the view makes itself.
    selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect);
    scrollTo(to);
    // The frame drawn in paintEvent goes round the whole row, so more than the changed cells must
    // be redrawn.
    viewport()->update();
    return true;
}

void Grid::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    // Keyboard users see which row Space (or Enter) acts on: a frame around the
    // current row while the grid has the focus, whatever the column or highlight.
    if (!hasFocus() || row_ < 1 || row_ >= model_->gridRows())
        return;
    QRect frame;
    for (int c = 0; c < Cols(); ++c)
        if (!isColumnHidden(c))
            frame |= visualRect(model_->index(row_ - 1, c));
    if (frame.isEmpty())
        return;
    QPainter p(viewport());
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), 2);
    p.setPen(pen);
    // The 2-pixel pen straddles its line, so the frame is drawn 1 pixel inside the cells to stay
    // within the row.
    p.drawRect(frame.adjusted(1, 1, -1, -1));
}

void Grid::keyboardSearch(const QString& search)
{
    // A row typed for may be one not read yet.
    model_->complete();
    QTableView::keyboardSearch(search);
}

void Grid::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    viewport()->update();
}

void Grid::focusOutEvent(QFocusEvent* e)
{
    QTableView::focusOutEvent(e);
    viewport()->update();
}

bool Grid::eventFilter(QObject* watched, QEvent* event)
{
    // The header row is the fixed row 0: it takes clicks but is never current.
    if (watched == horizontalHeader()->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(event);
            mouseRow_ = 0;
            mouseCol_ = horizontalHeader()->logicalIndexAt(m->position().toPoint());
            pressed_ = m->button() == Qt::LeftButton;
            setFocus(Qt::MouseFocusReason);
            // y is counted from the top of the cells, as for presses on them: 5 pixels down a
            // 20-pixel header it is 5 - 20 = -15.
            emit MouseDown(classicButton(m->button()), int(m->position().x()),
                           int(m->position().y()) - horizontalHeader()->height());
            // The event ends here and the header view does not act on it, which is why the focus
            // is set by hand above.
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() == Qt::LeftButton && pressed_)
                emit Click();
            pressed_ = false;
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* m = static_cast<QMouseEvent*>(event);
            mouseRow_ = 0;
            mouseCol_ = horizontalHeader()->logicalIndexAt(m->position().toPoint());
            if (m->button() == Qt::LeftButton)
                emit DblClick();
            return true;
        }
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

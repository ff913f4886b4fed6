#include "toolkit/GridModel.h"

#include "data/DbError.h"
#include "data/RowStream.h"

#include <QElapsedTimer>
#include <QTimer>

namespace {

// Grid alignment numbers (1 left, 4 centre, 7 right, 9 general) as Qt flags.
Qt::Alignment qtAlign(int a, const QString& text)
{
    switch (a) {
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 4:
        return Qt::AlignCenter;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        break;
    }
    // General alignment: texts that read as numbers go right, others, the empty one included, go
    // left. Dots are dropped and the comma becomes the point, so "1.234,50" is tested as
    // "1234.50".
    bool number = false;
    QString t = text.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    t.toDouble(&number);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

namespace {

constexpr int FetchBlock = 256; // rows read between two looks at the clock
constexpr int FetchSliceMs = 8; // reading time per turn of the event loop

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent), fetcher_(new QTimer(this))
{
    // Single shot with interval 0: one slice runs per turn of the event loop, and fetchStep starts
    // the timer again while rows remain.
    fetcher_->setSingleShot(true);
    fetcher_->setInterval(0);
    connect(fetcher_, &QTimer::timeout, this, &GridModel::fetchStep);
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(0, int(lines_.size()) - 1);
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

int GridModel::alignmentOf(int row, int col) const
{
    const Look l = look(row, col);
    if (l.align)
        return l.align;
    return colAlign(col);
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::BackgroundRole: {
        const Look l = look(row, col);
        return l.back ? QVariant(*l.back) : QVariant();
    }
    case Qt::FontRole: {
        if (!look(row, col).bold)
            return {};
        QFont f = font_;
        f.setBold(true);
        return f;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(qtAlign(alignmentOf(row, col), text(row, col)));
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || lines_.empty() || section < 0 || section >= cols_)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return text(0, section);
    case Qt::BackgroundRole: {
        const Look l = look(0, section);
        return l.back ? QVariant(*l.back) : QVariant();
    }
    case Qt::FontRole: {
        QFont f = font_;
        f.setBold(look(0, section).bold);
        return f;
    }
    case Qt::TextAlignmentRole: {
        const int a = look(0, section).align;
        // A header cell without its own alignment goes left; the column's alignment is not asked.
        return QVariant::fromValue(qtAlign(a ? a : 1, text(0, section)));
    }
    default:
        return {};
    }
}

void GridModel::setGridRows(int rows)
{
    complete();
    rows = std::max(0, rows);
    const int old = int(lines_.size());
    if (rows == old)
        return;
    // Model rows are grid rows minus the header row.
    const int oldModel = std::max(0, old - 1);
    const int newModel = std::max(0, rows - 1);
    if (rows > old) {
        // The first line is the header and no model row, so going from 0 lines to 1 must not
        // announce an insert; going from 1 to 5 announces model rows 0 to 3.
        if (newModel > oldModel)
            beginInsertRows({}, oldModel, newModel - 1);
        lines_.resize(size_t(rows));
        if (newModel > oldModel)
            endInsertRows();
        if (old == 0)
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, cols_ - 1));
    } else {
        if (newModel < oldModel)
            beginRemoveRows({}, newModel, oldModel - 1);
        lines_.resize(size_t(rows));
        if (newModel < oldModel)
            endRemoveRows();
    }
}

void GridModel::setGridCols(int cols)
{
    cols = std::max(0, cols);
    if (cols == cols_)
        return;
    if (cols > cols_) {
        beginInsertColumns({}, cols_, cols - 1);
        cols_ = cols;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, cols, cols_ - 1);
        cols_ = cols;
        for (Line& l : lines_) {
            if (l.cells.size() > cols)
                l.cells.resize(cols);
            if (l.looks.size() > size_t(cols))
                l.looks.resize(size_t(cols));
        }
        endRemoveColumns();
    }
    if (colAlign_.size() > size_t(cols_))
        colAlign_.resize(size_t(cols_));
}

QString GridModel::text(int row, int col) const
{
    if (row < 0 || row >= int(lines_.size()) || col < 0)
        return {};
    const Line& line = lines_[size_t(row)];
    if (line.source >= 0)
        return col < cols_ && size_t(col) < source_.fields.size()
                   ? source_.rows->textAt(line.source, source_.fields[size_t(col)])
                   : QString();
    // Cells may be shorter than the column count; what is missing reads as empty.
    const QStringList& cells = line.cells;
    return col < cells.size() ? cells.at(col) : QString();
}

// Copies the texts the line reads from its source so that it can be changed on its own. place
// stays, so the source's colour still applies; source_ must still be the one the line was attached
// to.
void GridModel::own(Line& line)
{
    if (line.source < 0)
        return;
    const int from = line.source;
    line.source = -1;
    line.cells.clear();
    const int n = std::min(cols_, int(source_.fields.size()));
    for (int c = 0; c < n; ++c)
        line.cells << source_.rows->textAt(from, source_.fields[size_t(c)]);
}

void GridModel::setSourceRows(int firstRow, Source source)
{
    if (firstRow < 0 || !source.rows)
        return;
    // The old read must stop, and the old lines must take their texts while source_ is still the
    // old one: after the move below, their row numbers would point into the new source.
    stopFetch();
    // Lines still reading the source being replaced keep their texts and colours.
    for (Line& l : lines_) {
        if (l.source >= 0)
            own(l);
        if (l.place >= 0 && source_.back) {
            const std::optional<QColor> back = source_.back(l.place);
            for (int c = 0; c < cols_ && back; ++c)
                if (!look(int(&l - lines_.data()), c).back)
                    lookRef(int(&l - lines_.data()), c).back = back;
        }
        l.place = -1;
    }
    const int count = source.rows->count();
    beginResetModel();
    source_ = std::move(source);
    sourceFirst_ = firstRow;
    attached_ = count;
    if (int(lines_.size()) < firstRow + count)
        lines_.resize(size_t(firstRow + count));
    for (int r = firstRow; r < firstRow + count; ++r) {
        Line& l = lines_[size_t(r)];
        l.cells.clear();
        l.source = r - firstRow;
        l.place = r - firstRow;
    }
    endResetModel();
    // A source already at its end reports done before this method returns; otherwise the timer
    // brings the rest.
    if (source_.rows->atEnd()) {
        finishFetch();
    } else {
        fetching_ = true;
        fetcher_->start();
    }
}

void GridModel::fetchStep()
{
    if (!fetching_)
        return;
    QElapsedTimer clock;
    clock.start();
    try {
        RowStream& rows = *source_.rows;
        // The clock is looked at only between blocks, so a slow block can carry a slice past the
        // limit.
        while (!rows.atEnd() && clock.elapsed() < FetchSliceMs)
            rows.fetch(FetchBlock);
    } catch (const DbError& e) {
        failFetch(e);
        return;
    }
    attachFetched();
    if (source_.rows->atEnd())
        finishFetch();
    else
        fetcher_->start();
}

void GridModel::complete()
{
    // Does nothing when no read is going on, so callers need not check. Otherwise it blocks until
    // the last row is read and, before returning, adds the lines and calls done, or calls failed
    // on an error.
    if (!fetching_)
        return;
    fetcher_->stop();
    try {
        source_.rows->fetchAll();
    } catch (const DbError& e) {
        failFetch(e);
        return;
    }
    attachFetched();
    finishFetch();
}

void GridModel::attachFetched()
{
    const int count = source_.rows->count();
    if (count <= attached_)
        return;
    // While rows are still read, the source's lines are the last ones (whatever moves lines
    // completes the read first).
    const int first = int(lines_.size());
    // With the header and 256 rows attached, first is 257; a count of 512 then announces model
    // rows 256 to 511.
    beginInsertRows({}, std::max(0, first - 1), first - 1 + (count - attached_) - 1);
    lines_.reserve(size_t(first + count - attached_));
    for (int i = attached_; i < count; ++i) {
        Line l;
        l.source = i;
        l.place = i;
        lines_.push_back(std::move(l));
    }
    // Set before endInsertRows, so a slot it calls finds attached_ and lines_ in agreement.
    attached_ = count;
    endInsertRows();
}

void GridModel::finishFetch()
{
    fetching_ = false;
    if (source_.done) {
        // Called through a copy, as the callback may set a new source and so replace source_ while
        // it runs. fetching_ is already off, so asking for the row count there starts no further
        // read.
        const auto done = source_.done;
        done(attached_);
    }
}

void GridModel::failFetch(const DbError& e)
{
    stopFetch();
    const auto failed = source_.failed;
    // Everything from the source's first row on goes, but the header stays even for a source
    // starting at 0. With first row 1 and 257 lines, keep is 1 and model rows 0 to 255 are
    // removed.
    const int keep = std::min(int(lines_.size()), std::max(sourceFirst_, 1));
    if (keep < int(lines_.size())) {
        beginRemoveRows({}, keep - 1, int(lines_.size()) - 2);
        lines_.resize(size_t(keep));
        endRemoveRows();
    }
    attached_ = 0;
    if (failed)
        failed(e);
}

void GridModel::stopFetch()
{
    fetching_ = false;
    fetcher_->stop();
}

void GridModel::changed(int row, int col)
{
    if (row == 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
    else {
        const QModelIndex i = index(row - 1, col);
        emit dataChanged(i, i);
    }
}

void GridModel::setText(int row, int col, const QString& t)
{
    if (row < 0 || row >= int(lines_.size()) || col < 0 || col >= cols_)
        return;
    Line& line = lines_[size_t(row)];
    // From here on the line holds its own texts; otherwise text() would go on reading the source
    // and not show the written cell.
    own(line);
    QStringList& cells = line.cells;
    // Writing an empty text to a cell not stored changes nothing, so no cells are added and no
    // signal goes out.
    if (cells.size() <= col) {
        if (t.isEmpty())
            return;
        cells.resize(col + 1);
    }
    cells[col] = t;
    changed(row, col);
}

void GridModel::setRows(int firstRow, const std::vector<QStringList>& data)
{
    complete();
    if (firstRow < 0 || data.empty())
        return;
    const int needed = firstRow + int(data.size());
    beginResetModel();
    if (needed > int(lines_.size()))
        lines_.resize(size_t(needed));
    for (size_t i = 0; i < data.size(); ++i) {
        QStringList cells = data[i];
        if (cells.size() > cols_)
            cells.resize(cols_);
        Line& line = lines_[size_t(firstRow) + i];
        // Only the text is replaced: looks and place stay, so colours and bold survive a refill.
        line.cells = std::move(cells);
        line.source = -1;
    }
    endResetModel();
}

void GridModel::setColumn(int col, int firstRow, const std::vector<QStringList>& data)
{
    complete();
    if (col < 0 || col >= cols_ || firstRow < 0)
        return;
    // Entries past the last line are dropped; no lines are added for them.
    const int last = std::min(int(lines_.size()), firstRow + int(data.size()));
    for (int r = firstRow; r < last; ++r) {
        const QStringList& v = data[size_t(r - firstRow)];
        own(lines_[size_t(r)]);
        QStringList& cells = lines_[size_t(r)].cells;
        const QString t = v.isEmpty() ? QString() : v.first();
        if (cells.size() <= col) {
            if (t.isEmpty())
                continue;
            cells.resize(col + 1);
        }
        cells[col] = t;
    }
    if (firstRow < last) {
        if (firstRow == 0)
            emit headerDataChanged(Qt::Horizontal, col, col);
        const int from = std::max(1, firstRow);
        if (from < last)
            emit dataChanged(index(from - 1, col), index(last - 2, col));
    }
}

void GridModel::insertLine(int row, const QStringList& cells)
{
    complete();
    row = std::clamp(row, 0, int(lines_.size()));
    Line l;
    l.cells = cells;
    if (l.cells.size() > cols_)
        l.cells.resize(cols_);
    if (row == 0 || lines_.empty()) {
        // A new header row: everything moves down one.
        beginResetModel();
        lines_.insert(lines_.begin() + row, std::move(l));
        endResetModel();
        return;
    }
    beginInsertRows({}, row - 1, row - 1);
    lines_.insert(lines_.begin() + row, std::move(l));
    endInsertRows();
}

void GridModel::removeLine(int row)
{
    complete();
    if (row < 0 || row >= int(lines_.size()))
        return;
    // The next line becomes the header, which a row removal could not tell the view, so the model
    // is reset.
    if (row == 0) {
        beginResetModel();
        lines_.erase(lines_.begin());
        endResetModel();
        return;
    }
    beginRemoveRows({}, row - 1, row - 1);
    lines_.erase(lines_.begin() + row);
    endRemoveRows();
}

void GridModel::clearTexts()
{
    // The rows not read yet are not wanted any more.
    stopFetch();
    beginResetModel();
    for (Line& l : lines_) {
        l.cells.clear();
        // place is kept, so a colour computed by the source still shows on the emptied line.
        l.source = -1;
    }
    endResetModel();
}

GridModel::Look GridModel::look(int row, int col) const
{
    if (row < 0 || row >= int(lines_.size()) || col < 0)
        return {};
    const Line& line = lines_[size_t(row)];
    Look l = size_t(col) < line.looks.size() ? line.looks[size_t(col)] : Look{};
    // The cell's own colour wins; the source is asked only when there is none.
    if (!l.back && line.place >= 0 && source_.back && col < cols_)
        l.back = source_.back(line.place);
    return l;
}

GridModel::Look& GridModel::lookRef(int row, int col)
{
    // Nothing is checked here: the caller must pass an existing row and a column from 0 up. The
    // reference holds only until the line's looks are resized.
    auto& looks = lines_[size_t(row)].looks;
    if (looks.size() <= size_t(col))
        looks.resize(size_t(col) + 1);
    return looks[size_t(col)];
}

void GridModel::lookChanged(int row, int col)
{
    changed(row, col);
}

void GridModel::setColAlign(int col, int align)
{
    if (col < 0 || col >= cols_)
        return;
    if (colAlign_.size() <= size_t(col))
        colAlign_.resize(size_t(col) + 1, 0);
    colAlign_[size_t(col)] = align;
    if (lines_.size() > 1)
        emit dataChanged(index(0, col), index(int(lines_.size()) - 2, col));
}

int GridModel::colAlign(int col) const
{
    // A stored 0 marks a column not set, as the vector is padded with zeros; it counts as general,
    // 9.
    return col >= 0 && size_t(col) < colAlign_.size() && colAlign_[size_t(col)]
               ? colAlign_[size_t(col)]
               : 9;
}

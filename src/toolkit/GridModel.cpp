#include "toolkit/GridModel.h"

#include "data/Rows.h"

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
    bool number = false;
    QString t = text.trimmed();
    t.remove(u'.');
    t.replace(u',', u'.');
    t.toDouble(&number);
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

} // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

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
        return QVariant::fromValue(qtAlign(a ? a : 1, text(0, section)));
    }
    default:
        return {};
    }
}

void GridModel::setGridRows(int rows)
{
    rows = std::max(0, rows);
    const int old = int(lines_.size());
    if (rows == old)
        return;
    // Model rows are grid rows minus the header row.
    const int oldModel = std::max(0, old - 1);
    const int newModel = std::max(0, rows - 1);
    if (rows > old) {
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
    const QStringList& cells = line.cells;
    return col < cells.size() ? cells.at(col) : QString();
}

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
    const int last = std::min(int(lines_.size()), firstRow + count);
    beginResetModel();
    source_ = std::move(source);
    for (int r = firstRow; r < last; ++r) {
        Line& l = lines_[size_t(r)];
        l.cells.clear();
        l.source = r - firstRow;
        l.place = r - firstRow;
    }
    endResetModel();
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
    own(line);
    QStringList& cells = line.cells;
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
        line.cells = std::move(cells);
        line.source = -1;
    }
    endResetModel();
}

void GridModel::setColumn(int col, int firstRow, const std::vector<QStringList>& data)
{
    if (col < 0 || col >= cols_ || firstRow < 0)
        return;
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
    if (row < 0 || row >= int(lines_.size()))
        return;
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
    beginResetModel();
    for (Line& l : lines_) {
        l.cells.clear();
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
    if (!l.back && line.place >= 0 && source_.back && col < cols_)
        l.back = source_.back(line.place);
    return l;
}

GridModel::Look& GridModel::lookRef(int row, int col)
{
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
    return col >= 0 && size_t(col) < colAlign_.size() && colAlign_[size_t(col)]
               ? colAlign_[size_t(col)]
               : 9;
}

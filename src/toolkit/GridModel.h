#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

// The cells of a Grid. Grid row 0 (the fixed header row) is the horizontal
// header; grid row r > 0 is model row r - 1. Cell looks travel with their row.
class DbError;
class QTimer;
class RowStream;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Look {
        std::optional<QColor> back;
        bool bold = false;
        int align = 0; // 0: the column's alignment
    };
    struct Line {
        QStringList cells;       // may be shorter than the column count
        std::vector<Look> looks; // empty until a cell gets a look
        int source = -1;         // the source row its texts are read from, until one is written
        int place = -1;          // the source row its colour comes from
    };
    // Rows shown straight from a query result: a cell's text is read when it is drawn or asked
    // for, and a row's colour computed from its place in the result (unless a cell has its own),
    // so that a long list costs nothing until it is seen. The rows the stream has not read yet
    // are read a block at a time while the event loop runs, and at once when the program needs
    // the whole list (its row count, a row past those read, a sort, a search, the end).
    struct Source {
        std::shared_ptr<RowStream> rows;
        std::vector<int> fields; // per column: the result's field index, -1 for an empty cell
        std::function<std::optional<QColor>(int place)> back;
        // Once the last row is read, with the count of the source's rows.
        std::function<void(int count)> done;
        // A read after the first block failed: the source's rows are taken out of the grid (a
        // part of the list is never left to pass for the whole), then this is called.
        std::function<void(const DbError&)> failed;
    };
    explicit GridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int gridRows() const { return int(lines_.size()); }
    int gridCols() const { return cols_; }
    void setGridRows(int rows);
    void setGridCols(int cols);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    void setRows(int firstRow, const std::vector<QStringList>& data);
    void setColumn(int col, int firstRow, const std::vector<QStringList>& data);
    // Rows [firstRow, firstRow + the source's count) from the source; the grid grows to hold them.
    void setSourceRows(int firstRow, Source source);
    // Whether rows of the source are still to be read.
    bool fetching() const { return fetching_; }
    // Reads the rest of the source's rows now.
    void complete();
    void insertLine(int row, const QStringList& cells);
    void removeLine(int row);
    void clearTexts();

    Look look(int row, int col) const;
    Look& lookRef(int row, int col);
    void lookChanged(int row, int col);
    void setColAlign(int col, int align);
    int colAlign(int col) const;
    void setBaseFont(const QFont& f) { font_ = f; }

    // Sorts rows [1, gridRows) by the key of col; keys compared by less.
    template <class Key, class Less> void sortBy(int col, Key key, Less less);

private:
    void fetchStep();
    // Lines for the rows the stream read since the last call.
    void attachFetched();
    void finishFetch();
    void failFetch(const DbError& e);
    void stopFetch();
    void changed(int row, int col);
    // The line's texts copied out of the source before one of them is written.
    void own(Line& line);
    int alignmentOf(int row, int col) const;
    std::vector<Line> lines_;
    Source source_;
    int sourceFirst_ = 0; // the grid row of the source's first row
    int attached_ = 0;    // the source's rows that have a line
    bool fetching_ = false;
    QTimer* fetcher_;
    std::vector<int> colAlign_;
    int cols_ = 0;
    QFont font_;
};

template <class Key, class Less> void GridModel::sortBy(int col, Key key, Less less)
{
    complete();
    if (lines_.size() < 3)
        return;
    using K = decltype(key(QString()));
    const size_t n = lines_.size() - 1;
    std::vector<K> keys;
    keys.reserve(n);
    for (size_t i = 1; i < lines_.size(); ++i)
        keys.push_back(key(text(int(i), col)));
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return less(keys[a], keys[b]); });
    std::vector<Line> sorted;
    sorted.reserve(lines_.size());
    sorted.push_back(std::move(lines_[0]));
    for (size_t i : order)
        sorted.push_back(std::move(lines_[i + 1]));
    emit layoutAboutToBeChanged();
    lines_ = std::move(sorted);
    emit layoutChanged();
}

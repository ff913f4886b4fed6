#pragma once

#include "data/Money.h"
#include "data/Quantity.h"
#include "toolkit/Grid.h"

#include <QString>
#include <optional>
#include <vector>

class Rows;

// The typed lines behind a document screen's lines grid (receipt, withdrawal,
// request, order). The lines are the truth; the grid shows them, row r > 0 being
// line r. Each screen names which column shows which field; a field without a
// column is still kept (the receipt's mark lives in a zero-width column).
class DocumentLines {
public:
    enum class Field { Codigo, Descricao, Quantidade, Unitario, Valor, Marca, Nenhum };
    struct Column {
        QString header;
        int twips = 0;
        Field field = Field::Nenhum;
        Grid::Align align = Grid::AlignGeneral;
        bool centredHeader = false;
    };
    struct Line {
        QString codigo; // material code as shown
        QString descricao;
        Quantity quantidade;           // exact
        QString quantidadeTexto;       // the quantity cell as shown ("05", "2,4", "16")
        std::optional<Money> unitario; // none: no unit value typed (empty cell)
        Money valor;                   // line value
        Quantity guardada;             // what the stored document already counts for it
        bool marcada = false;
    };

    DocumentLines(Grid& grid, std::vector<Column> columns);

    // The header row with its widths and alignments, no line (also clears the lines).
    void Configura();
    void clear() { Configura(); }

    int count() const { return int(lines_.size()); }
    bool isEmpty() const { return lines_.empty(); }
    // row is a grid row: 1..count().
    const Line& line(int row) const { return lines_[size_t(row - 1)]; }
    const std::vector<Line>& lines() const { return lines_; }
    // Sum of the lines' values, exact.
    Money total() const;

    // Appends a line; returns its row.
    int append(Line line);
    // Replaces every line at once (a document called back).
    void load(std::vector<Line> lines);

    // How a called-back document's quantities are shown, and what its stored lines
    // already count in the balances.
    enum class QuantityLook { Plain, Padded }; // "5", "2,4" / "05", "2,4"
    enum class Counts { Nothing, Stored, UnlessReturned };
    // Where a document's rows keep each field; an empty name is not stored.
    struct Stored {
        QStringView codigo;
        QStringView descricao = u"descricao";
        QStringView quantidade;
        QStringView unitario = {};
        QStringView valor = {};
        QuantityLook look = QuantityLook::Padded;
        Counts counts = Counts::Nothing;
        QStringView devolvido = {}; // with UnlessReturned: the line's returned flag
    };
    // Replaces every line by the document's stored rows, one line per row.
    void load(const Rows& rows, const Stored& campos);
    // The first row whose code equals the given one as a number ("0012" finds 12); 0 none.
    int find(QStringView codigo) const;
    // Adds to the quantity of a row; the cell then shows the sum as a plain number.
    void merge(int row, Quantity mais);
    // Marks or unmarks a row for removal ("X" bold centred on white; unmarked light
    // yellow); the row's other cells turn pink while marked. False when there is no such row.
    bool toggleMark(int row);
    // Removes every marked line; returns how many.
    int removeMarked();
    // Removes one row; false when there is no such row.
    bool removeAt(int row);

    // The selected line: the row last clicked, 0 when none. Kept through removals.
    int selected() const { return selected_; }
    void setSelected(int row) { selected_ = row; }

    // Shades every cell of a row by the shared toggle (Zebra_Pesquisa): light yellow
    // while it is clear (then sets it), white while it is set (then clears it).
    void shade(int row, bool& zebra);

    Grid& grid() { return grid_; }

private:
    QString cell(const Line& line, Field field) const;
    QStringList cells(const Line& line) const;
    void show(int row);
    void lookOfMark(int row);
    int column(Field field) const;

    Grid& grid_;
    std::vector<Column> columns_;
    std::vector<Line> lines_;
    int selected_ = 0;
};

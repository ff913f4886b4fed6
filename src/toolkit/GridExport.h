#pragma once

#include "exchange/ExportSource.h"

#include <QString>

class Grid;
class QWidget;

// A grid's list as a table to export: every row below the header, every shown column
// with its header and width, each cell typed from the text shown. Reads the grid's
// cells, not its view, so a list whose view fetches rows as it scrolls exports whole.
class GridTable : public ExportSource {
public:
    explicit GridTable(const Grid& grade);
    std::vector<ExportColumn> columns() override;
    int count() override;
    std::vector<std::vector<ExportCell>> read(int first, int n) override;

private:
    const Grid& grade_;
    std::vector<int> colunas_; // the shown columns
};

// The shared export action of every list: "Exportar lista..." in the grid's context menu
// and Ctrl+E, a save dialog (.xlsx or .csv), the file written.
void Liga_Exportacao(Grid& grade);
// The save dialog of an export; empty when given up. The path gets the suffix of the
// chosen type when it has none.
QString Escolhe_Exportacao(QWidget* parent, const QString& nome);
// Writes the table to the path chosen in the dialog, a failure shown under the program's
// title. False when not written.
bool Exporta_Com_Dialogo(QWidget* parent, ExportSource& lista, const QString& nome);

#include "movements/ListChoice.h"

#include "toolkit/Grid.h"

void Liga_Escolha(Grid& grid, QObject& context, ChoiceBy by,
                  const std::function<void(int row)>& escolhe)
{
    auto linha = [&grid, escolhe](int row) {
        // A row clicked or current is one read already: the rest of a long list is not waited for.
        if (row >= 1 && row <= grid.model()->rowCount())
            escolhe(row);
    };
    QObject::connect(&grid, by == ChoiceBy::Click ? &Grid::Click : &Grid::DblClick, &context,
                     [&grid, linha] { linha(grid.MouseRow()); });
    QObject::connect(&grid, &Grid::KeyPressed, &context, [&grid, linha](int tecla) {
        if (tecla == Qt::Key_Space)
            linha(grid.Row());
    });
}

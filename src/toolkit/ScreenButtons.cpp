/*
 * Joins a grid's click and key signals to one callback, with the dialog as context, so neither
 * connection outlives grid or dialog.
 */
#include "toolkit/ScreenButtons.h"

#include "toolkit/Grid.h"

#include <QDialog>

void Liga_Clique(Grid& grade, QDialog& tela, const std::function<void()>& carrega)
{
    QObject::connect(&grade, &Grid::Click, &tela, carrega);
    grade.setEnterActs(true);
    QObject::connect(&grade, &Grid::KeyPressed, &tela, [carrega](int tecla) {
        if (tecla == Qt::Key_Space || tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            carrega();
    });
}

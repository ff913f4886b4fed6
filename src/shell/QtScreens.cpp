/*
 * Runs a screen modally and hands back its result code.
 */
#include "shell/QtScreens.h"

#include <QDialog>

int QtScreens::exec(QDialog& screen)
{
    return screen.exec();
}

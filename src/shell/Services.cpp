/*
 * Finds a factory by name, builds the screen, applies setup and then runs it; -1 means no screen
 * was built.
 */
#include "shell/Services.h"

#include <QDialog>

int ScreenService::open(const QString& name, Variaveis& ctx, QWidget* parent, const Setup& setup)
{
    auto it = factories_.find(name);
    if (it == factories_.end())
        return -1;
    std::unique_ptr<QDialog> screen = it->second(ctx, parent);
    if (!screen)
        return -1;
    if (setup)
        setup(*screen);
    return exec(*screen);
}

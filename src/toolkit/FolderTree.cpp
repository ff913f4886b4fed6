/*
 * Fills a tree view with folders and a combo box with the drives; the two are not connected here,
 * so the caller uses the returned model to link them.
 */
#include "toolkit/FolderTree.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QTreeView>

QFileSystemModel* Monta_Arvore_Pastas(QTreeView& pastas, QComboBox& drives)
{
    auto* modelo = new QFileSystemModel(&pastas);
    modelo->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    modelo->setRootPath(QDir::rootPath());
    pastas.setModel(modelo);
    // Column 0 holds the name; the file details in the later columns are hidden.
    for (int c = 1; c < modelo->columnCount(); ++c)
        pastas.hideColumn(c);
    pastas.setHeaderHidden(true);
    for (const QFileInfo& drive : QDir::drives())
        drives.addItem(QDir::toNativeSeparators(drive.absolutePath()));
    return modelo;
}

#pragma once

class QComboBox;
class QFileSystemModel;
class QTreeView;

// The drive list and the folder tree of the screens that choose a folder: folders only, the
// name column alone, every drive in the list (the first one shown). The model belongs to
// the tree.
QFileSystemModel* Monta_Arvore_Pastas(QTreeView& pastas, QComboBox& drives);

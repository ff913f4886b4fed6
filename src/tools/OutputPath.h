#pragma once

#include <QString>

// Why tarvo-admin may not write an output file at path (empty when it may). A new file, or an
// existing regular file (replaced whole, keeping its mode), may be written; so may a symbolic
// link of the user's own that points to a regular file (the file it points to is replaced).
// Devices, fifos, sockets, folders and any other link are refused: writing would replace a
// system file or someone else's.
QString Saida_Recusada(const QString& path);

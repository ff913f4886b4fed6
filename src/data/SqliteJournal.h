#pragma once

// SQLite's rollback journal written in large blocks. A save's journal is thousands of small
// appends (each page's number, image and checksum as three writes); they are kept in memory and
// written in one block before anything can depend on them: before the journal is synced, read,
// sized, truncated or closed, and before its database file is written, synced, truncated or
// changes its lock. What reaches the disk, and in what order against the database file, is what
// it was; only the number of write calls changes.
//
// Installed once as the process's default file layer; every SQLite connection opened after it
// uses it.
void Instala_Diario_Em_Blocos();

#pragma once

#include <QByteArray>

// An uninitialised array for a whole file or block. Large ones are offered to the kernel for huge
// pages: filling 64 MiB of fresh 4 KiB pages costs more page faults than the codec's own work.
QByteArray largeArray(qsizetype size);

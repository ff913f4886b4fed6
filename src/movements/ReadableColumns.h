#pragma once

#include "movements/DocumentLines.h"

#include <vector>

// A lines grid's columns with the widths as drawn, widened where the header would be
// cut off by the desktop's font (as the lists do); hidden columns stay hidden.
std::vector<DocumentLines::Column> Colunas_Legiveis(const Grid& grid,
                                                    std::vector<DocumentLines::Column> colunas);

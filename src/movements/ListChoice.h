#pragma once

#include <functional>

class Grid;
class QObject;

// A grid row chosen by the mouse (the row under it; nothing over the header or below
// the last row) or by Space on the current row, so that keyboard users reach it too.
enum class ChoiceBy { Click, DoubleClick };
void Liga_Escolha(Grid& grid, QObject& context, ChoiceBy by,
                  const std::function<void(int row)>& escolhe);

#pragma once

#include "rotex/RotexExport.h"

#include <Qt>

// Classic key codes (vbKeyReturn 13, vbKeyF1 112, ...), shift states (Shift 1,
// Ctrl 2, Alt 4) and mouse buttons (left 1, right 2, middle 4) from Qt's values.
ROTEX_EXPORT short Codigo_Tecla(int qtKey, Qt::KeyboardModifiers modifiers);
ROTEX_EXPORT short Estado_Shift(Qt::KeyboardModifiers modifiers);
ROTEX_EXPORT short Botao_Mouse(Qt::MouseButtons buttons);

class QKeyEvent;
// The numeric keypad's decimal key giving "." (a layout other than the Brazilian one):
// it is typed as the decimal comma.
ROTEX_EXPORT bool Virgula_Do_Teclado(const QKeyEvent& event);

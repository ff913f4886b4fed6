#pragma once

#include "rotex/RotexExport.h"

#include <QColor>
#include <QString>

// Classic colour values &HBBGGRR, and system colours with the high bit set
// (&H80000005 window background, &H80000008 window text, ...). The one place
// where they become QColor.
ROTEX_EXPORT QColor Cor_Classica(quint32 valor);
// "&H80FFFF", "&H80000005&", "8454143".
ROTEX_EXPORT QColor Cor_Classica(QStringView texto);
// The classic value of a colour (24-bit BGR).
ROTEX_EXPORT quint32 Valor_Classico(const QColor& cor);

inline constexpr quint32 Amarelo_Foco = 0x80FFFF; // focused field
inline constexpr quint32 Branco = 0xFFFFFF;
inline constexpr quint32 Cinza = 0x808080;
inline constexpr quint32 Amarelo_Claro = 0xC0FFFF; // login fields
inline constexpr quint32 Cinza_Escuro = 0x404040;  // main window, splash
inline constexpr quint32 Cinza_Claro = 0xC0C0C0;

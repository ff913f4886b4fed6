/*
 * Converts between 24-bit colour numbers, red in the low byte, and QColor. The text overload
 * parses hexadecimal or decimal and hands the number to the numeric overload, which splits it into
 * bytes or, with the high bit set, looks up an index in the application palette. Input that cannot
 * be interpreted yields an invalid QColor. The way back gives a plain number, so a system colour
 * does not return as an index.
 */
#include "rotex/ClassicColor.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// System colour index (low byte of &H800000nn) -> palette entry of the running style.
struct Sistema {
    QPalette::ColorGroup grupo;
    QPalette::ColorRole papel;
};

bool Cor_Sistema(quint32 indice, Sistema& s)
{
    using P = QPalette;
    // clang-format off
    switch (indice) {
    case 0: s = {P::Active, P::Button}; return true;           // scroll bar
    case 1: s = {P::Active, P::Window}; return true;           // desktop
    case 2: s = {P::Active, P::Highlight}; return true;        // active caption
    case 3: s = {P::Inactive, P::Highlight}; return true;      // inactive caption
    case 4: s = {P::Active, P::Window}; return true;           // menu
    case 5: s = {P::Active, P::Base}; return true;             // window background
    case 6: s = {P::Active, P::Shadow}; return true;           // window frame
    case 7: s = {P::Active, P::WindowText}; return true;       // menu text
    case 8: s = {P::Active, P::Text}; return true;             // window text
    case 9: s = {P::Active, P::HighlightedText}; return true;  // caption text
    case 10: s = {P::Active, P::Button}; return true;          // active border
    case 11: s = {P::Inactive, P::Button}; return true;        // inactive border
    case 12: s = {P::Active, P::Dark}; return true;            // application workspace
    case 13: s = {P::Active, P::Highlight}; return true;
    case 14: s = {P::Active, P::HighlightedText}; return true;
    case 15: s = {P::Active, P::Button}; return true;          // button face
    case 16: s = {P::Active, P::Dark}; return true;            // button shadow
    case 17: s = {P::Disabled, P::Text}; return true;          // grey text
    case 18: s = {P::Active, P::ButtonText}; return true;
    case 19: s = {P::Inactive, P::HighlightedText}; return true;
    case 20: s = {P::Active, P::Light}; return true;           // button highlight
    case 21: s = {P::Active, P::Shadow}; return true;          // 3-D dark shadow
    case 22: s = {P::Active, P::Midlight}; return true;        // 3-D light
    case 23: s = {P::Active, P::ToolTipText}; return true;
    case 24: s = {P::Active, P::ToolTipBase}; return true;
    default: return false;
    }
    // clang-format on
}

} // namespace

QColor Cor_Classica(quint32 valor)
{
    if (valor & 0x80000000u) {
        Sistema s{};
        // The mask keeps 24 bits, not just the low byte: 0x80000105 is index 261 and is rejected
        // instead of being read as 5.
        if (!Cor_Sistema(valor & 0xFFFFFFu, s))
            return {};
        // The palette is read at the time of the call; the returned colour does not follow a later
        // change of style.
        return QGuiApplication::palette().color(s.grupo, s.papel);
    }
    if (valor > 0xFFFFFFu)
        return {};
    // 0x80FFFF gives red 255, green 255, blue 128.
    return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
}

QColor Cor_Classica(QStringView texto)
{
    QStringView t = texto.trimmed();
    bool ok = false;
    quint32 valor = 0;
    if (t.startsWith(u"&H", Qt::CaseInsensitive)) {
        t = t.mid(2);
        // The closing ampersand is optional: "&H80000005&" and "&H80000005" both leave "80000005"
        // to parse.
        if (t.endsWith(u'&'))
            t.chop(1);
        valor = t.toUInt(&ok, 16);
    } else {
        valor = t.toUInt(&ok, 10);
    }
    // The conversion also fails on a sign of minus, stray characters or a value beyond 32 bits.
    if (!ok || t.isEmpty())
        return {};
    return Cor_Classica(valor);
}

quint32 Valor_Classico(const QColor& cor)
{
    // Converting first makes the components valid for colours held as HSV or another model; alpha
    // is dropped.
    const QColor c = cor.toRgb();
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

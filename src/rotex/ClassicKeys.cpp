/*
 * Translates Qt key, modifier and mouse-button values into classic numeric codes. Codigo_Tecla
 * tries its rules in order: keypad digits and operators, function keys, letters and digits, then
 * the general table; the first match wins and 0 means the key has no code. The remaining functions
 * build bit masks or test a single event, and nothing here keeps state between calls.
 */
#include "rotex/ClassicKeys.h"

#include <QKeyEvent>

namespace {

struct Par {
    int qt;
    short classico;
};

// Keys whose classic code is not their Qt value; shifted symbols report the key
// they sit on (US layout).
// clang-format off
constexpr Par Teclas[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},
    {Qt::Key_Clear, 12},      {Qt::Key_Return, 13},    {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20},  {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},      {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34},
    {Qt::Key_End, 35},        {Qt::Key_Home, 36},      {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},         {Qt::Key_Right, 39},     {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},      {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},       {Qt::Key_NumLock, 144},  {Qt::Key_ScrollLock, 145},
    {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},    {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},      {Qt::Key_Comma, 188},    {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},   {Qt::Key_Slash, 191},    {Qt::Key_Question, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},  {Qt::Key_Exclam, 49},    {Qt::Key_At, 50},
    {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52},    {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55}, {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},  {Qt::Key_ParenRight, 48},    {Qt::Key_Ccedilla, 186}, // ABNT2
};
// clang-format on

constexpr Par Teclado_Numerico[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

} // namespace

short Codigo_Tecla(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad has to be tested first, since Qt uses the same key values for both digit rows: 5
    // gives 96 + 5 = 101 on the keypad and 53 elsewhere. Keypad keys not matched here, such as
    // Enter or the arrows, fall through to the general rules.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return static_cast<short>(96 + qtKey - Qt::Key_0);
        for (const auto& p : Teclado_Numerico)
            if (p.qt == qtKey)
                return p.classico;
    }
    // The codes run on from F1 at 112, so F5 gives 116 and F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<short>(112 + qtKey - Qt::Key_F1);
    // Qt's values for these keys already equal the classic codes. Letters have one value for both
    // cases, so "a" and "A" both give 65.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<short>(qtKey);
    for (const auto& p : Teclas)
        if (p.qt == qtKey)
            return p.classico;
    return 0;
}

short Estado_Shift(Qt::KeyboardModifiers modifiers)
{
    // The bits add up: Shift with Ctrl gives 3. Modifiers other than these three are ignored.
    short s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

short Botao_Mouse(Qt::MouseButtons buttons)
{
    // Accepts one button or a set of held ones; left and middle together give 5.
    short b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

bool Virgula_Do_Teclado(const QKeyEvent& event)
{
    return (event.modifiers() & Qt::KeypadModifier) && event.text() == u".";
}

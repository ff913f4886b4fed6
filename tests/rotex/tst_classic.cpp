/*
 * Checks the conversions between classic numeric codes and Qt values: colours in both directions,
 * key codes, shift states and mouse buttons. Each table row feeds one call and compares one
 * result, so the tables are the specification of the mapping. The rows share no state except the
 * application palette, which the system colour test changes and then puts back.
 */
#include "rotex/ClassicColor.h"
#include "rotex/ClassicKeys.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

// Classic colour values and key numbering, the one conversion every screen uses.
class tst_Classic : public QObject {
    Q_OBJECT

private slots:
    void colourFromText_data();
    void colourFromText();
    void systemColours_data();
    void systemColours();
    void valueRoundTrip_data();
    void valueRoundTrip();
    void keyCodes_data();
    void keyCodes();
    void shiftAndButtons();
};

// The number holds blue in the high byte and red in the low one, so &H80FFFF is blue 128, green
// 255, red 255. The decimal row is the same number: 128 * 65536 + 65535 = 8454143. Text that
// cannot be converted must give an invalid QColor, not black, which is a real colour.
void tst_Classic::colourFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("focus yellow") << "&H80FFFF" << QColor(255, 255, 128);
    QTest::newRow("trailing ampersand") << "&H80FFFF&" << QColor(255, 255, 128);
    QTest::newRow("decimal") << "8454143" << QColor(255, 255, 128);
    QTest::newRow("lower-case prefix") << "&hff0000" << QColor(0, 0, 255);
    QTest::newRow("red") << "&H0000FF" << QColor(255, 0, 0);
    QTest::newRow("grey") << "&H808080" << QColor(128, 128, 128);
    QTest::newRow("not a number") << "amarelo" << QColor();
    QTest::newRow("prefix only") << "&H" << QColor();
    QTest::newRow("beyond 24 bits") << "&H1000000" << QColor();
    // The high bit marks a system colour, and an index with no counterpart gives an invalid colour
    // instead of a fallback.
    QTest::newRow("unknown system colour") << "&H80000063" << QColor();
}

void tst_Classic::colourFromText()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QCOMPARE(Cor_Classica(QStringView(text)), colour);
}

// Each row ties a system colour index to the palette role that must supply it.
void tst_Classic::systemColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("role");
    QTest::newRow("window background") << "&H80000005&" << int(QPalette::Base);
    QTest::newRow("window text") << "&H80000008&" << int(QPalette::Text);
    QTest::newRow("button face") << "&H8000000F&" << int(QPalette::Button);
    QTest::newRow("highlight") << "&H8000000D&" << int(QPalette::Highlight);
}

void tst_Classic::systemColours()
{
    QFETCH(QString, text);
    QFETCH(int, role);
    QPalette p = QApplication::palette();
    // A marker colour that no theme is likely to use shows that the value was read from this role
    // of the live palette and not from a fixed table.
    p.setColor(QPalette::Active, QPalette::ColorRole(role), QColor(1, 2, 3));
    QApplication::setPalette(p);
    QCOMPARE(Cor_Classica(QStringView(text)), QColor(1, 2, 3));
    // A default palette drops the marker, so the next row starts from the platform's colours.
    QApplication::setPalette(QPalette());
}

void tst_Classic::valueRoundTrip_data()
{
    QTest::addColumn<quint32>("value");
    QTest::newRow("focus yellow") << Amarelo_Foco;
    QTest::newRow("white") << Branco;
    QTest::newRow("grey") << Cinza;
    QTest::newRow("login yellow") << Amarelo_Claro;
    QTest::newRow("dark grey") << Cinza_Escuro;
    QTest::newRow("blue") << quint32(0xFF0000);
    QTest::newRow("black") << quint32(0);
}

// Goes from number to QColor and back. A swap of red and blue in just one direction would turn
// 0xFF0000 into 0x0000FF and fail here, while the greys, white and black could not show it.
void tst_Classic::valueRoundTrip()
{
    QFETCH(quint32, value);
    QCOMPARE(Valor_Classico(Cor_Classica(value)), value);
}

// The codes number keys, not characters: Q gives 81 in either case, and the exclamation mark gives
// 49, the code of the 1 key it shares. The keypad modifier selects another range, so 7 is 55 on
// the main row and 96 + 7 = 103 on the keypad. A key with no code gives 0.
void tst_Classic::keyCodes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::newRow("return") << int(Qt::Key_Return) << 0 << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 13;
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 27;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << 8;
    QTest::newRow("F1") << int(Qt::Key_F1) << 0 << 112;
    QTest::newRow("F3") << int(Qt::Key_F3) << 0 << 114;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116;
    QTest::newRow("F12") << int(Qt::Key_F12) << 0 << 123;
    QTest::newRow("letter") << int(Qt::Key_Q) << int(Qt::ShiftModifier) << 81;
    QTest::newRow("digit") << int(Qt::Key_7) << 0 << 55;
    QTest::newRow("keypad digit") << int(Qt::Key_7) << int(Qt::KeypadModifier) << 103;
    QTest::newRow("keypad minus") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << 109;
    QTest::newRow("minus") << int(Qt::Key_Minus) << 0 << 189;
    QTest::newRow("shifted digit") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 49;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << 46;
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << 40;
    QTest::newRow("home") << int(Qt::Key_Home) << 0 << 36;
    QTest::newRow("space") << int(Qt::Key_Space) << 0 << 32;
    QTest::newRow("shift itself") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 16;
    QTest::newRow("unknown") << int(Qt::Key_Launch0) << 0 << 0;
}

void tst_Classic::keyCodes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QCOMPARE(int(Codigo_Tecla(key, Qt::KeyboardModifiers(modifiers))), code);
}

// Both results are bit sums: Shift 1, Control 2 and Alt 4 make 7, and left 1 with right 2 makes 3.
// The keypad modifier adds nothing, although Qt reports it among the modifiers.
void tst_Classic::shiftAndButtons()
{
    QCOMPARE(Estado_Shift(Qt::NoModifier), short(0));
    QCOMPARE(Estado_Shift(Qt::ShiftModifier), short(1));
    QCOMPARE(Estado_Shift(Qt::ControlModifier), short(2));
    QCOMPARE(Estado_Shift(Qt::AltModifier), short(4));
    QCOMPARE(Estado_Shift(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), short(7));
    QCOMPARE(Estado_Shift(Qt::KeypadModifier), short(0));
    QCOMPARE(Botao_Mouse(Qt::LeftButton), short(1));
    QCOMPARE(Botao_Mouse(Qt::RightButton), short(2));
    QCOMPARE(Botao_Mouse(Qt::MiddleButton), short(4));
    QCOMPARE(Botao_Mouse(Qt::LeftButton | Qt::RightButton), short(3));
}

// The palette tests need a full QApplication, so the guiless main would not do.
QTEST_MAIN(tst_Classic)
#include "tst_classic.moc"

/*
 * Drives a Rotex_Text with synthetic keys, mouse clicks, focus changes and property writes, and
 * checks its text, look, signals and geometry. A typed character passes through the host's
 * KeyPress handler first and the control's own filters afterwards; leaving the field then tidies
 * its spaces. Tests of keys and properties use a control that is never shown, since the events are
 * sent straight to its inner box. Focus tests need a window that is really active and wait for it
 * through Janela.
 */
#include "rotex/ClassicColor.h"
#include "rotex/Rotex_Text.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

// The control as a user and a host screen see it: typing, key release, focus,
// clean-ups, properties and geometry.
class tst_Rotex_Text : public QObject {
    Q_OBJECT

private slots:
    void typedCharacter_data();
    void typedCharacter();
    void limitStopsTypingButKeepsAssignedText();
    void keyDownCodeAndSwallow_data();
    void keyDownCodeAndSwallow();
    void leadingSpaceOnKeyRelease();
    void keyUpSeesTextBeforeTheRule();
    void focusStyling();
    void focusOutCleanUp_data();
    void focusOutCleanUp();
    void cleanUpRaisesChange();
    void removeExtraSpaces_data();
    void removeExtraSpaces();
    void removeSpaceEndOnEmptyText();
    void keyFilters_data();
    void keyFilters();
    void enabledReadRepaints();
    void propertyChangedNames_data();
    void propertyChangedNames();
    void defaultPropertyIsTheText();
    void resizeRule();
    void initialState();
    void mouseEvents();
    void tabOrderReachesTheBoxes();
    void focusMovedWhileAnotherWindowIsActive();
    void composedTextIsFiltered();
    void leaveHandlersSeeTheCleanText();
};

namespace {

// Sends press and release straight to the widget, so no focus is needed. The text is given
// separately because the filters work on the character and not on the key. The release matters
// too: it triggers the leading-space rule.
void Digita(QWidget* w, Qt::Key key, const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::NoModifier);
}

// A window with two fields, shown and active, for the focus tests.
struct Janela {
    // Declared first because both fields take it as parent while the members are being
    // initialised; it also deletes them.
    QWidget janela;
    Rotex_Text* primeiro = new Rotex_Text(&janela);
    Rotex_Text* segundo = new Rotex_Text(&janela);

    Janela()
    {
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(primeiro);
        layout->addWidget(segundo);
        janela.show();
        // Only requests activation; the window system may grant it later, which is why each test
        // calls ativa() first.
        QApplication::setActiveWindow(&janela);
    }
    // Focus exists only in an active window, so a test must not go on when this returns false.
    bool ativa() { return QTest::qWaitForWindowActive(&janela); }
};

} // namespace

// Each row gives the code the host saw, what it put in its place, and the final text. The rows fix
// the order: the host comes first, then the control's own rules.
void tst_Rotex_Text::typedCharacter_data()
{
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("digits");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("hostSets"); // -1: the host leaves the code alone
    QTest::addColumn<int>("hostSaw");
    QTest::addColumn<QString>("result"); // text "ab" before the key

    const int nada = -1;
    // An apostrophe is dropped with or without flags, but the host still sees its code 39.
    QTest::newRow("apostrophe") << false << false << int(Qt::Key_Apostrophe) << "'" << nada << 39
                                << "ab";
    QTest::newRow("apostrophe, both flags")
        << true << true << int(Qt::Key_Apostrophe) << "'" << nada << 39 << "ab";
    QTest::newRow("plain letter") << false << false << int(Qt::Key_X) << "x" << nada << 120
                                  << "abx";
    QTest::newRow("host swallows") << false << false << int(Qt::Key_X) << "x" << 0 << 120 << "ab";
    QTest::newRow("host swallows, flags")
        << true << true << int(Qt::Key_5) << "5" << 0 << 53 << "ab";
    // The host turns x into y, and the upper-case rule then works on the host's choice: 121
    // becomes 89, a "Y". In the next row the digits rule likewise drops the z that the host put in
    // place of an accepted 1.
    QTest::newRow("host replaces, upper after")
        << true << false << int(Qt::Key_X) << "x" << int('y') << 120 << "abY";
    QTest::newRow("host replaces, digits after")
        << false << true << int(Qt::Key_1) << "1" << int('z') << 49 << "ab";
    // The apostrophe rule runs after the host, so a handler cannot bring one in either.
    QTest::newRow("host gives apostrophe")
        << false << false << int(Qt::Key_X) << "x" << 39 << 120 << "ab";
    QTest::newRow("host replaces by digit")
        << false << true << int(Qt::Key_X) << "x" << int('7') << 120 << "ab7";
    QTest::newRow("upper a") << true << false << int(Qt::Key_A) << "a" << nada << 97 << "abA";
    QTest::newRow("upper z") << true << false << int(Qt::Key_Z) << "z" << nada << 122 << "abZ";
    // Only a to z are raised; accented letters such as 231 pass through as typed.
    QTest::newRow("upper keeps c cedilla")
        << true << false << int(Qt::Key_Ccedilla) << QString::fromUtf8("ç") << nada << 231
        << QString::fromUtf8("abç");
    QTest::newRow("upper keeps a acute")
        << true << false << int(Qt::Key_Aacute) << QString::fromUtf8("á") << nada << 225
        << QString::fromUtf8("abá");
    QTest::newRow("digits take 5") << false << true << int(Qt::Key_5) << "5" << nada << 53 << "ab5";
    QTest::newRow("digits drop letter")
        << false << true << int(Qt::Key_A) << "a" << nada << 97 << "ab";
    QTest::newRow("digits drop comma")
        << false << true << int(Qt::Key_Comma) << "," << nada << 44 << "ab";
    // Backspace is also a character, code 8. The digits rule must let it through or the user could
    // not correct the field; it removes the b here.
    QTest::newRow("digits keep backspace")
        << false << true << int(Qt::Key_Backspace) << "\b" << nada << 8 << "a";
    // The letter becomes 65 first and is then dropped, since neither form of it is a digit.
    QTest::newRow("upper then digits")
        << true << true << int(Qt::Key_A) << "a" << nada << 97 << "ab";
}

void tst_Rotex_Text::typedCharacter()
{
    QFETCH(bool, upper);
    QFETCH(bool, digits);
    QFETCH(int, key);
    QFETCH(QString, typed);
    QFETCH(int, hostSets);
    QFETCH(int, hostSaw);
    QFETCH(QString, result);

    Rotex_Text campo;
    campo.setUPTEXT(upper);
    campo.setNUMERICO(digits);
    campo.setText(QStringLiteral("ab"));
    // Starts at -1, which is no character code, so a KeyPress that never fires fails the
    // comparison.
    int visto = -1;
    // The code is passed by reference: what the handler leaves in it is what the control goes on
    // with, and 0 cancels the character.
    connect(&campo, &Rotex_Text::KeyPress, this, [&](short& KeyAscii) {
        visto = KeyAscii;
        if (hostSets >= 0)
            KeyAscii = static_cast<short>(hostSets);
    });

    Digita(campo.textBox(), Qt::Key(key), typed);

    QCOMPARE(visto, hostSaw);
    QCOMPARE(campo.Text(), result);
}

// The limit holds back typing alone. Text assigned by code may exceed it, is not cut, and can
// still be shortened with Backspace.
void tst_Rotex_Text::limitStopsTypingButKeepsAssignedText()
{
    Rotex_Text campo;
    campo.setMaxLength(3);
    campo.setText(QStringLiteral("abc"));
    Digita(campo.textBox(), Qt::Key_D, QStringLiteral("d"));
    QCOMPARE(campo.Text(), QStringLiteral("abc"));

    campo.setText(QStringLiteral("abcdef"));
    QCOMPARE(campo.Text(), QStringLiteral("abcdef"));
    Digita(campo.textBox(), Qt::Key_G, QStringLiteral("g"));
    QCOMPARE(campo.Text(), QStringLiteral("abcdef"));
    Digita(campo.textBox(), Qt::Key_Backspace, QStringLiteral("\b"));
    QCOMPARE(campo.Text(), QStringLiteral("abcde"));

    // A limit of 0 means none, so the 61st character is accepted.
    campo.setMaxLength(0); // no limit
    campo.setText(QString(60, u'x'));
    Digita(campo.textBox(), Qt::Key_Y, QStringLiteral("y"));
    QCOMPARE(campo.Text().size(), 61);
}

// The shift column is a bit sum, so Control 2 and Alt 4 give 6. The caret stands after "a", so
// Delete removes the b unless the host stops it.
void tst_Rotex_Text::keyDownCodeAndSwallow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("hostSwallows");
    QTest::addColumn<QString>("result"); // "abc", caret after "a"

    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116 << 0 << false << "abc";
    QTest::newRow("shift F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << 112 << 1 << false
                              << "abc";
    QTest::newRow("ctrl alt F3") << int(Qt::Key_F3) << int(Qt::ControlModifier | Qt::AltModifier)
                                 << 114 << 6 << false << "abc";
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << 46 << 0 << false << "ac";
    QTest::newRow("delete swallowed") << int(Qt::Key_Delete) << 0 << 46 << 0 << true << "abc";
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0 << 27 << 0 << false << "abc";
}

void tst_Rotex_Text::keyDownCodeAndSwallow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, code);
    QFETCH(int, shift);
    QFETCH(bool, hostSwallows);
    QFETCH(QString, result);

    Rotex_Text campo;
    campo.setText(QStringLiteral("abc"));
    // With the caret at the end, Delete would have nothing to remove and the swallowed case would
    // prove nothing.
    campo.setSelStart(1);
    int codigo = -1;
    int estado = -1;
    connect(&campo, &Rotex_Text::KeyDown, this, [&](short& KeyCode, short& Shift) {
        codigo = KeyCode;
        estado = Shift;
        // Zeroing the code in KeyDown keeps the key from the box, as the unchanged "abc" of the
        // swallowed row shows.
        if (hostSwallows)
            KeyCode = 0;
    });
    QTest::keyClick(campo.textBox(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(codigo, code);
    QCOMPARE(estado, shift);
    QCOMPARE(campo.Text(), result);
}

// A space at the start is not refused when typed. It enters the text on the press and is taken out
// on the release, so the two halves are sent apart here to see both states.
void tst_Rotex_Text::leadingSpaceOnKeyRelease()
{
    Rotex_Text campo;
    QLineEdit* caixa = campo.textBox();

    QTest::sendKeyEvent(QTest::Press, caixa, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
    QCOMPARE(campo.Text(), QStringLiteral(" "));
    QTest::sendKeyEvent(QTest::Release, caixa, Qt::Key_Space, QStringLiteral(" "), Qt::NoModifier);
    QCOMPARE(campo.Text(), QString());

    campo.setText(QStringLiteral("abc"));
    campo.setSelStart(0);
    Digita(caixa, Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(campo.Text(), QStringLiteral("abc"));
    // The x lands before "abc", which shows that the caret was still at the start after the space
    // had been removed.
    Digita(caixa, Qt::Key_X, QStringLiteral("x"));
    QCOMPARE(campo.Text(), QStringLiteral("xabc"));

    // A space inside the text is the user's.
    campo.setSelStart(1);
    Digita(caixa, Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(campo.Text(), QStringLiteral("x abc"));
}

void tst_Rotex_Text::keyUpSeesTextBeforeTheRule()
{
    Rotex_Text campo;
    QString vistoNoKeyUp;
    int codigo = -1;
    // The handler reads the text during KeyUp and still finds the space, so the host is told
    // before the control removes it. Screens that inspect the text in KeyUp see it uncleaned.
    connect(&campo, &Rotex_Text::KeyUp, this, [&](short& KeyCode, short&) {
        codigo = KeyCode;
        vistoNoKeyUp = campo.Text();
    });
    Digita(campo.textBox(), Qt::Key_Space, QStringLiteral(" "));
    QCOMPARE(codigo, 32);
    QCOMPARE(vistoNoKeyUp, QStringLiteral(" "));
    QCOMPARE(campo.Text(), QString());
}

// Entering a field selects its text, turns it yellow and bold and removes the frame; leaving
// undoes the styling. A switch to another window must count as neither.
void tst_Rotex_Text::focusStyling()
{
    Janela j;
    QVERIFY(j.ativa());
    Rotex_Text* campo = j.primeiro;
    // Focus goes to the second field first, so that the move to the first one is a real change
    // even if showing the window had already focused it.
    j.segundo->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    campo->setText(QStringLiteral("abc def"));

    // Entering with the mouse must select the whole text as well, although a click usually just
    // places the caret.
    campo->textBox()->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(campo->textBox()->hasFocus());
    QCOMPARE(campo->SelStart(), 0);
    QCOMPARE(campo->SelLength(), 7);
    QCOMPARE(Valor_Classico(campo->BackColor()), Amarelo_Foco);
    QVERIFY(campo->Font().bold());
    QVERIFY(campo->label()->font().bold());
    QVERIFY(!campo->textBox()->hasFrame());

    j.segundo->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    QCOMPARE(Valor_Classico(campo->BackColor()), Branco);
    QVERIFY(!campo->Font().bold());
    QVERIFY(!campo->label()->font().bold());
    QVERIFY(campo->textBox()->hasFrame());
    QCOMPARE(Valor_Classico(j.segundo->BackColor()), Amarelo_Foco);

    // Another window taking the focus and giving it back is not leaving the field.
    QWidget outra;
    outra.show();
    QApplication::setActiveWindow(&outra);
    QVERIFY(QTest::qWaitForWindowActive(&outra));
    QCOMPARE(Valor_Classico(j.segundo->BackColor()), Amarelo_Foco);
    // Sets up a caret that selecting everything would disturb: re-entry handling would give start
    // 0 and length 3, not the expected 1 and 0.
    j.segundo->setText(QStringLiteral("xyz"));
    j.segundo->setSelStart(1);
    QApplication::setActiveWindow(&j.janela);
    QVERIFY(QTest::qWaitForWindowActive(&j.janela));
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    QCOMPARE(j.segundo->SelStart(), 1);
    QCOMPARE(j.segundo->SelLength(), 0);
}

// Leaving shortens runs of spaces to one and drops the trailing space. A run at the very start is
// kept ("  abc" stays as it is), although RemoveExtraSpaces called directly on such text would
// shorten it. Text made only of spaces ends up empty.
void tst_Rotex_Text::focusOutCleanUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("left");

    QTest::newRow("runs and trailing") << "a   b  "
                                       << "a b";
    QTest::newRow("one trailing") << "a "
                                  << "a";
    QTest::newRow("two leading kept") << "  abc"
                                      << "  abc";
    QTest::newRow("one leading kept") << " a  b"
                                      << " a b";
    QTest::newRow("only spaces") << "   "
                                 << "";
    QTest::newRow("one space") << " "
                               << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("clean") << "a b c"
                           << "a b c";
}

void tst_Rotex_Text::focusOutCleanUp()
{
    QFETCH(QString, text);
    QFETCH(QString, left);

    Janela j;
    QVERIFY(j.ativa());
    j.primeiro->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.primeiro->textBox()->hasFocus());
    // Set after the focus has arrived, so only leaving the field can have changed it.
    j.primeiro->setText(text);
    j.segundo->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    QCOMPARE(j.primeiro->Text(), left);
}

void tst_Rotex_Text::cleanUpRaisesChange()
{
    Janela j;
    QVERIFY(j.ativa());
    j.primeiro->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.primeiro->textBox()->hasFocus());
    j.primeiro->setText(QStringLiteral("a  b"));
    // Both spies are created after the text is assigned, so they count the clean-up alone.
    // Shortening "a  b" must raise Change once.
    QSignalSpy mudou(j.primeiro, &Rotex_Text::Change);
    QSignalSpy avisos(j.primeiro, &Rotex_Text::PropertyChanged);
    j.segundo->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    QCOMPARE(j.primeiro->Text(), QStringLiteral("a b"));
    QCOMPARE(mudou.count(), 1);
    QCOMPARE(avisos.count(), 0); // the user's text changed, not a design-time property
}

// A run becomes one space wherever it stands, so "   a" keeps one leading space and four spaces
// become one. Trimming the ends is the work of other methods.
void tst_Rotex_Text::removeExtraSpaces_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("three") << "a   b"
                           << "a b";
    QTest::newRow("several runs") << "a  b    c"
                                  << "a b c";
    QTest::newRow("leading run") << "   a"
                                 << " a";
    QTest::newRow("only spaces") << "    "
                                 << " ";
    QTest::newRow("none") << "ab"
                          << "ab";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_Rotex_Text::removeExtraSpaces()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    Rotex_Text campo;
    QString arg = in;
    QCOMPARE(campo.RemoveExtraSpaces(arg), out);
    // The method also puts its result into the field, so calling it on unrelated text replaces
    // what the user typed.
    QCOMPARE(campo.Text(), out);
}

void tst_Rotex_Text::removeSpaceEndOnEmptyText()
{
    Rotex_Text campo;
    campo.setText(QStringLiteral("keep"));
    QString vazio;
    // Empty text is refused with an exception before anything is written, so the field keeps its
    // text. Callers must check for empty text first.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, campo.RemoveSPACEend(vazio));
    QCOMPARE(campo.Text(), QStringLiteral("keep"));

    QString t = QStringLiteral("ab ");
    // With text to work on, the trailing space is removed here and the leading one by RemoveSPACE
    // below; both also store the result in the field.
    QCOMPARE(campo.RemoveSPACEend(t), QStringLiteral("ab"));
    QCOMPARE(campo.Text(), QStringLiteral("ab"));
    QString s = QStringLiteral(" xy");
    QCOMPARE(campo.RemoveSPACE(s), QStringLiteral("xy"));
    QCOMPARE(campo.Text(), QStringLiteral("xy"));
}

// The rows sit on both sides of each range: 96 and 123 around a to z, 47 and 58 around 0 to 9.
// Enter passes the upper-case filter but not the digits filter, which lets only digits and
// Backspace through.
void tst_Rotex_Text::keyFilters_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("digits");
    QTest::newRow("a") << 97 << 65 << 0;
    QTest::newRow("z") << 122 << 90 << 0;
    QTest::newRow("backquote") << 96 << 96 << 0;
    QTest::newRow("brace") << 123 << 123 << 0;
    QTest::newRow("A") << 65 << 65 << 0;
    QTest::newRow("c cedilla") << 231 << 231 << 0;
    QTest::newRow("0") << 48 << 48 << 48;
    QTest::newRow("9") << 57 << 57 << 57;
    QTest::newRow("slash") << 47 << 47 << 0;
    QTest::newRow("colon") << 58 << 58 << 0;
    QTest::newRow("backspace") << 8 << 8 << 8;
    QTest::newRow("enter") << 13 << 13 << 0;
}

void tst_Rotex_Text::keyFilters()
{
    QFETCH(int, code);
    QFETCH(int, upper);
    QFETCH(int, digits);
    Rotex_Text campo;
    auto k = static_cast<short>(code);
    QCOMPARE(int(campo.Maiuscula(k)), upper);
    QCOMPARE(int(k), upper);
    // The first filter changed its argument in place, so the code is set again before the second
    // one is tried.
    k = static_cast<short>(code);
    QCOMPARE(int(campo.Numero_KeyPress(k)), digits);
    QCOMPARE(int(k), digits);
}

// Reading Enabled() has a side effect: it paints the background grey when disabled and white when
// enabled. Setting the property does not, so a custom background lasts until the next read.
void tst_Rotex_Text::enabledReadRepaints()
{
    Rotex_Text campo;
    campo.setBackColor(Cor_Classica(Amarelo_Foco));
    campo.setEnabled_(false);
    QCOMPARE(Valor_Classico(campo.BackColor()), Amarelo_Foco); // setting does not repaint
    QVERIFY(!campo.Enabled());
    QCOMPARE(Valor_Classico(campo.BackColor()), Cinza);
    campo.setEnabled_(true);
    QVERIFY(campo.Enabled());
    QCOMPARE(Valor_Classico(campo.BackColor()), Branco);

    // setEnabled on the control is the field's; the caption stays enabled.
    campo.setEnabled(false);
    QVERIFY(!campo.textBox()->isEnabled());
    QVERIFY(campo.label()->isEnabled());
    // Code that disabled the whole control through QWidget: enabling the field enables it.
    static_cast<QWidget&>(campo).setEnabled(false);
    campo.setEnabled_(true);
    QVERIFY(campo.textBox()->isEnabled());
}

// Gives each property a value to write and the value expected afterwards. They differ for SelText
// alone: writing it puts "X" at the caret and leaves nothing selected, so it reads back empty.
void tst_Rotex_Text::propertyChangedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("readBack");

    QFont f(QStringLiteral("Serif"), 14);
    const QColor azul = Cor_Classica(0xFF0000);
    QTest::newRow("BackColor") << "BackColor" << QVariant(azul) << QVariant(azul);
    QTest::newRow("Font") << "Font" << QVariant(f) << QVariant(f);
    QTest::newRow("Enabled") << "Enabled" << QVariant(false) << QVariant(false);
    QTest::newRow("ForeColor") << "ForeColor" << QVariant(azul) << QVariant(azul);
    QTest::newRow("SelStart") << "SelStart" << QVariant(2) << QVariant(2);
    QTest::newRow("SelLength") << "SelLength" << QVariant(3) << QVariant(3);
    QTest::newRow("SelText") << "SelText" << QVariant(QStringLiteral("X")) << QVariant(QString());
    QTest::newRow("MaxLength") << "MaxLength" << QVariant(10) << QVariant(10);
    QTest::newRow("ToolTipText") << "ToolTipText" << QVariant(QStringLiteral("dica"))
                                 << QVariant(QStringLiteral("dica"));
    QTest::newRow("UPTEXT") << "UPTEXT" << QVariant(true) << QVariant(true);
    QTest::newRow("NUMERICO") << "NUMERICO" << QVariant(true) << QVariant(true);
    QTest::newRow("ALABEL") << "ALABEL" << QVariant(QStringLiteral("Código"))
                            << QVariant(QStringLiteral("Código"));
    QTest::newRow("TXTUSUARIO") << "TXTUSUARIO" << QVariant(QStringLiteral("u"))
                                << QVariant(QStringLiteral("u"));
    QTest::newRow("Text") << "Text" << QVariant(QStringLiteral("t"))
                          << QVariant(QStringLiteral("t"));
    QTest::newRow("Alignment") << "Alignment" << QVariant(2) << QVariant(2);
}

void tst_Rotex_Text::propertyChangedNames()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, readBack);

    Rotex_Text campo;
    campo.setText(QStringLiteral("abcdef"));
    // Gives the selection rows a known caret and text to work on; the spy comes after it, so this
    // setup is not counted.
    campo.setSelStart(1);
    QSignalSpy avisos(&campo, &Rotex_Text::PropertyChanged);
    const QMetaObject* mo = campo.metaObject();
    // Going through the meta-object checks that the property is declared under this exact name, as
    // a form loader would need it. An unknown name gives index -1 and an invalid property.
    const QMetaProperty p = mo->property(mo->indexOfProperty(name.toLatin1().constData()));
    QVERIFY(p.isValid());
    QVERIFY(p.write(&campo, value));
    QCOMPARE(avisos.count(), 1);
    QCOMPARE(avisos.at(0).at(0).toString(), name);
    QCOMPARE(p.read(&campo), readBack);
}

void tst_Rotex_Text::defaultPropertyIsTheText()
{
    Rotex_Text campo;
    // The user property is the one that Qt's data mapping and item delegates use by default. It
    // must be the text, and writing it raises Change once.
    const QMetaProperty padrao = campo.metaObject()->userProperty();
    QCOMPARE(QString::fromLatin1(padrao.name()), QStringLiteral("TXTUSUARIO"));
    QSignalSpy mudou(&campo, &Rotex_Text::Change);
    padrao.write(&campo, QStringLiteral("123"));
    QCOMPARE(campo.textBox()->text(), QStringLiteral("123"));
    QCOMPARE(campo.Text(), QStringLiteral("123"));
    QCOMPARE(mudou.count(), 1);
}

// The box follows the control's width less 5 twips, so 3000 gives 2995. Its height of 285 and its
// top of 225 are fixed, and extra height stays empty below it.
void tst_Rotex_Text::resizeRule()
{
    Rotex_Text campo;
    const QRect rotulo = campo.label()->geometry();
    campo.setSizeTwips(3000, 555);
    QCOMPARE(campo.boxWidthTwips(), 2995);
    QCOMPARE(campo.textBox()->width(), Rotex_Text::toPixels(2995));
    QCOMPARE(campo.textBox()->height(), Rotex_Text::toPixels(285));
    QCOMPARE(campo.textBox()->y(), Rotex_Text::toPixels(225));

    campo.setSizeTwips(3000, 2000);
    QCOMPARE(campo.textBox()->height(), Rotex_Text::toPixels(285));
    QCOMPARE(campo.textBox()->y(), Rotex_Text::toPixels(225));
    QCOMPARE(campo.label()->geometry(), rotulo);

    // A pixel resize (layout, .ui geometry) keeps the same rule.
    campo.show();
    // The control has to be shown first, because a hidden widget gets its resize event only when
    // it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&campo));
    campo.resize(300, 40);
    // At 15 twips to the pixel, 300 pixels are 4500 twips. The box is 4495 twips, or 299.67
    // pixels, which must round to 300 and not be cut to 299.
    QCOMPARE(campo.widthTwips(), 4500);
    QCOMPARE(campo.boxWidthTwips(), 4495);
    QCOMPARE(campo.textBox()->width(), 300);
    QCOMPARE(campo.textBox()->height(), Rotex_Text::toPixels(285));
}

void tst_Rotex_Text::initialState()
{
    Rotex_Text campo;
    QCOMPARE(campo.widthTwips(), 1140);
    QCOMPARE(campo.heightTwips(), 555);
    // 1140 / 15 = 76 and 555 / 15 = 37, the size of a control newly placed on a form.
    QCOMPARE(campo.size(), QSize(76, 37));
    QCOMPARE(campo.ALABEL(), QStringLiteral("Nome_label"));
    QCOMPARE(campo.MaxLength(), 50);
    QCOMPARE(Valor_Classico(campo.BackColor()), Branco);
    QCOMPARE(campo.label()->pos(), QPoint(0, 0));
    QVERIFY(campo.label()->width() >= Rotex_Text::toPixels(840));

    QSignalSpy avisos(&campo, &Rotex_Text::PropertyChanged);
    campo.setUPTEXT(true);
    // Drops the notice raised by setUPTEXT, so only those from InitProperties are counted. UPTEXT
    // is reset there without one; NUMERICO and MaxLength are announced, in that order.
    avisos.clear();
    campo.InitProperties();
    QVERIFY(!campo.UPTEXT());
    QCOMPARE(avisos.count(), 2);
    QCOMPARE(avisos.at(0).at(0).toString(), QStringLiteral("NUMERICO"));
    QCOMPARE(avisos.at(1).at(0).toString(), QStringLiteral("MaxLength"));
}

void tst_Rotex_Text::mouseEvents()
{
    Rotex_Text campo;
    campo.setSizeTwips(3000, 510);
    campo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&campo));
    short botao = -1;
    float x = -1;
    float y = -1;
    connect(&campo, &Rotex_Text::MouseDown, this, [&](short& b, short&, float& X, float& Y) {
        botao = b;
        x = X;
        y = Y;
    });
    QSignalSpy clique(&campo, &Rotex_Text::Click);
    QSignalSpy duplo(&campo, &Rotex_Text::DblClick);
    // Mouse positions reach the host in twips: 10 and 5 pixels arrive as 150 and 75.
    QTest::mouseClick(campo.textBox(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(botao, short(1));
    QCOMPARE(x, 150.0f); // twips
    QCOMPARE(y, 75.0f);
    // Checked before the double click, because that simulation sends ordinary presses and releases
    // as well.
    QCOMPARE(clique.count(), 1);
    QTest::mouseDClick(campo.textBox(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(duplo.count(), 1);
    QTest::mouseClick(campo.textBox(), Qt::RightButton, {}, QPoint(10, 5));
    QCOMPARE(botao, short(2));
}

void tst_Rotex_Text::tabOrderReachesTheBoxes()
{
    // uic sets the tab order on the controls themselves, reversed here.
    QWidget janela;
    auto* a = new Rotex_Text(&janela);
    auto* b = new Rotex_Text(&janela);
    auto* c = new Rotex_Text(&janela);
    auto* layout = new QVBoxLayout(&janela);
    for (auto* w : {a, b, c})
        layout->addWidget(w);
    // The order becomes c, b, a, the reverse of creation, so the default order cannot pass by
    // chance.
    QWidget::setTabOrder(c, b);
    QWidget::setTabOrder(b, a);
    janela.show();
    QApplication::setActiveWindow(&janela);
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    // Focus given to the control has to end up in its inner box, which is the widget that takes
    // the keys.
    c->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(c->textBox()->hasFocus());
    // Each key goes to whatever has the focus at that moment, so the chain is followed step by
    // step as a user would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(b->textBox()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(a->textBox()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(b->textBox()->hasFocus());
}

void tst_Rotex_Text::focusMovedWhileAnotherWindowIsActive()
{
    // A dialog over the screen closes and the screen moves the focus before it is
    // active again: the field left is cleaned up and loses its highlight.
    Janela j;
    QVERIFY(j.ativa());
    j.primeiro->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.primeiro->textBox()->hasFocus());
    j.primeiro->setText(QStringLiteral("a  b "));
    QWidget dialogo;
    dialogo.show();
    QApplication::setActiveWindow(&dialogo);
    QVERIFY(QTest::qWaitForWindowActive(&dialogo));
    // The dialog is active, so this only marks which field gets the focus when the window returns;
    // the first field gets no ordinary focus change at this point.
    j.segundo->textBox()->setFocus(Qt::OtherFocusReason);
    dialogo.hide();
    QApplication::setActiveWindow(&j.janela);
    QVERIFY(QTest::qWaitForWindowActive(&j.janela));
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    // The first field must be cleaned and restyled even though the focus did not pass directly
    // from it to the second one. Otherwise two fields would look focused at once.
    QCOMPARE(Valor_Classico(j.primeiro->BackColor()), Branco);
    QVERIFY(!j.primeiro->Font().bold());
    QCOMPARE(j.primeiro->Text(), QStringLiteral("a b"));
    QCOMPARE(Valor_Classico(j.segundo->BackColor()), Amarelo_Foco);
}

void tst_Rotex_Text::composedTextIsFiltered()
{
    // Text committed by an input method goes through the same rules, character by character.
    Rotex_Text campo;
    campo.setUPTEXT(true);
    QList<int> vistos;
    connect(&campo, &Rotex_Text::KeyPress, this, [&](short& KeyAscii) { vistos << KeyAscii; });
    QInputMethodEvent ime;
    // An input method commits its text in one event without key presses. The letter is raised to
    // "A", the apostrophe is dropped and the cedilla is kept.
    ime.setCommitString(QString::fromUtf8("a'ç"));
    QCoreApplication::sendEvent(campo.textBox(), &ime);
    // The host sees the codes as typed, 97 and not 65, since KeyPress comes before the filters
    // here too.
    QCOMPARE(vistos, (QList<int>{97, 39, 231}));
    QCOMPARE(campo.Text(), QString::fromUtf8("Aç"));
}

void tst_Rotex_Text::leaveHandlersSeeTheCleanText()
{
    // Screens run their leave handling on QApplication::focusChanged: by then the
    // field's own clean-up is done.
    Janela j;
    QVERIFY(j.ativa());
    j.primeiro->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.primeiro->textBox()->hasFocus());
    j.primeiro->setText(QStringLiteral("12   34 "));
    QString visto;
    connect(qApp, &QApplication::focusChanged, this, [&](QWidget* old, QWidget*) {
        // Other focus changes also reach this handler, so it records the text only when the first
        // field is the one being left.
        if (old == j.primeiro->textBox())
            visto = j.primeiro->Text();
    });
    j.segundo->textBox()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(j.segundo->textBox()->hasFocus());
    // If the clean-up came after the signal, the handler would have read "12   34 " with all its
    // spaces.
    QCOMPARE(visto, QStringLiteral("12 34"));
}

QTEST_MAIN(tst_Rotex_Text)
#include "tst_rotex_text.moc"

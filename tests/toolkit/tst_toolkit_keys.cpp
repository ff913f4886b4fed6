/*
 * Sends real key and focus events to small dialogs and checks who gets them: the screen, through
 * KeyPreview, or the field, through the key filters and FieldLeft. KeyPreview runs the actions a
 * screen registers for its keys and can turn Enter into Tab. Filtra_Teclas and Limita_Decimais
 * decide which typed characters reach a text box, and FieldLeft tells a screen which field lost
 * the focus and where it went. Tests that depend on focus show their dialog and wait until it is
 * active, since a widget gets the focus only in the active window.
 */
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/KeyFilter.h"
#include "toolkit/KeyPreview.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A screen with three text boxes and a button, shown and active.
struct Screen {
    // The dialog is the parent of the four widgets below and deletes them with itself, so the
    // pointers are good only as long as the Screen lives.
    QDialog dialog;
    QLineEdit* a;
    QLineEdit* b;
    QLineEdit* c;
    QPushButton* sair;
    // The widgets are created in the order a, b, c, sair, which is also the Tab order the Enter
    // tests count on.
    Screen()
    {
        auto* layout = new QVBoxLayout(&dialog);
        a = new QLineEdit(&dialog);
        b = new QLineEdit(&dialog);
        c = new QLineEdit(&dialog);
        sair = new QPushButton(QStringLiteral("Sair"), &dialog);
        // In a dialog a push button is an auto-default one, and Enter in a text box could then
        // click it. Turned off, Enter does only what the preview or the field makes of it.
        sair->setAutoDefault(false);
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b),
                           static_cast<QWidget*>(c), static_cast<QWidget*>(sair)})
            layout->addWidget(w);
    }
    // False means the window never became active, and focus checks after that would mean nothing,
    // so callers wrap it in QVERIFY.
    bool show()
    {
        dialog.show();
        dialog.activateWindow();
        return QTest::qWaitForWindowActive(&dialog);
    }
};

// Types text key by key; letters outside ASCII go as their own key events.
void type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // Letters such as "ç" go with the key code of their capital, as Qt numbers its letter
        // keys, and with the typed letter itself as the event's text, which is what the box
        // inserts.
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
    }
}

} // namespace

class TestToolkitKeys : public QObject {
    Q_OBJECT
private slots:
    void namedKeysGoToTheScreen_data();
    void namedKeysGoToTheScreen();
    void otherKeysReachTheField();
    void enterActsAsTab();
    void enterWithoutTabReachesTheField();
    void escWithoutActionKeepsTheScreen();
    void nestedScreenKeepsItsKeys();

    void keyFilters_data();
    void keyFilters();
    void keypadDecimalTypesComma_data();
    void keypadDecimalTypesComma();
    void decimalsStop_data();
    void decimalsStop();

    void leaveKnowsWhereFocusWent();
    void focusInsideOneFieldIsNoLeave();
    void anotherWindowIsNoLeave();
    void labelledFieldIsLeftThroughItsBox();
    void triggerRunsTheLeaveByHand();
};

void TestToolkitKeys::namedKeysGoToTheScreen_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("F1") << int(Qt::Key_F1);
    QTest::newRow("F3") << int(Qt::Key_F3);
    QTest::newRow("F5") << int(Qt::Key_F5);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TestToolkitKeys::namedKeysGoToTheScreen()
{
    QFETCH(int, key);
    Screen s;
    auto* preview = new KeyPreview(&s.dialog);
    QList<int> ran;
    // All five keys have an action that logs its own key, so a list holding just the pressed key
    // shows that one action ran, once, and none of the others.
    for (int k : {int(Qt::Key_F1), int(Qt::Key_F3), int(Qt::Key_F5), int(Qt::Key_Escape),
                  int(Qt::Key_Return)})
        preview->on(k, [&ran, k] { ran << k; });
    QVERIFY(s.show());
    s.b->setFocus();

    QTest::keyClick(s.b, Qt::Key(key));
    QCOMPARE(ran, QList<int>{key});
    if (key == Qt::Key_Return) { // the keypad's Enter runs the same action
        QTest::keyClick(s.b, Qt::Key_Enter, Qt::KeypadModifier);
        // Only Key_Return was registered. The keypad's Key_Enter logs Key_Return a second time, so
        // it found that same action.
        QCOMPARE(ran, (QList<int>{key, key}));
    }
    QVERIFY(s.dialog.isVisible()); // Esc ran the screen's action, not the dialog's reject
    // An action given for Enter takes the place of the move to the next field, so the focus stays
    // on b.
    QCOMPARE(QApplication::focusWidget(), s.b);
}

void TestToolkitKeys::otherKeysReachTheField()
{
    Screen s;
    auto* preview = new KeyPreview(&s.dialog);
    int f5 = 0;
    preview->on(Qt::Key_F5, [&] { ++f5; });
    QVERIFY(s.show());
    s.a->setFocus();
    QTest::keyClicks(s.a, QStringLiteral("abc"));
    QCOMPARE(s.a->text(), QStringLiteral("abc"));
    QCOMPARE(f5, 0);
}

void TestToolkitKeys::enterActsAsTab()
{
    Screen s;
    auto* preview = new KeyPreview(&s.dialog);
    QWidget* focusSeenAfter = nullptr;
    // The focus is noted from inside the callback, which proves that it runs after the move: it
    // sees b, not a.
    preview->afterEnter([&] { focusSeenAfter = QApplication::focusWidget(); });
    QSignalSpy returned(s.a, &QLineEdit::returnPressed);
    QVERIFY(s.show());
    s.a->setFocus();

    QTest::keyClick(s.a, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), s.b);
    QCOMPARE(focusSeenAfter, s.b);
    QTest::keyClick(s.b, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), s.c);
    // The field never sees an Enter that acted as Tab, so code tied to returnPressed would not run
    // on such a screen.
    QCOMPARE(returned.count(), 0);
}

void TestToolkitKeys::enterWithoutTabReachesTheField()
{
    Screen s;
    // With false, Enter is left to the field, as in a plain dialog: returnPressed comes once and
    // the focus stays.
    new KeyPreview(&s.dialog, false);
    QSignalSpy returned(s.a, &QLineEdit::returnPressed);
    QVERIFY(s.show());
    s.a->setFocus();
    QTest::keyClick(s.a, Qt::Key_Return);
    QCOMPARE(returned.count(), 1);
    QCOMPARE(QApplication::focusWidget(), s.a);
}

void TestToolkitKeys::escWithoutActionKeepsTheScreen()
{
    Screen s;
    // No action is registered for Esc, yet the key must not reach QDialog, which would reject and
    // close the screen.
    new KeyPreview(&s.dialog);
    QSignalSpy rejected(&s.dialog, &QDialog::rejected);
    QVERIFY(s.show());
    s.a->setFocus();
    QTest::keyClick(s.a, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 0);
    QVERIFY(s.dialog.isVisible());
}

void TestToolkitKeys::nestedScreenKeepsItsKeys()
{
    Screen outer;
    auto* outerPreview = new KeyPreview(&outer.dialog);
    int outerF5 = 0;
    outerPreview->on(Qt::Key_F5, [&] { ++outerF5; });
    QVERIFY(outer.show());

    Screen inner;
    // The Qt::Dialog flag keeps inner a window of its own although outer is now its parent. Inner
    // is declared after outer and so destroyed first; the other way round, outer would delete a
    // dialog that lives on the stack.
    inner.dialog.setParent(&outer.dialog, Qt::Dialog);
    auto* innerPreview = new KeyPreview(&inner.dialog);
    int innerF5 = 0;
    innerPreview->on(Qt::Key_F5, [&] { ++innerF5; });
    QVERIFY(inner.show());
    inner.a->setFocus();

    // Both screens have an F5 action, so the two counters tell which one took the key.
    QTest::keyClick(inner.a, Qt::Key_F5);
    QCOMPARE(innerF5, 1);
    QCOMPARE(outerF5, 0);
}

void TestToolkitKeys::keyFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("rotex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // Characters the filter refuses are skipped and typing goes on: of "a1,2.3x" only 1, 2 and 3
    // get in.
    QTest::newRow("numbers, text box") << "numero" << false << "a1,2.3x"
                                       << "123";
    QTest::newRow("numbers, labelled field") << "numero" << true << "a1,2.3x"
                                             << "123";
    // The value filter keeps digits and the comma, and drops the minus sign and the thousands
    // point: "-1.234,5" becomes "1234,5".
    QTest::newRow("values, text box") << "valor" << false << "-1.234,5"
                                      << "1234,5";
    QTest::newRow("values, labelled field") << "valor" << true << "-1.234,5"
                                            << "1234,5";
    // This filter changes characters instead of refusing them. Plain letters are raised, while "ç"
    // and the space pass unchanged.
    QTest::newRow("upper case, text box") << "maiuscula" << false << "abç z"
                                          << "ABç Z";
    QTest::newRow("upper case, labelled field") << "maiuscula" << true << "abç z"
                                                << "ABç Z";
}

void TestToolkitKeys::keyFilters()
{
    QFETCH(QString, filter);
    QFETCH(bool, rotex);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    Rotex_Text* labelled = rotex ? new Rotex_Text(&dialog) : nullptr;
    QLineEdit* plain = rotex ? nullptr : new QLineEdit(&dialog);
    // The filter is put on field and the keys go to box. For a text box they are one widget; for a
    // labelled field box is the inner editor, so the filter has to reach it from outside.
    QWidget* field = rotex ? static_cast<QWidget*>(labelled) : plain;
    QLineEdit* box = rotex ? labelled->textBox() : plain;
    layout->addWidget(field);
    // A filter takes a character code and returns one, so the three can be swapped freely. Any
    // name other than the first two picks the upper case filter.
    short (*f)(short) = filter == u"numero"  ? Tecla_Numero
                        : filter == u"valor" ? Tecla_Valor
                                             : Tecla_Maiuscula;
    Filtra_Teclas(field, f);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();

    type(box, typed);
    QCOMPARE(box->text(), text);
    QTest::keyClick(box, Qt::Key_Backspace); // backspace always passes
    QCOMPARE(box->text(), text.chopped(1));
}

void TestToolkitKeys::keypadDecimalTypesComma_data()
{
    QTest::addColumn<bool>("rotex");
    QTest::newRow("text box") << false;
    QTest::newRow("labelled field") << true;
}

// The keypad's decimal key under a layout that gives "." types the comma, which the
// value filter keeps: 5.7 on the keypad is "5,7", never "57".
void TestToolkitKeys::keypadDecimalTypesComma()
{
    QFETCH(bool, rotex);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    Rotex_Text* labelled = rotex ? new Rotex_Text(&dialog) : nullptr;
    QLineEdit* plain = rotex ? nullptr : new QLineEdit(&dialog);
    QWidget* field = rotex ? static_cast<QWidget*>(labelled) : plain;
    QLineEdit* box = rotex ? labelled->textBox() : plain;
    layout->addWidget(field);
    Filtra_Teclas(field, Tecla_Valor);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    QTest::keyClick(box, Qt::Key_5, Qt::KeypadModifier);
    // The keypad modifier is all that sets this key apart from the full stop pressed further down,
    // which the filter drops.
    QTest::keyClick(box, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(box, Qt::Key_7, Qt::KeypadModifier);
    QCOMPARE(box->text(), QStringLiteral("5,7"));
    // The main keyboard's full stop is still no decimal separator.
    QTest::keyClick(box, Qt::Key_Period);
    QCOMPARE(box->text(), QStringLiteral("5,7"));
}

void TestToolkitKeys::decimalsStop_data()
{
    QTest::addColumn<int>("casas");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // The fourth decimal is refused, not rounded: "2,4567" stops at "2,456".
    QTest::newRow("quantity") << 3 << "2,4567"
                              << "2,456";
    QTest::newRow("money") << 2 << "1234,567"
                           << "1234,56";
    // Without a comma there are no decimals to count, so nine digits pass a limit of three.
    QTest::newRow("whole part free") << 3 << "123456789"
                                     << "123456789";
    QTest::newRow("exactly three") << 3 << "0,005"
                                   << "0,005";
}

// Typing stops at the field's decimals; a digit before the comma still goes in, and a
// selected decimal can be typed over.
void TestToolkitKeys::decimalsStop()
{
    QFETCH(int, casas);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new Rotex_Text(&dialog);
    layout->addWidget(field);
    // Both rules sit on the same field: the filter decides which characters are allowed, the limit
    // how many may follow the comma.
    Filtra_Teclas(field, Tecla_Valor);
    Limita_Decimais(field, casas);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QLineEdit* box = field->textBox();
    box->setFocus();
    type(box, typed);
    QCOMPARE(box->text(), text);
    // The decimals are already full in most rows, but the cursor is before the comma, so the digit
    // goes in: "2,456" becomes "92,456".
    box->setCursorPosition(0);
    QTest::keyClick(box, Qt::Key_9);
    QCOMPARE(box->text(), u'9' + text);
    // The last character is selected, so the new digit replaces it and adds no decimal: "92,456"
    // becomes "92,451".
    box->setSelection(box->text().size() - 1, 1);
    QTest::keyClick(box, Qt::Key_1);
    QCOMPARE(box->text(), u'9' + text.chopped(1) + u'1');
}

void TestToolkitKeys::leaveKnowsWhereFocusWent()
{
    Screen s;
    auto* left = new FieldLeft(&s.dialog);
    QList<QWidget*> went;
    left->watch(s.a, [&](QWidget* to) { went << to; });
    QVERIFY(s.show());
    s.a->setFocus();

    // The first move leaves a for b and is recorded. Going back leaves b, which is not watched, so
    // the next entry is the button.
    s.b->setFocus();
    s.a->setFocus();
    s.sair->setFocus(Qt::MouseFocusReason);
    QCOMPARE(went, (QList<QWidget*>{s.b, s.sair}));
    // FieldLeft::of finds the watcher from the field alone and gives null for a field nobody
    // watches.
    QCOMPARE(FieldLeft::of(s.a), left);
    QCOMPARE(FieldLeft::of(s.c), nullptr);
}

void TestToolkitKeys::focusInsideOneFieldIsNoLeave()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* field = new QWidget(&dialog);
    auto* inner = new QVBoxLayout(field);
    auto* part1 = new QLineEdit(field);
    auto* part2 = new QLineEdit(field);
    inner->addWidget(part1);
    inner->addWidget(part2);
    auto* other = new QLineEdit(&dialog);
    layout->addWidget(field);
    layout->addWidget(other);
    auto* left = new FieldLeft(&dialog);
    int leaves = 0;
    // The watched widget is the container, not its two boxes. Moving between them stays inside it,
    // and only the move to other counts as a leave.
    left->watch(field, [&](QWidget*) { ++leaves; });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    part1->setFocus();
    part2->setFocus();
    QCOMPARE(leaves, 0);
    other->setFocus();
    QCOMPARE(leaves, 1);
}

void TestToolkitKeys::anotherWindowIsNoLeave()
{
    Screen s;
    auto* left = new FieldLeft(&s.dialog);
    int leaves = 0;
    left->watch(s.a, [&](QWidget*) { ++leaves; });
    QVERIFY(s.show());
    s.a->setFocus();

    // The box has s.dialog as parent and is declared after s, so it is destroyed before the screen
    // that would otherwise delete it.
    QDialog box(&s.dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    // The focus is now in another window, and the user will come back to a. Counting this as a
    // leave would run the field's action whenever a message box opens.
    ok->setFocus();
    QCOMPARE(leaves, 0);
    box.close();
}

void TestToolkitKeys::labelledFieldIsLeftThroughItsBox()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* codigo = new Rotex_Text(&dialog);
    auto* nome = new QLineEdit(&dialog);
    layout->addWidget(codigo);
    layout->addWidget(nome);
    auto* left = new FieldLeft(&dialog);
    QWidget* went = nullptr;
    // The watch is on the labelled field, but the focus sits in the text box inside it; the leave
    // must still be reported for the field.
    left->watch(codigo, [&](QWidget* to) { went = to; });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    codigo->textBox()->setFocus();
    nome->setFocus();
    QCOMPARE(went, nome);
}

void TestToolkitKeys::triggerRunsTheLeaveByHand()
{
    Screen s;
    auto* left = new FieldLeft(&s.dialog);
    QList<QWidget*> went;
    left->watch(s.a, [&](QWidget* to) { went << to; });

    // The screen is never shown: the call runs the handler directly, with no focus change. The
    // second argument is passed on as the destination and is null when omitted.
    Run_Field_Left(s.a, s.c);
    Run_Field_Left(s.a);
    Run_Field_Left(s.b); // not watched: nothing runs
    QCOMPARE(went, (QList<QWidget*>{s.c, nullptr}));
}

QTEST_MAIN(TestToolkitKeys)
#include "tst_toolkit_keys.moc"

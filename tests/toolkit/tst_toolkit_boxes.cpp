/*
 * Checks the masked text box, the date box and the picture buttons through what a screen would
 * read back from them. Most tests set a value, or type or click as a user would, and then compare
 * the text, the date or the signals that result. The data functions feed their rows to the test of
 * the same name, which builds a new box for each row, so no state passes from one row to the next.
 * Tests that type or open a popup show the widget first and wait for its window.
 */
#include "toolkit/DateBox.h"
#include "toolkit/MaskedBox.h"
#include "toolkit/PictureButton.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QIcon>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class TestToolkitBoxes : public QObject {
    Q_OBJECT
private slots:
    void maskedEmptyText_data();
    void maskedEmptyText();
    void maskedTyping_data();
    void maskedTyping();
    void maskedSetTextKeepsPrompts();
    void maskedPromptChar();

    void dateBoxStartsEmpty();
    void dateBoxTexts_data();
    void dateBoxTexts();
    void dateBoxSignalsChange();
    void dateBoxCalendarPicksADay();

    void pictureButtonsHaveTheirPictures();
};

void TestToolkitBoxes::maskedEmptyText_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("empty");
    QTest::newRow("telephone") << "9999-9999"
                               << "____-____";
    QTest::newRow("area code") << "(99) 9999-9999"
                               << "(__) ____-____";
    // All four characters are placeholders, so none of them shows through in the empty text.
    QTest::newRow("every placeholder") << "9A#C"
                                       << "____";
    // Letters that are not placeholders stay as they are: in "XY.99/Z" only the two nines turn
    // into prompts.
    QTest::newRow("literal letters and marks") << "XY.99/Z"
                                               << "XY.__/Z";
}

void TestToolkitBoxes::maskedEmptyText()
{
    QFETCH(QString, mask);
    QFETCH(QString, empty);
    MaskedBox box;
    box.setMask(mask);
    QCOMPARE(box.EmptyText(), empty);
    QCOMPARE(box.Text(), empty);
    // Something is put in first so that Clear has work to do; the box was already empty after
    // setMask.
    box.setText_(QStringLiteral("1"));
    box.Clear();
    QCOMPARE(box.Text(), empty);
}

void TestToolkitBoxes::maskedTyping_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole number") << "12345678"
                                  << "1234-5678";
    QTest::newRow("part of it") << "12"
                                << "12__-____";
    // A refused letter uses up no place: after the 1, the "a" is dropped and the 2 goes into the
    // second place.
    QTest::newRow("letters refused") << "1a2b"
                                     << "12__-____";
    // The mask has eight places, so the final 9 and 0 have nowhere to go.
    QTest::newRow("more than fits") << "1234567890"
                                    << "1234-5678";
}

void TestToolkitBoxes::maskedTyping()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QDialog screen;
    auto* box = new MaskedBox(&screen);
    box->setMask(QStringLiteral("9999-9999"));
    (new QVBoxLayout(&screen))->addWidget(box);
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    box->setFocus();
    // Keys fill the mask from the cursor onwards, so it starts at the first place for every row.
    box->setCursorPosition(0);

    QTest::keyClicks(box, typed);
    QCOMPARE(box->Text(), text);
}

void TestToolkitBoxes::maskedSetTextKeepsPrompts()
{
    MaskedBox box;
    box.setMask(QStringLiteral("9999-9999"));
    box.setText_(QStringLiteral("3232-1010"));
    QCOMPARE(box.Text(), QStringLiteral("3232-1010"));
    // A partly filled text, prompts included, is taken as it stands, so what Text gives can be set
    // back. An empty string gives the bare mask.
    box.setText_(QStringLiteral("32__-____"));
    QCOMPARE(box.Text(), QStringLiteral("32__-____"));
    box.setText_(QString());
    QCOMPARE(box.Text(), QStringLiteral("____-____"));
}

void TestToolkitBoxes::maskedPromptChar()
{
    MaskedBox box;
    box.setMask(QStringLiteral("99/99"));
    box.setText_(QStringLiteral("12/__"));
    box.setPromptChar(u'*');
    QCOMPARE(box.PromptChar(), QChar(u'*'));
    QCOMPARE(box.Text(), QStringLiteral("12/**"));
    QCOMPARE(box.EmptyText(), QStringLiteral("**/**"));
}

void TestToolkitBoxes::dateBoxStartsEmpty()
{
    DateBox box;
    QVERIFY(box.isEmpty());
    QCOMPARE(box.Text(), QString());
    QVERIFY(!box.date().isValid());
}

void TestToolkitBoxes::dateBoxTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("empty");
    QTest::newRow("a date") << "22/12/2026" << QDate(2026, 12, 22) << false;
    // A day that does not exist keeps its text but has no valid date. The box is then not empty,
    // so isEmpty alone does not tell that there is a date to use.
    QTest::newRow("not a day") << "31/02/2026" << QDate() << false;
    QTest::newRow("blank") << "" << QDate() << true;
}

void TestToolkitBoxes::dateBoxTexts()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(bool, empty);
    DateBox box;
    box.setText(text);
    QCOMPARE(box.Text(), text);
    QCOMPARE(box.date(), date);
    QCOMPARE(box.isEmpty(), empty);
}

void TestToolkitBoxes::dateBoxSignalsChange()
{
    DateBox box;
    QSignalSpy changes(&box, &DateBox::Change);
    box.setDate(QDate(2026, 1, 5));
    QCOMPARE(box.Text(), QStringLiteral("05/01/2026"));
    box.setDate(QDate());
    QVERIFY(box.isEmpty());
    // One signal for the date set and one for the date cleared.
    QCOMPARE(changes.count(), 2);
}

void TestToolkitBoxes::dateBoxCalendarPicksADay()
{
    DateBox box;
    box.setDate(QDate(2026, 12, 22));
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.findChild<QToolButton*>()->click();
    auto* calendar = box.findChild<QCalendarWidget*>();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 22)); // opens on the date shown

    // Stands in for the user's click on a day, with no need to find that day's cell on the screen.
    emit calendar->clicked(QDate(2027, 1, 3));
    QCOMPARE(box.Text(), QStringLiteral("03/01/2027"));
    // The calendar may go only once the event loop runs, so the check is retried.
    QTRY_VERIFY(!box.findChild<QCalendarWidget*>());
}

void TestToolkitBoxes::pictureButtonsHaveTheirPictures()
{
    // An icon object can exist and still have no picture, so a real pixmap is asked for. The name
    // is the failure message and tells which picture is absent.
    for (const char* name :
         {"document-save", "edit-clear", "edit-delete", "application-exit", "edit-find",
          "document-new", "dialog-ok", "list-add", "document-print"})
        QVERIFY2(!Icone(QString::fromLatin1(name)).pixmap(24, 24).isNull(), name);
    // An unknown name gives a null icon, which shows that the loop above is able to fail.
    QVERIFY(Icone(QStringLiteral("no-such-picture-anywhere")).isNull());

    PictureButton salvar(PictureButton::Salvar, QStringLiteral("Salvar (F5)"));
    QCOMPARE(salvar.toolTip(), QStringLiteral("Salvar (F5)"));
    QCOMPARE(salvar.role(), PictureButton::Salvar);
    QVERIFY(!salvar.icon().isNull());
    // A click takes the focus, so the field being left sees where it went.
    QVERIFY(salvar.focusPolicy() & Qt::ClickFocus);
}

QTEST_MAIN(TestToolkitBoxes)
#include "tst_toolkit_boxes.moc"

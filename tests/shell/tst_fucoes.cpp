/*
 * Checks the helpers that screens share for typing, validating, highlighting, centring and
 * clearing fields, plus the description list and the jump to the end of a grid. The tests build
 * real widgets on a dialog local to the test, call one helper, and read the result back from the
 * widget. Define_Texto and Texto write and read text whatever the widget kind, so one table of
 * rows can drive several kinds. Tests that need messages or a database take them from a
 * TestContext, whose fake message service records the boxes. Tests that read the keyboard focus
 * first show and activate their window.
 */
#include "rotex/ClassicColor.h"
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "support/FakeServices.h"
#include "toolkit/Controls.h"
#include "toolkit/DateBox.h"
#include "toolkit/Grid.h"
#include "toolkit/MaskedBox.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

// Qt Test runs a slot named with the suffix _data before its partner and then calls the partner
// once per row. A new case for a table-driven test is therefore a new row, with its values in the
// order of the addColumn calls.
class TestFucoes : public QObject {
    Q_OBJECT
private slots:
    void teclaMaiuscula_data();
    void teclaMaiuscula();
    void teclaNumero_data();
    void teclaNumero();
    void teclaValor_data();
    void teclaValor();

    void validaValor_data();
    void validaValor();
    void validaValorRefocusesTheField();

    void focoSeguroSkipsHiddenAndDisabled();
    void destacaFoco_data();
    void destacaFoco();
    void destacaFocoPintaListaFechada();

    void centralizaForm_data();
    void centralizaForm();

    void centralizaFormBeforeTheFirstShow();
    void limpaFormClearsByKind();
    void limpaFormWalksInCreationOrder();
    void limpaFormUnsetsOnlyWhatIsSet();

    void textOfEveryKind_data();
    void textOfEveryKind();

    void carregaDescricoes();
    void scrollbarEndShowsLastRow();
};

// Key codes as they arrive from KeyPress.
void TestFucoes::teclaMaiuscula_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    // The filter maps a key code to a key code: 97 ('a') comes back as 65 ('A'), 32 lower.
    QTest::newRow("a") << 97 << 65;
    QTest::newRow("z") << 122 << 90;
    QTest::newRow("m") << int('m') << int('M');
    QTest::newRow("upper stays") << int('Q') << int('Q');
    // 96 and 123 sit just outside the range 97 to 122, so a range check that is off by one at
    // either end turns one of these rows red.
    QTest::newRow("backquote before a") << 96 << 96;
    QTest::newRow("brace after z") << 123 << 123;
    QTest::newRow("digit") << int('7') << int('7');
    // Accented letters lie outside a to z and pass through in lower case: 231 stays 231.
    QTest::newRow("c cedilla") << 231 << 231;
    QTest::newRow("a acute") << 225 << 225;
    // Backspace arrives as a key code like any other, and must come back unchanged or the user
    // could not correct the text.
    QTest::newRow("backspace") << 8 << 8;
}

void TestFucoes::teclaMaiuscula()
{
    QFETCH(int, in);
    QFETCH(int, out);
    // The filter works on short. Both sides of QCOMPARE must have the same type, so the result is
    // widened to int to match the column.
    QCOMPARE(int(Tecla_Maiuscula(short(in))), out);
}

void TestFucoes::teclaNumero_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("0") << 48 << 48;
    QTest::newRow("9") << 57 << 57;
    QTest::newRow("backspace") << 8 << 8;
    // A result of 0 stands for a refused key. 47 and 58 are the direct neighbours of the digits 48
    // to 57, so they pin both ends of the accepted range.
    QTest::newRow("slash before 0") << 47 << 0;
    QTest::newRow("colon after 9") << 58 << 0;
    QTest::newRow("comma") << 44 << 0;
    QTest::newRow("dot") << 46 << 0;
    QTest::newRow("letter") << int('a') << 0;
    QTest::newRow("enter") << 13 << 0;
    QTest::newRow("space") << 32 << 0;
}

void TestFucoes::teclaNumero()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(int(Tecla_Numero(short(in))), out);
}

void TestFucoes::teclaValor_data()
{
    QTest::addColumn<int>("in");
    QTest::addColumn<int>("out");
    QTest::newRow("0") << 48 << 48;
    QTest::newRow("9") << 57 << 57;
    // The comma is the one key accepted here that Tecla_Numero refuses, because it separates the
    // decimals. The dot is refused while typing, although Valida_Valor accepts it as a thousands
    // separator in text that is already formatted.
    QTest::newRow("comma") << 44 << 44;
    QTest::newRow("backspace") << 8 << 8;
    QTest::newRow("dot") << 46 << 0;
    QTest::newRow("minus") << 45 << 0;
    QTest::newRow("plus") << 43 << 0;
    QTest::newRow("letter") << int('e') << 0;
    QTest::newRow("space") << 32 << 0;
}

void TestFucoes::teclaValor()
{
    QFETCH(int, in);
    QFETCH(int, out);
    QCOMPARE(int(Tecla_Valor(short(in))), out);
}

void TestFucoes::validaValor_data()
{
    QTest::addColumn<bool>("rotex");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("passes");
    QTest::newRow("empty") << false << "" << true << true;
    QTest::newRow("blanks") << false << "   " << true << true;
    QTest::newRow("zero money") << false << "0,00" << true << true;
    QTest::newRow("whole number") << false << "12" << true << true;
    QTest::newRow("typed decimals") << false << "12,5" << true << true;
    // Dots group the thousands and the comma starts the decimals, so this text is one thousand two
    // hundred and thirty-four and 56 hundredths.
    QTest::newRow("formatted") << false << "1.234,56" << true << true;
    QTest::newRow("formatted millions") << false << "1.234.567,00" << true << true;
    QTest::newRow("letters") << false << "abc" << true << false;
    QTest::newRow("digits and letters") << false << "12a" << true << false;
    QTest::newRow("two commas") << false << "1,2,3" << true << false;
    // At most two decimals pass: "12,5" is accepted above, while the third decimal in "12,345"
    // makes the whole text invalid.
    QTest::newRow("below a cent") << false << "12,345" << true << false;
    // Empty text passes or fails by the flag alone; compare the first row, which has the same text
    // with allowEmpty set to true.
    QTest::newRow("empty not allowed") << false << "" << false << false;
    QTest::newRow("labelled field passes") << true << "1.234,56" << true << true;
    QTest::newRow("labelled field fails") << true << "x1" << true << false;
}

void TestFucoes::validaValor()
{
    QFETCH(bool, rotex);
    QFETCH(QString, text);
    QFETCH(bool, allowEmpty);
    QFETCH(bool, passes);
    TestContext t;
    QDialog screen;
    // Both branches are cast to QWidget* because the conditional operator needs one common type.
    // The dialog is the parent and deletes the field when the test function ends.
    QWidget* field = rotex ? static_cast<QWidget*>(new Rotex_Text(&screen))
                           : static_cast<QWidget*>(new QLineEdit(&screen));
    Define_Texto(field, text);

    QCOMPARE(Valida_Valor(t.ctx, field, allowEmpty), passes);
    if (passes) {
        QVERIFY(t.messages.boxes.empty());
        // A valid text is left exactly as typed, with no reformatting: "12,5" does not become
        // "12,50".
        QCOMPARE(Texto(field), text);
    } else {
        // A refusal shows exactly one box and empties the field, so the wrong text does not stay
        // behind for the next attempt.
        QCOMPARE(int(t.messages.boxes.size()), 1);
        const auto& box = t.messages.boxes.front();
        QCOMPARE(box.prompt, QStringLiteral("Valor Inválido"));
        QCOMPARE(box.icon, MessageService::Critical);
        QCOMPARE(box.buttons, MessageService::Ok);
        QCOMPARE(box.title, QStringLiteral("Ajuda"));
        QCOMPARE(Texto(field), QString());
    }
}

void TestFucoes::validaValorRefocusesTheField()
{
    TestContext t;
    QDialog screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* valor = new QLineEdit(&screen);
    auto* outro = new QLineEdit(&screen);
    layout->addWidget(valor);
    layout->addWidget(outro);
    screen.show();
    // focusWidget() reports a widget only while its window is active, so the dialog has to be on
    // screen and activated before the focus can be set or checked.
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.activateWindow();
    // The focus starts on the other field. Without this, the last check could pass even if the
    // helper never moved it.
    outro->setFocus();
    valor->setText(QStringLiteral("abc"));
    bool emptiedBeforeTheBox = false;
    // The hook runs when the message box is raised and notes whether the field is already empty at
    // that moment. This fixes the order: the text is cleared first, then the message appears.
    t.messages.onBox = [&](const FakeMessages::Box&) {
        emptiedBeforeTheBox = valor->text().isEmpty();
    };

    // The third argument is left to its default, which makes no difference here because "abc" is
    // not empty and fails as a value.
    QVERIFY(!Valida_Valor(t.ctx, valor));
    QVERIFY(emptiedBeforeTheBox);
    QCOMPARE(QApplication::focusWidget(), valor);
}

void TestFucoes::focoSeguroSkipsHiddenAndDisabled()
{
    QDialog screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* first = new QLineEdit(&screen);
    auto* disabled = new QLineEdit(&screen);
    auto* hidden = new QLineEdit(&screen);
    auto* displayOnly = new Rotex_Text(&screen);
    auto* target = new QLineEdit(&screen);
    for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(disabled),
                       static_cast<QWidget*>(hidden), static_cast<QWidget*>(displayOnly),
                       static_cast<QWidget*>(target)})
        layout->addWidget(w);
    disabled->setEnabled(false);
    // Rotex_Text is switched off through its own setEnabled_, not through the QWidget setter used
    // for the plain field, so Foco_Seguro has to respect that state as well.
    displayOnly->setEnabled_(false);
    hidden->hide();
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    screen.activateWindow();
    first->setFocus();

    // None of these four calls may move the focus or crash, the null pointer included. One check
    // after them is enough, since no later call would bring the focus back to the first field.
    Foco_Seguro(disabled);
    Foco_Seguro(hidden);
    Foco_Seguro(displayOnly);
    Foco_Seguro(nullptr);
    QCOMPARE(QApplication::focusWidget(), first);
    // The positive case shows that the helper does move the focus when the target can take it, so
    // the check above does not pass merely because nothing ever happens.
    Foco_Seguro(target);
    QCOMPARE(QApplication::focusWidget(), target);
}

void TestFucoes::destacaFoco_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("selects");
    // The highlight colours all five kinds, but the content is selected just in the plain and the
    // masked text box. There the next key typed replaces the old text.
    QTest::newRow("text box") << "line" << true;
    QTest::newRow("masked box") << "masked" << true;
    QTest::newRow("labelled field") << "rotex" << false;
    QTest::newRow("combo") << "combo" << false;
    QTest::newRow("date box") << "date" << false;
}

void TestFucoes::destacaFoco()
{
    QFETCH(QString, kind);
    QFETCH(bool, selects);
    QDialog screen;
    QWidget* w = nullptr;
    QLineEdit* box = nullptr; // where the text and the selection live
    if (kind == u"line") {
        box = new QLineEdit(&screen);
        w = box;
    } else if (kind == u"masked") {
        auto* m = new MaskedBox(&screen);
        m->setMask(QStringLiteral("9999-9999"));
        box = m;
        w = m;
    } else if (kind == u"rotex") {
        auto* r = new Rotex_Text(&screen);
        // Rotex_Text wraps a line edit, so the selection must be read from that inner box and not
        // from the wrapper.
        box = r->textBox();
        w = r;
    } else if (kind == u"combo") {
        auto* c = new QComboBox(&screen);
        // A QComboBox has a line edit only while it is editable. In the other order lineEdit()
        // would return null.
        c->setEditable(true);
        box = c->lineEdit();
        w = c;
    } else {
        auto* d = new DateBox(&screen);
        box = d->editor();
        w = d;
    }
    Define_Texto(w, QStringLiteral("1234"));
    // Moving the cursor drops any selection left by setting the text, so a selection found later
    // comes from Destaca_Foco.
    box->setCursorPosition(0);

    const auto background = [&] {
        // The labelled field reports colour and font through its own accessors, while the other
        // kinds are read from the palette and font of their inner line edit.
        if (auto* r = qobject_cast<Rotex_Text*>(w))
            return r->BackColor();
        return box->palette().color(QPalette::Base);
    };
    const auto bold = [&] {
        if (auto* r = qobject_cast<Rotex_Text*>(w))
            return r->Font().bold();
        return box->font().bold();
    };

    Destaca_Foco(w, true);
    QCOMPARE(background(), QColor(255, 255, 128));
    QVERIFY(bold());
    // For the masked box the selection must equal what Texto returns, so it covers the prompt
    // characters of unfilled places as well as the digits.
    QCOMPARE(box->hasSelectedText(), selects);
    if (selects)
        QCOMPARE(box->selectedText(), Texto(w));

    // Taking the highlight away restores a white background and a normal weight. The selection is
    // not checked at this point.
    Destaca_Foco(w, false);
    QCOMPARE(background(), QColor(255, 255, 255));
    QVERIFY(!bold());
}

// A drop-down list without typing is painted as a button, not as a text box: the
// highlight must reach what the user sees.
void TestFucoes::destacaFocoPintaListaFechada()
{
    QDialog screen;
    auto* lista = new QComboBox(&screen);
    lista->addItem(QStringLiteral("UN"));
    // The size is fixed so that the sampled centre pixel falls inside the painted control. grab()
    // renders the widget without it being shown.
    lista->resize(160, 28);
    const auto pintada = [&] {
        const QImage img = lista->grab().toImage();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    };
    // The style shades buttons, so the colours are compared by their hue.
    Destaca_Foco(lista, true);
    // The highlight is (255, 255, 128), so red and green must stay high while blue drops clearly.
    // The limit of 200 leaves room for shading between 128 and the 255 of white.
    const QColor ligada = pintada();
    QVERIFY2(ligada.red() > 230 && ligada.green() > 230 && ligada.blue() < 200,
             qPrintable(ligada.name()));
    Destaca_Foco(lista, false);
    const QColor desligada = pintada();
    // Blue is the channel that tells white from the highlight, so it has to be high again once the
    // highlight is gone.
    QVERIFY2(desligada.blue() > 230 && desligada.red() > 230, qPrintable(desligada.name()));
}

void TestFucoes::centralizaForm_data()
{
    // The sizes are differences from the real screen, so the rows hold at any resolution. A
    // negative value is a window smaller than the screen.
    QTest::addColumn<int>("extraWidth"); // window width minus screen width
    QTest::addColumn<int>("extraHeight");
    QTest::newRow("smaller, even") << -300 << -200;
    QTest::newRow("smaller, odd") << -301 << -201;
    QTest::newRow("same size") << 0 << 0;
    QTest::newRow("larger, odd") << 101 << 51;
}

void TestFucoes::centralizaForm()
{
    QFETCH(int, extraWidth);
    QFETCH(int, extraHeight);
    QWidget window;
    const QRect area = window.screen()->geometry();
    window.resize(area.width() + extraWidth, area.height() + extraHeight);

    Centraliza_Form(&window);
    // Whole part of a half: rounds down, also below zero.
    const auto whole = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    // With extraWidth -301 the free space is 301 and the offset is 150. With 101 it is -101 and
    // the offset is -51, where plain C++ division would cut towards zero and give -50. That is why
    // the expected value goes through the lambda.
    QCOMPARE(window.pos().x(), area.x() + whole(-extraWidth));
    QCOMPARE(window.pos().y(), area.y() + whole(-extraHeight));
    // A window wider than the screen sticks out on both sides and is not pushed back to the left
    // edge.
    if (extraWidth > 0)
        QVERIFY(window.pos().x() < 0);
}

void TestFucoes::centralizaFormBeforeTheFirstShow()
{
    // A screen centres itself while it loads, before its layout has sized it.
    QDialog screen;
    auto* layout = new QVBoxLayout(&screen);
    auto* big = new QLabel(&screen);
    // The minimum size makes the layout decide the dialog's size on the first show. A position
    // worked out from the size before that would end up off centre.
    big->setMinimumSize(400, 300);
    layout->addWidget(big);

    Centraliza_Form(&screen);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    const QRect area = screen.screen()->geometry();
    // Two pixels of tolerance absorb the rounding of the halves, both in the helper and in
    // QRect::center().
    QVERIFY(qAbs(screen.geometry().center().x() - area.center().x()) <= 2);
    QVERIFY(qAbs(screen.geometry().center().y() - area.center().y()) <= 2);
}

// Limpa_Form treats a widget by its kind. Text fields, list choices, CheckBox and OptionButton3D
// are reset, while CheckBox3D, OptionButton, DateBox, captions and grids keep their content. The
// mixed treatment is what the test pins, so a change that makes the kinds uniform will fail here.
void TestFucoes::limpaFormClearsByKind()
{
    QDialog screen;
    auto* text = new QLineEdit(QStringLiteral("abc"), &screen);
    auto* hiddenKey = new QLineEdit(QStringLiteral("17"), &screen);
    // Hidden fields are cleared as well. A key kept in an invisible field must not survive into
    // the next record.
    hiddenKey->hide();
    auto* rotex = new Rotex_Text(&screen);
    rotex->setText(QStringLiteral("def"));
    auto* masked = new MaskedBox(&screen);
    masked->setMask(QStringLiteral("(99) 9999-9999"));
    masked->setText_(QStringLiteral("(11) 2345-6789"));
    auto* combo = new QComboBox(&screen);
    combo->addItems({QStringLiteral("Usuario"), QStringLiteral("Supervisor")});
    combo->setCurrentIndex(1);
    auto* list = new QListWidget(&screen);
    list->addItems({QStringLiteral("um"), QStringLiteral("dois")});
    auto* check = new CheckBox(&screen);
    check->setChecked(true);
    auto* check3d = new CheckBox3D(&screen);
    check3d->setChecked(true);
    auto* options = new QGroupBox(&screen); // a group of its own
    // Radio buttons with the same parent exclude each other. Without a group of its own, checking
    // this one would uncheck option3d, and the check on option3d below would prove nothing.
    auto* option = new OptionButton(options);
    auto* option3d = new OptionButton3D(&screen);
    option3d->setChecked(true);
    option->setChecked(true);
    auto* date = new DateBox(&screen);
    date->setText(QStringLiteral("22/12/2026"));
    auto* label = new QLabel(QStringLiteral("Rótulo"), &screen);
    auto* button = new QPushButton(QStringLiteral("&Ok"), &screen);
    auto* grid = new Grid(&screen);
    grid->setTextMatrix(1, 1, QStringLiteral("cell"));
    // Fields inside containers are cleared too.
    auto* frame = new QGroupBox(&screen);
    auto* inFrame = new QLineEdit(QStringLiteral("inside"), frame);
    auto* tabs = new QTabWidget(&screen);
    // The page is created without a parent because addTab takes ownership of it. Its field is
    // therefore several levels below the dialog, which tests that the walk goes deep.
    auto* page = new QWidget;
    auto* onTab = new QLineEdit(QStringLiteral("on a tab"), page);
    tabs->addTab(page, QStringLiteral("1"));

    Limpa_Form(&screen);

    QCOMPARE(text->text(), QString());
    QCOMPARE(hiddenKey->text(), QString());
    QCOMPARE(rotex->Text(), QString());
    // An empty masked box still shows its literals and prompts, so it must be compared with the
    // bare mask and not with an empty string.
    QCOMPARE(masked->Text(), QStringLiteral("(__) ____-____"));
    // -1 means no item is chosen; the combo keeps its items. The list widget below loses its rows
    // altogether.
    QCOMPARE(combo->currentIndex(), -1);
    QCOMPARE(list->count(), 0);
    QVERIFY(!check->isChecked());
    // These two stay checked although CheckBox and OptionButton3D are reset, so similar names do
    // not mean similar treatment.
    QVERIFY(check3d->isChecked());
    QVERIFY(option->isChecked());
    QVERIFY(!option3d->isChecked());
    QCOMPARE(date->Text(), QStringLiteral("22/12/2026"));
    QCOMPARE(label->text(), QStringLiteral("Rótulo"));
    QCOMPARE(button->text(), QStringLiteral("&Ok"));
    QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("cell"));
    QCOMPARE(inFrame->text(), QString());
    QCOMPARE(onTab->text(), QString());
}

void TestFucoes::limpaFormWalksInCreationOrder()
{
    QDialog screen;
    QStringList seen;
    auto* a = new QLineEdit(QStringLiteral("a"), &screen);
    auto* frame = new QGroupBox(&screen);
    auto* b = new CheckBox(frame);
    b->setChecked(true);
    auto* c = new QLineEdit(QStringLiteral("c"), frame);
    auto* d = new OptionButton3D(&screen);
    d->setChecked(true);
    auto* e = new Rotex_Text(&screen);
    e->setText(QStringLiteral("e"));
    // In creation order, b's click runs while c, created after it, still holds its text.
    QString cWhenBClicked;
    // The handlers are connected after the starting values are set, so the list records what
    // Limpa_Form causes and nothing from the setup.
    connect(a, &QLineEdit::textChanged, this, [&] { seen << QStringLiteral("a"); });
    // Listening to clicked, and not to toggled, checks that clearing a box also runs the handling
    // a screen attached to its click.
    connect(b, &QCheckBox::clicked, this, [&] {
        seen << QStringLiteral("b");
        cWhenBClicked = c->text();
    });
    connect(c, &QLineEdit::textChanged, this, [&] { seen << QStringLiteral("c"); });
    connect(d, &QRadioButton::clicked, this, [&] { seen << QStringLiteral("d"); });
    connect(e, &Rotex_Text::Change, this, [&] { seen << QStringLiteral("e"); });

    Limpa_Form(&screen);
    // The children of the frame come before d, which was created after the frame: the walk enters
    // a container when it reaches it and does not leave its content for later.
    QCOMPARE(seen, (QStringList{"a", "b", "c", "d", "e"}));
    QCOMPARE(cWhenBClicked, QStringLiteral("c"));
}

void TestFucoes::limpaFormUnsetsOnlyWhatIsSet()
{
    QDialog screen;
    auto* unset = new CheckBox(&screen);
    auto* grey = new CheckBox(&screen);
    grey->setTristate(true);
    // A tristate QCheckBox goes from partially checked to checked on a plain click, so one
    // ordinary click would not clear it. The test asks for the unchecked state and still for a
    // single click signal.
    grey->setCheckState(Qt::PartiallyChecked);
    int clicks = 0;
    connect(unset, &QCheckBox::clicked, this, [&] { ++clicks; });
    connect(grey, &QCheckBox::clicked, this, [&] { ++clicks; });

    Limpa_Form(&screen);
    QCOMPARE(grey->checkState(), Qt::Unchecked);
    QCOMPARE(clicks, 1); // only the box that changed raises its click handling
}

void TestFucoes::textOfEveryKind_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("text box") << "line"
                              << "abc"
                              << "abc";
    QTest::newRow("labelled field") << "rotex"
                                    << "abc"
                                    << "abc";
    // "12" fills the first two places of the mask 9999-9999. Reading gives the full width back,
    // with an underscore for each open place.
    QTest::newRow("masked box keeps its prompts") << "masked"
                                                  << "12"
                                                  << "12__-____";
    QTest::newRow("list combo picks the item") << "combo"
                                               << "Supervisor"
                                               << "Supervisor";
    // A combo without typing can show just its own items, so a text that is not in the list leaves
    // it without a choice and reads as empty.
    QTest::newRow("list combo without the item") << "combo"
                                                 << "Outro"
                                                 << "";
    // The same text as in the row above, now in an editable combo, is kept although no item
    // matches it.
    QTest::newRow("typing combo") << "editable"
                                  << "Outro"
                                  << "Outro";
    QTest::newRow("date box") << "date"
                              << "22/12/2026"
                              << "22/12/2026";
    QTest::newRow("label") << "label"
                           << "Total"
                           << "Total";
}

void TestFucoes::textOfEveryKind()
{
    QFETCH(QString, kind);
    QFETCH(QString, written);
    QFETCH(QString, read);
    QDialog screen;
    QWidget* w = nullptr;
    if (kind == u"line")
        w = new QLineEdit(&screen);
    else if (kind == u"rotex")
        w = new Rotex_Text(&screen);
    else if (kind == u"masked") {
        auto* m = new MaskedBox(&screen);
        m->setMask(QStringLiteral("9999-9999"));
        w = m;
    } else if (kind == u"combo" || kind == u"editable") {
        auto* c = new QComboBox(&screen);
        c->addItems({QStringLiteral("Usuario"), QStringLiteral("Supervisor")});
        c->setEditable(kind == u"editable");
        w = c;
    } else if (kind == u"date")
        w = new DateBox(&screen);
    else
        w = new QLabel(&screen);

    Define_Texto(w, written);
    QCOMPARE(Texto(w), read);
}

void TestFucoes::carregaDescricoes()
{
    TestContext t;
    t.withDatabase();
    // The old entry must disappear even when the query finds no rows, so the list has to be
    // emptied before it is known whether there is anything to load.
    t.ctx.Descricoes = QStringList{QStringLiteral("stale")};

    Carrega_Descricoes(t.ctx);
    QVERIFY2(t.ctx.Descricoes.isEmpty(), "no material: not even the empty entry");

    t.ctx.Base->Executa(QStringLiteral("INSERT INTO produtos (descricao) VALUES ('PARAFUSO 3/8')"));
    t.ctx.Base->Executa(QStringLiteral("INSERT INTO produtos (descricao) VALUES ('ARRUELA')"));
    Carrega_Descricoes(t.ctx);
    // An empty entry leads the list as soon as there is a material. The rows follow in the order
    // they were inserted here, not in alphabetical order.
    QCOMPARE(t.ctx.Descricoes, (QStringList{QString(), "PARAFUSO 3/8", "ARRUELA"}));
    // The index counts the empty entry as position 0, so ARRUELA is at 2. The lower-case prefix
    // finds it, which shows that the search ignores case.
    QCOMPARE(t.ctx.Indice_Descricoes.find(u"arr"), 2); // the type-ahead follows the list

    Carrega_Descricoes(t.ctx);
    // A fill that only appended would leave more than three entries after this second call.
    QCOMPARE(t.ctx.Descricoes.size(), 3); // emptied before each fill
}

void TestFucoes::scrollbarEndShowsLastRow()
{
    Grid grid;
    grid.resize(300, 200);
    // 501 rows are one header and 500 data rows, so the last row has index 500. That is far more
    // than fits in a height of 200 pixels.
    grid.setRows(501);
    grid.setTextMatrix(500, 0, QStringLiteral("last"));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Row 0 is the fixed header, so an unscrolled grid reports 1 as its top row.
    QCOMPARE(grid.TopRow(), 1);

    ScrollbarEnd(grid);
    QVERIFY(grid.TopRow() > 400);
    // The model does not count the header, so grid row 500 is model row 499. The whole cell has to
    // lie inside the viewport; a row cut off at the lower edge fails.
    const QRect last = grid.visualRect(grid.model()->index(499, 0));
    QVERIFY(grid.viewport()->rect().contains(last));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc output
// must be included below the class.
QTEST_MAIN(TestFucoes)
#include "tst_fucoes.moc"

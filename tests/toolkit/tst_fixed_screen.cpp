// The fixed modal screen skeleton: border, centring, the key map from a table, the
// focus highlight, and the focused field's leave step before an action.
#include "support/ScreenDriver.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/PictureButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A screen with two fields, a list and the usual buttons; records what ran.
class Tela : public QDialog {
public:
    // The member initialisers below have already created the widgets when this body runs, so they
    // can be laid out and handed to the skeleton. Monta_Tela comes last, after the resize, since
    // the fixed size is expected to follow from 300 x 200.
    explicit Tela(FixedScreen esqueleto = {}, bool comBotoes = true)
    {
        resize(300, 200);
        auto* lay = new QVBoxLayout(this);
        for (QWidget* w :
             std::initializer_list<QWidget*>{nome, outro, lista, salvar, cancelar, sair})
            lay->addWidget(w);
        if (comBotoes)
            esqueleto.buttons = {
                .salvar = salvar,
                .cancelar = cancelar,
                .sair = sair,
                .onSalvar = [this] { ran << QStringLiteral("salva:") + nome->text(); },
                .onCancelar = [this] { ran << QStringLiteral("cancela:") + nome->text(); },
                .onPesquisar = [this] { ran << QStringLiteral("pesquisa"); }};
        auto* saida = new FieldLeft(this);
        // Records where the focus is going, or "-" when there is no target, and then tidies the
        // text. A later "salva:" entry therefore shows whether this step ran before the action.
        saida->watch(nome, [this](QWidget* para) {
            ran << QStringLiteral("saida:") + (para ? para->objectName() : QStringLiteral("-"));
            nome->setText(nome->text().simplified());
        });
        Monta_Tela(*this, esqueleto);
    }
    QLineEdit* nome = new QLineEdit(this);
    QLineEdit* outro = new QLineEdit(this);
    QComboBox* lista = new QComboBox(this);
    PictureButton* salvar = Botao("BT_salvar");
    PictureButton* cancelar = Botao("BT_cancelar");
    PictureButton* sair = Botao("BT_Sair");
    QStringList ran;

private:
    // Used by the member initialisers, which is fine because the QDialog base is complete by then.
    // The object name is what the leave step writes into ran, as in "saida:BT_salvar".
    PictureButton* Botao(const char* nomeObjeto)
    {
        auto* b = new PictureButton(this);
        b->setObjectName(QLatin1String(nomeObjeto));
        return b;
    }
};

} // namespace

class TestFixedScreen : public QObject {
    Q_OBJECT
private slots:
    void fixedBorderAndCentred_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("with a close box") << true;
        QTest::newRow("without") << false;
    }
    void fixedBorderAndCentred()
    {
        QFETCH(bool, closeBox);
        Tela tela({.closeBox = closeBox});
        QCOMPARE(tela.minimumSize(), tela.maximumSize());
        // The layout may need more room than 300 x 200, and then the larger minimum counts: a hint
        // of 320 x 180 would give 320 x 200.
        QCOMPARE(tela.size(), QSize(300, 200).expandedTo(tela.minimumSizeHint()));
        QVERIFY(!(tela.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(tela.windowFlags() & Qt::WindowMinimizeButtonHint));
        QCOMPARE(bool(tela.windowFlags() & Qt::WindowCloseButtonHint), closeBox);
        const QRect area = tela.screen()->geometry();
        // Centred on the full screen geometry, not on the area left free by taskbars. On a screen
        // 1920 wide starting at 0, a window 300 wide sits at x = 810.
        QCOMPARE(tela.pos().x(), area.x() + (area.width() - tela.width()) / 2);
        QCOMPARE(tela.pos().y(), area.y() + (area.height() - tela.height()) / 2);
    }

    void buttonsGetTheirRoles()
    {
        Tela tela;
        // Botao creates the three alike, without a role, so what tells them apart comes from
        // Monta_Tela.
        QCOMPARE(tela.salvar->role(), PictureButton::Salvar);
        QCOMPARE(tela.cancelar->role(), PictureButton::Cancelar);
        QCOMPARE(tela.sair->role(), PictureButton::Sair);
    }

    void keyMap_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("ran");
        // Nothing follows the colon because nome is empty in this test.
        QTest::newRow("F5 saves") << int(Qt::Key_F5) << "salva:";
        QTest::newRow("F3 cancels") << int(Qt::Key_F3) << "cancela:";
        // Tela sets onPesquisar but names no search button, so F1 must not run the action.
        QTest::newRow("F1 only where the screen names it") << int(Qt::Key_F1) << "";
    }
    void keyMap()
    {
        QFETCH(int, key);
        QFETCH(QString, ran);
        Tela tela;
        QVERIFY(Mostra(tela));
        tela.outro->setFocus();
        // Moving to outro can make nome's leave step write an entry, so the list is cleared after
        // the focus change and before the key.
        tela.ran.clear();
        Tecla(key);
        QCOMPARE(tela.ran, ran.isEmpty() ? QStringList() : QStringList{ran});
        QVERIFY(tela.isVisible());
    }

    void escapeAndExitClose()
    {
        Tela tela;
        QVERIFY(Mostra(tela));
        tela.outro->setFocus();
        tela.ran.clear();
        Tecla(Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        QCOMPARE(tela.result(), int(QDialog::Rejected));
        // The same dialog is shown again, so the exit button is tried on a screen that was already
        // closed once.
        QVERIFY(Mostra(tela));
        tela.sair->click();
        QVERIFY(!tela.isVisible());
        QVERIFY(tela.ran.isEmpty());
    }

    // The table adds keys and replaces the buttons' ones; an empty action swallows.
    void tableKeys()
    {
        QStringList ran;
        // These actions write to the local list, not to tela.ran. "own F5" in it shows that the
        // table's action ran where the button's save would have.
        Tela tela({.keys = {{Qt::Key_F2, [&] { ran << QStringLiteral("F2"); }},
                            {Qt::Key_F5, [&] { ran << QStringLiteral("own F5"); }},
                            {Qt::Key_Escape, {}}}});
        QVERIFY(Mostra(tela));
        tela.outro->setFocus();
        Tecla(Qt::Key_F2);
        Tecla(Qt::Key_F5);
        Tecla(Qt::Key_Escape);
        QCOMPARE(ran, (QStringList{"F2", "own F5"}));
        QVERIFY(tela.isVisible());
    }

    void enterActsAsTab_data()
    {
        QTest::addColumn<bool>("enterAsTab");
        QTest::newRow("as Tab") << true;
        QTest::newRow("not") << false;
    }
    void enterActsAsTab()
    {
        QFETCH(bool, enterAsTab);
        Tela tela({.enterAsTab = enterAsTab});
        QVERIFY(Mostra(tela));
        tela.outro->setFocus();
        Tecla(Qt::Key_Return);
        // As Tab, Return moves the focus on from outro; otherwise it has to stay there.
        QCOMPARE(tela.outro->hasFocus(), !enterAsTab);
    }

    void focusHighlight()
    {
        QDialog vazia;
        auto* lista = new QComboBox(&vazia);
        auto* outro = new QLineEdit(&vazia);
        // Just the combo box is listed, so outro serves as the control that must stay plain even
        // while it has the focus.
        Monta_Tela(vazia, {.highlight = {lista}});
        QVERIFY(Mostra(vazia));
        lista->setFocus();
        QVERIFY(lista->font().bold());
        // Taken while the list has the focus, to compare with the colour after it leaves; the test
        // does not fix the exact shade.
        const QColor amarelo = lista->palette().color(QPalette::Base);
        outro->setFocus();
        QVERIFY(!lista->font().bold());
        QVERIFY(lista->palette().color(QPalette::Base) != amarelo);
        QVERIFY(!outro->font().bold());
    }

    // F5 or the save button while the cursor is in a field: the field's leave step
    // (here its clean-up) runs first, as if the focus went to the save button.
    void saveRunsTheFocusedFieldsLeaveStep_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("F5") << true;
        QTest::newRow("the save button") << false;
    }
    void saveRunsTheFocusedFieldsLeaveStep()
    {
        QFETCH(bool, byKey);
        Tela tela;
        QVERIFY(Mostra(tela));
        tela.nome->setFocus();
        QTest::keyClicks(tela.nome, QStringLiteral("  Casa   do  Parafuso "));
        if (byKey)
            Tecla(Qt::Key_F5);
        else
            QTest::mouseClick(tela.salvar, Qt::LeftButton);
        // The order and the count both matter: one leave entry naming the save button, then the
        // save with the text already tidied from "  Casa   do  Parafuso " to "Casa do Parafuso".
        QCOMPARE(tela.ran, (QStringList{"saida:BT_salvar", "salva:Casa do Parafuso"}));
    }

    // Cancelling and closing do not run it (no lookup when leaving for Cancel or Exit).
    void cancelSkipsTheLeaveStep()
    {
        Tela tela;
        QVERIFY(Mostra(tela));
        tela.nome->setFocus();
        QTest::keyClicks(tela.nome, QStringLiteral(" a "));
        Tecla(Qt::Key_F3);
        Tecla(Qt::Key_Escape);
        // The blanks around "a" prove that the tidying did not run before F3, and the single entry
        // shows that Escape did not start it either.
        QCOMPARE(tela.ran, QStringList{"cancela: a "});
    }
};

QTEST_MAIN(TestFixedScreen)
#include "tst_fixed_screen.moc"

#include "rotex/Rotex_Text.h"
#include "ui_rotex_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

// A form placed in a .ui file, as the screens place their fields: uic sets the
// control's properties through its setters.
class tst_Rotex_Ui : public QObject {
    Q_OBJECT

private slots:
    void uiFilePlacesFields();
};

void tst_Rotex_Ui::uiFilePlacesFields()
{
    QWidget form;
    Ui::RotexForm ui;
    ui.setupUi(&form);

    QCOMPARE(ui.Txt_Codigo->ALABEL(), QStringLiteral("Código"));
    QCOMPARE(ui.Txt_Codigo->MaxLength(), 6);
    QCOMPARE(int(ui.Txt_Codigo->Alignment()), 2);
    QVERIFY(ui.Txt_Codigo->textBox()->isEnabled());
    QCOMPARE(ui.Txt_Codigo->widthTwips(), Rotex_Text::toTwips(120));
    QCOMPARE(ui.Txt_Codigo->Font().pointSize(), 17);
    QVERIFY(ui.Txt_Codigo->label()->font().pointSize() != 17);

    // Display-only field: only the box is disabled, the caption stays as it is.
    QVERIFY(!ui.Txt_Descricao->Enabled());
    QVERIFY(ui.Txt_Descricao->isEnabled());
    QVERIFY(ui.Txt_Descricao->label()->isEnabled());
    QCOMPARE(ui.Txt_Descricao->Font().pointSize(), 12);
    QCOMPARE(ui.Txt_Descricao->label()->font().pointSize(), form.font().pointSize());
    QCOMPARE(ui.Txt_Descricao->Text(), QStringLiteral("PARAFUSO"));
}

QTEST_MAIN(tst_Rotex_Ui)
#include "tst_rotex_ui.moc"

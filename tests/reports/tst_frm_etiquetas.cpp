// The label window: what it counts and prints for materials, a receipt and locations.
#include "reports/screens/Frm_Etiquetas.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"
#include "support/TestData.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

// Each test drives a real label window on a fresh demo database and checks two results that must
// agree: the total shown on screen and the barcodes in the report the window would print. The
// window gets its input through a property, either a list of material codes or a receipt number.
// Base and Report are two connections to the same file, so what a test saves through one can be
// read through the other.
class TestFrmEtiquetas : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Lays the report out and collects the barcodes page by page, in the order the shapes were
    // placed. Repeated codes are kept, so the list shows the number of copies as well as their
    // order.
    static QStringList codigos(PreparedReport r)
    {
        ReportDocument d(std::move(r), QDate(2026, 12, 26));
        QStringList out;
        for (int p = 0; p < d.pageCount(); ++p)
            for (const PlacedShape& s : d.page(p).shapes)
                if (!s.barcode.isEmpty())
                    out << s.barcode;
        return out;
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        const QString demo = Cria_Base_Teste(t->folder, QStringLiteral("demo.mdb"), true);
        t->ctx.Base = Abre_Base_Teste(demo);
        t->ctx.Report = Abre_Base_Teste(demo);
    }
    void cleanup() { t.reset(); }

    void materials()
    {
        Frm_Etiquetas tela(t->ctx);
        tela.setProperty("materiais", QStringList{"1", "25"});
        QVERIFY(Mostra(tela));
        auto* total = Controle<QLabel>(tela, QStringLiteral("Lbl_Total"));
        QCOMPARE(total->text(), QStringLiteral("2 etiqueta(s)"));
        QVERIFY(!Controle<QWidget>(tela, QStringLiteral("Frame_Nota"))->isVisible());
        // 2 materials x 3 copies = 6 labels, with the copies of one material next to each other.
        Controle<QSpinBox>(tela, QStringLiteral("Txt_Copias"))->setValue(3);
        QCOMPARE(total->text(), QStringLiteral("6 etiqueta(s)"));
        QCOMPARE(codigos(tela.Etiquetas()), (QStringList{"1", "1", "1", "25", "25", "25"}));
    }

    void receipt()
    {
        // Two lines enter on receipt 55, with quantities 4 and 1. One label per unit gives 4 + 1 =
        // 5, and one per line gives 2.
        for (const auto& [mat, qtd] : {std::pair{"1", "4"}, {"2", "1"}})
            t->ctx.Base->Consulta_Nomeada(
                QStringLiteral("SP_Estoque_Entrada_INC"),
                {{QStringLiteral("pnota_fiscal"), QStringLiteral("55")},
                 {QStringLiteral("PCod_produto"), QString::fromLatin1(mat)},
                 {QStringLiteral("PQUANTIDADE"), QString::fromLatin1(qtd)}},
                Run::Action);
        Frm_Etiquetas tela(t->ctx);
        tela.setProperty("nota", QStringLiteral("55"));
        QVERIFY(Mostra(tela));
        auto* total = Controle<QLabel>(tela, QStringLiteral("Lbl_Total"));
        QCOMPARE(total->text(), QStringLiteral("5 etiqueta(s)"));
        Controle<QRadioButton>(tela, QStringLiteral("Option_Linha"))->setChecked(true);
        QCOMPARE(total->text(), QStringLiteral("2 etiqueta(s)"));
        QCOMPARE(codigos(tela.Etiquetas()), (QStringList{"1", "2"}));
    }

    // Nothing to print: the preview cannot be asked for.
    void nothing()
    {
        Frm_Etiquetas tela(t->ctx);
        tela.setProperty("nota", QStringLiteral("404"));
        QVERIFY(Mostra(tela));
        QCOMPARE(Controle<QLabel>(tela, QStringLiteral("Lbl_Total"))->text(),
                 QStringLiteral("0 etiqueta(s)"));
        QVERIFY(!Controle<QWidget>(tela, QStringLiteral("Bt_Visualizar"))->isEnabled());
        // The shortcut is tried apart from the disabled button, since a key could reach the
        // preview by another way.
        Tecla(Qt::Key_F5);
        QVERIFY(t->screens.opened.isEmpty());
    }
};

QTEST_MAIN(TestFrmEtiquetas)
#include "tst_frm_etiquetas.moc"

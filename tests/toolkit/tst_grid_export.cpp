// Every list's export action: the whole grid read (not only what its view shows), shown
// columns only, cells typed from their text; Ctrl+E and the save dialog write the file.
#include "data/RowStream.h"
#include "data/Rows.h"
#include "toolkit/Grid.h"
#include "toolkit/GridExport.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestGridExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Row 0 holds the headings, so n records need n + 1 grid rows and the data goes in from row 1.
    // Record i has code i, the text "Item i", the value "R$ i,50" and one fixed date, so a test
    // can work out any cell from its row number.
    static void enche(Grid& g, int n)
    {
        g.setCols(4);
        g.setRows(n + 1);
        g.setTextMatrix(0, 0, QStringLiteral("Cod"));
        g.setTextMatrix(0, 1, QStringLiteral("Descrição"));
        g.setTextMatrix(0, 2, QStringLiteral("Valor"));
        g.setTextMatrix(0, 3, QStringLiteral("Data"));
        // GridTable leaves out a column of width 0 and numbers the rest from 0, so grid column 1
        // is table column 0 in the checks.
        g.setColWidth(0, 0); // hidden
        g.setColWidth(1, 3000);
        g.setColWidth(2, 1200);
        g.setColWidth(3, 1000);
        std::vector<QStringList> linhas;
        for (int i = 0; i < n; ++i)
            linhas.push_back({QString::number(i), QStringLiteral("Item %1").arg(i),
                              QStringLiteral("R$ %1,50").arg(i), QStringLiteral("25/12/2026")});
        g.setRowsData(1, linhas);
    }

private slots:
    void wholeList()
    {
        Grid g;
        enche(g, 30000);
        GridTable t(g);
        QCOMPARE(int(t.columns().size()), 3);
        QCOMPARE(t.columns()[0].title, QStringLiteral("Descrição"));
        QCOMPARE(t.columns()[0].twips, 3000);
        QCOMPARE(t.count(), 30000);
        // Positions count records from 0, without the heading row. Of the 10 asked for from 29999
        // only one is left, and the answer is simply shorter.
        const auto fim = t.read(29999, 10);
        QCOMPARE(int(fim.size()), 1);
        QCOMPARE(fim[0][0].text, QStringLiteral("Item 29999"));
        QCOMPARE(int(fim[0][1].kind), int(ExportCell::Money));
        // Money is held in whole cents: "R$ 29999,50" is 29999 * 100 + 50 = 2999950.
        QCOMPARE(fim[0][1].cents, qint64(2999950));
        QCOMPARE(int(fim[0][2].kind), int(ExportCell::Date));
    }

    // A list shown straight from a query result exports whole, not only the rows drawn.
    void sourceRows()
    {
        std::vector<QVariantList> dados;
        for (int i = 0; i < 50000; ++i)
            dados.push_back({i, QStringLiteral("Material %1").arg(i)});
        auto rows = std::make_shared<RowStream>(Rows(QStringList{"c", "d"}, std::move(dados)));
        Grid g;
        g.setCols(2);
        g.setRows(50001);
        g.setColWidth(0, 600);
        g.setColWidth(1, 2000);
        g.setSourceRows(1, {rows, {0, 1}, {}, {}, {}});
        GridTable t(g);
        // Records 49990 to 49999 remain, so 10 come back though 100 are asked for.
        const auto fim = t.read(49990, 100);
        QCOMPARE(int(fim.size()), 10);
        QCOMPARE(fim.back()[0].number, 49999.0);
        QCOMPARE(fim.back()[1].text, QStringLiteral("Material 49999"));
    }

    // The empty row a list keeps under its header is no record.
    void emptyList()
    {
        Grid g;
        g.setCols(2);
        g.setRows(2);
        g.setTextMatrix(0, 0, QStringLiteral("A"));
        GridTable t(g);
        QVERIFY(t.read(0, 10).empty());
    }

    void shortcutAndDialog()
    {
        QWidget janela;
        // The slash cannot stay in a file name; the suggested name checked below has a hyphen in
        // its place.
        janela.setWindowTitle(QStringLiteral("Lista/teste"));
        Grid* g = new Grid(&janela);
        enche(*g, 3);
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        g->setFocus();
        const QString alvo = dir.filePath(QStringLiteral("saida"));
        QString sugerido;
        // The save dialog is modal and holds keyClick until it closes, so its answer must be
        // queued before the key is pressed. The timer then fires inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->objectName(), QStringLiteral("dlgExporta"));
            sugerido = d->findChild<QLineEdit*>()->text();
            d->selectNameFilter(d->nameFilters().at(1)); // CSV
            // The name is given without an extension; the chosen filter supplies the .csv that the
            // file is opened with below.
            d->selectFile(alvo);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(d, "accept");
        });
        QTest::keyClick(g, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(sugerido, QStringLiteral("Lista-teste.xlsx"));
        QFile f(alvo + QStringLiteral(".csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        QVERIFY(b.startsWith("\xEF\xBB\xBF"));
        // The text after the three BOM bytes has no hidden "Cod" column, and money loses its "R$
        // ": "R$ 1,50" is written as 1,50.
        QCOMPARE(QString::fromUtf8(b.mid(3)),
                 QStringLiteral("Descrição;Valor;Data\r\nItem 0;0,50;25/12/2026\r\n"
                                "Item 1;1,50;25/12/2026\r\nItem 2;2,50;25/12/2026\r\n"));
        // The same action in the context menu.
        QCOMPARE(g->contextMenuPolicy(), Qt::ActionsContextMenu);
        QCOMPARE(g->actions().at(0)->text(), QStringLiteral("Exportar lista..."));
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"

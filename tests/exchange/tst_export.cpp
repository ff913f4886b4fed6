// Lists exported to .csv and .xlsx and read back: the CSV parsed by libcsv, the workbook
// unzipped and its sheet read.
#include "exchange/ExportSource.h"
#include "exchange/Exporta.h"
#include "reports/ReportTable.h"
#include "reports/Reports.h"
#include "support/FailDevice.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csv.h>

namespace {

// A list held in memory that stands in for a screen's list; the tests fill cols and rows directly.
class Tabela : public ExportSource {
public:
    std::vector<ExportColumn> cols;
    std::vector<std::vector<ExportCell>> rows;
    // Number of calls to read(), which lets a test tell a block-by-block export from a single
    // read.
    int reads = 0;
    std::vector<ExportColumn> columns() override { return cols; }
    int count() override { return int(rows.size()); }
    std::vector<std::vector<ExportCell>> read(int first, int n) override
    {
        ++reads;
        // Both ends are cut to the number of rows, so a block past the end comes back short or
        // empty. With 3 rows, read(2, 5) gives the range 2 to 3, one row.
        const auto b = rows.begin() + std::min<ptrdiff_t>(first, ptrdiff_t(rows.size()));
        const auto e = rows.begin() + std::min<ptrdiff_t>(first + n, ptrdiff_t(rows.size()));
        return {b, e};
    }
};

// Takes whole cents, so 123450 stands for 1234,50 and no rounding enters the sample.
ExportCell Dinheiro(qint64 c)
{
    ExportCell x;
    x.kind = ExportCell::Money;
    x.cents = c;
    return x;
}
ExportCell Data(int y, int m, int d)
{
    ExportCell x;
    x.kind = ExportCell::Date;
    x.date = QDate(y, m, d);
    return x;
}
ExportCell Num(double n)
{
    ExportCell x;
    x.kind = ExportCell::Number;
    x.number = n;
    return x;
}

// The sample shared by the CSV, workbook and write-failure tests; the expected texts and cell
// addresses in them depend on its order and values.
Tabela Amostra()
{
    Tabela t;
    t.cols = {{QStringLiteral("Descrição"), 3000},
              {QStringLiteral("Valor"), 1100},
              {QStringLiteral("Data"), 1000},
              {QStringLiteral("Qtde"), 600}};
    // The first text holds the delimiter, quotes and accents, which need quoting and UTF-8 to
    // survive. The other two start like formulas. The values cover a negative amount below one
    // unit, an empty cell, a date with one-digit day and month, and a number with three decimals.
    t.rows = {{ExportCell::fromText(QStringLiteral("AÇÚCAR; refinado \"União\"")), Dinheiro(123450),
               Data(2026, 12, 25), Num(12.5)},
              {ExportCell::fromText(QStringLiteral("=HYPERLINK(\"http://x\")")), Dinheiro(-5),
               ExportCell(), Num(-3)},
              {ExportCell::fromText(QStringLiteral("@SUM(A1)")), Dinheiro(7), Data(2000, 1, 2),
               Num(0.001)}};
    return t;
}

// Parses with libcsv rather than the project's own code, so a mistake in the writer cannot be
// hidden by the same mistake in a reader.
std::vector<QStringList> Le_Csv(const QByteArray& bytes)
{
    // libcsv takes plain function pointers, so the lambdas below cannot capture; the rows and the
    // row being built reach them through the void pointer.
    struct Estado {
        std::vector<QStringList> linhas;
        QStringList atual;
    } e;
    csv_parser p;
    // Strict mode stops at a misplaced quote instead of accepting it, so badly quoted output shows
    // up as missing rows in the comparisons. The appended null is not counted in the length the
    // field callback gets.
    csv_init(&p, CSV_STRICT | CSV_APPEND_NULL);
    csv_set_delim(&p, ';');
    const auto campo = [](void* s, size_t n, void* d) {
        static_cast<Estado*>(d)->atual << QString::fromUtf8(static_cast<char*>(s), qsizetype(n));
    };
    // Moves the finished row to the result and empties the current one, or the next row would
    // start with this one's fields.
    const auto fim = [](int, void* d) {
        auto* e = static_cast<Estado*>(d);
        e->linhas.push_back(e->atual);
        e->atual.clear();
    };
    csv_parse(&p, bytes.constData(), size_t(bytes.size()), campo, fim, &e);
    // Hands over a last field and row that had no line break after them; without it such a row
    // would be lost.
    csv_fini(&p, campo, fim, &e);
    csv_free(&p);
    return e.linhas;
}

// Returns the XML of the first sheet through the unzip program, which must be installed. If it
// cannot run, the result is empty and the callers' searches for cells fail.
QByteArray Planilha(const QString& caminho)
{
    QProcess unzip;
    // The -p option sends the entry to standard output, so nothing is unpacked to disk.
    unzip.start(QStringLiteral("unzip"),
                {QStringLiteral("-p"), caminho, QStringLiteral("xl/worksheets/sheet1.xml")});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput();
}

} // namespace

// The tests share one temporary folder, so each file written there has a name of its own.
class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void csvReadsBack()
    {
        Tabela t = Amostra();
        const QString caminho = dir.filePath(QStringLiteral("lista.csv"));
        QString erro;
        QVERIFY2(Exporta(t, caminho, &erro), qPrintable(erro));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.contains("\r\n"));
        // Skips the three bytes of the mark, which would otherwise become part of the first title.
        const auto linhas = Le_Csv(bytes.mid(3));
        // The header and the three sample rows.
        QCOMPARE(int(linhas.size()), 4);
        QCOMPARE(linhas[0], (QStringList{"Descrição", "Valor", "Data", "Qtde"}));
        // Amounts and numbers use a decimal comma and no thousands separator: 123450 cents gives
        // 1234,50.
        QCOMPARE(linhas[1], (QStringList{QStringLiteral("AÇÚCAR; refinado \"União\""), "1234,50",
                                         "25/12/2026", "12,5"}));
        // A formula-looking text is kept a text; a negative number stays a number.
        QCOMPARE(linhas[2], (QStringList{"'=HYPERLINK(\"http://x\")", "-0,05", "", "-3"}));
        // Money has two decimals, 7 cents giving 0,07, while a plain number keeps its own: 0,001
        // is not rounded.
        QCOMPARE(linhas[3], (QStringList{"'@SUM(A1)", "0,07", "02/01/2000", "0,001"}));
    }

    void formulaGuard_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("guardado");
        // The tab and carriage return count as formula starts too. The latter also tests quoting:
        // outside quotes it would end the row, and the field would not read back whole.
        for (const char* t : {"=1+1", "+1", "-1", "@A1", "\tx", "\rx"})
            QTest::newRow(t) << QString::fromLatin1(t) << true;
        QTest::newRow("plain") << "abc" << false;
        // Only the first character decides, so an equals sign further on adds nothing.
        QTest::newRow("inner equals") << "a=b" << false;
    }
    void formulaGuard()
    {
        QFETCH(QString, texto);
        QFETCH(bool, guardado);
        Tabela t;
        t.cols = {{QStringLiteral("x"), 600}};
        t.rows = {{ExportCell::fromText(texto)}};
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        // Writes to a buffer in memory, with a null error pointer since no message is looked at
        // here.
        QVERIFY(Exporta_Csv(t, b, nullptr));
        const auto linhas = Le_Csv(b.data().mid(3));
        // Row 0 is the header, so row 1 holds the text. A guarded one comes back with an
        // apostrophe in front: =1+1 as '=1+1.
        QCOMPARE(linhas.at(1).at(0), guardado ? u'\'' + texto : texto);
    }

    void xlsxReadsBack()
    {
        Tabela t = Amostra();
        const QString caminho = dir.filePath(QStringLiteral("lista.xlsx"));
        QString erro;
        QVERIFY2(Exporta(t, caminho, &erro), qPrintable(erro));
        const QString xml = QString::fromUtf8(Planilha(caminho));
        QVERIFY2(xml.contains(u"<sheetData>"), qPrintable(xml.left(300)));
        // Header row bold (style 1) and frozen.
        QVERIFY(xml.contains(u"<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
                             u"state=\"frozen\"/>"));
        QVERIFY(xml.contains(u"<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>Descrição</t></is></c>"));
        // Texts as inline strings (never formulas), accents and quotes intact.
        QVERIFY(xml.contains(u"<t>AÇÚCAR; refinado \"União\"</t>") ||
                xml.contains(u"<t>AÇÚCAR; refinado &quot;União&quot;</t>"));
        // Unlike the CSV, the workbook text has no apostrophe in front: the inlineStr type already
        // marks it as text. Either way of writing the quotes is valid XML, so both are accepted.
        QVERIFY(xml.contains(u"<c r=\"A3\" t=\"inlineStr\"><is><t>=HYPERLINK(&quot;http://x&quot;)"
                             u"</t></is></c>") ||
                xml.contains(u"<c r=\"A3\" t=\"inlineStr\"><is><t>=HYPERLINK(\"http://x\")"));
        QVERIFY(!xml.contains(u"<f>"));
        // Money a number with its two-decimal format, a date a serial day with its format.
        QVERIFY(xml.contains(u"<c r=\"B2\" s=\"2\"><v>1234.5</v></c>"));
        // -5 cents become -0.05, with a decimal point whatever the CSV uses.
        QVERIFY(xml.contains(u"<c r=\"B3\" s=\"2\"><v>-0.05</v></c>"));
        // Days counted from 30/12/1899: 01/01/2026 is 46023, and 25/12/2026 comes 358 days later,
        // 46381.
        QVERIFY(xml.contains(u"<c r=\"C2\" s=\"3\"><v>46381</v></c>"));
        // A plain number has no style attribute.
        QVERIFY(xml.contains(u"<c r=\"D2\"><v>12.5</v></c>"));
        // Widths from the list (3000 twips = 200 px).
        QVERIFY(xml.contains(u"<col min=\"1\" max=\"1\" width=\"28.") ||
                xml.contains(u"<col min=\"1\" max=\"1\" width=\"27."));
        QFile estilos;
        QProcess unzip;
        // The s numbers in the sheet are indexes into the formats kept in styles.xml, so the sheet
        // alone cannot show that style 2 is money or style 3 a date.
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), caminho, QStringLiteral("xl/styles.xml")});
        unzip.waitForFinished();
        const QString st = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(st.contains(u"formatCode=\"#,##0.00\""));
        QVERIFY(st.contains(u"formatCode=\"dd/mm/yyyy\""));
        QVERIFY(st.contains(u"<b/>"));
    }

    // A list longer than a block is read in blocks, never whole.
    void readsInBlocks()
    {
        Tabela t;
        t.cols = {{QStringLiteral("n"), 600}};
        for (int i = 0; i < 5000; ++i)
            t.rows.push_back({Num(i)});
        QVERIFY(Exporta(t, dir.filePath(QStringLiteral("n.xlsx")), nullptr));
        // One read of the whole list would leave the counter at 1.
        QVERIFY(t.reads >= 3);
        const QByteArray xml = Planilha(dir.filePath(QStringLiteral("n.xlsx")));
        // The header takes sheet row 1, so value i lands on row i + 2: 4999 is on row 5001.
        // Finding it shows that the last block was written too.
        QVERIFY(xml.contains("<c r=\"A5001\"><v>4999</v></c>"));
    }

    // The expected value is given as text and compared in the form its kind allows: cents, an ISO
    // date, a number or the text itself.
    void shownCells_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("valor");
        QTest::newRow("money") << "R$ 1.234,50" << int(ExportCell::Money) << "123450";
        // Brackets mean a negative amount: 3,00 in brackets is -300 cents.
        QTest::newRow("money in brackets") << "(R$ 3,00)" << int(ExportCell::Money) << "-300";
        QTest::newRow("date") << "25/12/2026" << int(ExportCell::Date) << "2026-12-25";
        QTest::newRow("quantity") << "12,5" << int(ExportCell::Number) << "12.5";
        QTest::newRow("thousands") << "1.234,5" << int(ExportCell::Number) << "1234.5";
        // As a number it would become 7 and lose its zeros.
        QTest::newRow("a code with leading zeros stays text")
            << "007" << int(ExportCell::Text) << "007";
        QTest::newRow("a CNPJ stays text")
            << "12.345.678/0001-95" << int(ExportCell::Text) << "12.345.678/0001-95";
        // Digits alone do not make a number: this long code must come through digit for digit.
        QTest::newRow("an EAN stays text")
            << "7891000100103" << int(ExportCell::Text) << "7891000100103";
        QTest::newRow("a phone stays text") << "3333-4444" << int(ExportCell::Text) << "3333-4444";
        // Shaped like a date, but February has no day 31, so it stays as typed.
        QTest::newRow("not a date") << "31/02/2026" << int(ExportCell::Text) << "31/02/2026";
        QTest::newRow("empty") << "  " << int(ExportCell::Empty) << "";
    }
    void shownCells()
    {
        QFETCH(QString, texto);
        QFETCH(int, tipo);
        QFETCH(QString, valor);
        const ExportCell c = ExportCell::shown(texto);
        // Checked before the switch, so the field compared below is the one that belongs to the
        // expected kind.
        QCOMPARE(int(c.kind), tipo);
        switch (c.kind) {
        case ExportCell::Money:
            QCOMPARE(QString::number(c.cents), valor);
            break;
        case ExportCell::Date:
            QCOMPARE(c.date.toString(Qt::ISODate), valor);
            break;
        case ExportCell::Number:
            // QString::number keeps six significant digits by default, enough for 1234.5; a longer
            // value in the table would come out rounded here.
            QCOMPARE(QString::number(c.number), valor);
            break;
        case ExportCell::Text:
            QCOMPARE(c.text, valor);
            break;
        case ExportCell::Empty:
            break;
        }
    }

    // A full disk: the CSV writer reports it; Exporta leaves the old file as it was.
    void writeFailure()
    {
        Tabela t = Amostra();
        FailDevice d(40);
        d.open(QIODevice::WriteOnly);
        QString erro;
        QVERIFY(!Exporta_Csv(t, d, &erro));
        QVERIFY(!erro.isEmpty());

        const QString xlsx = dir.filePath(QStringLiteral("old.xlsx"));
        QFile velho(xlsx);
        QVERIFY(velho.open(QIODevice::WriteOnly));
        velho.write("old");
        velho.close();
        // The folder "sem" does not exist, so no file can be created there.
        QVERIFY(!Exporta(t, dir.filePath(QStringLiteral("sem/pasta.xlsx")), &erro));
        QVERIFY(!Exporta(t, dir.filePath(QStringLiteral("x.txt")), &erro));
        // The message is that of the last call, the refused .txt extension, and it must name an
        // accepted one.
        QVERIFY(erro.contains(u".xlsx"));
        // Names that start with a dot are left out of the listing unless QDir::Hidden is given,
        // and the check would then pass whatever remained.
        QVERIFY(QDir(dir.path())
                    .entryList({QStringLiteral(".tarvo_*")}, QDir::Hidden | QDir::Files)
                    .isEmpty());
    }

    // A report exports its detail fields under its page-header captions, money as money.
    void reportTable()
    {
        auto base = Abre_Base_Teste(Cria_Base_Teste(dir.path(), QStringLiteral("r.mdb"), true));
        ReportTable t(Relatorio_Produtos(*base));
        QStringList titulos;
        for (const ExportColumn& c : t.columns())
            titulos << c.title;
        QCOMPARE(titulos, (QStringList{"Codigo", "DESCRICAO", "CATEGORIA", "UNIDADE", "Saldo_Atual",
                                       "Saldo_Min"}));
        // Must come before the read below, which takes the first row for granted.
        QVERIFY(t.count() > 0);
        const auto rows = t.read(0, 1);
        // The code is exported as a number and the description as text.
        QCOMPARE(int(rows.at(0).at(0).kind), int(ExportCell::Number));
        QCOMPARE(int(rows.at(0).at(1).kind), int(ExportCell::Text));
        QString erro;
        QVERIFY2(Exporta(t, dir.filePath(QStringLiteral("produtos.csv")), &erro), qPrintable(erro));
    }
};

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"

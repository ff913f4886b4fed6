// Label sheets: bar codes read back by a real reader (zbarimg) from the PDF page rendered
// by pdftoppm; copies, skipped labels, sheets of tarvo.conf, a receipt's labels.
#include "reports/Etiquetas.h"
#include "support/TestData.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The Code 128 texts zbarimg reads on the first page of the PDF.
QStringList Lidos(const QString& pdf)
{
    // With -singlefile, pdftoppm adds just ".png" to this prefix and no page number, which is why
    // the reader below can name the file directly.
    const QString png = pdf + QStringLiteral("-p");
    // execute() returns only when the program has ended, so the image is complete before zbarimg
    // opens it.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                       QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, png});
    QProcess zbar;
    // All symbologies are switched off first and Code 128 alone is switched on again, so a code of
    // another kind would not be read. With --raw each line is the bare text, without the name of
    // the symbology in front.
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("-q"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                QStringLiteral("-Scode128.enable"), png + QStringLiteral(".png")});
    zbar.waitForFinished(60000);
    QStringList lidos =
        QString::fromUtf8(zbar.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Sorted as text, since the order in which the codes are found is of no interest. Expected
    // lists must be written the same way, with "186" before "25".
    lidos.sort();
    return lidos;
}

// Bar codes per page as laid out, in reading order ("" for none).
QStringList Codigos(ReportDocument& d, int pagina)
{
    // Pages count from 0. Unlike the reader above, this looks at the layout before anything is
    // drawn, so each copy of a label counts.
    QStringList out;
    for (const PlacedShape& s : d.page(pagina).shapes)
        if (!s.barcode.isEmpty())
            out << s.barcode;
    return out;
}

} // namespace

class TestEtiquetas : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Lives for one case, while the directory lasts as long as the test object. PDFs of different
    // cases therefore share a folder and are told apart by name.
    std::unique_ptr<Database> base;

    // Lays out the report, writes it into the temporary directory and returns the path. The report
    // is taken by value because the document takes it over; the fixed date keeps the output
    // independent of the day of the run.
    QString pdf(PreparedReport r, const char* nome, int* paginas = nullptr)
    {
        ReportDocument d(std::move(r), QDate(2026, 12, 26));
        if (paginas)
            *paginas = d.pageCount();
        const QString caminho = dir.filePath(QString::fromLatin1(nome));
        QString erro;
        // A failed write only leaves a warning here. The test then fails at its own comparison,
        // when no bar code can be read from the returned path.
        if (!d.writePdf(caminho, &erro))
            qWarning("%s", qPrintable(erro));
        return caminho;
    }

private slots:
    void init()
    {
        base = Abre_Base_Teste(Cria_Base_Teste(dir.path(), QStringLiteral("e.mdb"), true));
    }
    void cleanup() { base.reset(); }

    void materialsReadBack_data()
    {
        QTest::addColumn<QString>("folha");
        // One row for each sheet format the program offers, so a format added later is tested
        // without a change here.
        for (const Folha_Etiquetas& f : Folhas_Etiquetas())
            QTest::newRow(qPrintable(f.nome)) << f.nome;
    }
    void materialsReadBack()
    {
        QFETCH(QString, folha);
        const auto f = Folha_Etiquetas_Por_Nome(Folhas_Etiquetas(), folha);
        // The lookup gives nothing for an unknown name, so this has to come before f is
        // dereferenced below.
        QVERIFY(f);
        const QString caminho = pdf(Etiquetas_Materiais(*base,
                                                        {{QStringLiteral("1")},
                                                         {QStringLiteral("25")},
                                                         {QStringLiteral("186")},
                                                         {QStringLiteral("9999")}},
                                                        *f),
                                    "m.pdf");
        // An unknown code gives no label.
        QCOMPARE(Lidos(caminho), (QStringList{"1", "186", "25"}));
        // The bar codes carry only the material code, so the printed text is read separately. It
        // has to keep its accents, and the location must appear with its prefix.
        QProcess texto;
        texto.start(QStringLiteral("pdftotext"), {caminho, QStringLiteral("-")});
        texto.waitForFinished();
        const QString t = QString::fromUtf8(texto.readAllStandardOutput());
        QVERIFY2(t.contains(u"Água sanitária 1 litro"), qPrintable(t));
        QVERIFY(t.contains(u"LT - Rua B, prateleira 8"));
    }

    void locationsReadBack()
    {
        const auto f = Folhas_Etiquetas().front();
        // The third location is empty and must produce no bar code: the reader is expected to find
        // just the other two.
        const QString caminho =
            pdf(Etiquetas_Locais({QStringLiteral("RUA-B-12"), QStringLiteral("Depósito 2"), {}}, f),
                "l.pdf");
        // zbar reads no Latin-1 extension of Code 128: the bar code carries the text without
        // accents, the label shows it as written.
        QCOMPARE(Lidos(caminho), (QStringList{"Deposito 2", "RUA-B-12"}));
    }

    // Copies fill the sheets in order; labels already used on the first sheet are skipped.
    void copiesAndSkip()
    {
        const auto f =
            *Folha_Etiquetas_Por_Nome(Folhas_Etiquetas(), QStringLiteral("A4 3x7 63,5x38,1"));
        int paginas = 0;
        // Twenty copies of material 1 and three of material 2, with the first two places of the
        // first sheet left free.
        PreparedReport r =
            Etiquetas_Materiais(*base, {{QStringLiteral("1"), 20}, {QStringLiteral("2"), 3}}, f, 2);
        ReportDocument d(std::move(r), QDate(2026, 12, 26));
        paginas = d.pageCount();
        QCOMPARE(paginas, 2); // 2 skipped + 23 labels on sheets of 21
        // The first sheet has 21 places less the 2 skipped, so 19 copies of material 1 fit. The
        // twentieth opens the second sheet, followed by the three of material 2.
        const QStringList p1 = Codigos(d, 0);
        QCOMPARE(p1.size(), 19);
        QCOMPARE(p1.count(QStringLiteral("1")), 19);
        QCOMPARE(Codigos(d, 1), (QStringList{"1", "2", "2", "2"}));
        // Three equal labels on one page are read back as a single code, because zbarimg reports a
        // repeated text once.
        const QString caminho =
            pdf(Etiquetas_Materiais(*base, {{QStringLiteral("2"), 3}}, f, 2), "s.pdf");
        QCOMPARE(Lidos(caminho), QStringList{"2"});
    }

    void sheetsOfTheSettings()
    {
        const QString conf = dir.filePath(QStringLiteral("tarvo.conf"));
        QFile c(conf);
        QVERIFY(c.open(QIODevice::WriteOnly));
        // The first two numbers are the columns and rows and the third is the label's width, with
        // a decimal comma. "Torta" has a letter among its numbers, and two columns of 120 mm need
        // 240 mm where an A4 page has 210, so both must be turned down.
        c.write("[etiquetas]\n"
                "Pimaco A4356=3 11 63,5 25,4 7,2 8,8 2,5 0\n"
                "Grande=2 2 100 140 5 5 0 5\n"
                "Torta=2 x 3\n"
                "Larga demais=2 1 120 50 0 0 0 0\n");
        c.close();
        QStringList avisos;
        const auto folhas = Folhas_Etiquetas(conf, &avisos);
        // Each bad entry gives a warning of its own and doesn't stop the good ones from loading.
        // The warnings come in the order of the names, not in that of the file.
        QVERIFY2(avisos.size() == 2, qPrintable(avisos.join(u"\n")));
        QVERIFY(avisos[0].startsWith(u"etiquetas/Larga demais: as colunas não cabem"));
        QVERIFY(avisos[1].startsWith(u"etiquetas/Torta: "));
        // The name is given in lower case on purpose: the lookup must ignore case.
        const auto p = Folha_Etiquetas_Por_Nome(folhas, QStringLiteral("pimaco a4356"));
        QVERIFY(p);
        // 3 columns by 11 rows.
        QCOMPARE(p->porFolha(), 33);
        QCOMPARE(p->largura, 63.5);
        const auto g = *Folha_Etiquetas_Por_Nome(folhas, QStringLiteral("Grande"));
        // "Grande" holds 2 by 2 labels, so five copies need a second sheet, while the four copies
        // printed next fill exactly one.
        ReportDocument d(Etiquetas_Materiais(*base, {{QStringLiteral("1"), 5}}, g), QDate());
        QCOMPARE(d.pageCount(), 2);
        QCOMPARE(Lidos(pdf(Etiquetas_Materiais(*base, {{QStringLiteral("186"), 4}}, g), "g.pdf")),
                 QStringList{"186"});
    }

    // A receipt: one label a line, or one per whole unit received (at least one).
    void receipt()
    {
        // Three lines of the same receipt, with a whole quantity, one below a whole unit and
        // another whole one. They go in as text, the way a user types them.
        for (const auto& [mat, qtd] : {std::pair{"1", "3"}, {"2", "0,5"}, {"25", "2"}})
            base->Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_INC"),
                                   {{QStringLiteral("pnota_fiscal"), QStringLiteral("777")},
                                    {QStringLiteral("PCod_produto"), QString::fromLatin1(mat)},
                                    {QStringLiteral("PQUANTIDADE"), QString::fromLatin1(qtd)}},
                                   Run::Action);
        const auto porLinha = Etiquetas_Da_Nota(*base, QStringLiteral("777"), false);
        const auto porUnidade = Etiquetas_Da_Nota(*base, QStringLiteral("777"), true);
        QCOMPARE(porLinha.size(), size_t(3));
        QStringList u;
        for (const Etiqueta_Material& e : porUnidade)
            u << QStringLiteral("%1x%2").arg(e.codigo).arg(e.copias);
        // Each entry reads as code x copies: 3 units give three labels, 0,5 is raised to one and 2
        // give two. The units become a copy count within one entry, so there are still three
        // entries.
        QCOMPARE(u, (QStringList{"1x3", "2x1", "25x2"}));
        // A receipt number without lines gives an empty list.
        QVERIFY(Etiquetas_Da_Nota(*base, QStringLiteral("778"), true).empty());
    }
};

QTEST_MAIN(TestEtiquetas)
#include "tst_etiquetas.moc"

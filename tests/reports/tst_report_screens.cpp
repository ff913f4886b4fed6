// The report screens: the preview, the launcher and the registration statistics,
// driven headless over real data files.
#include "ReportTest.h"

#include "reports/screens/Frm_Auditoria.h"
#include "reports/screens/Frm_Rels.h"
#include "reports/screens/Registro_Relatorios.h"
#include "reports/screens/ReportPageView.h"
#include "reports/screens/ReportPreview.h"
#include "support/FakeServices.h"
#include "toolkit/DateBox.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

using namespace ReportTest;

namespace {

// Looks the control up by object name and by type, through the whole widget tree. A missing
// control stops the test program with qFatal, because QVERIFY needs a function that returns void;
// callers may therefore use the pointer without a null check.
template <class T> T* Controle(QWidget& tela, const QString& nome)
{
    T* c = tela.findChild<T*>(nome);
    if (!c)
        qFatal("no control %s", qPrintable(nome));
    return c;
}

// Gives one entry for each placed text, in page order. contains() on the result matches a whole
// entry and not part of one, so "Material 000" must have been placed as a text of its own.
QStringList Textos(const ReportPage& p)
{
    QStringList out;
    for (const PlacedText& t : p.texts)
        out << t.text;
    return out;
}

// Fires the action directly, found by its object name, so no mouse position or menu is involved.
// An unknown name ends the run in Controle.
void Aciona(QWidget& tela, const QString& acao)
{
    Controle<QAction>(tela, acao)->trigger();
}

} // namespace

// Qt Test runs each private slot as a test, with init() before it and cleanup() after it, also for
// each row of a _data slot. The tests share only t, which is built anew each time, so dropped
// tables and recorded messages do not reach the next test.
class TestReportScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    // Valid only between init() and cleanup(), while t holds a context.
    Database& base() { return *t->ctx.Base; }

    // Opens a registered screen; the script gets it shown.
    int Abre(const QString& nome, const std::function<void(QDialog&)>& passo,
             const ScreenService::Setup& setup = {})
    {
        // The script is stored in t->screens, so it holds its own copy of passo. The step usually
        // captures locals of the test by reference, so it may run only while that test is running.
        // Events are processed after show() so that work queued by showing is done before the step
        // looks at the screen. A QVERIFY that fails inside the step leaves the step only; the test
        // goes on after Abre.
        t->screens.scripts[nome] = [passo](QDialog& d) {
            d.show();
            QCoreApplication::processEvents();
            passo(d);
            return d.result();
        };
        return t->screens.open(nome, t->ctx, nullptr, setup);
    }

private slots:
    void init()
    {
        // The order matters: the screens are registered into the screen service of the context
        // just made.
        t = std::make_unique<TestContext>();
        t->withDatabase();
        Registra_Relatorios(t->screens);
    }
    void cleanup() { t.reset(); }

    void registrados()
    {
        // Stops at the first name that is not registered and prints it. The names are spelled with
        // differing case, as the callers use them.
        for (const char* nome : {"Frm_Rels", "Frm_Auditoria", "Dr_Produtos", "Dr_Fornecedores",
                                 "Dr_funcionarios", "DR_PEDIDO"})
            QVERIFY2(t->screens.has(QString::fromLatin1(nome)), nome);
    }

    void lancador()
    {
        Frm_Rels tela(t->ctx);
        QCOMPARE(tela.windowTitle(), QString("Relatórios"));
        // The hint combines the minimise and the maximise bit, so the check fails if either of
        // them is set.
        QVERIFY(!(tela.windowFlags() & Qt::WindowMinMaxButtonsHint));
        auto* produtos = Controle<QPushButton>(tela, "Command4");
        auto* funcionarios = Controle<QPushButton>(tela, "Command1");
        auto* fornecedores = Controle<QPushButton>(tela, "Command3");
        QCOMPARE(produtos->text(), QString("Produtos"));
        QCOMPARE(funcionarios->text(), QString("Funcionários"));
        QCOMPARE(fornecedores->text(), QString("Fornecedores"));
        tela.show();
        // Positions are compared after show(), since widgets may not have their final geometry
        // before that.
        QVERIFY(produtos->y() < funcionarios->y() && funcionarios->y() < fornecedores->y());
        produtos->click();
        funcionarios->click();
        fornecedores->click();
        // The service records the names in click order, so this checks both which button opens
        // which report and that each click opens one screen only.
        QCOMPARE(t->screens.opened,
                 QStringList({"Dr_Produtos", "Dr_funcionarios", "Dr_Fornecedores"}));
        // Esc closes the launcher as a rejected dialog, unlike the statistics screen, which stays
        // open.
        QTest::keyClick(&tela, Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        QCOMPARE(tela.result(), int(QDialog::Rejected));
    }

    // The preview: modal, maximised, "DataReport1"; pages turned and zoomed; the rows
    // read when it is shown.
    void previa()
    {
        {
            // All rows go in under one transaction, committed before the preview opens and reads
            // them.
            Transaction tr(base());
            // The number is padded to three digits, 7 giving "Material 007", so text order and
            // insertion order agree: 000 comes first and 119 last.
            for (int i = 0; i < 120; ++i)
                Material(base(), QStringLiteral("Material %1").arg(i, 3, 10, QChar(u'0')));
            tr.commit();
        }
        // Set inside the step; without it a screen that never ran its script would pass, since the
        // checks in the step would be skipped.
        bool visto = false;
        Abre("Dr_Produtos", [&](QDialog& d) {
            // A cast to a reference throws if the registered screen is not a ReportPreview.
            auto& p = dynamic_cast<ReportPreview&>(d);
            visto = true;
            QCOMPARE(p.windowTitle(), QString("DataReport1"));
            QVERIFY(p.isModal());
            QVERIFY(p.windowState() & Qt::WindowMaximized);
            QVERIFY(p.document());
            QCOMPARE(p.document()->rowCount(), 120);
            const int paginas = p.document()->pageCount();
            // With at least three pages, the second is neither the first nor the last, which the
            // steps below depend on.
            QVERIFY(paginas >= 3);
            QCOMPARE(p.currentPage(), 0);
            QVERIFY(Textos(p.view().page()).contains("Relatório de Materiais"));
            QVERIFY(Textos(p.view().page()).contains("Material 000"));
            Aciona(p, "Próxima");
            QCOMPARE(p.currentPage(), 1);
            // The report title stands on the first page only, while the column label is found on
            // the second page too.
            QVERIFY(!Textos(p.view().page()).contains("Relatório de Materiais"));
            QVERIFY(Textos(p.view().page()).contains("DESCRICAO:"));
            Aciona(p, "Última");
            QCOMPARE(p.currentPage(), paginas - 1);
            QVERIFY(Textos(p.view().page()).contains("Material 119"));
            // Turning past the last page leaves the page as it is; "Anterior" on the first page
            // below does the same.
            Aciona(p, "Próxima");
            QCOMPARE(p.currentPage(), paginas - 1);
            // The spin box counts from 1 and currentPage() from 0, so 2 selects page index 1.
            Controle<QSpinBox>(p, "Pagina")->setValue(2);
            QCOMPARE(p.currentPage(), 1);
            Aciona(p, "Primeira");
            QCOMPARE(p.currentPage(), 0);
            Aciona(p, "Anterior");
            QCOMPARE(p.currentPage(), 0);
            p.setZoomEntry(4); // 100 %
            QCOMPARE(p.view().zoom(), 1.0);
            // Measured at 100 %, before the zoom changes. The check at 200 % asks only for more
            // than one and a half times this width, for example over 1200 from 800, not for an
            // exact double.
            const int largura = p.view().width();
            p.setZoomEntry(6); // 200 %
            QVERIFY(p.view().width() > largura * 3 / 2);
            Aciona(p, "Fechar");
            QVERIFY(!p.isVisible());
        });
        QVERIFY(visto);
        QVERIFY(t->messages.boxes.empty());
    }

    // Printing: on a printer of another resolution the pages read as the PDF does; a page
    // range and the page on screen print those pages only.
    void impressao()
    {
        {
            Transaction tr(base());
            for (int i = 0; i < 120; ++i)
                Material(base(), QStringLiteral("Material %1").arg(i, 3, 10, QChar(u'0')));
            tr.commit();
        }
        Abre("Dr_Produtos", [&](QDialog& d) {
            auto& p = dynamic_cast<ReportPreview&>(d);
            const int paginas = p.document()->pageCount();
            QVERIFY(paginas >= 3);
            const QString total = QString::number(paginas);
            const QString pdf = t->folder + "/lista.pdf";
            QVERIFY(p.saveAs(pdf));
            // Prints to a PDF and returns its text. Each call uses a new printer and writes the
            // same file again, so the text is read before the next call. The bounds count from 1
            // and matter only for PageRange; the other ranges pass 0, 0.
            auto imprime = [&](QPrinter::PrintRange faixa, int de, int ate) {
                QPrinter impressora(QPrinter::HighResolution);
                impressora.setOutputFormat(QPrinter::PdfFormat);
                impressora.setOutputFileName(t->folder + "/impresso.pdf");
                impressora.setPrintRange(faixa);
                impressora.setFromTo(de, ate);
                p.print(impressora);
                return Texto_Pdf(t->folder + "/impresso.pdf");
            };
            // Word for word (the spacing pdftotext guesses may differ by a blank).
            const QRegularExpression branco(QStringLiteral("\\s+"));
            QCOMPARE(imprime(QPrinter::AllPages, 0, 0).split(branco, Qt::SkipEmptyParts),
                     Texto_Pdf(pdf).split(branco, Qt::SkipEmptyParts));
            const QString faixa = imprime(QPrinter::PageRange, 2, 3);
            // The extracted text carries one form feed for each page, so two of them mean two
            // printed pages.
            QCOMPARE(faixa.count(u'\f'), 2);
            QVERIFY(!faixa.contains("Relatório de Materiais"));
            // The printed pages keep their number and total from the whole document: with 4 pages,
            // the range 2 to 3 reads "2/ 4" and "3/ 4". The \b keeps "2/" from matching the end of
            // "12/".
            QVERIFY(faixa.contains(QRegularExpression(QStringLiteral("\\b2/ %1").arg(total))));
            QVERIFY(faixa.contains(QRegularExpression(QStringLiteral("\\b3/ %1").arg(total))));
            QVERIFY(!faixa.contains(QRegularExpression(QStringLiteral("\\b1/ %1").arg(total))));
            // CurrentPage takes its page from the screen, so the preview is turned to the last
            // page first; "Material 119" then shows that the right one was printed.
            Aciona(p, "Última");
            const QString atual = imprime(QPrinter::CurrentPage, 0, 0);
            QCOMPARE(atual.count(u'\f'), 1);
            QVERIFY(atual.contains("Material 119"));
        });
        QVERIFY(t->messages.boxes.empty());
    }

    // The order screen hands the number over as the property "pedido"; the preview
    // reads it when shown and saves the document as a PDF.
    void pedidoPelaPropriedade()
    {
        Fornecedor(base(), QStringLiteral("Papelaria Central"));
        Material(base(), QStringLiteral("Caneta azul"));
        Linha(base(), Pedido{31, 1, true}, 1, QStringLiteral("4"));
        // The blank in the name also tests that saving and reading work with such a path.
        const QString arquivo = t->folder + "/pedido 31.pdf";
        QString sugerido;
        Abre(
            "DR_PEDIDO",
            [&](QDialog& d) {
                auto& p = dynamic_cast<ReportPreview&>(d);
                QVERIFY(p.document());
                const QStringList textos = Textos(p.view().page());
                QVERIFY(textos.contains("Orcamento"));
                QVERIFY(textos.contains("31"));
                QVERIFY(textos.contains("Caneta azul"));
                // Stands in for the file dialog, which would wait for a user. It must be set
                // before "Salvar PDF" is triggered; it notes the suggested name and answers with
                // the path to write.
                p.chooseFile = [&](QWidget*, const QString& s) {
                    sugerido = s;
                    return arquivo;
                };
                Aciona(p, "Salvar PDF");
            },
            [](QDialog& d) { d.setProperty("pedido", 31); });
        // sugerido starts empty, so this also shows that the preview did ask for a file name.
        QVERIFY(sugerido.endsWith(".pdf"));
        const QString texto = Texto_Pdf(arquivo);
        QVERIFY2(Em_Ordem(texto, {"Nº do pedido: 31", "Pedido de Orcamento", "Caneta azul",
                                  "Atenciosamente,"}),
                 qPrintable(texto));
        QVERIFY(t->messages.boxes.empty());
    }

    // An order without lines still gives a document: one page with a notice, and no message box.
    // The number is passed here as a string and in the test before as an int, so the preview must
    // read both.
    void pedidoNaoGravado()
    {
        Abre(
            "DR_PEDIDO",
            [&](QDialog& d) {
                auto& p = dynamic_cast<ReportPreview&>(d);
                QVERIFY(p.document());
                QCOMPARE(p.document()->pageCount(), 1);
                QVERIFY(Textos(p.view().page()).contains("Nenhum item gravado para o pedido 77."));
            },
            [](QDialog& d) { d.setProperty("pedido", QStringLiteral("77")); });
        QVERIFY(t->messages.boxes.empty());
    }

    // A database error is shown and the preview closes; the program goes on.
    void erroDaBase()
    {
        // Dropped before the preview opens, so that its read on showing fails.
        base().Executa(QStringLiteral("DROP TABLE fornecedor"));
        Abre("Dr_Fornecedores", [&](QDialog& d) {
            auto& p = dynamic_cast<ReportPreview&>(d);
            QVERIFY(!p.document());
            // Closing may happen in a later turn of the event loop, so this keeps processing
            // events until the preview is hidden or the wait runs out.
            QTRY_VERIFY(!p.isVisible());
        });
        QCOMPARE(t->messages.boxes.size(), size_t(1));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QString("Tarvo"));
        // The error must not have asked the program to end.
        QCOMPARE(t->system.ended, 0);
    }

    // The averages are 480, the minutes in the 8 h shown in Label5, divided by the materials of
    // the day, with three decimals and a comma: 480 / 7 = 68,571 and 480 / 1 = 480,000. With no
    // material nothing is divided and plain "0" is expected.
    void estatistica_data()
    {
        QTest::addColumn<int>("naData");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("media");
        QTest::newRow("sete") << 7 << "7"
                              << "68,571";
        QTest::newRow("um") << 1 << "1"
                            << "480,000";
        QTest::newRow("nenhum") << 0 << "0"
                                << "0";
    }
    void estatistica()
    {
        QFETCH(int, naData);
        QFETCH(QString, total);
        QFETCH(QString, media);
        // The first material has neither balance nor location, so grid row 1 checks how nulls are
        // shown, even when it is the only row.
        for (int i = 0; i < naData; ++i)
            Material(base(), QStringLiteral("Novo %1").arg(i), i == 0 ? QVariant() : QVariant(i),
                     QStringLiteral("21/12/2026"), QStringLiteral("Limpeza"),
                     i == 0 ? QVariant() : QVariant(QStringLiteral("B%1").arg(i)));
        // These three have another date: they count in the overall total but not for the day or in
        // the grid. For "sete" that makes 7 of the day and 10 in all.
        for (int i = 0; i < 3; ++i)
            Material(base(), QStringLiteral("Antigo %1").arg(i), 5, QStringLiteral("01/12/2026"));
        Frm_Auditoria tela(t->ctx);
        QCOMPARE(tela.windowTitle(), QString("Analise de produção"));
        auto* data = Controle<DateBox>(tela, "Txt_data");
        auto* grid = Controle<Grid>(tela, "Grid1");
        auto* naDataLbl = Controle<QLabel>(tela, "Lbl_Total_Data");
        auto* mediaLbl = Controle<QLabel>(tela, "Lbl_Media");
        auto* todosLbl = Controle<QLabel>(tela, "LBL_total_cadastrado");
        // Nothing is searched on construction; the labels start at "0" until the button is
        // clicked.
        QCOMPARE(naDataLbl->text(), QString("0"));
        QCOMPARE(mediaLbl->text(), QString("0"));
        QCOMPARE(todosLbl->text(), QString("0"));
        QCOMPARE(Controle<QLabel>(tela, "Label5")->text(), QString("8 h"));
        data->setText(QStringLiteral("21/12/2026"));
        // Twice in a row: the grid starts again from row 1.
        for (int vez = 0; vez < 2; ++vez) {
            Controle<PictureButton>(tela, "BT_Localiza")->click();
            QCOMPARE(naDataLbl->text(), total);
            QCOMPARE(mediaLbl->text(), media);
            QCOMPARE(todosLbl->text(), QString::number(naData + 3));
            // Row 0 holds the headings, so seven materials make eight rows.
            QCOMPARE(grid->Rows(), 1 + naData);
            QCOMPARE(grid->Cols(), 4);
            QCOMPARE(grid->TextMatrix(0, 0), QString("Material"));
            QCOMPARE(grid->TextMatrix(0, 2), QString("Saldo atual"));
            QCOMPARE(grid->TextMatrix(0, 3), QString("Localização"));
            QCOMPARE(grid->ColWidth(1), 1500);
            if (naData > 0) {
                QCOMPARE(grid->TextMatrix(1, 0), QString("Novo 0"));
                QCOMPARE(grid->TextMatrix(1, 1), QString("Limpeza"));
                // QCOMPARE treats a null and an empty QString as equal, so an empty cell passes.
                QCOMPARE(grid->TextMatrix(1, 2), QString()); // null balance
                QCOMPARE(grid->TextMatrix(1, 3), QString()); // null location
                QCOMPARE(grid->TextMatrix(naData, 0), QStringLiteral("Novo %1").arg(naData - 1));
            }
        }
        QVERIFY(t->messages.boxes.empty());
    }

    // An impossible date is refused and a read that fails is shown: either way the
    // grid and the counts of the search before are gone.
    void estatisticaRecusada_data()
    {
        // An empty mensagem means that the text of the box is not compared; for the failed read
        // only the number of boxes is checked.
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("falha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("31 February")
            << QStringLiteral("31/02/2026") << false << QStringLiteral("Data inválida !!!");
        QTest::newRow("two-digit year")
            << QStringLiteral("1/2/26") << false << QStringLiteral("Data inválida !!!");
        QTest::newRow("read fails") << QStringLiteral("22/12/2026") << true << QString();
    }
    void estatisticaRecusada()
    {
        QFETCH(QString, data);
        QFETCH(bool, falha);
        QFETCH(QString, mensagem);
        Material(base(), QStringLiteral("De hoje"), 1, QStringLiteral("22/12/2026"));
        Frm_Auditoria tela(t->ctx);
        auto* grid = Controle<Grid>(tela, "Grid1");
        // A first search that succeeds, with the empty field taken as today, fills the grid.
        // Without it the checks at the end could not tell a cleared grid from one never filled.
        Controle<PictureButton>(tela, "BT_Localiza")->click();
        QCOMPARE(grid->TextMatrix(1, 0), QString("De hoje"));
        // The table goes only now, after the first search, so that just the second read fails.
        if (falha)
            base().Executa(QStringLiteral("DROP TABLE produtos"));
        Controle<DateBox>(tela, "Txt_data")->setText(data);
        Controle<PictureButton>(tela, "BT_Localiza")->click();
        // Exactly one box also shows that the first search reported nothing.
        QCOMPARE(int(t->messages.boxes.size()), 1);
        if (!mensagem.isEmpty())
            QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        // Only the heading row is left, with its text still in place.
        QCOMPARE(grid->Rows(), 1);
        QCOMPARE(grid->TextMatrix(0, 0), QString("Material"));
        QCOMPARE(Controle<QLabel>(tela, "Lbl_Total_Data")->text(), QString("0"));
        QCOMPARE(Controle<QLabel>(tela, "LBL_total_cadastrado")->text(), QString("0"));
    }

    // An empty date field means today, written into the field.
    void estatisticaDeHoje()
    {
        // The test context's today is 22/12/2026, so this material is found without typing a date.
        Material(base(), QStringLiteral("De hoje"), 1, QStringLiteral("22/12/2026"));
        Frm_Auditoria tela(t->ctx);
        Controle<PictureButton>(tela, "BT_Localiza")->click();
        QCOMPARE(Controle<DateBox>(tela, "Txt_data")->Text(), QString("22/12/2026"));
        QCOMPARE(Controle<QLabel>(tela, "Lbl_Total_Data")->text(), QString("1"));
        QCOMPARE(Controle<Grid>(tela, "Grid1")->TextMatrix(1, 0), QString("De hoje"));
    }

    // The tooltips name F1 and Esc, but only the buttons act.
    void estatisticaSoPelosBotoes()
    {
        Material(base(), QStringLiteral("De hoje"), 1, QStringLiteral("22/12/2026"));
        Frm_Auditoria tela(t->ctx);
        tela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tela));
        // A material of today exists, so a search started by F1 would turn the label to "1"; it
        // must stay "0".
        QTest::keyClick(&tela, Qt::Key_F1);
        QCOMPARE(Controle<QLabel>(tela, "Lbl_Total_Data")->text(), QString("0"));
        QTest::keyClick(&tela, Qt::Key_Escape);
        QVERIFY(tela.isVisible());
        QCOMPARE(Controle<PictureButton>(tela, "BT_Sair")->toolTip(), QString("Sair (ESC)"));
        Controle<PictureButton>(tela, "BT_Sair")->click();
        QVERIFY(!tela.isVisible());
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestReportScreens)
#include "tst_report_screens.moc"

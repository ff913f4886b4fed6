// The layout of the four reports as a pure function: which text lands where on
// which page, for one page and for many.
#include "ReportTest.h"

#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/ReportLayouts.h"
#include "reports/RowsReportData.h"
#include "reports/TextFit.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

namespace {

// Both the plan and the layout get this same height, and the tests compute their page limits from
// it, so a page planned with one height is not laid out with another.
constexpr int Corpo = 15000; // twips of report per page in these tests

// Filled by position with brace lists, so the order of the members matters: definition, field
// names, rows, values. The field names must stand in the same order as the cells of a row, because
// a row carries no names of its own.
struct Layout {
    ReportDefinition def;
    QStringList fields;
    std::vector<QVariantList> rows;
    QVariantMap values;
    // Last, with a default, so the brace lists can leave it out. The tests expect its long form,
    // "terça-feira, 22 de dezembro de 2026", so the two change together.
    QDate date = QDate(2026, 12, 22);

    // Plans all the pages first and lays them out afterwards, because every page may print the
    // total and the total is known once the plan is complete. One TextFit serves all the pages of
    // a call.
    std::vector<ReportPage> pages()
    {
        TextFit fit;
        const auto plan = ReportLayout::paginate(def, Corpo, int(rows.size()));
        PageValues v{date, int(plan.size()), values};
        std::vector<ReportPage> out;
        for (size_t i = 0; i < plan.size(); ++i) {
            // The layout gets a copy of just this page's rows, so it counts them from zero. With
            // no rows the slice is begin() to begin(), an empty vector, and the page is still laid
            // out.
            const auto first = rows.begin() + plan[i].firstRow;
            std::vector<QVariantList> page(first, first + plan[i].rows);
            out.push_back(
                ReportLayout::layout(def, plan[i], int(i) + 1, Corpo, v, fields, page, fit));
        }
        return out;
    }
};

// Matches the whole text exactly and returns the first hit in the order of the page's list, which
// need not be the topmost. The pointer goes into the page's own vector, so the page must outlive
// it; null means the text is not there.
const PlacedText* Acha(const ReportPage& p, const QString& text)
{
    for (const PlacedText& t : p.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

// Each comparison adds 0 or 1, so a text printed twice by mistake shows up as 2, which Acha could
// not tell from 1.
int Conta(const ReportPage& p, const QString& text)
{
    int n = 0;
    for (const PlacedText& t : p.texts)
        n += t.text == text;
    return n;
}

// The texts in one column (left edge), top to bottom.
QStringList Coluna(const ReportPage& p, int left)
{
    // Pointers are sorted instead of copies of the texts; they stay valid because the page is
    // const here and outlives the call.
    std::vector<const PlacedText*> found;
    for (const PlacedText& t : p.texts)
        if (t.rect.left() == left)
            found.push_back(&t);
    // The order of the page's list is not relied on. Two texts with the same left and the same top
    // would come out in no fixed order, so this suits columns with one text per line.
    std::sort(found.begin(), found.end(),
              [](auto* a, auto* b) { return a->rect.top() < b->rect.top(); });
    QStringList out;
    for (auto* t : found)
        out << t->text;
    return out;
}

// The number in the name is padded to four digits so that sorting as text equals row order:
// "Material 0010" comes after "Material 0009", which would fail without the zeros. This holds up
// to 9999 rows. Row 1 is 1, "Material 0001", "Categoria", "UN", 11.0, 2.5.
Layout Produtos(int n)
{
    Layout l{Layout_Produtos(),
             {"COD_MAT", "DESCRICAO", "CATEGORIA", "UNIDADE", "Saldo_Atual", "Saldo_Min"},
             {},
             {}};
    for (int i = 1; i <= n; ++i)
        l.rows.push_back({i, QStringLiteral("Material %1").arg(i, 4, 10, QChar(u'0')),
                          QStringLiteral("Categoria"), QStringLiteral("UN"), 10.0 + i, 2.5});
    return l;
}

// The names are padded as in Produtos, so the same sorted check works on them.
Layout Fornecedores(int n)
{
    Layout l{Layout_Fornecedores(), {"cod_forne", "razao", "FANTASIA"}, {}, {}};
    for (int i = 1; i <= n; ++i)
        l.rows.push_back({i, QStringLiteral("Fornecedor %1").arg(i, 4, 10, QChar(u'0')), "F"});
    return l;
}

// Codes start at 101, apart from the row numbers, and the last field is an empty string, not a
// null.
Layout Funcionarios(int n)
{
    Layout l{Layout_Funcionarios(), {"Cod_Func", "nome", "PROFISSAO", "apelido"}, {}, {}};
    for (int i = 1; i <= n; ++i)
        l.rows.push_back({100 + i, QStringLiteral("Funcionário %1").arg(i, 4, 10, QChar(u'0')),
                          "Almoxarife", ""});
    return l;
}

// Quantities are doubles, as 1.0, and are expected to print as "1". Here the header and closing
// texts come from the values looked up by name, not from the rows.
Layout Pedido(int n)
{
    Layout l{Layout_Pedido(), {"QUANTIDADE", "UNIDADE", "DESCRICAO"}, {}, {}};
    for (int i = 1; i <= n; ++i)
        l.rows.push_back({double(i), "UN", QStringLiteral("Item %1").arg(i, 4, 10, QChar(u'0'))});
    // Typed values on purpose: the date is a QDate and must come out as 20/12/2026, and the number
    // is an int.
    l.values = {{"Tipo", "Compra"},
                {"pedido", 42},
                {"data_pedido", QDate(2026, 12, 20)},
                {"razao", "Papelaria Central Ltda"},
                {"Cond_Pgto", "30 dias"},
                {"Prazo_Entrega", "10 dias"},
                {"ipi", "5%"},
                {"Solicitante", "Maria"}};
    return l;
}

// Texts that shaping may get wrong: marks, letters from stand-in fonts, right to left, ligatures.
const std::vector<std::pair<const char*, QString>>& Textos_Dificeis()
{
    // Built once, at the first call, and kept to the end of the program, so callers may hold the
    // reference. The marks are written as escapes to keep letter and mark as separate code points;
    // typed directly they could be merged into one accented letter and the case would test nothing
    // new.
    static const std::vector<std::pair<const char*, QString>> textos = {
        {"acentos", QStringLiteral("AÇÚCAR REFINADO ÀS ÉPOCAS")},
        {"marcas combinadas", QStringLiteral("A\u0301C\u0327U\u0301CAR E\u0300")},
        {"fora do plano básico", QStringLiteral("caixa \U0001F4E6 de parafusos")},
        {"hebraico e latim", QStringLiteral("\u05E9\u05DC\u05D5\u05DD abc 12")},
        {"árabe", QStringLiteral("\u0645\u0631\u062D\u0628\u0627 x")},
        {"chinês", QStringLiteral("\u4E2D\u6587 texto")},
        {"ligaduras", QStringLiteral("fio fluxo offline ffi")},
        {"espaços nas pontas", QStringLiteral("  Fita  ")},
        {"longo", QStringLiteral("Parafuso sextavado de aço inoxidável com porca e "
                                 "arruela, rosca métrica M12, caixa com cem")},
    };
    return textos;
}

// One page painted into a PDF as the report engine paints it.
void Escreve_Pdf(const ReportPage& page, const QString& path)
{
    QPdfWriter pdf(path);
    // 1440 dots per inch makes one device unit one twip, the unit of the page's rectangles. It is
    // set before the painter opens the device.
    pdf.setResolution(1440);
    pdf.setPageLayout(ReportDocument::pageLayout());
    // Declared after the writer, so it is destroyed first and finishes painting while its device
    // still exists. The file is complete when the function returns.
    QPainter p(&pdf);
    p.scale(pdf.logicalDpiX() / 1440.0, pdf.logicalDpiY() / 1440.0);
    ReportDocument::paint(p, page);
}

} // namespace

// Qt Test runs the private slots one by one, and a slot with the suffix _data fills the table its
// namesake reads with QFETCH. The class has no fields: each test builds its own rows, so the tests
// can be run alone or reordered.
class TestReportLayout : public QObject {
    Q_OBJECT

private slots:
    void listas_data()
    {
        // Names and types here must match the QFETCH lines of the tests that read the table, or
        // the fetch aborts the test.
        QTest::addColumn<int>("relatorio");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("cabecalho");
        QTest::addColumn<int>("colunaNome"); // left of the detail field with the name
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<int>("numero"); // left of "%p"
        // The first number picks the report in the tests: 0 is Produtos, 1 Fornecedores, 2
        // Funcionarios. The positions are twips from the layout definitions, so moving a field
        // there means changing it here.
        QTest::newRow("materiais") << 0 << "Relatório de Materiais"
                                   << "DESCRICAO:" << 1035 << "Material 0001" << 9528;
        QTest::newRow("fornecedores") << 1 << "Relatório de Fornecedores"
                                      << "Razao:" << 960 << "Fornecedor 0001" << 10200;
        QTest::newRow("funcionarios") << 2 << "Relatório de Funcionários"
                                      << "NOME:" << 1650 << "Funcionário 0001" << 9585;
    }

    // One page: title, date, captions, rows in order and "1 / 1" at the bottom right.
    void listas()
    {
        QFETCH(int, relatorio);
        QFETCH(QString, titulo);
        QFETCH(QString, cabecalho);
        QFETCH(int, colunaNome);
        QFETCH(QString, primeiro);
        QFETCH(int, numero);
        Layout l = relatorio == 0   ? Produtos(5)
                   : relatorio == 1 ? Fornecedores(5)
                                    : Funcionarios(5);
        // Kept in a variable because the page reference and all the PlacedText pointers below
        // point into it.
        const auto pages = l.pages();
        QCOMPARE(pages.size(), size_t(1));
        const ReportPage& p = pages[0];
        QVERIFY(Acha(p, titulo));
        QVERIFY(Acha(p, "terça-feira, 22 de dezembro de 2026"));
        QVERIFY(Acha(p, cabecalho));
        QStringList nomes = Coluna(p, colunaNome);
        // The caption stands at the same left edge as the names, so the column holds six texts for
        // five rows until it is taken out.
        nomes.removeAll(cabecalho);
        QCOMPARE(nomes.size(), 5);
        QCOMPARE(nomes.first(), primeiro);
        QVERIFY(std::is_sorted(nomes.begin(), nomes.end()));
        // Both lookups are known to succeed by now: the caption was checked above, and the first
        // name was just compared.
        QVERIFY(Acha(p, cabecalho)->rect.bottom() < Acha(p, primeiro)->rect.top());
        QCOMPARE(Coluna(p, numero), QStringList{"1"});
        // Found by its left edge and not by its text, because "1" is printed more than once: the
        // page count is also "1", and so is the code of the first material.
        const PlacedText* pagina = nullptr;
        for (const PlacedText& t : p.texts)
            if (t.rect.left() == numero)
                pagina = &t;
        QVERIFY(pagina->align & Qt::AlignRight);
        // At the foot of the page, after the "/" and the count.
        QVERIFY(pagina->rect.bottom() <= Corpo);
        // With 15000 twips per page, the number must start below 14600 and, by the line before,
        // end by 15000.
        QVERIFY(pagina->rect.top() > Corpo - 400);
        const PlacedText* barra = Acha(p, "/");
        // For the materials the number is at 9528, so the slash is at 10038 and the count, 120
        // further on, at 10158.
        QVERIFY(barra && barra->rect.left() == numero + 510);
        QCOMPARE(Coluna(p, barra->rect.left() + 120), QStringList{"1"});
    }

    // Many pages: the page header on every page, title and date on the first only,
    // "p / P" with the true total, the rows continuing in order.
    void listasVariasPaginas_data() { listas_data(); }
    void listasVariasPaginas()
    {
        QFETCH(int, relatorio);
        QFETCH(QString, titulo);
        QFETCH(QString, cabecalho);
        QFETCH(int, colunaNome);
        QFETCH(int, numero);
        // Enough rows for three pages or more, so there is a first page, a last one and at least
        // one between, where the rules for headers differ.
        const int n = 130;
        Layout l = relatorio == 0   ? Produtos(n)
                   : relatorio == 1 ? Fornecedores(n)
                                    : Funcionarios(n);
        const auto pages = l.pages();
        QVERIFY(pages.size() >= 3);
        const QString total = QString::number(pages.size());
        QStringList todos;
        for (const ReportPage& p : pages) {
            QCOMPARE(Conta(p, cabecalho), 1);
            QCOMPARE(Conta(p, titulo), p.number == 1 ? 1 : 0);
            QCOMPARE(bool(Acha(p, "terça-feira, 22 de dezembro de 2026")), p.number == 1);
            // Reset for every page, so a page without a number fails the check below and does not
            // pass on the number of the page before.
            const PlacedText* pagina = nullptr;
            for (const PlacedText& t : p.texts)
                if (t.rect.left() == numero)
                    pagina = &t;
            QVERIFY(pagina);
            QCOMPARE(pagina->text, QString::number(p.number));
            // value(0) gives an empty string when the column is empty, so a missing total fails
            // the comparison and does not read out of range. 630 is the 510 to the slash plus the
            // 120 to the count.
            QCOMPARE(Coluna(p, numero + 630).value(0), total);
            QStringList nomes = Coluna(p, colunaNome);
            nomes.removeAll(cabecalho);
            QVERIFY(!nomes.isEmpty());
            // Nothing runs into the page footer.
            for (const PlacedText& t : p.texts) {
                // The three footer texts are told apart by their left edges alone; every other
                // text must end above the page number.
                const int x = t.rect.left();
                if (x != numero && x != numero + 510 && x != numero + 630)
                    QVERIFY2(t.rect.bottom() < pagina->rect.top(), qPrintable(t.text));
            }
            todos << nomes;
        }
        QCOMPARE(todos.size(), n);
        QVERIFY(std::is_sorted(todos.begin(), todos.end()));
        // The count, the order and the absence of duplicates together show that no row was lost or
        // printed twice across a page break.
        QCOMPARE(todos.removeDuplicates(), 0);
    }

    // The balances under their captions: current under "Saldo_Atual:", minimum under
    // "Saldo_Min:", right-aligned.
    void saldosDosMateriais()
    {
        // Zero rows gives the definition and the field names alone, ready for one row written by
        // hand.
        Layout l = Produtos(0);
        // The code is 7 so that the text "3" can only be the minimum balance. 1234.5 prints as
        // "1234,5", with no thousands separator, because the field uses the general format.
        l.rows.push_back({7, "Fita", "Escritório", "RL", 1234.5, 3.0});
        // A copy, since the vector returned by pages() is gone at the end of this line and a
        // reference to its first page would dangle.
        const ReportPage p = l.pages().front();
        const PlacedText* atual = Acha(p, "1234,5");
        const PlacedText* minimo = Acha(p, "3");
        QVERIFY(atual && minimo);
        QVERIFY(atual->align & Qt::AlignRight);
        const PlacedText* capAtual = Acha(p, "Saldo_Atual:");
        const PlacedText* capMin = Acha(p, "Saldo_Min:");
        QVERIFY(atual->rect.left() >= capAtual->rect.left() &&
                atual->rect.right() <= capMin->rect.left());
        QVERIFY(minimo->rect.left() >= capMin->rect.left());
    }

    // A stored text with line breaks prints on its one line.
    void quebraDeLinha()
    {
        Layout l = Produtos(0);
        // The line break and the tab each become one space, and the words are neither joined nor
        // cut off.
        l.rows.push_back({7, "Fita\nadesiva\tlarga", "Escritório", "RL", 1.0, 1.0});
        QCOMPARE(Coluna(l.pages().front(), 1035),
                 QStringList({"DESCRICAO:", "Fita adesiva larga"}));
    }

    void nulosImpressosVazios()
    {
        Layout l = Produtos(0);
        l.rows.push_back({7, "Fita", QVariant(), "RL", QVariant(), 3.0});
        const ReportPage p = l.pages().front();
        // An empty list means that no text was placed at all; a placed empty text would give a
        // list with one empty string and fail.
        QCOMPARE(Coluna(p, 4995), QStringList{});
        QCOMPARE(Coluna(p, 8640), QStringList{});
        QCOMPARE(Coluna(p, 1035), QStringList({"DESCRICAO:", "Fita"}));
    }

    // A long description is cut to its field and does not run into the category.
    void descricaoLongaCortada()
    {
        Layout l = Produtos(0);
        const QString longa =
            QStringLiteral("Parafuso sextavado de aço inoxidável com porca e arruela, "
                           "rosca métrica M12 de comprimento 150 milímetros, caixa com cem");
        l.rows.push_back({7, longa, "Fixação", "CX", 1.0, 1.0});
        const ReportPage p = l.pages().front();
        const QStringList d = Coluna(p, 1035);
        // The caption and the cut description: the rest of the text must not continue on a second
        // line.
        QCOMPARE(d.size(), 2);
        const QString cortada = d[1];
        QVERIFY(cortada.size() < longa.size());
        QVERIFY(longa.startsWith(cortada));
        TextFit fit;
        // This and the next check pin the cut from both sides: what is kept fits, and with one
        // character more it would not. A cut that was merely short enough would pass the first
        // alone.
        QVERIFY(fit.width("Arial", 8.25, false, cortada) <= 3810 + TextFit::Folga);
        QVERIFY(fit.width("Arial", 8.25, false, longa.left(cortada.size() + 1)) >
                3810 + TextFit::Folga);
        // The field ends at 1035 + 3810 = 4845, which leaves 150 twips before the category at
        // 4995; the tolerance has to stay below that.
        QVERIFY(1035 + 3810 + TextFit::Folga < 4995);
        QCOMPARE(Coluna(p, 4995), QStringList{"Fixação"});
    }

    // A text is kept or cut exactly as the full measure would, right at the edge too: when it is
    // not measured (it surely fits) and when it is shaped once for the page (its width then the
    // full measure's), asked again at other widths of field too.
    void cortaSemMedirOQueCabe_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("curto") << QStringLiteral("PAPEL A4");
        QTest::newRow("acentos") << QStringLiteral("AÇÚCAR REFINADO ÀS ÉPOCAS ÂÊÔ ÃÕ Ü");
        QTest::newRow("largas") << QStringLiteral("WWWWWWWWWWMMMMMMMMMM@@@@@@");
        QTest::newRow("estreitas") << QStringLiteral("iiiiiiiiiiiiiiiiiiiill||||||.......");
        QTest::newRow("marcas combinadas")
            << QStringLiteral("A\u0301C\u0327U\u0301CAR E\u0300 O\u0303");
        QTest::newRow("fora do plano básico") << QStringLiteral("caixa \U0001F4E6 de parafusos");
        QTest::newRow("números") << QStringLiteral("1.234.567,89 9.999,00");
        QTest::newRow("espaços nas pontas") << QStringLiteral("  FITA ADESIVA  ");
    }
    void cortaSemMedirOQueCabe()
    {
        QFETCH(QString, texto);
        // Three separate objects, so nothing kept inside one can settle the answer of another: the
        // first measures the full width and reports the advance, the second cuts without being
        // asked for it, the third shapes.
        TextFit medido, direto, moldado;
        for (bool bold : {false, true}) {
            const double inteiro = medido.width("Arial", 8.25, bold, texto);
            // Runs from a field of no width to one 400 twips wider than the text, so it passes
            // through the empty result, every cut and the whole text. For a text 1000 wide it
            // tries 0, 7, 14 and so on up to 1393. The step is fine enough to land close to the
            // edges between letters.
            for (int largura = 0; largura < int(inteiro) + 400; largura += 7) {
                double advance = 0;
                const QString a = medido.cut("Arial", 8.25, bold, texto, largura, &advance);
                const QString b = direto.cut("Arial", 8.25, bold, texto, largura);
                QCOMPARE(b, a);
                const ShapedText s = moldado.shape("Arial", 8.25, bold, texto, largura);
                QCOMPARE(s.text, a);
                QCOMPARE(s.advance, advance);
                // Glyphs are missing exactly when nothing of the text is left, so a caller can
                // tell an empty result from one that was not shaped.
                QCOMPARE(s.glyphs.isEmpty(), a.isEmpty());
            }
        }
    }

    void glifosImprimemComoTextos_data()
    {
        QTest::addColumn<QString>("texto");
        for (const auto& [nome, texto] : Textos_Dificeis())
            QTest::newRow(nome) << texto;
    }
    // The page painted from the glyphs the layout shaped, texts joined into runs, reads back as
    // the same page painted text by text: the same words, drawn in the same order, in the same
    // places (to a millionth of a point: the reader's own rounding).
    void glifosImprimemComoTextos()
    {
        QFETCH(QString, texto);
        Layout l = Produtos(0);
        // The text goes into several fields of different widths, so it is printed both whole and
        // cut; every third row has it in the narrow unit field too.
        for (int i = 1; i <= 40; ++i)
            l.rows.push_back({i * 37, QStringLiteral("%1 %2").arg(texto).arg(i), texto,
                              i % 3 ? QStringLiteral("UN") : texto, 0.5 * (i % 4), texto});
        const ReportPage glifos = l.pages().front();
        // A copy of the same page whose glyphs are then cleared, which leaves text, position and
        // font equal. What differs between the two files is then due to the way of painting alone.
        ReportPage textos = glifos;
        for (PlacedText& t : textos.texts)
            t.glyphs.clear();
        QTemporaryDir dir;
        Escreve_Pdf(glifos, dir.filePath("glifos.pdf"));
        Escreve_Pdf(textos, dir.filePath("textos.pdf"));
        // Two ways of reading each file, since words in the right places may still have been drawn
        // in another order.
        for (const char* modo : {"-raw", "-layout"})
            QCOMPARE(ReportTest::Texto_Pdf(dir.filePath("glifos.pdf"), modo),
                     ReportTest::Texto_Pdf(dir.filePath("textos.pdf"), modo));
        const auto a = ReportTest::Palavras_Pdf(dir.filePath("glifos.pdf"));
        const auto b = ReportTest::Palavras_Pdf(dir.filePath("textos.pdf"));
        // Guards against two files that agree because both are nearly empty.
        QVERIFY(b.size() > 200);
        QCOMPARE(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].texto, b[i].texto);
            // Both corners are compared, so a word that starts in the right place but is wider or
            // taller also fails.
            for (const auto& [p, q] :
                 {std::pair(a[i].caixa.topLeft(), b[i].caixa.topLeft()),
                  std::pair(a[i].caixa.bottomRight(), b[i].caixa.bottomRight())})
                QVERIFY2((p - q).manhattanLength() < 1e-5,
                         qPrintable(QStringLiteral("%1 moved").arg(a[i].texto)));
        }
    }

    void paginasDeOutraLinhaDeExecucao_data()
    {
        QTest::addColumn<int>("carga"); // threads shaping and painting the same texts meanwhile
        QTest::newRow("só") << 0;
        QTest::newRow("sob carga") << 6;
    }
    // A report written with its pages laid out and painted in threads of their own reads back
    // exactly as its pages laid out and painted here one by one, while other threads shape and
    // paint the same texts in the same fonts, each of them finding what this thread finds; printed
    // on a printer of another resolution, it reads word for word the same.
    void paginasDeOutraLinhaDeExecucao()
    {
        QFETCH(int, carga);
        Layout l = Produtos(0);
        const auto& textos = Textos_Dificeis();
        // Goes round the nine texts: row 12 gets text 3 in the description, text 12 / 7 = 1 in the
        // category, text 3 again as its unit because 12 divides by 3, and a balance of 0.5 * 3 =
        // 1.5.
        const auto texto = [&](int i) { return textos[size_t(i) % textos.size()].second; };
        for (int i = 0; i < 4500; ++i) // three blocks of rows
            l.rows.push_back({i, QStringLiteral("%1 %2").arg(texto(i)).arg(i), texto(i / 7),
                              i % 3 ? QStringLiteral("UN") : texto(i), 0.5 * (i % 9), i});
        // Every call makes a new document with a row source of its own, so no output can reuse
        // pages laid out for another.
        const auto documento = [&] {
            return std::make_unique<ReportDocument>(
                PreparedReport{l.def, std::make_unique<RowsReportData>(l.fields, l.rows), {}},
                l.date);
        };
        QTemporaryDir dir;
        const QString aqui = dir.filePath("aqui.pdf");
        const QString outra = dir.filePath("outra.pdf");
        {
            // The inner block ends the painter, then the writer, then the document, in reverse
            // order of declaration, so the file is finished before it is read below.
            const auto doc = documento();
            QVERIFY(doc->pageCount() > 80);
            QPdfWriter pdf(aqui);
            // Title, creator, resolution and page layout are set by hand to match the other file:
            // its text is compared whole, with just the creation date taken out.
            pdf.setTitle(doc->definition().title);
            pdf.setCreator(QStringLiteral("Tarvo"));
            pdf.setResolution(1440);
            pdf.setPageLayout(ReportDocument::pageLayout(doc->definition()));
            QPainter p(&pdf);
            for (int i = 0; i < doc->pageCount(); ++i) {
                // The writer starts with its first page open; a newPage before page 0 would put a
                // blank page in front.
                if (i > 0)
                    pdf.newPage();
                // The painter keeps its transform across pages and scale multiplies it. Without
                // the reset a factor of 0.5 would become 0.25 on the second page and 0.125 on the
                // third.
                p.resetTransform();
                p.scale(pdf.logicalDpiX() * doc->fit() / 1440.0,
                        pdf.logicalDpiY() * doc->fit() / 1440.0);
                ReportDocument::paint(p, doc->page(i));
            }
        }

        // One question to TextFit with the answer this thread got, for the other threads to
        // compare with.
        struct Moldado {
            QString text;
            bool bold;
            int width;
            ShapedText shaped;
        };
        // Joins the glyph numbers of all the runs into one list, so two results are equal when the
        // glyphs and their order are, however they are split into runs.
        const auto glifos = [](const ShapedText& s) {
            QList<quint32> out;
            for (const QGlyphRun& g : s.glyphs)
                out += g.glyphIndexes();
            return out;
        };
        // Nine texts, two weights and three widths make 54 entries. The list is complete before
        // the first thread starts and is not changed afterwards, so the threads can read it
        // without a lock.
        std::vector<Moldado> esperado;
        TextFit fit;
        for (const auto& [nome, t] : textos)
            for (const bool bold : {false, true})
                for (const int width : {300, 1500, 6000})
                    esperado.push_back({t, bold, width, fit.shape("Arial", 8.25, bold, t, width)});
        std::atomic<bool> parar = false;
        std::atomic<int> diferentes = 0;
        // Sized once here, because atomics cannot be moved and the vector could not grow later.
        // Each thread counts in its own place.
        std::vector<std::atomic<int>> voltas(static_cast<size_t>(carga));
        std::vector<std::unique_ptr<QThread>> outras;
        for (int k = 0; k < carga; ++k) {
            // k is captured by value because the loop changes it while the thread runs. The rest
            // is by reference, so every thread must have ended before this function returns.
            outras.emplace_back(QThread::create([&, k] {
                while (!parar) {
                    // A new TextFit for every round, so the texts are shaped again and not
                    // answered from what an earlier round kept.
                    TextFit seu;
                    QImage imagem(600, 60, QImage::Format_ARGB32);
                    QPainter p(&imagem);
                    for (const Moldado& m : esperado) {
                        const ShapedText s = seu.shape("Arial", 8.25, m.bold, m.text, m.width);
                        if (s.text != m.shaped.text || s.advance != m.shaped.advance ||
                            glifos(s) != glifos(m.shaped))
                            ++diferentes;
                        p.setFont(TextFit::font("Arial", 8.25, m.bold));
                        p.drawText(QPointF(2, 40), m.text);
                    }
                    // Counted after a full pass over the list, so a count above zero means every
                    // entry was compared at least once.
                    ++voltas[size_t(k)];
                }
            }));
            outras.back()->start();
        }
        QString erro;
        // The result is stored and checked further down: QVERIFY returns from the function on
        // failure, and the threads would go on using locals that no longer exist.
        const bool escreveu = documento()->writePdf(outra, &erro);
        parar = true;
        for (const auto& t : outras)
            t->wait();
        QVERIFY2(escreveu, qPrintable(erro));
        QCOMPARE(diferentes.load(), 0);
        // Without this, zero differences could just mean that a thread never got through a round.
        for (const auto& v : voltas)
            QVERIFY(v > 0);
        // The two files are written at different moments, so the creation date is the one part of
        // the reading allowed to differ.
        static const QRegularExpression data(QStringLiteral("<meta name=\"CreationDate\"[^>]*>"));
        for (const char* modo : {"-raw", "-layout", "-bbox"}) {
            const QString a = ReportTest::Texto_Pdf(aqui, modo).remove(data);
            QVERIFY(a.size() > 100000);
            QCOMPARE(ReportTest::Texto_Pdf(outra, modo).remove(data), a);
        }
        // The printer part does not depend on the load, so it runs for the row without threads
        // alone.
        if (carga > 0)
            return;
        const QString impresso = dir.filePath("impresso.pdf");
        {
            QPrinter impressora(QPrinter::HighResolution);
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(impresso);
            // If the printer happened to use 1440 too, the comparison would no longer cover a
            // change of resolution.
            QVERIFY(impressora.resolution() != 1440);
            QVERIFY(documento()->render(impressora));
        }
        // Another resolution can shift the spacing and so the blanks the reader puts between
        // words; splitting on any run of white space compares the words and their order alone.
        static const QRegularExpression branco(QStringLiteral("\\s+"));
        QCOMPARE(ReportTest::Texto_Pdf(impresso, "-raw").split(branco, Qt::SkipEmptyParts),
                 ReportTest::Texto_Pdf(aqui, "-raw").split(branco, Qt::SkipEmptyParts));
    }

    void valores_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<int>("formato");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nulo") << QVariant() << int(ReportElement::General) << "";
        QTest::newRow("inteiro") << QVariant(12) << int(ReportElement::General) << "12";
        QTest::newRow("decimal") << QVariant(12.5) << int(ReportElement::General) << "12,5";
        // A whole number stored as a double prints without decimals, as the balances and
        // quantities above rely on.
        QTest::newRow("inteiro em double") << QVariant(3.0) << int(ReportElement::General) << "3";
        QTest::newRow("negativo") << QVariant(-0.25) << int(ReportElement::General) << "-0,25";
        QTest::newRow("data") << QVariant(QDate(2026, 1, 5)) << int(ReportElement::General)
                              << "05/01/2026";
        QTest::newRow("dinheiro") << QVariant(1234.5) << int(ReportElement::Money) << "1.234,50";
        // Money is rounded to two decimals and grouped by thousands: 1234567.891 gives
        // "1.234.567,89".
        QTest::newRow("milhão") << QVariant(1234567.891) << int(ReportElement::Money)
                                << "1.234.567,89";
        // An amount stored as text is read as a number first: the currency sign goes and 10,5 is
        // filled up to "10,50".
        QTest::newRow("dinheiro texto")
            << QVariant("R$ 10,5") << int(ReportElement::Money) << "10,50";
        QTest::newRow("texto") << QVariant("ABC") << int(ReportElement::General) << "ABC";
        // A null as the engines read it from a typed column prints nothing, never "0".
        for (const int formato : {int(ReportElement::General), int(ReportElement::Money)}) {
            const char* f = formato == ReportElement::Money ? " (dinheiro)" : "";
            // A variant with a type but no value converts to 0 when asked for a number, so the
            // null has to be recognised before any conversion.
            QTest::addRow("nulo double%s", f)
                << QVariant(QMetaType::fromType<double>()) << formato << "";
            QTest::addRow("nulo inteiro%s", f)
                << QVariant(QMetaType::fromType<qlonglong>()) << formato << "";
            QTest::addRow("nulo texto%s", f)
                << QVariant(QMetaType::fromType<QString>()) << formato << "";
            QTest::addRow("nulo data%s", f)
                << QVariant(QMetaType::fromType<QDate>()) << formato << "";
        }
    }
    void valores()
    {
        QFETCH(QVariant, valor);
        QFETCH(int, formato);
        QFETCH(QString, texto);
        // The format travels through the table as an int and becomes the enum again here.
        QCOMPARE(ReportLayout::valueText(valor, ReportElement::Format(formato)), texto);
    }

    void textosEspeciais()
    {
        PageValues v{QDate(2026, 12, 22), 7, {}};
        QCOMPARE(ReportLayout::specialText("%p", 3, v), QString("3"));
        // The case of the letter decides: "%p" is the page given, 3, and "%P" the total from the
        // page values, 7.
        QCOMPARE(ReportLayout::specialText("%P", 3, v), QString("7"));
        QCOMPARE(ReportLayout::specialText("Página %p de %P", 3, v), QString("Página 3 de 7"));
        QCOMPARE(ReportLayout::specialText("%D", 3, v),
                 QString("terça-feira, 22 de dezembro de 2026"));
        // A percent sign that starts no known code stays as it is.
        QCOMPARE(ReportLayout::specialText("100%", 3, v), QString("100%"));
    }

    void pedidoUmaPagina()
    {
        Layout l = Pedido(3);
        const auto pages = l.pages();
        QCOMPARE(pages.size(), size_t(1));
        const ReportPage& p = pages[0];
        const PlacedText* de = Acha(p, "Pedido de ");
        const PlacedText* tipo = Acha(p, "Compra");
        QVERIFY(de && tipo);
        QCOMPARE(tipo->rect.left(), 5265);
        QVERIFY(tipo->bold);
        QCOMPARE(tipo->color, QColor(0x40, 0x40, 0x40));
        QCOMPARE(Coluna(p, 10545), QStringList{"42"});
        QCOMPARE(Coluna(p, 9465), QStringList{"20/12/2026"});
        QCOMPARE(Coluna(p, 120), QStringList({"A(O)", "Papelaria Central Ltda"}));
        // No caption in this list, because "Material" stands at 1335, 15 twips to the left of the
        // items; the quantities share their left edge with "QTD".
        QCOMPARE(Coluna(p, 1350), QStringList({"Item 0001", "Item 0002", "Item 0003"}));
        QCOMPARE(Coluna(p, 150), QStringList({"QTD", "1", "2", "3"}));
        QCOMPARE(Coluna(p, 6270), QStringList({"30 dias", "10 dias", "5%", "Maria"}));
        // No page numbers on the order; the closing formula once, after the last line.
        QVERIFY(!Acha(p, "1 / 1"));
        const PlacedText* sem = Acha(p, "Sem mais, subscrevo-nos,");
        QVERIFY(sem);
        QVERIFY(sem->rect.top() > Acha(p, "Item 0003")->rect.bottom());
        QVERIFY(Acha(p, "Atenciosamente,")->rect.top() > sem->rect.top());
    }

    void pedidoVariasPaginas()
    {
        Layout l = Pedido(90);
        const auto pages = l.pages();
        QVERIFY(pages.size() >= 2);
        QStringList itens;
        for (const ReportPage& p : pages) {
            for (const char* c : {"QTD", "UND", "Material"})
                QCOMPARE(Conta(p, c), 1);
            QCOMPARE(Conta(p, "Pedido de "), p.number == 1 ? 1 : 0);
            // The closing block belongs to the last page alone, so its captions must be absent
            // from all the earlier ones.
            const bool ultima = p.number == int(pages.size());
            QCOMPARE(Conta(p, "Sem mais, subscrevo-nos,"), ultima ? 1 : 0);
            QCOMPARE(Conta(p, "Atenciosamente,"), ultima ? 1 : 0);
            QCOMPARE(Conta(p, "Condição de Pagamento:"), ultima ? 1 : 0);
            itens << Coluna(p, 1350);
        }
        QCOMPARE(itens.size(), 90);
        QVERIFY(std::is_sorted(itens.begin(), itens.end()));
    }

    // When the closing block does not fit under the last line it opens a page of its own,
    // with the captions, and the page count includes it.
    void rodapeDoPedidoEmPaginaPropria()
    {
        const ReportDefinition d = Layout_Pedido();
        // The number of rows that fill the first page when the closing block is left out of the
        // sum. The division rounds down, so less than one row's height remains, too little for the
        // block. With 7000 twips free and rows of 300 it would be 23, with 100 left over.
        const int cabe1 =
            (Corpo - d.reportHeader.height - d.pageHeader.height - d.pageFooter.height) /
            d.detail.height;
        Layout l = Pedido(cabe1);
        const auto pages = l.pages();
        QCOMPARE(pages.size(), size_t(2));
        QCOMPARE(Coluna(pages[1], 1335), QStringList{"Material"});
        // No items on the second page: it exists for the closing block, and no row is taken from
        // the first page to go with it.
        QCOMPARE(Coluna(pages[1], 1350), QStringList{});
        QCOMPARE(Conta(pages[1], "Sem mais, subscrevo-nos,"), 1);
        QCOMPARE(Conta(pages[0], "Sem mais, subscrevo-nos,"), 0);
    }

    void pedidoSemValores()
    {
        Layout l = Pedido(1);
        // Two ways for a value to be absent, a name that is not in the map and a name with a null.
        // Both leave the caption and print nothing beside it.
        l.values.remove("Cond_Pgto");
        l.values["ipi"] = QVariant();
        const ReportPage p = l.pages().front();
        QVERIFY(Acha(p, "Condição de Pagamento:"));
        QVERIFY(Acha(p, "IPI:"));
        QCOMPARE(Coluna(p, 6270), QStringList({"10 dias", "Maria"}));
    }

    void pedidoVazio()
    {
        Layout l = Pedido(0);
        // Changes this test's own copy of the definition. The message takes the place of the rows,
        // between the captions and the closing block.
        l.def.emptyText = "Nenhum item gravado para o pedido 42.";
        const auto pages = l.pages();
        QCOMPARE(pages.size(), size_t(1));
        const PlacedText* vazio = Acha(pages[0], "Nenhum item gravado para o pedido 42.");
        QVERIFY(vazio);
        QVERIFY(vazio->rect.top() > Acha(pages[0], "Material")->rect.bottom());
        QVERIFY(Acha(pages[0], "Sem mais, subscrevo-nos,")->rect.top() > vazio->rect.bottom());
    }

    void paginacao_data()
    {
        QTest::addColumn<int>("linhas");
        QTest::newRow("nenhuma") << 0;
        QTest::newRow("uma") << 1;
        QTest::newRow("muitas") << 1000;
    }
    // Every row once, in order, on pages that hold what fits.
    void paginacao()
    {
        QFETCH(int, linhas);
        const ReportDefinition d = Layout_Produtos();
        const auto plan = ReportLayout::paginate(d, Corpo, linhas);
        // Zero rows still give one page, which is also what makes back() at the end valid.
        QVERIFY(!plan.empty());
        // The row the next page must start with; it moves on by the rows of each page, so a gap or
        // an overlap between pages shows at once.
        int next = 0;
        for (size_t i = 0; i < plan.size(); ++i) {
            QCOMPARE(plan[i].firstRow, next);
            QCOMPARE(plan[i].reportHeader, i == 0);
            // The report header takes room on the first page alone, so later pages can hold more
            // rows.
            const int espaco = Corpo - d.pageHeader.height - d.pageFooter.height -
                               (i == 0 ? d.reportHeader.height : 0);
            QVERIFY(plan[i].rows * d.detail.height <= espaco);
            // A page followed by another must be full: one more row would not have fitted. The
            // last page is exempt, since the rows may run out there.
            if (i + 1 < plan.size())
                QVERIFY((plan[i].rows + 1) * d.detail.height > espaco);
            next += plan[i].rows;
        }
        QCOMPARE(next, linhas);
        QVERIFY(plan.back().reportFooter);
    }
};

// Supplies main with the application object that fonts and painting need. The class is declared in
// a .cpp file, so its generated meta-object code has to be included below it.
QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"

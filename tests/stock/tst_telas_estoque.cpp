// The stock card and the count screens driven with the keyboard: the card's rows and balances,
// Enter opening each row's document on its own screen with that document called back; a count
// opened, a line found by its bar code and counted, posting refused to the level "Usuario" and
// done by a Supervisor; labels of the marked lines, or of the current one.
#include "StockFixture.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"

#include "data/Inventory.h"
#include "movements/ReceiptSave.h"
#include "movements/WithdrawalSave.h"
#include "reports/screens/Registro_Relatorios.h"
#include "reports/screens/ReportPreview.h"
#include "rotex/Rotex_Text.h"
#include "stock/Frm_Ficha_Estoque.h"
#include "stock/Frm_Inventario.h"
#include "stock/Registro_Estoque.h"
#include "toolkit/Grid.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

// Each test function, and each data row of one, gets its own database from init(), so a test can
// post documents without changing what the next one sees. The seed leaves one material at 13, and
// the balances checked below derive from it. Screens opened from the one under test go through the
// fake in t_->screens, where a script stored under the screen's name plays the user inside it.
class TstTelasEstoque : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t_;
    // Codes handed back by the seeding calls, kept so a test can compare them with what an opened
    // screen shows.
    QString luva_, nota_, retirada_;

    // Usable only after withDatabase() has run, since it dereferences ctx.Base.
    Database& base() { return *t_->ctx.Base; }

private slots:
    void init()
    {
        t_ = std::make_unique<TestContext>();
        t_->withDatabase();
        t_->ctx.Sessao.Cod_user = QStringLiteral("1");
        Liga_Livro(t_->ctx); // the ledger at the context's clock: 22/12/2026
        // The card's receipt row is expected to show this company name, and its withdrawal row the
        // name of employee 7 seeded next.
        base().Executa(QStringLiteral("INSERT INTO fornecedor (razao) VALUES ('Casa do EPI')"));
        base().Consulta_Nomeada(
            QStringLiteral("SP_Insert_Func"),
            {{QStringLiteral("Pcod"), 7}, {QStringLiteral("pNome"), QStringLiteral("Rita Lima")}},
            Run::Action);
        luva_ = Novo_Material(base(), QStringLiteral("Luva"), Q("10"), QStringLiteral("EPI"),
                              QStringLiteral("A-1"));
        // The count tests type this same code into Txt_Leitura to find the line, so the two must
        // stay equal.
        base().Executa(QStringLiteral("UPDATE produtos SET CODIGO_INTERNO = '7891234' WHERE "
                                      "COD_MAT = :c"),
                       {{QStringLiteral("c"), luva_.toLongLong()}});
        // The receipt is saved before the withdrawal: 10 + 5 = 15, then 15 - 2 = 13. That order
        // also puts the receipt on row 2 of the card and the withdrawal on row 3.
        nota_ = Grava_Entrada(base(), {QString(),
                                       QStringLiteral("1"),
                                       QStringLiteral("22/12/2026"),
                                       std::nullopt,
                                       {{luva_, Q("5"), std::nullopt, Money()}}})
                    .numero;
        retirada_ =
            Grava_Retirada(base(),
                           {QString(), QStringLiteral("7"), QDate(2026, 12, 22), {{luva_, Q("2")}}},
                           false)
                .numero;
    }
    // QtTest calls this after a failed check too, so the connections and the temporary folder go
    // before the next row starts.
    void cleanup() { t_.reset(); }

    // Each row pairs a line of the card with the screen Enter must open and the field there that
    // must hold the document's code.
    void fichaMostraEAbreDocumentos_data()
    {
        QTest::addColumn<int>("linha");
        QTest::addColumn<QString>("tela");
        QTest::addColumn<QString>("campo");
        QTest::addRow("receipt") << 2 << "Frm_Estoque_Entrada"
                                 << "Txt_Nota";
        QTest::addRow("withdrawal") << 3 << "Frm_Retirada"
                                    << "Txt_Nota";
        QTest::addRow("registry") << 1 << "Frm_Produtos"
                                  << "TxtCodigo";
    }
    void fichaMostraEAbreDocumentos()
    {
        QFETCH(int, linha);
        QFETCH(QString, tela);
        QFETCH(QString, campo);
        Frm_Ficha_Estoque ficha(t_->ctx, nullptr);
        // The code is handed over as a property before the screen is shown; fichaPeloTeclado types
        // it instead.
        ficha.setProperty("codigo", luva_);
        QVERIFY(Mostra(ficha));
        auto& g = *Controle<Grid>(ficha, QStringLiteral("Grid1"));
        // Row 0 is the heading, so 4 rows mean the registry, the receipt and the withdrawal.
        QCOMPARE(g.Rows(), 4);
        QCOMPARE(g.TextMatrix(1, 1), QStringLiteral("Cadastro"));
        QCOMPARE(g.TextMatrix(2, 1), QStringLiteral("Entrada"));
        QCOMPARE(g.TextMatrix(2, 3), QStringLiteral("Casa do EPI"));
        QCOMPARE(g.TextMatrix(2, 4), QStringLiteral("5"));
        QCOMPARE(g.TextMatrix(3, 3), QStringLiteral("Rita Lima"));
        QCOMPARE(g.TextMatrix(3, 5), QStringLiteral("2"));
        QCOMPARE(g.TextMatrix(3, 6), QStringLiteral("13"));
        // The material was itself registered within the period, so its 10 counts as a movement and
        // not as opening balance: 0 + 10 + 5 - 2 = 13.
        QCOMPARE(Controle<QLabel>(ficha, QStringLiteral("Lbl_Abertura"))->text(),
                 QStringLiteral("0"));
        QCOMPARE(Controle<QLabel>(ficha, QStringLiteral("Lbl_Fechamento"))->text(),
                 QStringLiteral("13"));

        // Row 2 expects the receipt's number, row 3 the withdrawal's and row 1 the material's own
        // code.
        const QString esperado = linha == 2 ? nota_ : linha == 3 ? retirada_ : luva_;
        QString visto;
        // Stored before Enter is pressed, because the fake runs the script inside exec(). The
        // captures by reference hold, as that happens while this function is still running. If
        // another screen opens, the script is not run and visto stays empty.
        t_->screens.scripts[tela] = [&](QDialog& d) {
            d.show();
            QApplication::processEvents(); // the document is called back once the screen is up
            visto = Controle<Rotex_Text>(d, campo)->Text().trimmed();
            return int(QDialog::Rejected);
        };
        Foca(&g);
        g.setRow(linha);
        Tecla(Qt::Key_Return);
        // value(0) gives an empty string when nothing was opened, so the check fails cleanly
        // instead of reading past the list.
        QCOMPARE(t_->screens.opened.value(0), tela);
        QCOMPARE(visto, esperado);
    }

    void fichaPeloTeclado()
    {
        Frm_Ficha_Estoque ficha(t_->ctx, nullptr);
        QVERIFY(Mostra(ficha));
        Digita(Controle(ficha, QStringLiteral("Txt_Codigo")), luva_);
        Tecla(Qt::Key_Return); // the code is left: the card of this month shows
        QCOMPARE(Controle<Grid>(ficha, QStringLiteral("Grid1"))->Rows(), 4);
        Registra_Estoque(t_->screens);
        int paginas = 0;
        t_->screens.scripts[QStringLiteral("Dr_Ficha_Estoque")] = [&](QDialog& d) {
            d.show();
            // The cast is unchecked: it relies on the screen opened under this name being a
            // ReportPreview.
            paginas = static_cast<ReportPreview&>(d).document()->pageCount();
            return int(QDialog::Rejected);
        };
        Tecla(Qt::Key_F6); // printing goes to the report's preview
        QCOMPARE(t_->screens.opened.value(0), QStringLiteral("Dr_Ficha_Estoque"));
        QCOMPARE(paginas, 1);
    }

    void contagemPeloLeitorENivel_data()
    {
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<bool>("efetiva");
        QTest::addRow("Usuario") << "Usuario" << false;
        QTest::addRow("Supervisor") << "Supervisor" << true;
    }
    void contagemPeloLeitorENivel()
    {
        QFETCH(QString, nivel);
        QFETCH(bool, efetiva);
        // Set before the screen is built, so the level is already in place whenever the screen
        // reads it.
        t_->ctx.Sessao.Nivel = nivel;
        Frm_Inventario tela(t_->ctx, nullptr);
        QVERIFY(Mostra(tela));
        Tecla(Qt::Key_F2); // every material
        // The database is new for this row, so the count F2 opens is number 1.
        const auto n = Le_Inventario(base(), 1);
        QVERIFY(n && n->aberto());
        Digita(Controle(tela, QStringLiteral("Txt_Leitura")), QStringLiteral("7891234"));
        Tecla(Qt::Key_Return); // as a scanner ends its code
        QVERIFY(Caixa(Controle(tela, QStringLiteral("Txt_Contado")))->hasFocus());
        Digita(Controle(tela, QStringLiteral("Txt_Contado")), QStringLiteral("11"));
        Tecla(Qt::Key_Return);
        auto& g = *Controle<Grid>(tela, QStringLiteral("Grid1"));
        QCOMPARE(g.TextMatrix(1, 5), QStringLiteral("11"));
        // The difference is counted minus recorded: 11 - 13 = -2.
        QCOMPARE(g.TextMatrix(1, 6), QStringLiteral("-2"));
        auto* efetivar = Controle<QPushButton>(tela, QStringLiteral("Bt_Efetivar"));
        // The refusal shows as a disabled button, so the Usuario row clicks nothing and goes on to
        // check that nothing changed.
        QCOMPARE(efetivar->isEnabled(), efetiva);
        if (efetiva)
            efetivar->click(); // confirmed with Yes
        // Posting replaces the balance with the counted 11; without it the seeded 13 stays and the
        // count remains open.
        QCOMPARE(Saldo(base(), luva_), efetiva ? Q("11") : Q("13"));
        QCOMPARE(Le_Inventario(base(), 1)->aberto(), !efetiva);
    }

    // Space marks and unmarks lines; with none marked the current line's labels are made.
    void etiquetasDasLinhasMarcadas_data()
    {
        QTest::addColumn<QList<int>>("espacos"); // the rows Space is pressed on, in order
        QTest::addColumn<int>("atual");
        QTest::addColumn<QList<int>>("esperadas"); // the rows whose materials get labels
        QTest::addRow("marked") << QList<int>{1, 3} << 2 << QList<int>{1, 3};
        // Row 1 is pressed twice and ends unmarked, leaving only row 3; the current row 1 must not
        // be added, because a mark still exists.
        QTest::addRow("unmarked again") << QList<int>{1, 3, 1} << 1 << QList<int>{3};
        QTest::addRow("none: current") << QList<int>{} << 2 << QList<int>{2};
        QTest::addRow("none left: current") << QList<int>{2, 2} << 3 << QList<int>{3};
    }
    void etiquetasDasLinhasMarcadas()
    {
        QFETCH(QList<int>, espacos);
        QFETCH(int, atual);
        QFETCH(QList<int>, esperadas);
        Novo_Material(base(), QStringLiteral("Bota"), Q("3"), QStringLiteral("EPI"),
                      QStringLiteral("A-2"));
        Novo_Material(base(), QStringLiteral("Capacete"), Q("4"), QStringLiteral("EPI"),
                      QStringLiteral("A-3"));
        Registra_Relatorios(t_->screens);
        QStringList materiais;
        // The label screen is never shown here: the script only reads the list of materials handed
        // to it and closes it.
        t_->screens.scripts[QStringLiteral("Frm_Etiquetas")] = [&](QDialog& d) {
            materiais = d.property("materiais").toStringList();
            return int(QDialog::Rejected);
        };
        Frm_Inventario tela(t_->ctx, nullptr);
        QVERIFY(Mostra(tela));
        Tecla(Qt::Key_F2);
        auto& g = *Controle<Grid>(tela, QStringLiteral("Grid1"));
        // The heading plus the seeded material and the two added above, which gives the data rows
        // 1 to 3 something to point at.
        QCOMPARE(g.Rows(), 4);
        Foca(&g);
        for (int r : espacos) {
            g.setRow(r);
            Tecla(Qt::Key_Space);
        }
        // A count typed meanwhile reloads the grid and keeps the marks.
        Digita(Controle(tela, QStringLiteral("Txt_Leitura")), QStringLiteral("7891234"));
        Tecla(Qt::Key_Return);
        Digita(Controle(tela, QStringLiteral("Txt_Contado")), QStringLiteral("11"));
        Tecla(Qt::Key_Return);
        // Set after the typing, which may have moved the current row, since the cases with no
        // marks depend on it.
        g.setRow(atual);
        QStringList esperado;
        // Column 1 is read from the reloaded grid, so the expected codes follow the row order on
        // screen at the moment of the click.
        for (int r : esperadas)
            esperado << g.TextMatrix(r, 1);
        Controle<QPushButton>(tela, QStringLiteral("Bt_Etiquetas"))->click();
        // Comparing the whole list also proves that no other screen was opened along the way.
        QCOMPARE(t_->screens.opened, QStringList{QStringLiteral("Frm_Etiquetas")});
        QCOMPARE(materiais, esperado);
        // Guards the comparison above: blank cells on both sides would otherwise match.
        QVERIFY(!esperado.contains(QString()));
    }
};

QTEST_MAIN(TstTelasEstoque)
#include "tst_telas_estoque.moc"

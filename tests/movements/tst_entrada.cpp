/*
 * Exercises the goods receipt screen through simulated typing, keys and clicks, then compares what
 * it shows with what the data file holds. Before each test a new context, data file, two materials
 * and one supplier are set up, and the screens are built over that shared context. Linha and
 * Cabecalho fill in the form, F5 or the save button stores it, and Guardadas and Saldo_Milesimos
 * read back the stored lines and balances. Message boxes are recorded in the context, and any
 * answer must be queued before the step that raises the question. Balances are compared in
 * thousandths, so 12,4 is 12400.
 */
#include "Falhas.h"
#include "support/ScreenDriver.h"

#include "movements/DocumentNumber.h"
#include "movements/Frm_Estoque_Entrada.h"
#include "toolkit/DateBox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

// The goods receipt screen, driven as a user does: numbering, calling an invoice back
// and saving it again, lines and totals, the removal question, a failing save.
class TstEntrada : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    // The codes are assigned again by init for each test's own data file, so expected texts are
    // built from them and not from fixed numbers.
    QString luva, bota; // balances 10 and none
    QString forne;

    // Valid between init and cleanup, since it reaches through the context those two create and
    // drop.
    Database& base() { return *t->ctx.Base; }
    FakeMessages& msgs() { return t->messages; }
    // Gives an empty string when no box has been shown, so comparing it with QString() checks that
    // the screen stayed silent.
    QString Ultima_Mensagem() const
    {
        return t->messages.boxes.empty() ? QString() : t->messages.boxes.back().prompt;
    }
    // Adds one line to the grid as a user would. The material code is left with Tab so that its
    // leave step runs. Without a unit value that field is not visited at all, which gives a line
    // with no price.
    void Linha(Frm_Estoque_Entrada& tela, const QString& cod, const QString& qtd,
               const QString& unitario = {})
    {
        Preenche(R(tela, "TxtCodigo_produto"), cod);
        Digita(R(tela, "TxtQtd"), qtd);
        if (!unitario.isEmpty())
            Preenche(R(tela, "TxtValor_uni"), unitario);
        Clica(tela, "CmdIncluirGrid");
    }
    // The number goes in before the supplier because leaving a stored number loads that invoice,
    // supplier included, and would replace what was typed earlier. An empty numero leaves the
    // field alone, so the save assigns a number.
    void Cabecalho(Frm_Estoque_Entrada& tela, const QString& numero = {})
    {
        if (!numero.isEmpty())
            Preenche(R(tela, "Txt_Nota"), numero);
        Preenche(R(tela, "TxtCodigo"), forne);
    }
    // The stored lines: "invoice|material|quantity|unit|value".
    QStringList Guardadas()
    {
        QStringList r;
        // Ordering by id within an invoice makes the storing order visible. The expectations below
        // rely on it: the last grid line comes back first.
        for (const auto row : base().Abre_Consulta(QStringLiteral(
                 "SELECT nota_fiscal, cod_produto, quantidade, Valor_Unitario, Valor "
                 "FROM estoque_entrada ORDER BY nota_fiscal, id")))
            r << QStringList{row.text(u"nota_fiscal"), row.text(u"cod_produto"),
                             row.text(u"quantidade"), row.text(u"Valor_Unitario"),
                             row.text(u"Valor")}
                     .join(u'|');
        return r;
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, so numbering and
    // balances start from the same point every time. The data file must exist before the materials
    // and supplier are seeded into it.
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        luva = Novo_Material(base(), QStringLiteral("LUVA"), QStringLiteral("10"));
        bota = Novo_Material(base(), QStringLiteral("BOTA"));
        forne = Novo_Fornecedor(base(), QStringLiteral("ACME LTDA"));
    }
    // Runs once the test function has returned, also after a failed check, so the screens declared
    // there are already gone when the context they refer to is destroyed.
    void cleanup() { t.reset(); }

    // Two saves with a blank number get consecutive numbers.
    void numeroEmBrancoNumera()
    {
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Both saves go through the same window, so the second pass also shows that a save leaves
        // the form ready for another invoice.
        for (int i = 0; i < 2; ++i) {
            Cabecalho(tela);
            Linha(tela, luva, QStringLiteral("1"));
            Tecla(Qt::Key_F5);
            QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro cadastrado com Sucesso !!!"));
            QVERIFY(R(tela, "Txt_Nota")->Text().isEmpty()); // cleared for the next one
        }
        // A line with no unit value is stored with an empty unit and a value of 0, hence the two
        // bars together before the final 0.
        QCOMPARE(Guardadas(), (QStringList{QStringLiteral("1|%1|1||0").arg(luva),
                                           QStringLiteral("2|%1|1||0").arg(luva)}));
        // 10 in stock plus two receipts of 1 make 12, that is 12000 thousandths.
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(12000));
    }

    // An impossible date is refused when the field is left and when the invoice is
    // saved; nothing reaches the data file.
    void dataImpossivel_data()
    {
        // Each row is a text that must be refused as typed, whether the day, the month or the
        // length of the year is at fault.
        QTest::addColumn<QString>("data");
        QTest::newRow("31 February") << QStringLiteral("31/02/2026");
        QTest::newRow("two-digit year") << QStringLiteral("1/2/26");
        QTest::newRow("month 13") << QStringLiteral("01/13/2026");
        QTest::newRow("day zero") << QStringLiteral("00/12/2026");
    }
    void dataImpossivel()
    {
        QFETCH(QString, data);
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* campo = Controle<DateBox>(tela, QStringLiteral("Txt_Data"));
        // Emptied first, so that the field holds the typed text and nothing else.
        campo->setText(QString());
        Preenche(campo->editor(), data);
        QCOMPARE(Prompts(msgs()), QStringList{QStringLiteral("Data inválida !!!")});
        QCOMPARE(msgs().boxes[0].icon, MessageService::Exclamation);
        // The refusal returns the cursor to the date with the whole text selected, so the next key
        // typed replaces it.
        QCOMPARE(QApplication::focusWidget(), campo->editor());
        QCOMPARE(campo->editor()->selectedText(), data);

        // The bad date is still in its field while the rest of the invoice is completed, so the
        // date is the one thing left for the save to refuse.
        Cabecalho(tela);
        Linha(tela, luva, QStringLiteral("1"));
        // Forgets the earlier box, so the next comparison proves that the save itself raised the
        // message, and raised it once.
        msgs().boxes.clear();
        Tecla(Qt::Key_F5);
        QCOMPARE(Prompts(msgs()), QStringList{QStringLiteral("Data inválida !!!")});
        QCOMPARE(QApplication::focusWidget(), campo->editor());
        QVERIFY(Guardadas().isEmpty());
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(10000));

        // One-digit days and months are accepted as long as the year has four digits; compare the
        // refused 1/2/26 above.
        campo->setText(QStringLiteral("1/2/2026")); // a real date, written short
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro cadastrado com Sucesso !!!"));
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(11000));
    }

    // A typed number that is not stored stays and becomes the invoice's number; no
    // counter moves. Lines of one material stay apart, each with its exact quantity.
    void numeroDigitadoNovo()
    {
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela, QStringLiteral("777"));
        // False means the number was not found in the data file, so the coming save adds an
        // invoice instead of replacing one.
        QVERIFY(!tela.findChild<DocumentNumber*>()->alterar());
        // 2,4 at 1,5 gives 3,6. The second line has no price and adds nothing to the total, yet
        // still counts as an item.
        Linha(tela, bota, QStringLiteral("2,4"), QStringLiteral("1,5"));
        Linha(tela, bota, QStringLiteral("3"));
        Grid* g = G(tela, "MSFGProdutos");
        // A whole quantity below ten is shown with a leading zero when typed in, while a
        // fractional one keeps its form.
        QCOMPARE(Coluna(g, 1), (QStringList{QStringLiteral("2,4"), QStringLiteral("03")}));
        QCOMPARE(Coluna(g, 3), (QStringList{QStringLiteral("R$ 1,50"), QString()}));
        QCOMPARE(Coluna(g, 4), (QStringList{QStringLiteral("R$ 3,60"), QStringLiteral("R$ 0,00")}));
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("TxtTotalGrid"))->text(),
                 QStringLiteral("R$ 3,60"));
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("TxtItens"))->text(),
                 QStringLiteral("2"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro cadastrado com Sucesso !!!"));
        // Entered as 2,4 then 3 but stored as 3 then 2,4: the save goes through the grid from the
        // last line to the first.
        QCOMPARE(Guardadas(), (QStringList{QStringLiteral("777|%1|3||0").arg(bota),
                                           QStringLiteral("777|%1|2,4|1,5|3,6").arg(bota)}));
        // BOTA started with no stock, so 2,4 + 3 is the whole balance, 5400 thousandths.
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(5400));
        QCOMPARE(base()
                     .Abre_Consulta(
                         QStringLiteral("SELECT ProximoNumeronotafiscal AS n FROM contadores"))
                     .first()
                     .text(u"n"),
                 QStringLiteral("0"));
    }

    // A stored number loads its invoice; the save replaces its lines and the balance
    // counts the invoice once.
    void notaGuardadaSubstitui()
    {
        {
            // The first window lives in its own block and is destroyed before the second opens, so
            // what the second shows must come from the data file.
            Frm_Estoque_Entrada tela(t->ctx);
            QVERIFY(Mostra(tela));
            Cabecalho(tela, QStringLiteral("5"));
            Preenche(R(tela, "TxtValorNota"), QStringLiteral("100"));
            Linha(tela, luva, QStringLiteral("2,4"));
            Linha(tela, bota, QStringLiteral("3"));
            Tecla(Qt::Key_F5);
        }
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(12400));
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Leaving the field with a stored number is what loads the invoice; no button is needed.
        Preenche(R(tela, "Txt_Nota"), QStringLiteral("5"));
        QVERIFY(tela.findChild<DocumentNumber*>()->alterar());
        QCOMPARE(R(tela, "TxtCodigo")->Text(), forne);
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("TxtFornecedor"))->text(),
                 QStringLiteral("ACME LTDA"));
        QCOMPARE(R(tela, "TxtValorNota")->Text(), QStringLiteral("R$ 100,00"));
        Grid* g = G(tela, "MSFGProdutos");
        // BOTA was entered last, so it was stored first and now heads the grid.
        QCOMPARE(Coluna(g, 2), (QStringList{QStringLiteral("BOTA"), QStringLiteral("LUVA")}));
        QCOMPARE(Coluna(g, 1), (QStringList{QStringLiteral("3"), QStringLiteral("2,4")}));
        // Columns run from 0 to 5, and column 5 carries the removal mark checked below.
        QCOMPARE(g->Cols(), 6);
        Clica_Linha(*g, 1, 2); // mark BOTA
        QCOMPARE(g->TextMatrix(1, 5), QStringLiteral("X"));
        // Queued before the click because the question is asked and answered while the click is
        // being handled. No removes just the marked line.
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid");
        Linha(tela, luva, QStringLiteral("1"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro Alterado com Sucesso !!!"));
        QCOMPARE(Guardadas(), (QStringList{QStringLiteral("5|%1|1||0").arg(luva),
                                           QStringLiteral("5|%1|2,4||0").arg(luva)}));
        // The old 2,4 is taken back before the new 2,4 + 1 is added: 10 + 3,4 = 13,4. Counting the
        // invoice twice would give 15,8.
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(13400));
        // BOTA is no longer on the invoice, so the 3 it received the first time are taken out
        // again.
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(0));
    }

    // Marked lines and the three answers: Yes empties the grid, No removes the marked
    // lines and takes their values off the total, Cancel removes nothing.
    void removeLinhas_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QStringList>("ficam");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("diferenca");
        // The emptied grid shows its total as a plain 0,00 without the currency sign, and the
        // whole 50 remains as the difference.
        QTest::newRow("yes") << int(MessageService::AnswerYes) << QStringList() << "0,00"
                             << "R$ 50,00";
        QTest::newRow("no") << int(MessageService::AnswerNo) << QStringList{QStringLiteral("02")}
                            << "R$ 2,00"
                            << "R$ 48,00";
        // All three lines stay: 1 + 2 + 3 = 6, and 50 - 6 = 44.
        QTest::newRow("cancel") << int(MessageService::AnswerCancel)
                                << QStringList{QStringLiteral("01"), QStringLiteral("02"),
                                               QStringLiteral("03")}
                                << "R$ 6,00"
                                << "R$ 44,00";
    }
    void removeLinhas()
    {
        QFETCH(int, resposta);
        QFETCH(QStringList, ficam);
        QFETCH(QString, total);
        QFETCH(QString, diferenca);
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The invoice value that the difference is worked out against; each line below is worth
        // its own quantity, as the unit value is 1.
        Preenche(R(tela, "TxtValorNota"), QStringLiteral("50"));
        for (const char* q : {"1", "2", "3"})
            Linha(tela, luva, QString::fromLatin1(q), QStringLiteral("1"));
        Grid* g = G(tela, "MSFGProdutos");
        Clica_Linha(*g, 1, 2);
        Clica_Linha(*g, 3, 2);
        Clica_Linha(*g, 2, 2);
        Clica_Linha(*g, 2, 2); // marked, then unmarked
        QCOMPARE(g->CellBackColor(2, 5), QColor(255, 255, 192));
        msgs().answer(MessageService::Answer(resposta));
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(
            Ultima_Mensagem(),
            QStringLiteral("Clique em SIM para apagar Todos os registros do Banco\rClique em Não "
                           "para apagar Todos os registros MARCADOS\rClique em CANCELAR para "
                           "sair da exclusão."));
        QCOMPARE(Coluna(g, 1), ficam);
        QCOMPARE(g->Cols(), 6);
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("TxtTotalGrid"))->text(), total);
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("TxtItens"))->text(),
                 QString::number(ficam.size()));
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("Txtsaldo"))->text(), diferenca);
        // Whatever the answer, Cancel included, the focus moves on to the save button.
        QCOMPARE(QApplication::focusWidget(), Controle<QWidget>(tela, QStringLiteral("BT_salvar")));
    }

    // A unit value with no quantity is refused when leaving forward, but Shift+Tab back to
    // the quantity (what the message asks for) is let through.
    void valorSemQuantidade_data()
    {
        QTest::addColumn<bool>("volta");
        QTest::newRow("tab") << false;
        QTest::newRow("shift+tab") << true;
    }
    void valorSemQuantidade()
    {
        QFETCH(bool, volta);
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "TxtCodigo_produto"), luva);
        // Typed without leaving the field, since the key used to leave it is what the two rows
        // vary. The quantity is still empty.
        Digita(R(tela, "TxtValor_uni"), QStringLiteral("2"));
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab.
        if (volta)
            Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
        else
            Tecla(Qt::Key_Tab);
        QCOMPARE(Ultima_Mensagem(), volta ? QString() : QStringLiteral("Valor inválido !!!"));
        // Going forward is refused and the cursor stays in the unit value; going back lands in the
        // quantity.
        QCOMPARE(QApplication::focusWidget(),
                 R(tela, volta ? "TxtQtd" : "TxtValor_uni")->textBox());
    }

    // Space on the focused grid marks the current line where it shows: its visible cells
    // turn pink, though the mark column itself is hidden; Space again clears them.
    void espacoMarcaVisivel()
    {
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Two lines, so that the unmarked one serves as the colour to compare with.
        for (const char* q : {"1", "2"})
            Linha(tela, luva, QString::fromLatin1(q), QStringLiteral("1"));
        Grid* g = G(tela, "MSFGProdutos");
        g->setFocus();
        g->setRow(2);
        QTest::keyClick(g, Qt::Key_Space);
        QVERIFY(g->CellBackColor(2, 2) != g->CellBackColor(1, 2));
        QCOMPARE(g->CellBackColor(2, 2), QColor(255, 210, 210));
        // Grid rows count the heading as row 0 but model rows do not, so model row 1 is grid row
        // 2. Asking the model for the background checks the colour the view paints with.
        QCOMPARE(g->model()->index(1, 2).data(Qt::BackgroundRole).value<QColor>(),
                 QColor(255, 210, 210));
        // The other line must stay unpainted, either with no background of its own or with plain
        // white.
        QVERIFY(!g->model()->index(0, 2).data(Qt::BackgroundRole).isValid() ||
                g->model()->index(0, 2).data(Qt::BackgroundRole).value<QColor>() ==
                    QColor(Qt::white));
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(g->CellBackColor(2, 2), g->CellBackColor(1, 2));
    }

    // F5 with the cursor still in a stored number calls it back and saves nothing; the
    // next F5 replaces it, so no second copy is written.
    void f5NoNumeroChamaAntes()
    {
        {
            Frm_Estoque_Entrada tela(t->ctx);
            QVERIFY(Mostra(tela));
            Cabecalho(tela, QStringLiteral("9"));
            Linha(tela, luva, QStringLiteral("4"));
            Tecla(Qt::Key_F5);
        }
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        Linha(tela, bota, QStringLiteral("1"));
        // Earlier boxes, such as the one from the first save, are skipped by taking the prompts
        // from this position on.
        const int antes = int(msgs().boxes.size());
        // Typed but not left, so the leave step that would load invoice 9 has not run when F5 is
        // pressed.
        Digita(R(tela, "Txt_Nota"), QStringLiteral("9"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Prompts(msgs()).mid(antes), QStringList());
        // The BOTA line typed before is gone: the loaded invoice replaced the grid's contents
        // instead of joining them.
        QCOMPARE(Coluna(G(tela, "MSFGProdutos"), 2), QStringList{QStringLiteral("LUVA")});
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro Alterado com Sucesso !!!"));
        QCOMPARE(Guardadas(), QStringList{QStringLiteral("9|%1|4||0").arg(luva)});
        // 10 + 4 counted once; a second copy of the invoice would give 18000.
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(14000));
    }

    // Leaving an unknown supplier code for Cancel, Exit or a search button asks nothing;
    // for another field it asks whether to register it.
    void fornecedorDesconhecido_data()
    {
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("pergunta");
        QTest::newRow("supplier search") << "Bt_Pesquisa_Fone" << false;
        QTest::newRow("material search") << "Bt_Pesquisa_Material" << false;
        QTest::newRow("cancel") << "BT_cancelar" << false;
        QTest::newRow("exit") << "BT_Sair" << false;
        QTest::newRow("material code") << "TxtCodigo_produto" << true;
    }
    void fornecedorDesconhecido()
    {
        QFETCH(QString, destino);
        QFETCH(bool, pergunta);
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Code 99 belongs to no seeded supplier, and the field is not left yet, so nothing has
        // been asked.
        Digita(R(tela, "TxtCodigo"), QStringLiteral("99"));
        msgs().answer(MessageService::AnswerNo);
        // Moves the focus straight to the chosen control with a Tab reason. A button is therefore
        // reached without being clicked, and what is tested is the leaving of the supplier field
        // alone.
        Caixa(Controle<QWidget>(tela, destino))->setFocus(Qt::TabFocusReason);
        QCOMPARE(Prompts(msgs()).contains(
                     QStringLiteral("Fornecedor não Cadastrado!\r\nDeseja Cadastrar ?")),
                 pergunta);
        // Answering No empties the code, while leaving without a question keeps 99 in the field.
        QCOMPARE(R(tela, "TxtCodigo")->Text().isEmpty(), pergunta);
    }

    // A registered supplier shows its name and the material code comes next.
    void fornecedorConhecido()
    {
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "TxtCodigo"), forne);
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("TxtFornecedor"))->text(),
                 QStringLiteral("ACME LTDA"));
        QCOMPARE(QApplication::focusWidget(), Caixa(R(tela, "TxtCodigo_produto")));
        QVERIFY(msgs().boxes.empty());
    }

    // A save that fails half-way stores nothing and leaves the screen as it was.
    void falhaNaoGuardaNada()
    {
        // Just the LUVA line fails. Lines are stored from the last to the first, so BOTA is
        // written before the failure, and its balance of 0 below shows that the write was undone.
        Falha_Ao_Inserir(base(), QStringLiteral("estoque_entrada"),
                         QStringLiteral("NEW.cod_produto = %1").arg(luva));
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        Linha(tela, luva, QStringLiteral("1"));
        Linha(tela, bota, QStringLiteral("2"));
        Tecla(Qt::Key_F5);
        QCOMPARE(t->messages.boxes.back().icon, MessageService::Critical);
        QVERIFY(Guardadas().isEmpty());
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(0));
        // The blank number needed one from the counter, so the counter has to go back with the
        // rest or the next invoice would skip a number.
        QCOMPARE(base()
                     .Abre_Consulta(
                         QStringLiteral("SELECT ProximoNumeronotafiscal AS n FROM contadores"))
                     .first()
                     .text(u"n"),
                 QStringLiteral("0"));
        QVERIFY(R(tela, "Txt_Nota")->Text().isEmpty());
        // The heading counts as a row, so 3 means both lines are still there to be saved again.
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 3);
        QCOMPARE(R(tela, "TxtCodigo")->Text(), forne);
    }

    // The registered invoices are listed once each; a double-click calls one back.
    void listaDeNotas()
    {
        // Each invoice has two lines, so a list that showed stored lines instead of invoices would
        // have four rows.
        for (const char* n : {"3", "4"}) {
            Frm_Estoque_Entrada tela(t->ctx);
            QVERIFY(Mostra(tela));
            Cabecalho(tela, QString::fromLatin1(n));
            Linha(tela, luva, QStringLiteral("1"));
            Linha(tela, bota, QStringLiteral("1"));
            Tecla(Qt::Key_F5);
        }
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* abas = Controle<QTabWidget>(tela, QStringLiteral("SSTab1"));
        abas->setCurrentIndex(1);
        Grid* lista = G(tela, "Grid_ent");
        QCOMPARE(Coluna(lista, 0), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(Coluna(lista, 2),
                 (QStringList{QStringLiteral("ACME LTDA"), QStringLiteral("ACME LTDA")}));
        // Row 1 is the first below the heading, so row 2 is invoice 4.
        Clica_Duplo(*lista, 2, 2);
        QCOMPARE(abas->currentIndex(), 0);
        QCOMPARE(R(tela, "Txt_Nota")->Text(), QStringLiteral("4"));
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 3);
        // An invoice called from the list is in the same state as one typed by number: the next
        // save replaces it.
        QVERIFY(tela.findChild<DocumentNumber*>()->alterar());
    }

    // Save refusals: no line, no supplier. Nothing is written.
    void recusas()
    {
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Both the lines and the supplier are missing here, and the message shows that the lines
        // are checked first.
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Favor preencher os materiais"));
        Linha(tela, luva, QStringLiteral("1"));
        // Saves with the button this time, where the first refusal came through F5.
        Clica(tela, "BT_salvar");
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Favor preencher o fornecedor"));
        QVERIFY(Guardadas().isEmpty());
        // The date is filled in by the first refused save.
        QCOMPARE(Controle<DateBox>(tela, QStringLiteral("Txt_Data"))->Text(),
                 QStringLiteral("22/12/2026"));
    }

    // "Etiquetas" opens the label window for the invoice typed; without one it asks for it.
    void etiquetasDaNota()
    {
        QString nota;
        Registra_Substituta(t->screens, QStringLiteral("Frm_Etiquetas"));
        // Runs when the window is opened and reads the invoice number the screen has put in its
        // "nota" property. Returning Rejected ends it as if the user had closed it.
        t->screens.scripts[QStringLiteral("Frm_Etiquetas")] = [&](QDialog& d) {
            nota = d.property("nota").toString();
            return int(QDialog::Rejected);
        };
        Frm_Estoque_Entrada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Controle<QPushButton>(tela, QStringLiteral("Bt_Etiquetas"))->click();
        QVERIFY(t->screens.opened.isEmpty());
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Favor informar a nota."));
        Cabecalho(tela, QStringLiteral("5"));
        Linha(tela, luva, QStringLiteral("2"));
        Tecla(Qt::Key_F5);
        // The save cleared the number, so it has to be typed again before labels can be asked for.
        Preenche(R(tela, "Txt_Nota"), QStringLiteral("5"));
        Controle<QPushButton>(tela, QStringLiteral("Bt_Etiquetas"))->click();
        QCOMPARE(t->screens.opened, QStringList{QStringLiteral("Frm_Etiquetas")});
        QCOMPARE(nota, QStringLiteral("5"));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc include has to follow the
// class, because a Q_OBJECT class declared in a .cpp file gets its meta-object code compiled in
// here.
QTEST_MAIN(TstEntrada)
#include "tst_entrada.moc"

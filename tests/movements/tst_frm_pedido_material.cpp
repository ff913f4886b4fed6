/*
 * Drives the purchase order form from typed heading and lines to the stored rows, and back again
 * when a number is typed. Cabecalho fills the heading, Linha adds one line to the grid, F5 or
 * BT_salvar stores the order, and Gravadas reads it back with amounts in cents. An order is kept
 * as one row per line in Pedidos_Compra, so a count of that table counts lines, not orders. A
 * blank number draws the next one from contadores; a typed number leaves that counter alone. Each
 * test starts on a new data file, so the first order drawn is 1.
 */
#include "Falhas.h"
#include "support/ScreenDriver.h"

#include "movements/Frm_Pedido_Material.h"
#include "toolkit/MaskedBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

// The purchase order screen driven as a user does, over a fresh data file.
class TestPedido : public QObject {
    Q_OBJECT

    std::unique_ptr<TelaTeste> d;

    // For the plain line edits that show a looked-up name or a count; the fields a user types in
    // go through R.
    static QLineEdit* Caixa_(QWidget& tela, const char* nome)
    {
        return Controle<QLineEdit>(tela, QString::fromLatin1(nome));
    }
    static QRadioButton* Op(QWidget& tela, const char* nome)
    {
        return Controle<QRadioButton>(tela, QString::fromLatin1(nome));
    }
    // The text carries the R$ prefix only once there are lines to add up; an empty grid shows
    // 0,00.
    static QString Total(QWidget& tela)
    {
        return Controle<MaskedBox>(tela, QStringLiteral("TxtTotalGrid"))->Text();
    }
    static void Linha(QWidget& tela, const QString& codigo, const QString& qtd,
                      const QString& valor)
    {
        // Digita leaves the cursor in the field, while Preenche also goes out of it, which sets
        // off the lookup of a code or the formatting of a price. The code and the price need that
        // before the line is included.
        Preenche(R(tela, "TxtCodigo_produto"), codigo);
        Digita(R(tela, "TxtQtd"), qtd);
        Preenche(R(tela, "Txt_Valor"), valor);
        Clica(tela, "CmdIncluirGrid");
    }
    void Cabecalho(QWidget& tela)
    {
        // The supplier goes first, as its lookup moves the focus to txt_Condicao. Txt_Prazo and
        // txt_IPI stay blank unless a test types them.
        Preenche(R(tela, "TxtCodigo"), d->acme);
        Digita(R(tela, "txt_Condicao"), QStringLiteral("30 dias"));
        Digita(R(tela, "Txt_Solicitante"), QStringLiteral("Compras"));
    }
    // "material|qtd|unit|line|order total|type" per stored row of an order.
    QStringList Gravadas(const QString& pedido)
    {
        // Amounts are turned into cents so that no currency format is involved: 1.234,50 becomes
        // 123450. Valor_Pedido holds the total of the whole order and is the same on each of its
        // rows. The rows come in the order of the query, which gives the last line of the grid
        // first.
        QStringList out;
        for (const Rows::Row r : d->base().Consulta_Nomeada(QStringLiteral("SP_CONSULTA_pedido"),
                                                            {{QStringLiteral("ppedido"), pedido}}))
            out << QStringList{r.text(u"cod_produto"),
                               r.text(u"quantidade"),
                               QString::number(r.money(u"Valor_Unitario")->cents()),
                               QString::number(r.money(u"Valor")->cents()),
                               QString::number(r.money(u"Valor_Pedido")->cents()),
                               r.value(u"Tipo_pedido").toBool() ? QStringLiteral("cotacao")
                                                                : QStringLiteral("compra")}
                       .join(u'|');
        return out;
    }

private slots:
    void init() { d = std::make_unique<TelaTeste>(); }
    void cleanup() { d.reset(); }

    // Enter after the supplier walks the order's heading fields, then on to the material.
    void enterPercorreOCabecalho()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "TxtCodigo"), d->acme);
        for (const char* campo :
             {"txt_Condicao", "Txt_Prazo", "txt_IPI", "Txt_Solicitante", "TxtCodigo_produto"}) {
            // Each field is checked before Enter is pressed in it, so a wrong step is caught where
            // it happens. No Enter follows on TxtCodigo_produto, where the walk ends.
            QCOMPARE(QApplication::focusWidget(), R(tela, campo)->textBox());
            if (qstrcmp(campo, "TxtCodigo_produto") != 0)
                Tecla(Qt::Key_Return);
        }
    }

    // Follows one order through the whole form: lookup, line amounts, save, the cleared form and
    // the list of open orders, then a second order to see the number go on.
    void novoPedidoGuardaOTotal()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Formulário de Pedidos"));
        QCOMPARE(Controle<QLabel>(tela, QStringLiteral("Lbl_DATA"))->text(),
                 QStringLiteral("22/12/2026"));
        QCOMPARE(Total(tela), QStringLiteral("0,00"));
        Preenche(R(tela, "TxtCodigo"), d->acme);
        QCOMPARE(Caixa_(tela, "TxtFornecedor")->text(), QStringLiteral("ACME LTDA"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "txt_Condicao")->textBox());
        Cabecalho(tela);
        Preenche(R(tela, "TxtCodigo_produto"), d->luva);
        QCOMPARE(Caixa_(tela, "Txtproduto")->text(), QStringLiteral("Luva"));
        Digita(R(tela, "TxtQtd"), QStringLiteral("2,5"));
        Preenche(R(tela, "Txt_Valor"), QStringLiteral("1234,5"));
        QCOMPARE(R(tela, "Txt_Valor")->Text(), QStringLiteral("1.234,50"));
        // Fractional quantities are multiplied as such: 2,5 x 1.234,50 = 3.086,25.
        QCOMPARE(R(tela, "Txt_TOTAL")->Text(), QStringLiteral("R$ 3.086,25"));
        Clica(tela, "CmdIncluirGrid");
        // The same material again is a second line.
        Linha(tela, d->luva, QStringLiteral("3"), QStringLiteral("0,10"));
        Grid* g = G(tela, "MSFGProdutos");
        // The grid pads a one-digit whole quantity to 03 but leaves 2,5 as typed; the stored value
        // below is 3.
        QCOMPARE(Coluna(g, 1), (QStringList{QStringLiteral("2,5"), QStringLiteral("03")}));
        QCOMPARE(Coluna(g, 3),
                 (QStringList{QStringLiteral("R$ 1.234,50"), QStringLiteral("R$ 0,10")}));
        QCOMPARE(Coluna(g, 4),
                 (QStringList{QStringLiteral("R$ 3.086,25"), QStringLiteral("R$ 0,30")}));
        QCOMPARE(Caixa_(tela, "TxtItens")->text(), QStringLiteral("2"));
        // 3.086,25 + 0,30 = 3.086,55, which is also the 308655 stored on both rows.
        QCOMPARE(Total(tela), QStringLiteral("R$ 3.086,55"));
        QVERIFY(d->prompts().isEmpty());

        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro cadastrado com Sucesso !!!")});
        // The form opened on a quotation and Option1 was not touched, so both rows read cotacao.
        QCOMPARE(Gravadas(QStringLiteral("1")),
                 (QStringList{d->luva + QStringLiteral("|3|10|30|308655|cotacao"),
                              d->luva + QStringLiteral("|2,5|123450|308625|308655|cotacao")}));
        QCOMPARE(d->um(QStringLiteral("SELECT DISTINCT Cond_Pgto FROM Pedidos_Compra")),
                 QStringLiteral("30 dias"));
        // Ordering does not change the stock; the balance is still 5.
        QCOMPARE(d->saldo(d->luva), QStringLiteral("5"));
        // Cleared; listed once among the open orders.
        QCOMPARE(g->Rows(), 1);
        QCOMPARE(Total(tela), QStringLiteral("0,00"));
        QVERIFY(Caixa_(tela, "TxtFornecedor")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Pedido")->textBox());
        // The order has two stored rows, yet the list must show its number once.
        QCOMPARE(Coluna(G(tela, "Grid_Aberto_1"), 0), QStringList{QStringLiteral("1")});
        QCOMPARE(Coluna(G(tela, "Grid_Aberto_1"), 2), QStringList{QStringLiteral("ACME LTDA")});

        // A blank number again: the next one.
        d->esquece();
        Cabecalho(tela);
        Op(tela, "Option2")->setChecked(true);
        Linha(tela, d->cabo, QStringLiteral("1"), QStringLiteral("5"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Gravadas(QStringLiteral("2")),
                 QStringList{d->cabo + QStringLiteral("|1|500|500|500|compra")});
        QCOMPARE(Coluna(G(tela, "Grid_Aberto_1"), 0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    }

    // A typed number no document has becomes the new document's number.
    void numeroDigitadoNovo()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "Txt_Pedido"), QStringLiteral("50"));
        Cabecalho(tela);
        Linha(tela, d->cabo, QStringLiteral("1"), QStringLiteral("5"));
        Clica(tela, "BT_salvar");
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro cadastrado com Sucesso !!!")});
        QCOMPARE(Gravadas(QStringLiteral("50")).size(), 1);
        // The counter stays at 0, so typed numbers do not use up drawn ones.
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumeroPedido FROM contadores")),
                 QStringLiteral("0"));
    }

    // A stored quotation loads with "Cotação"; re-saved as a purchase without a line
    // it replaces its rows.
    void chamadoESubstituido()
    {
        {
            // The first form lives in its own block and is gone before the second one opens, so
            // the second cannot be showing fields left over from the typing.
            Frm_Pedido_Material tela(d->t.ctx);
            QVERIFY(Mostra(tela));
            Cabecalho(tela);
            Digita(R(tela, "txt_IPI"), QStringLiteral("5%"));
            Linha(tela, d->luva, QStringLiteral("2"), QStringLiteral("3"));
            Linha(tela, d->cabo, QStringLiteral("1"), QStringLiteral("7"));
            Tecla(Qt::Key_F5);
        }
        d->esquece();
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        // Option2 is checked first so that Option1 can be found checked only because the stored
        // type was loaded.
        Op(tela, "Option2")->setChecked(true);
        Preenche(R(tela, "Txt_Pedido"), QStringLiteral("1"));
        QVERIFY(Op(tela, "Option1")->isChecked());
        QCOMPARE(R(tela, "TxtCodigo")->Text(), d->acme);
        QCOMPARE(Caixa_(tela, "TxtFornecedor")->text(), QStringLiteral("ACME LTDA"));
        QCOMPARE(R(tela, "txt_IPI")->Text(), QStringLiteral("5%"));
        QCOMPARE(R(tela, "Txt_Prazo")->Text(), QString());
        Grid* g = G(tela, "MSFGProdutos");
        // Stored from the last line to the first, read back in the stored order.
        QCOMPARE(Coluna(g, 2), (QStringList{QStringLiteral("Cabo"), QStringLiteral("Luva")}));
        QCOMPARE(Total(tela), QStringLiteral("R$ 13,00"));
        QCOMPARE(Caixa_(tela, "TxtItens")->text(), QStringLiteral("2"));

        // Marking a line copies it into the entry fields; No removes it.
        Clica_Linha(*g, 2, 2);
        QCOMPARE(g->TextMatrix(2, 5), QStringLiteral("X"));
        QCOMPARE(R(tela, "TxtCodigo_produto")->Text(), d->luva);
        QCOMPARE(R(tela, "Txt_TOTAL")->Text(), QStringLiteral("R$ 6,00"));
        // The answer decides what goes: No takes out the marked line, Yes empties the grid. Here
        // 13,00 - 6,00 leaves 7,00.
        d->responde(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(Coluna(g, 2), QStringList{QStringLiteral("Cabo")});
        QCOMPARE(Total(tela), QStringLiteral("R$ 7,00"));
        QCOMPARE(d->t.messages.boxes.back().title, QStringLiteral("Exclusão"));
        // Loading set the type back to quotation, so purchase is chosen again before the save.
        Op(tela, "Option2")->setChecked(true);
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        QCOMPARE(Gravadas(QStringLiteral("1")),
                 QStringList{d->cabo + QStringLiteral("|1|700|700|700|compra")});
        // The whole table is counted, so a row left over from the two-line version would show
        // here.
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("1"));
        // Cancel keeps the loaded document's date and type for the next one.
        QVERIFY(Op(tela, "Option2")->isChecked());
    }

    // Yes clears the grid only: the stored document stays until it is saved.
    void simLimpaSoAGrade()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        Linha(tela, d->luva, QStringLiteral("2"), QStringLiteral("3"));
        Tecla(Qt::Key_F5);
        Preenche(R(tela, "Txt_Pedido"), QStringLiteral("1"));
        d->responde(MessageService::AnswerYes);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 1);
        QCOMPARE(Total(tela), QStringLiteral("0,00"));
        QCOMPARE(Caixa_(tela, "TxtItens")->text(), QStringLiteral("0"));
        QCOMPARE(Gravadas(QStringLiteral("1")).size(), 1);
    }

    // F5 with the cursor still in the number: the stored document is shown, not saved
    // over; the next F5 replaces it.
    void f5NoNumeroMostraAntes()
    {
        {
            Frm_Pedido_Material tela(d->t.ctx);
            QVERIFY(Mostra(tela));
            Cabecalho(tela);
            Linha(tela, d->luva, QStringLiteral("2"), QStringLiteral("3"));
            Tecla(Qt::Key_F5);
        }
        d->esquece();
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        // This typed line is there to be lost: loading order 1 must replace it, not add to it.
        Linha(tela, d->cabo, QStringLiteral("9"), QStringLiteral("1"));
        // Digita keeps the cursor in the number, so the order has not been looked up when F5
        // arrives. Saving at that moment would overwrite an order the user has not seen.
        Digita(R(tela, "Txt_Pedido"), QStringLiteral("1"));
        Tecla(Qt::Key_F5);
        QVERIFY(d->prompts().isEmpty());
        QCOMPARE(Coluna(G(tela, "MSFGProdutos"), 2), QStringList{QStringLiteral("Luva")});
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("1"));
    }

    // A request line starts an order line: code looked up, quantity taken, the price next.
    void solicitacaoIniciaLinha()
    {
        // The request is stored before the form is built so that its list of open requests holds
        // it.
        d->base().Consulta_Nomeada(QStringLiteral("SP_solicitacao_inc"),
                                   {{QStringLiteral("PID"), 3},
                                    {QStringLiteral("psolicitado_por_ID"), 9},
                                    {QStringLiteral("pdata"), QStringLiteral("21/12/2026")},
                                    {QStringLiteral("pCod_Mat_ID"), d->broca},
                                    {QStringLiteral("pqtd"), QStringLiteral("4,5")}},
                                   Run::Action);
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        auto* abas = Controle<QTabWidget>(tela, QStringLiteral("SSTab1"));
        abas->setCurrentIndex(2);
        Grid* g = G(tela, "Grid_Aberto");
        QCOMPARE(Coluna(g, 2), QStringList{QStringLiteral("BRUNO D'AVILA")});
        QCOMPARE(Coluna(g, 3), QStringList{QStringLiteral("Broca")});
        // The double click goes from tab 2 back to tab 0 and leaves the focus in the price, the
        // one value a request does not carry.
        Clica_Duplo(*g, 1, 3);
        QCOMPARE(abas->currentIndex(), 0);
        QCOMPARE(R(tela, "TxtCodigo_produto")->Text(), d->broca);
        QCOMPARE(Caixa_(tela, "Txtproduto")->text(), QStringLiteral("Broca"));
        QCOMPARE(R(tela, "TxtQtd")->Text(), QStringLiteral("4,5"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Valor")->textBox());
        Preenche(R(tela, "Txt_Valor"), QStringLiteral("2"));
        Clica(tela, "CmdIncluirGrid");
        QCOMPARE(Coluna(G(tela, "MSFGProdutos"), 4), QStringList{QStringLiteral("R$ 9,00")});
    }

    void semFornecedorOuLinha_data()
    {
        QTest::addColumn<QString>("passo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("save") << QStringLiteral("save")
                              << QStringLiteral("Favor preencher o fornecedor");
        QTest::newRow("code") << QStringLiteral("code")
                              << QStringLiteral("Favor preencher o codigo do produto");
        QTest::newRow("quantity") << QStringLiteral("quantity")
                                  << QStringLiteral("Favor preencher a quantidade");
    }
    // Each row stops at a different check: the save at the supplier, the include button first at
    // the code and then at the quantity.
    void semFornecedorOuLinha()
    {
        QFETCH(QString, passo);
        QFETCH(QString, mensagem);
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        // The code is checked before the quantity, so it has to be filled for the quantity message
        // to come up.
        if (passo == u"quantity")
            Preenche(R(tela, "TxtCodigo_produto"), d->luva);
        Clica(tela, passo == u"save" ? "BT_salvar" : "CmdIncluirGrid");
        QCOMPARE(d->prompts(), QStringList{mensagem});
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::NoIcon);
        QCOMPARE(d->t.messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("0"));
    }

    // A supplier and no line: refused before a number is drawn, nothing stored.
    void semLinhasRecusado()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Favor preencher os materiais")});
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtCodigo_produto")->textBox());
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("0"));
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumeroPedido FROM contadores")),
                 QStringLiteral("0"));
        QCOMPARE(R(tela, "Txt_Pedido")->Text(), QString());
    }

    // A line, or an order total, beyond what the money columns keep to the cent is
    // refused instead of stored a cent off.
    void totalAlemDoGuardado()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        // The product is 99.999.998.900.000.001 cents, so this line alone is refused and the grid
        // stays at its header row.
        Linha(tela, d->luva, QStringLiteral("999999999"), QStringLiteral("999999,99"));
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Valor total muito alto !!!")});
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Exclamation);
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 1);

        d->esquece();
        for (Rotex_Text* c :
             {R(tela, "TxtCodigo_produto"), R(tela, "TxtQtd"), R(tela, "Txt_Valor")})
            c->setText(QString());
        Linha(tela, d->luva, QStringLiteral("100"), QStringLiteral("99999999999,99"));
        QVERIFY(d->prompts().isEmpty());
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 2);
        // The line is small on its own, but 100 cents more bring the order to
        // 1.000.000.000.000.000, which is refused. This is the check on the total, not on the
        // line.
        Linha(tela, d->cabo, QStringLiteral("1"), QStringLiteral("1,00"));
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Valor total muito alto !!!")});
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 2);

        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro cadastrado com Sucesso !!!")});
        QCOMPARE(Gravadas(QStringLiteral("1")),
                 QStringList{d->luva + QStringLiteral("|100|9999999999999|999999999999900|"
                                                      "999999999999900|cotacao")});
    }

    // "Inclui novo" for a supplier opens the registry and does nothing after it: the
    // focus stays, and a called-back order stays called back whatever the registry did.
    void incluiFornecedorNadaDepois()
    {
        {
            Frm_Pedido_Material tela(d->t.ctx);
            QVERIFY(Mostra(tela));
            Cabecalho(tela);
            Linha(tela, d->luva, QStringLiteral("2"), QStringLiteral("3"));
            Tecla(Qt::Key_F5);
        }
        d->esquece();
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "Txt_Pedido"), QStringLiteral("1"));
        Foca(R(tela, "txt_Condicao"));
        d->t.ctx.Modo_Gravacao = QStringLiteral("INC"); // as the supplier registry leaves it
        Clica(tela, "Bt_Inclui_Forne");
        QCOMPARE(d->t.screens.opened.back(), QStringLiteral("Frm_Fornecedor"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "txt_Condicao")->textBox());
        // The save must still update order 1. If the form went by the shared Modo_Gravacao, the
        // INC set above would turn this into an insert.
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("1"));
    }

    // Leaving the supplier code for a search button does not look it up.
    void fornecedorNaoConsultadoParaPesquisa()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Digita(R(tela, "TxtCodigo"), QStringLiteral("404"));
        // The focus moves straight to the button, without a click, so the search itself does not
        // open.
        Controle<QWidget>(tela, QStringLiteral("Bt_Pesquisa_Fone"))->setFocus(Qt::MouseFocusReason);
        QVERIFY(d->prompts().isEmpty());
        Digita(R(tela, "TxtCodigo"), QString());
        // Leaving for an ordinary field does run the lookup and asks once, so the silence above is
        // due to the button that took the focus.
        Controle<QWidget>(tela, QStringLiteral("txt_Condicao"))->setFocus(Qt::TabFocusReason);
        Foca(R(tela, "txt_Condicao"));
        QCOMPARE(d->prompts(),
                 QStringList{QStringLiteral("Fornecedor não Cadastrado!\r\nDeseja Cadastrar ?")});
    }

    void imprimir()
    {
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        // Without a number the button only informs; the list of opened screens further down holds
        // nothing from this click.
        Clica(tela, "Bt_Imprimir");
        QCOMPARE(d->t.messages.boxes.size(), size_t(1));
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Information);
        QVariant visto;
        // A bare dialog is registered under the report's name, since the test needs only the
        // property set on it.
        d->t.screens.registerScreen(QStringLiteral("DR_PEDIDO"), [](Variaveis&, QWidget* pai) {
            auto dlg = std::make_unique<QDialog>(pai);
            dlg->setObjectName(QStringLiteral("DR_PEDIDO"));
            return dlg;
        });
        // The script reads the property while the dialog exists and returns without exec(), so
        // nothing waits for a user. It captures visto by reference, which holds because it runs
        // inside the click below.
        d->t.screens.scripts[QStringLiteral("DR_PEDIDO")] = [&visto](QDialog& dlg) {
            visto = dlg.property("pedido");
            return int(QDialog::Accepted);
        };
        Digita(R(tela, "Txt_Pedido"), QStringLiteral(" 12 "));
        // setText puts the blanks in exactly, whatever the typing did with them; the number passed
        // on must be 12 without them.
        R(tela, "Txt_Pedido")->setText(QStringLiteral(" 12 "));
        Clica(tela, "Bt_Imprimir");
        QCOMPARE(d->t.screens.opened, QStringList{QStringLiteral("DR_PEDIDO")});
        QCOMPARE(visto.toString(), QStringLiteral("12"));
    }

    void gravacaoQueFalha()
    {
        // Only the cabo line with 500 meets the condition; the luva line with 2 would go in by
        // itself. Zero rows therefore means that one failed line keeps the whole order out.
        Falha_Ao_Inserir(d->base(), QStringLiteral("Pedidos_Compra"),
                         QStringLiteral("NEW.QUANTIDADE > 100"));
        Frm_Pedido_Material tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Cabecalho(tela);
        Linha(tela, d->luva, QStringLiteral("2"), QStringLiteral("3"));
        Linha(tela, d->cabo, QStringLiteral("500"), QStringLiteral("1"));
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->t.messages.boxes.size(), size_t(1));
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("0"));
        // The counter is at 0 and the number field blank, so a failed save uses up no number.
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumeroPedido FROM contadores")),
                 QStringLiteral("0"));
        QVERIFY(R(tela, "Txt_Pedido")->Text().isEmpty());
        // Header plus two lines: 2 x 3,00 + 500 x 1,00 = 506,00 is still there to be saved again.
        QCOMPARE(G(tela, "MSFGProdutos")->Rows(), 3);
        QCOMPARE(Total(tela), QStringLiteral("R$ 506,00"));
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPedido)
#include "tst_frm_pedido_material.moc"

/*
 * Drives the Frm_Solicitacao_Interna screen through typed fields, clicks and F5, then checks it
 * from three sides: what the screen shows, which message boxes were recorded, and what the tables
 * hold. Each test builds its screen as a local on the context of the fixture that init() creates,
 * so the screen is gone before cleanup() drops the fixture. Lines are typed into the grid, saved,
 * and read back through the consultation procedure. Some tests start from request 40, written
 * straight to the database, which leaves the number counter at 0 and so shows whether a save drew
 * a number. Recorded prompts are cleared before a save whenever earlier steps may have left some.
 */
#include "Falhas.h"
#include "support/ScreenDriver.h"

#include "movements/Frm_Solicitacao_Interna.h"
#include "registries/Frm_Pesquisa.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

// The internal request screen driven as a user does, over a fresh data file.
class TestSolicitacao : public QObject {
    Q_OBJECT

    std::unique_ptr<TelaTeste> d;

    // "material:qtd" per stored line of a request.
    QStringList Gravadas(const QString& id)
    {
        // Keeps the order in which the procedure returns the rows, so a comparison also checks
        // that order: a new request typed as luva then cabo comes back as cabo, luva.
        QStringList out;
        for (const Rows::Row r : d->base().Consulta_Nomeada(
                 QStringLiteral("SP_solicitacao_CONSULTA"), {{QStringLiteral("PID"), id}}))
            out << r.text(u"id") + u':' + r.text(u"qtd");
        return out;
    }
    // Enters one line as a user would and asserts nothing, so the caller has to check the grid.
    // The code goes in with Preenche, which sets off the field's lookup; the quantity needs no
    // more than typing.
    static void Linha(QWidget& tela, const QString& codigo, const QString& qtd)
    {
        Preenche(R(tela, "txtref"), codigo);
        Digita(R(tela, "txtqtd"), qtd);
        Clica(tela, "CmdIncluirGrid");
    }
    // Filling the number also selects the matching name in Cbo_Funci and moves the focus on to the
    // material code, as novaSolicitacao checks.
    static void Requisitante(QWidget& tela, const QString& matricula)
    {
        Preenche(R(tela, "Txt_Matricula"), matricula);
    }
    // Returned as text because the format matters: two lines read "02", while an empty grid reads
    // "0".
    static QString Itens(QWidget& tela)
    {
        return Controle<QLineEdit>(tela, QStringLiteral("txtiten"))->text();
    }

private slots:
    // Qt Test calls this before every test function, and before every row of a data-driven one, so
    // no stored request or counter value carries over between tests.
    void init() { d = std::make_unique<TelaTeste>(); }
    void cleanup() { d.reset(); }

    void novaSolicitacao()
    {
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Solicitações Interna"));
        Requisitante(tela, QStringLiteral("9"));
        // The name contains an apostrophe, so this lookup and the open list further down also
        // check that such a name comes through unchanged.
        QCOMPARE(Controle<QComboBox>(tela, QStringLiteral("Cbo_Funci"))->currentText(),
                 QStringLiteral("BRUNO D'AVILA"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "txtref")->textBox());
        Preenche(R(tela, "txtref"), d->luva);
        QCOMPARE(R(tela, "txtdesc")->Text(), QStringLiteral("Luva"));
        QCOMPARE(Controle<QLabel>(tela, QStringLiteral("LBL_ESTOQUE"))->text(),
                 QStringLiteral("5"));
        // More than the balance shown is accepted: a request moves no stock.
        Digita(R(tela, "txtqtd"), QStringLiteral("12"));
        Clica(tela, "CmdIncluirGrid");
        Linha(tela, d->cabo, QStringLiteral("2,5"));
        Grid* g = G(tela, "msgrid_produto");
        // Quantities appear as typed, with the decimal comma, and in the order the lines were
        // added.
        QCOMPARE(Coluna(g, 2), (QStringList{QStringLiteral("12"), QStringLiteral("2,5")}));
        QCOMPARE(Itens(tela), QStringLiteral("02"));
        // None of the steps so far may open a box, including the line of 12 against a balance of
        // 5.
        QVERIFY(d->prompts().isEmpty());

        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro cadastrado com Sucesso !!!")});
        QCOMPARE(d->t.messages.boxes[0].title, QStringLiteral("Mensagem"));
        // The number field was left blank and the counter started at 0, so this request is number
        // 1. Its lines come back last to first.
        QCOMPARE(Gravadas(QStringLiteral("1")),
                 (QStringList{d->cabo + QStringLiteral(":2,5"), d->luva + QStringLiteral(":12")}));
        QCOMPARE(d->um(QStringLiteral("SELECT DISTINCT solicitado_por_ID FROM solicitacao")),
                 QStringLiteral("9"));
        // Still 5 after a stored request for 12.
        QCOMPARE(d->saldo(d->luva), QStringLiteral("5"));
        // Cleared for the next one; the open list shows the new lines.
        QCOMPARE(g->Rows(), 1);
        QCOMPARE(Itens(tela), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Matricula")->textBox());
        // The open list has one row per stored line, not per request, so the requester's name in
        // column 3 appears twice.
        QCOMPARE(Coluna(G(tela, "Grid_Aberto"), 4),
                 (QStringList{QStringLiteral("Cabo"), QStringLiteral("Luva")}));
        QCOMPARE(Coluna(G(tela, "Grid_Aberto"), 3),
                 (QStringList{QStringLiteral("BRUNO D'AVILA"), QStringLiteral("BRUNO D'AVILA")}));

        // A blank number again: the next number.
        d->esquece();
        Requisitante(tela, QStringLiteral("7"));
        Linha(tela, d->luva, QStringLiteral("1"));
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro cadastrado com Sucesso !!!")});
        // The counter holds the last number given out, not the next one: 0 before any save, 1
        // after the first, 2 after this one.
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("2"));
    }

    // Adding a material that is already in the grid raises the quantity of its row instead of
    // adding a row. Codes match despite leading zeros, so 5 + 3 gives 8 in one row, and four
    // additions leave two rows. The sum 0,3 + 2,4 must read exactly 2,7; added as doubles it would
    // be 2.6999999999999997.
    void mesmaMaterialSomaQuantidades()
    {
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Requisitante(tela, QStringLiteral("7"));
        Linha(tela, d->luva, QStringLiteral("5"));
        Linha(tela, QStringLiteral("000") + d->luva, QStringLiteral("3"));
        Linha(tela, d->cabo, QStringLiteral("0,3"));
        Linha(tela, d->cabo, QStringLiteral("2,4"));
        Grid* g = G(tela, "msgrid_produto");
        QCOMPARE(Coluna(g, 2), (QStringList{QStringLiteral("8"), QStringLiteral("2,7")}));
        QCOMPARE(Itens(tela), QStringLiteral("02"));
    }

    // Each row leaves one of the two fields blank and names the message expected for it.
    void faltandoCampos_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("qtd");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("code") << QString() << QStringLiteral("1")
                              << QStringLiteral(
                                     "O usuário está deixando informar o Referência do Produto!");
        // "luva" is just a marker for "fill in a code". Qt runs the data function before init(),
        // while d is still null, so the row cannot hold d->luva itself.
        QTest::newRow("quantity")
            << QStringLiteral("luva") << QString()
            << QStringLiteral("O usuário está deixando de informar a Quantidade retirada!");
    }
    void faltandoCampos()
    {
        QFETCH(QString, codigo);
        QFETCH(QString, qtd);
        QFETCH(QString, mensagem);
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        if (!codigo.isEmpty())
            Preenche(R(tela, "txtref"), d->luva);
        Digita(R(tela, "txtqtd"), qtd);
        // Drops whatever filling the fields may have recorded, so the next check sees the prompts
        // of the add button alone.
        d->esquece();
        Clica(tela, "CmdIncluirGrid");
        QCOMPARE(d->prompts(), QStringList{mensagem});
        QCOMPARE(d->t.messages.boxes[0].title, QStringLiteral("Mensagem de Sistema"));
        // Rows() counts the heading row, so 1 means that no line was added.
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 1);
    }

    // The requester and no line: refused before a number is drawn; a request called
    // back with every line removed is refused too and keeps its lines.
    void semLinhasRecusada()
    {
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Requisitante(tela, QStringLiteral("7"));
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Favor preencher os materiais")});
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM solicitacao")), QStringLiteral("0"));
        // Still 0: a refusal that came after drawing the number would leave a gap in the
        // numbering.
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("0"));

        Linha(tela, d->luva, QStringLiteral("2"));
        Tecla(Qt::Key_F5);
        // The F5 above stored the line as request 1. Entering that number calls it back, giving
        // the heading and one line.
        Preenche(R(tela, "Txt_Nota"), QStringLiteral("1"));
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 2);
        // The answer has to be set before the click, because the question is asked while the click
        // is being handled. Yes empties the whole grid.
        d->responde(MessageService::AnswerYes);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 1);
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Favor preencher os materiais")});
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM solicitacao")), QStringLiteral("1"));
    }

    // Called back: the stored requester (not the first ANA), its lines; then a line
    // removed, one merged and one added: the stored lines become the screen's.
    void chamadaERegravada()
    {
        Solicitacao_Gravada(QStringLiteral("8"));
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Linha(tela, d->broca, QStringLiteral("9")); // replaced by the call-back
        Preenche(R(tela, "Txt_Nota"), QStringLiteral("40"));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("8"));
        auto* nomes = Controle<QComboBox>(tela, QStringLiteral("Cbo_Funci"));
        // Checked by the item's data and not by its text, since the name does not tell requester 8
        // from the other ANA.
        QCOMPARE(nomes->currentData().toString(), QStringLiteral("8"));
        Grid* g = G(tela, "msgrid_produto");
        QCOMPARE(Coluna(g, 0), (QStringList{d->luva, d->cabo}));
        // Called-back whole quantities are shown with two digits, so the stored 2 and 3 read "02"
        // and "03".
        QCOMPARE(Coluna(g, 2), (QStringList{QStringLiteral("02"), QStringLiteral("03")}));
        QCOMPARE(Itens(tela), QStringLiteral("02"));

        Clica_Linha(*g, 1, 1);
        d->responde(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(Coluna(g, 0), QStringList{d->cabo});
        // Merges into the called-back row: 3 + 1 is stored as 4, without the padding seen in the
        // grid.
        Linha(tela, d->cabo, QStringLiteral("1"));
        Linha(tela, d->broca, QStringLiteral("1,5"));
        d->esquece();
        Clica(tela, "BT_salvar");
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        // luva is gone, cabo keeps its place and broca follows it. On a new request the lines come
        // back last to first instead.
        QCOMPARE(Gravadas(QStringLiteral("40")),
                 (QStringList{d->cabo + QStringLiteral(":4"), d->broca + QStringLiteral(":1,5")}));
        QCOMPARE(d->um(QStringLiteral("SELECT DISTINCT solicitado_por_ID FROM solicitacao")),
                 QStringLiteral("8"));
        // Updating a called-back request draws no number.
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("0"));
    }

    // A dialog opened from the screen (here the search dialog, shown and closed) does
    // not turn the called-back request into a new one.
    void continuaChamadaAposDialogo()
    {
        Solicitacao_Gravada(QStringLiteral("7"));
        d->t.screens.scripts[QStringLiteral("Frm_Pesquisa")] = [](QDialog& dlg) {
            // exec() blocks in its own event loop, so the closing has to be scheduled before it.
            // With the dialog as context object, the timer does nothing if the dialog is destroyed
            // first.
            QTimer::singleShot(50, &dlg, &QDialog::reject);
            return dlg.exec();
        };
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "Txt_Nota"), QStringLiteral("40"));
        Clica(tela, "Bt_Pesquisa_Material");
        QCOMPARE(d->t.screens.opened, QStringList{QStringLiteral("Frm_Pesquisa")});
        QCOMPARE(d->t.ctx.Origem_Pesquisa, 6);
        // Showing the screen a second time must not reset it to a blank request; the save below
        // still has to report an alteration.
        QVERIFY(Mostra(tela));
        Linha(tela, d->broca, QStringLiteral("1"));
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        // The table has one row per line, three by now, so DISTINCT is needed to count requests.
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(DISTINCT id) FROM solicitacao")),
                 QStringLiteral("1"));
        QCOMPARE(Gravadas(QStringLiteral("40")).size(), 3);
    }

    // F5 with the cursor still in the number: the request is shown, nothing is saved;
    // the next F5 updates it.
    void f5NoNumeroChamaAntes()
    {
        Solicitacao_Gravada(QStringLiteral("7"));
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        // Requester 9 is typed so that the call-back has something to replace: request 40 belongs
        // to 7.
        Requisitante(tela, QStringLiteral("9"));
        // Digita leaves the cursor in the field, so the number has not been looked up when F5
        // arrives. Preenche would have called the request back already.
        Digita(R(tela, "Txt_Nota"), QStringLiteral("40"));
        Tecla(Qt::Key_F5);
        QVERIFY(d->prompts().isEmpty());
        QCOMPARE(Coluna(G(tela, "msgrid_produto"), 0), (QStringList{d->luva, d->cabo}));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("7"));
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("0"));
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        // Two lines as before: the second F5 updated them rather than storing them again.
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM solicitacao")), QStringLiteral("2"));
    }

    // An unknown number is answered with an information box and wipes the whole entry: the typed
    // line, the requester, the line count and the number itself.
    void numeroInexistenteLimpa()
    {
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Requisitante(tela, QStringLiteral("7"));
        Linha(tela, d->luva, QStringLiteral("1"));
        Preenche(R(tela, "Txt_Nota"), QStringLiteral("77"));
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Não encontrado")});
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(d->t.messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 1);
        QVERIFY(R(tela, "Txt_Matricula")->Text().isEmpty());
        QVERIFY(R(tela, "Txt_Nota")->Text().isEmpty());
        QCOMPARE(Itens(tela), QStringLiteral("0"));
    }

    // No removes the selected line only; a selected row past the last removes nothing.
    void removeSoASelecionada()
    {
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Linha(tela, d->luva, QStringLiteral("1"));
        Linha(tela, d->cabo, QStringLiteral("1"));
        Linha(tela, d->broca, QStringLiteral("1"));
        Grid* g = G(tela, "msgrid_produto");
        // The three answers differ: Yes removes every line, No the selected one, Cancel none. Each
        // is set just before the click that asks the question.
        d->responde(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // nothing selected yet
        QCOMPARE(g->Rows(), 4);
        Clica_Linha(*g, 3, 1);
        d->responde(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(Coluna(g, 0), (QStringList{d->luva, d->cabo}));
        QCOMPARE(Itens(tela), QStringLiteral("02"));
        // The selection still points at row 3 although the last line is now row 2, so the screen
        // has to check the row against the grid before removing it.
        d->responde(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // row 3 is gone
        QCOMPARE(Coluna(g, 0), (QStringList{d->luva, d->cabo}));
        d->responde(MessageService::AnswerCancel);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(g->Rows(), 3);
        d->responde(MessageService::AnswerYes);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(g->Rows(), 1);
        QCOMPARE(Itens(tela), QStringLiteral("0"));
        // Several boxes have been recorded by now, so the last one is taken. Its prompt is
        // compared as far as the first carriage return.
        QCOMPARE(d->t.messages.boxes.back().title, QStringLiteral("Exclusão"));
        QVERIFY(d->t.messages.boxes.back().prompt.startsWith(
            QStringLiteral("Clique em SIM para apagar Todos os registros DA GRID\r")));
    }

    void escolherNomePreencheMatricula()
    {
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        auto* nomes = Controle<QComboBox>(tela, QStringLiteral("Cbo_Funci"));
        // setCurrentIndex does not emit activated(), so the screen has to react to the change
        // itself and not just to a user's pick. If the name were missing, findText would give -1
        // and the number would not become 9.
        nomes->setCurrentIndex(nomes->findText(QStringLiteral("BRUNO D'AVILA")));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("9"));
    }

    // A save the database refuses: nothing stored, no number drawn, the screen as typed.
    void gravacaoQueFalha()
    {
        // Makes the database reject an insert above 100, so below the line of 500 fails while the
        // line of 1 would pass.
        Falha_Ao_Inserir(d->base(), QStringLiteral("solicitacao"), QStringLiteral("NEW.qtd > 100"));
        Frm_Solicitacao_Interna tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Requisitante(tela, QStringLiteral("7"));
        Linha(tela, d->luva, QStringLiteral("1"));
        Linha(tela, d->cabo, QStringLiteral("500"));
        d->esquece();
        Tecla(Qt::Key_F5);
        // Checked before boxes[0] is read: a failed QCOMPARE leaves the test, so an empty list is
        // not indexed.
        QCOMPARE(d->t.messages.boxes.size(), size_t(1));
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Critical);
        QVERIFY(d->prompts()[0].contains(QStringLiteral("falha de teste")));
        // The acceptable luva line must be absent too: a request is stored whole or not at all.
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM solicitacao")), QStringLiteral("0"));
        QCOMPARE(d->um(QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("0"));
        // The typed lines and requester stay, so the user can correct the quantity and save again.
        // The number stays blank, as for a new request.
        QCOMPARE(Coluna(G(tela, "msgrid_produto"), 0), (QStringList{d->luva, d->cabo}));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("7"));
        QVERIFY(R(tela, "Txt_Nota")->Text().isEmpty());
    }

private:
    // Stores request 40 with luva 2 and cabo 3 through the insert procedure, one call per line,
    // without the screen or the counter. Several tests rely on this number, these quantities and
    // this order.
    void Solicitacao_Gravada(const QString& matricula)
    {
        for (auto [cod, qtd] : {std::pair{d->luva, "2"}, std::pair{d->cabo, "3"}})
            d->base().Consulta_Nomeada(QStringLiteral("SP_solicitacao_inc"),
                                       {{QStringLiteral("PID"), 40},
                                        {QStringLiteral("psolicitado_por_ID"), matricula},
                                        {QStringLiteral("pdata"), QStringLiteral("20/12/2026")},
                                        {QStringLiteral("pCod_Mat_ID"), cod},
                                        {QStringLiteral("pqtd"), QString::fromLatin1(qtd)}},
                                       Run::Action);
    }
};

// Starts a QApplication, which the widgets need. The .moc include must follow because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(TestSolicitacao)
#include "tst_frm_solicitacao_interna.moc"

#include "Falhas.h"
#include "support/ScreenDriver.h"
#include "support/TestData.h"

#include "movements/DocumentNumber.h"
#include "movements/Frm_Retirada.h"
#include "registries/Frm_Pesquisa.h"
#include "toolkit/FieldLeft.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

// The withdrawal screen, driven as a user does: lines checked against the balance
// and merged, the removal question, saving and saving again, returns and reopens.
class TstRetirada : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    QString luva, bota, fita; // balances 10, 100 and 10

    Database& base() { return *t->ctx.Base; }
    FakeMessages& msgs() { return t->messages; }

    void Funcionario(Frm_Retirada& tela, const QString& cod)
    {
        Preenche(R(tela, "Txt_Matricula"), cod);
    }
    void Linha(Frm_Retirada& tela, const QString& cod, const QString& qtd)
    {
        Preenche(R(tela, "txtref"), cod);
        Digita(R(tela, "txtqtd"), qtd);
        Clica(tela, "CmdIncluirGrid");
    }
    QString Ultima_Mensagem() const
    {
        return t->messages.boxes.empty() ? QString() : t->messages.boxes.back().prompt;
    }
    // The stored lines: "withdrawal|material|quantity|employee|returned".
    QStringList Guardadas()
    {
        QStringList r;
        for (const auto row : base().Abre_Consulta(QStringLiteral(
                 "SELECT id, Cod_Mat_ID, qtd, Retirado_por_ID, devolvido FROM movimento "
                 "ORDER BY id, Cod_Mat_ID")))
            r << QStringList{row.text(u"id"), row.text(u"Cod_Mat_ID"), row.text(u"qtd"),
                             row.text(u"Retirado_por_ID"),
                             row.value(u"devolvido").toBool() ? QStringLiteral("D") : QString()}
                     .join(u'|');
        return r;
    }
    // A stored withdrawal of the given lines by employee 1, through the screen.
    QString Grava(const QList<QPair<QString, QString>>& linhas)
    {
        Frm_Retirada tela(t->ctx);
        if (!Mostra(tela))
            return {};
        Funcionario(tela, QStringLiteral("1"));
        for (const auto& [cod, qtd] : linhas)
            Linha(tela, cod, qtd);
        Tecla(Qt::Key_F5);
        return base()
            .Abre_Consulta(QStringLiteral("SELECT MAX(id) AS n FROM movimento"))
            .first()
            .text(u"n");
    }
    void Chama(Frm_Retirada& tela, const QString& numero) { Preenche(R(tela, "Txt_Nota"), numero); }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        luva = Novo_Material(base(), QStringLiteral("LUVA"), QStringLiteral("10"));
        bota = Novo_Material(base(), QStringLiteral("BOTA"), QStringLiteral("100"));
        fita = Novo_Material(base(), QStringLiteral("FITA"), QStringLiteral("10"));
        Novo_Funcionario(base(), QStringLiteral("1"), QStringLiteral("ANA"));
        Novo_Funcionario(base(), QStringLiteral("2"), QStringLiteral("JOSE"));
        Novo_Funcionario(base(), QStringLiteral("3"), QStringLiteral("JOSE"));
    }
    void cleanup() { t.reset(); }

    // With a balance of 100: under, equal and over it; zero, a fraction and nothing.
    void quantidadeContraSaldo_data()
    {
        QTest::addColumn<QString>("qtd");
        QTest::addColumn<QString>("mensagem"); // empty: the line is added
        QTest::addColumn<QString>("celula");
        QTest::newRow("under") << "20" << QString() << "20";
        QTest::newRow("equal") << "100" << QString() << "100";
        QTest::newRow("over") << "150"
                              << "Atencao, quantidade maior que estoque" << QString();
        QTest::newRow("just over") << "100,5"
                                   << "Atencao, quantidade maior que estoque" << QString();
        QTest::newRow("zero") << "0"
                              << "Atencao, quantidade Invalida" << QString();
        QTest::newRow("fraction is a quantity") << "0,3" << QString() << "0,3";
        QTest::newRow("whole pads") << "5" << QString() << "05";
        QTest::newRow("none") << ""
                              << "O usuário está deixando de informar a Quantidade retirada!"
                              << QString();
    }
    void quantidadeContraSaldo()
    {
        QFETCH(QString, qtd);
        QFETCH(QString, mensagem);
        QFETCH(QString, celula);
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "txtref"), bota);
        QCOMPARE(Controle<QLabel>(tela, QStringLiteral("LBL_ESTOQUE"))->text(),
                 QStringLiteral("100"));
        if (!qtd.isEmpty())
            Digita(R(tela, "txtqtd"), qtd);
        Clica(tela, "CmdIncluirGrid");
        Grid* g = G(tela, "msgrid_produto");
        if (mensagem.isEmpty()) {
            QVERIFY(msgs().boxes.empty());
            QCOMPARE(Coluna(g, 2), QStringList{celula});
            QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("txtiten"))->text(),
                     QStringLiteral("01"));
        } else {
            QCOMPARE(Ultima_Mensagem(), mensagem);
            QCOMPARE(g->Rows(), 1);
            QCOMPARE(R(tela, "txtqtd")->Text(), qtd); // the refused line stays typed
        }
    }

    // 5 then 3 of one material is one line of 8; a code typed 0012 is material 12; the
    // second addition is checked with the first: 8 and 8 against 10 is refused.
    // The employee and no line: refused before a number is drawn, no balance moves.
    void semLinhasRecusada()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Funcionario(tela, QStringLiteral("1"));
        msgs().boxes.clear();
        Tecla(Qt::Key_F5);
        QCOMPARE(Prompts(msgs()), QStringList{QStringLiteral("Favor preencher os materiais")});
        QCOMPARE(QApplication::focusWidget(), R(tela, "txtref")->textBox());
        QVERIFY(Guardadas().isEmpty());
        QCOMPARE(Um_Texto(base(), QStringLiteral("SELECT ProximoNumeroMovimento FROM contadores")),
                 QStringLiteral("0"));
    }

    // Entering the material code, with Tab or a click, puts the caret at its start and
    // selects nothing.
    void codigoComCursorNoInicio()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "txtref")->setText(QStringLiteral("123"));
        Foca(R(tela, "Txt_Matricula"));
        R(tela, "txtref")->textBox()->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), R(tela, "txtref")->textBox());
        QTest::qWait(20);
        QCOMPARE(R(tela, "txtref")->textBox()->cursorPosition(), 0);
        QVERIFY(!R(tela, "txtref")->textBox()->hasSelectedText());
    }

    void linhasDoMesmoMaterialSeJuntam()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Linha(tela, bota, QStringLiteral("5"));
        Linha(tela, QStringLiteral("00") + bota, QStringLiteral("3"));
        Grid* g = G(tela, "msgrid_produto");
        QCOMPARE(g->Rows(), 2);
        QCOMPARE(g->TextMatrix(1, 2), QStringLiteral("8"));
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("txtiten"))->text(),
                 QStringLiteral("01"));
        Linha(tela, luva, QStringLiteral("8"));
        Linha(tela, luva, QStringLiteral("2"));
        QCOMPARE(g->TextMatrix(2, 2), QStringLiteral("10"));
        QVERIFY(msgs().boxes.empty());
        Linha(tela, luva, QStringLiteral("0,001"));
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Atencao, quantidade maior que estoque"));
        QCOMPARE(g->TextMatrix(2, 2), QStringLiteral("10"));
    }

    // A code changed and not left before adding is looked up first: the line is that
    // material's, checked against its own balance.
    void codigoMudadoSemSair()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "txtref"), bota);
        Digita(R(tela, "txtqtd"), QStringLiteral("20"));
        R(tela, "txtref")->setText(QString());
        Digita(R(tela, "txtref"), luva);
        Clica(tela, "CmdIncluirGrid");
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Atencao, quantidade maior que estoque"));
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 1);
        QCOMPARE(R(tela, "txtdesc")->Text(), QStringLiteral("LUVA"));
    }

    // Saving lowers each balance; a return raises it again, a reopen lowers it again.
    void gravaDevolveReabre()
    {
        const QString numero = Grava({{luva, QStringLiteral("3")}, {bota, QStringLiteral("2,5")}});
        QCOMPARE(numero, QStringLiteral("1"));
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro cadastrado com Sucesso !!!"));
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(7000));
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(97500));
        QCOMPARE(Guardadas(), (QStringList{QStringLiteral("1|%1|3|1|").arg(luva),
                                           QStringLiteral("1|%1|2,5|1|").arg(bota)}));

        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* abas = Controle<QTabWidget>(tela, QStringLiteral("SSTab1"));
        abas->setCurrentIndex(1);
        Grid* abertos = G(tela, "Grid_Aberto");
        // Lines are stored from the last to the first.
        QCOMPARE(Coluna(abertos, 3), (QStringList{QStringLiteral("BOTA"), QStringLiteral("LUVA")}));
        QCOMPARE(Coluna(abertos, 4), (QStringList{QStringLiteral("2,5"), QStringLiteral("3")}));
        msgs().answer(MessageService::AnswerYes);
        Clica_Duplo(*abertos, 1, 3);
        QCOMPARE(Ultima_Mensagem(),
                 QStringLiteral(
                     "Retorno de material!BOTA\r\nFunc: ANA\r\nEfetuar entrada do material?"));
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(100000));
        QCOMPARE(Coluna(abertos, 3), QStringList{QStringLiteral("LUVA")});
        abas->setCurrentIndex(2);
        Grid* retirados = G(tela, "Grid_Retirados");
        QCOMPARE(Coluna(retirados, 3), QStringList{QStringLiteral("BOTA")});
        msgs().answer(MessageService::AnswerYes);
        Clica_Duplo(*retirados, 1, 3);
        QCOMPARE(Ultima_Mensagem(),
                 QStringLiteral("Retorno de material!BOTA\r\nRetornar em abertos?"));
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(97500));
        QCOMPARE(retirados->Rows(), 1);
        QCOMPARE(abertos->Rows(), 3);
        // No to the question changes nothing.
        abas->setCurrentIndex(1);
        msgs().answer(MessageService::AnswerNo);
        Clica_Duplo(*abertos, 1, 3);
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(97500));
        QCOMPARE(abertos->Rows(), 3);
    }

    // The lists of the other tabs are in the Tab order: Tab from the tab bar reaches the
    // shown one, Shift+Tab from Salvar comes back to it.
    void listasNoTab_data()
    {
        QTest::addColumn<int>("aba");
        QTest::addColumn<QString>("lista");
        QTest::newRow("em aberto") << 1 << "Grid_Aberto";
        QTest::newRow("retirados") << 2 << "Grid_Retirados";
    }
    void listasNoTab()
    {
        QFETCH(int, aba);
        QFETCH(QString, lista);
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* abas = Controle<QTabWidget>(tela, QStringLiteral("SSTab1"));
        abas->setCurrentIndex(aba);
        QCoreApplication::processEvents();
        QWidget* grade = Controle<QWidget>(tela, lista);
        abas->tabBar()->setFocus(Qt::TabFocusReason);
        Tecla(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grade);
        Controle<QWidget>(tela, QStringLiteral("BT_salvar"))->setFocus(Qt::TabFocusReason);
        Tecla(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), grade);
    }

    // Yes empties the grid; No removes the only line, or the selected one; a selected
    // row past the last line removes nothing; Cancel removes nothing.
    void removeLinhas()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela, "msgrid_produto");
        auto* itens = Controle<QLineEdit>(tela, QStringLiteral("txtiten"));
        Linha(tela, luva, QStringLiteral("1"));
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // one line, never clicked
        QCOMPARE(g->Rows(), 1);
        QCOMPARE(itens->text(), QStringLiteral("0"));
        QCOMPARE(
            Ultima_Mensagem(),
            QStringLiteral("Clique em SIM para apagar Todos os registros DA GRID\rClique em Não "
                           "para apagar Todos os registros MARCADOS\rClique em CANCELAR para "
                           "sair da exclusão."));
        QCOMPARE(t->messages.boxes.back().title, QStringLiteral("Exclusão"));
        QCOMPARE(t->messages.boxes.back().buttons, MessageService::YesNoCancel);

        Linha(tela, luva, QStringLiteral("1"));
        Linha(tela, bota, QStringLiteral("2"));
        Linha(tela, fita, QStringLiteral("3"));
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // nothing selected yet
        QCOMPARE(g->Rows(), 4);
        Clica_Linha(*g, 2, 1);
        msgs().answer(MessageService::AnswerCancel);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(g->Rows(), 4);
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(Coluna(g, 1), (QStringList{QStringLiteral("LUVA"), QStringLiteral("FITA")}));
        QCOMPARE(itens->text(), QStringLiteral("02"));
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // the row that moved into the selected place
        QCOMPARE(Coluna(g, 1), QStringList{QStringLiteral("LUVA")});
        Linha(tela, bota, QStringLiteral("2"));
        Linha(tela, fita, QStringLiteral("1"));
        Clica_Linha(*g, 3, 1);
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid");
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // row 3 no longer exists
        QCOMPARE(Coluna(g, 1), (QStringList{QStringLiteral("LUVA"), QStringLiteral("BOTA")}));
        msgs().answer(MessageService::AnswerYes);
        Clica(tela, "CmdExcluirgrid");
        QCOMPARE(g->Rows(), 1);
        QCOMPARE(itens->text(), QStringLiteral("0"));
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(10000)); // nothing reaches the data file
    }

    // Called back, changed and saved again: the stored lines equal the screen's and
    // each balance moves by the difference only; the number stays.
    void regravaDeixaAsLinhasDaTela()
    {
        const QString numero = Grava({{luva, QStringLiteral("3")}, {bota, QStringLiteral("2")}});
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Chama(tela, numero);
        QVERIFY(tela.findChild<DocumentNumber*>()->alterar());
        Grid* g = G(tela, "msgrid_produto");
        QCOMPARE(Coluna(g, 2), (QStringList{QStringLiteral("02"), QStringLiteral("03")}));
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("txtiten"))->text(),
                 QStringLiteral("02"));
        // The balance shown (7) plus the 3 already out: 10 more is allowed, 10,001 is not.
        Linha(tela, luva, QStringLiteral("7,001"));
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Atencao, quantidade maior que estoque"));
        Linha(tela, luva, QStringLiteral("1,5")); // 3 -> 4,5
        Clica_Linha(*g, 1, 1);
        msgs().answer(MessageService::AnswerNo);
        Clica(tela, "CmdExcluirgrid"); // BOTA off the withdrawal
        Linha(tela, fita, QStringLiteral("4"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro Alterado com Sucesso !!!"));
        QCOMPARE(Guardadas(), (QStringList{QStringLiteral("1|%1|4,5|1|").arg(luva),
                                           QStringLiteral("1|%1|4|1|").arg(fita)}));
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(5500));
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(100000));
        QCOMPARE(Saldo_Milesimos(base(), fita), qint64(6000));
        QVERIFY(!tela.findChild<DocumentNumber*>()->alterar());
    }

    // A withdrawal called back stays called back while a dialog opened from the screen
    // (here the search dialog, really shown) comes and goes: the save updates it.
    void chamadaFicaAposDialogo()
    {
        const QString numero = Grava({{luva, QStringLiteral("1")}});
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Chama(tela, numero);
        t->screens.scripts[QStringLiteral("Frm_Pesquisa")] = [&](QDialog& d) {
            d.show();
            if (!QTest::qWaitForWindowActive(&d))
                return int(QDialog::Rejected);
            Clica(d, "BT_Localiza");
            Grid* lista = G(d, "msgrid");
            const int linha = Coluna(lista, 0).indexOf(QStringLiteral("BOTA")) + 1;
            lista->setRow(linha);
            emit lista->DblClick();
            d.hide();
            return int(QDialog::Accepted);
        };
        Foca(R(tela, "txtref"));
        Tecla(Qt::Key_F1);
        QVERIFY(Mostra(tela)); // the screen is active again
        QCOMPARE(R(tela, "txtref")->Text(), bota);
        Digita(R(tela, "txtqtd"), QStringLiteral("2"));
        Clica(tela, "CmdIncluirGrid");
        Clica(tela, "BT_salvar");
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro Alterado com Sucesso !!!"));
        QCOMPARE(Guardadas(), (QStringList{QStringLiteral("1|%1|1|1|").arg(luva),
                                           QStringLiteral("1|%1|2|1|").arg(bota)}));
    }

    // F5 with the cursor still in the number calls the withdrawal back first; nothing
    // is saved until the next F5.
    void f5NoNumeroChamaAntes()
    {
        const QString numero = Grava({{luva, QStringLiteral("1")}});
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        const int antes = int(msgs().boxes.size());
        Digita(R(tela, "Txt_Nota"), numero);
        Tecla(Qt::Key_F5);
        QCOMPARE(int(msgs().boxes.size()), antes);
        QVERIFY(tela.findChild<DocumentNumber*>()->alterar());
        QCOMPARE(Coluna(G(tela, "msgrid_produto"), 1), QStringList{QStringLiteral("LUVA")});
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro Alterado com Sucesso !!!"));
        QCOMPARE(Guardadas(), QStringList{QStringLiteral("1|%1|1|1|").arg(luva)});
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(9000));
    }

    // Two employees of one name: the called-back withdrawal keeps the stored code.
    void funcionarioGuardadoFica()
    {
        {
            Frm_Retirada tela(t->ctx);
            QVERIFY(Mostra(tela));
            auto* nomes = Controle<QComboBox>(tela, QStringLiteral("Cbo_Funci"));
            // Choosing a name writes its code.
            nomes->setCurrentIndex(nomes->findData(QStringLiteral("3")));
            QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("3"));
            Linha(tela, luva, QStringLiteral("1"));
            Tecla(Qt::Key_F5);
        }
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Chama(tela, QStringLiteral("1"));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("3"));
        QCOMPARE(Controle<QComboBox>(tela, QStringLiteral("Cbo_Funci"))->currentData().toString(),
                 QStringLiteral("3"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Guardadas(), QStringList{QStringLiteral("1|%1|1|3|").arg(luva)});
    }

    // A withdrawal saved meanwhile elsewhere took the balance: the save finds the
    // balance again, refuses, names the material, and nothing is stored.
    void saldoConferidoAoGravar()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Funcionario(tela, QStringLiteral("1"));
        Linha(tela, bota, QStringLiteral("1"));
        Linha(tela, luva, QStringLiteral("8"));
        {
            auto outra = Abre_Base_Teste(base().target()); // another workstation
            outra->Consulta_Nomeada(
                QStringLiteral("SP_ATUALIZA_SALDO_ESTOQUE_-"),
                {{QStringLiteral("pcod_mat"), luva}, {QStringLiteral("pqtd"), QStringLiteral("5")}},
                Run::Action);
        }
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(),
                 QStringLiteral("Atencao, quantidade maior que estoque\r\n%1 - LUVA").arg(luva));
        QVERIFY(Guardadas().isEmpty());
        QCOMPARE(Saldo_Milesimos(base(), luva), qint64(5000));
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(100000));
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 3); // the screen keeps the lines
        QCOMPARE(
            base()
                .Abre_Consulta(QStringLiteral("SELECT ProximoNumeroMovimento AS n FROM contadores"))
                .first()
                .text(u"n"),
            QStringLiteral("0"));
    }

    // A save that fails half-way stores nothing, shows the error, keeps the screen.
    void falhaNaoGuardaNada()
    {
        Falha_Ao_Inserir(base(), QStringLiteral("movimento"),
                         QStringLiteral("NEW.Cod_Mat_ID = %1").arg(luva));
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Funcionario(tela, QStringLiteral("1"));
        Linha(tela, luva, QStringLiteral("1")); // saved last (lines go last to first)
        Linha(tela, bota, QStringLiteral("1"));
        Tecla(Qt::Key_F5);
        QCOMPARE(t->messages.boxes.back().icon, MessageService::Critical);
        QVERIFY(Ultima_Mensagem().contains(QStringLiteral("falha de teste")));
        QVERIFY(Guardadas().isEmpty());
        QCOMPARE(Saldo_Milesimos(base(), bota), qint64(100000));
        QCOMPARE(Coluna(G(tela, "msgrid_produto"), 1),
                 (QStringList{QStringLiteral("LUVA"), QStringLiteral("BOTA")}));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("1"));
        QVERIFY(R(tela, "Txt_Nota")->Text().isEmpty());
    }

    // A number not stored clears the screen; a save without lines still draws a number.
    void numeroDesconhecidoLimpa()
    {
        Frm_Retirada tela(t->ctx);
        QVERIFY(Mostra(tela));
        Funcionario(tela, QStringLiteral("1"));
        Linha(tela, luva, QStringLiteral("1"));
        Chama(tela, QStringLiteral("42"));
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro Não encontrado"));
        QCOMPARE(G(tela, "msgrid_produto")->Rows(), 1);
        QVERIFY(R(tela, "Txt_Matricula")->Text().isEmpty());
        Funcionario(tela, QStringLiteral("2"));
        Linha(tela, luva, QStringLiteral("1"));
        Tecla(Qt::Key_F5);
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Registro cadastrado com Sucesso !!!"));
        Clica(tela, "BT_salvar");
        QCOMPARE(Ultima_Mensagem(), QStringLiteral("Favor preencher nome do Funcionário"));
    }
};

QTEST_MAIN(TstRetirada)
#include "tst_retirada.moc"

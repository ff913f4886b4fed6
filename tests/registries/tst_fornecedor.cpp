/*
 * Tests the supplier screen: its fixed layout, inserting, the required name, a database failure,
 * and loading a supplier through the search to change it. The tests work the controls and then
 * read single columns of the supplier table back. The search is scripted, so its choice has to be
 * set before the locate button is clicked. That load makes the next save an update, and a finished
 * save puts the screen back to inserting. The database, the messages and the list of opened
 * screens live in one TestContext, created again for every data row.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Frm_Fornecedor.h"
#include "toolkit/Grid.h"
#include "toolkit/MaskedBox.h"
#include "toolkit/PictureButton.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

class TestFornecedor : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    Database& base() { return *t->ctx.Base; }
    // The column name is put into the text of the statement because SQL cannot bind a name as a
    // parameter. The code goes in the same way, so it must not be empty, or the condition would
    // have no right-hand side.
    QString Campo(const QString& campo, const QString& cod)
    {
        return Um_Texto(
            base(),
            QStringLiteral("SELECT %1 FROM fornecedor WHERE cod_forne = %2").arg(campo, cod));
    }
    int Fornecedores()
    {
        return Um_Texto(base(), QStringLiteral("SELECT count(*) FROM fornecedor")).toInt();
    }
    // Takes the highest code as the latest supplier, so it is meant to be called right after a
    // save that inserted one.
    QString Ultimo()
    {
        return Um_Texto(base(), QStringLiteral("SELECT max(cod_forne) FROM fornecedor"));
    }
private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        // The states are added only when the table has none, so the list gets no duplicates. Each
        // entry starts with the two-letter abbreviation, which is the part that the screen saves
        // and looks up.
        if (Um_Texto(base(), QStringLiteral("SELECT count(*) FROM estado")).toInt() == 0)
            for (const char* uf : {"MG - Minas Gerais", "RJ - Rio de Janeiro", "SP - São Paulo"})
                base().Executa(QStringLiteral("INSERT INTO estado (ESTADO) VALUES (:e)"),
                               {{QStringLiteral("e"), QString::fromUtf8(uf)}});
    }
    void cleanup() { t.reset(); }

    void janelaFixaEImovel()
    {
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral(" Cadastro de Fornecedores"));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(tela.minimumSize(), tela.maximumSize());
        const QPoint onde = tela.pos();
        tela.move(onde + QPoint(40, 30));
        // The window may go back only once events are processed, so the comparison is repeated for
        // a while instead of being made once.
        QTRY_COMPARE(tela.pos(), onde);
        auto* uf = Controle<QComboBox>(tela, QStringLiteral("CboUF"));
        // Nothing is chosen at first, which differs from choosing the blank entry at index 0.
        QCOMPARE(uf->currentIndex(), -1);
        QCOMPARE(uf->itemText(0), QString());
        QCOMPARE(Controle<QTabWidget>(tela, QStringLiteral("SSTab1"))->currentIndex(), 0);
    }

    // The bank fields are centred; the state list lines up with the fields beside it.
    void alinhamentos()
    {
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        for (const char* nome : {"Txt_Banco", "Txt_Agencia"}) {
            // The value 2 has to show up as horizontal centring in the inner text box too; the
            // account field keeps 0.
            QCOMPARE(R(tela, nome)->Alignment(), short(2));
            QVERIFY(R(tela, nome)->textBox()->alignment() & Qt::AlignHCenter);
        }
        QCOMPARE(R(tela, "Txt_Conta")->Alignment(), short(0));
        auto* vizinho = R(tela, "Txt_Cidade");
        auto* legenda = Controle<QLabel>(tela, QStringLiteral("lblEstado"));
        auto* lista = Controle<QComboBox>(tela, QStringLiteral("CboUF"));
        // Positions are converted to the window's coordinates, because pos() is relative to each
        // widget's own parent and would not be comparable.
        const auto topo = [&tela](QWidget* w) { return w->mapTo(&tela, QPoint(0, 0)).y(); };
        QCOMPARE(topo(legenda), topo(vizinho));
        // The label lines up with the top of the whole neighbouring field, but the list lines up
        // with the text box inside it and has the same height.
        QCOMPARE(topo(lista), topo(vizinho->textBox()));
        QCOMPARE(lista->height(), vizinho->textBox()->height());
    }

    void salvaSoARazao()
    {
        const int antes = Fornecedores();
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Digita(R(tela, "Txt_Razao"), QStringLiteral("Casa do Parafuso Ltda"));
        // The save is started from another tab with the focus on a field there, so F5 must work
        // away from the first tab. The check further down then expects the screen to be back on
        // tab 0.
        Controle<QTabWidget>(tela, QStringLiteral("SSTab1"))->setCurrentIndex(2);
        Foca(R(tela, "Txt_Contato"));
        Tecla(Qt::Key_F5);
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt,
                 QStringLiteral("Fornecedor cadastrado com Sucesso !!!"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::NoIcon);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Mensagem"));
        QCOMPARE(Fornecedores(), antes + 1);
        const QString cod = Ultimo();
        QCOMPARE(Campo(QStringLiteral("razao"), cod), QStringLiteral("Casa do Parafuso Ltda"));
        // A telephone left blank is stored as the empty mask, not as an empty text, so a query for
        // suppliers without a telephone has to allow for that.
        for (const char* f : {"tel", "cel", "com", "fax"})
            QCOMPARE(Campo(QString::fromLatin1(f), cod), QStringLiteral("____-____"));
        QVERIFY(Campo(QStringLiteral("UF"), cod).isEmpty());
        QCOMPARE(Controle<QTabWidget>(tela, QStringLiteral("SSTab1"))->currentIndex(), 0);
        QVERIFY(R(tela, "Txt_Razao")->Text().isEmpty());
        QCOMPARE(Controle<MaskedBox>(tela, QStringLiteral("TxtTel"))->Text(),
                 QStringLiteral("____-____"));
    }

    void semRazaoNaoSalva()
    {
        const int antes = Fornecedores();
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Fantasia")->setText(QStringLiteral("Sem nome"));
        // Three spaces count as no name. The save stops with one message, keeps the trade name
        // already typed and moves the focus to the missing field.
        R(tela, "Txt_Razao")->setText(QStringLiteral("   "));
        Clica(tela, "BT_salvar");
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt,
                 QStringLiteral("Favor Preencher o Nome do fornecedor !!!"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(Fornecedores(), antes);
        QCOMPARE(R(tela, "Txt_Fantasia")->Text(), QStringLiteral("Sem nome"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Razao")->textBox());
    }

    void erroDoBancoMantemODigitado()
    {
        // With the table renamed, the insert fails in the database itself. The screen must report
        // the error, stay open and keep the typed name, so that the user can try again.
        base().Executa(QStringLiteral("ALTER TABLE fornecedor RENAME TO fornecedor_fora"));
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Razao")->setText(QStringLiteral("Casa do Parafuso Ltda"));
        Clica(tela, "BT_salvar");
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QVERIFY(!t->messages.boxes[0].prompt.contains(u"Sucesso"));
        QCOMPARE(R(tela, "Txt_Razao")->Text(), QStringLiteral("Casa do Parafuso Ltda"));
        QVERIFY(tela.isVisible());
        QCOMPARE(t->system.ended, 0);
    }

    void carregadoPelaPesquisaEAlterado()
    {
        const QString cod =
            Novo_Fornecedor(base(), QStringLiteral("ZETA COMERCIO"), QStringLiteral("RJ"));
        // This material has no order from the supplier and must not appear in the grid, which is
        // expected to hold the heading and one line.
        Novo_Material(base(), QStringLiteral("NAO ENTREGUE"));
        // The apostrophe would end a quoted SQL text early, so the name also shows that such a
        // description is read and displayed whole.
        const QString mat = Novo_Material(base(), QStringLiteral("LIXA D'AGUA"), {}, {},
                                          QStringLiteral("Abrasivos"));
        // The purchase order is the only link between the supplier and the material, so it is what
        // puts the material in the grid.
        base().Executa(
            QStringLiteral(
                "INSERT INTO Pedidos_Compra (Pedido, Cod_Forne, Cod_produto) VALUES (1, :f, :p)"),
            {{QStringLiteral("f"), cod}, {QStringLiteral("p"), mat}});
        const int antes = Fornecedores();
        Escolhe_Primeiro_Na_Pesquisa(t->screens, QStringLiteral("ZETA"));
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Foca(R(tela, "Txt_Razao"));
        Tecla(Qt::Key_F1);
        QVERIFY(t->screens.opened.isEmpty()); // F1 has no action here
        Clica(tela, "BT_Localiza");
        QCOMPARE(t->ctx.Origem_Pesquisa, 1);
        QCOMPARE(t->screens.opened, QStringList{QStringLiteral("Frm_Pesquisa")});
        QCOMPARE(Controle<QLineEdit>(tela, QStringLiteral("Txtcod"))->text(), cod);
        QCOMPARE(R(tela, "Txt_Razao")->Text(), QStringLiteral("ZETA COMERCIO"));
        // The list entry also carries the state's name, as in RJ - Rio de Janeiro, so only its
        // first two letters are compared.
        QCOMPARE(Controle<QComboBox>(tela, QStringLiteral("CboUF"))->currentText().left(2),
                 QStringLiteral("RJ"));
        QCOMPARE(t->ctx.Modo_Gravacao, QStringLiteral("ALT"));
        auto* grid = Controle<Grid>(tela, QStringLiteral("Grid1"));
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE(grid->TextMatrix(1, 0), mat);
        QCOMPARE(grid->TextMatrix(1, 1), QStringLiteral("LIXA D'AGUA"));
        QCOMPARE(grid->TextMatrix(1, 2), QStringLiteral("Abrasivos"));

        auto* tel = Controle<MaskedBox>(tela, QStringLiteral("TxtTel"));
        // Only digits are typed and the mask supplies the hyphen: 12345678 is stored as 1234-5678.
        Digita(tel, QStringLiteral("12345678"));
        R(tela, "Txt_Fantasia")->setText(QStringLiteral("Zeta"));
        Clica(tela, "BT_salvar");
        QCOMPARE(t->messages.boxes.back().prompt,
                 QStringLiteral("Fornecedor Alterado com Sucesso !!!"));
        // An unchanged count shows that the save updated the loaded supplier and did not add a
        // copy.
        QCOMPARE(Fornecedores(), antes);
        QCOMPARE(Campo(QStringLiteral("FANTASIA"), cod), QStringLiteral("Zeta"));
        QCOMPARE(Campo(QStringLiteral("tel"), cod), QStringLiteral("1234-5678"));
        QCOMPARE(Campo(QStringLiteral("UF"), cod), QStringLiteral("RJ"));

        // After the save the next supplier typed is a new one.
        R(tela, "Txt_Razao")->setText(QStringLiteral("OUTRO FORNECEDOR"));
        Clica(tela, "BT_salvar");
        QCOMPARE(t->messages.boxes.back().prompt,
                 QStringLiteral("Fornecedor cadastrado com Sucesso !!!"));
        QCOMPARE(Fornecedores(), antes + 1);
    }

    void telefoneDeOutroFormato_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        // An empty first value means that the telephone is left alone, so the stored text with its
        // area code must survive the save.
        QTest::newRow("kept while untouched") << ""
                                              << "(11) 3309-2843";
        QTest::newRow("replaced when retyped") << "33092843"
                                               << "3309-2843";
    }
    // A telephone stored in a format the mask cannot show (area code, brackets) is not cut
    // to the mask by a save that did not touch it.
    void telefoneDeOutroFormato()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        const QString cod = Novo_Fornecedor(base(), QStringLiteral("ZETA COMERCIO"));
        base().Executa(
            QStringLiteral("UPDATE fornecedor SET tel = :t, cel = '9876-5432' "
                           "WHERE cod_forne = :c"),
            {{QStringLiteral("t"), QStringLiteral("(11) 3309-2843")}, {QStringLiteral("c"), cod}});
        Escolhe_Primeiro_Na_Pesquisa(t->screens, QStringLiteral("ZETA"));
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Clica(tela, "BT_Localiza");
        QCOMPARE(R(tela, "Txt_Razao")->Text(), QStringLiteral("ZETA COMERCIO"));
        if (!digitado.isEmpty()) {
            auto* tel = Controle<MaskedBox>(tela, QStringLiteral("TxtTel"));
            // The box is cleared first so that the new digits do not mix with what it shows for
            // the old number.
            tel->Clear();
            Digita(tel, digitado);
        }
        Clica(tela, "BT_salvar");
        QCOMPARE(t->messages.boxes.back().prompt,
                 QStringLiteral("Fornecedor Alterado com Sucesso !!!"));
        QCOMPARE(Campo(QStringLiteral("tel"), cod), esperado);
        QCOMPARE(Campo(QStringLiteral("cel"), cod), QStringLiteral("9876-5432"));

        // Once saved and cleared, the next supplier's telephone is its own again.
        R(tela, "Txt_Razao")->setText(QStringLiteral("OUTRO"));
        Clica(tela, "BT_salvar");
        QCOMPARE(Campo(QStringLiteral("tel"), Ultimo()), QStringLiteral("____-____"));
    }

    void estadoGuardado_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<bool>("escolhido");
        QTest::newRow("a known state is chosen") << "SP" << true;
        QTest::newRow("an unknown state leaves none chosen") << "ZZ" << false;
        QTest::newRow("no state") << "" << false;
    }
    void estadoGuardado()
    {
        QFETCH(QString, guardado);
        QFETCH(bool, escolhido);
        const QString cod = Novo_Fornecedor(base(), QStringLiteral("ALFA METAIS"), guardado);
        Escolhe_Primeiro_Na_Pesquisa(t->screens, QStringLiteral("ALFA"));
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Clica(tela, "BT_Localiza");
        auto* uf = Controle<QComboBox>(tela, QStringLiteral("CboUF"));
        QCOMPARE(uf->currentIndex() >= 0, escolhido);
        if (escolhido)
            QCOMPARE(uf->currentText().left(2), guardado);
        Clica(tela, "BT_salvar");
        // The state is saved from the choice in the list and not from what was loaded. With ZZ
        // nothing is chosen, so the save leaves the column empty, unlike the telephone, which
        // keeps a value that the mask cannot show.
        QCOMPARE(Campo(QStringLiteral("UF"), cod), escolhido ? guardado : QString());
    }

    void estadoSalvoSaoAsDuasPrimeirasLetras()
    {
        base().Executa(
            QStringLiteral("INSERT INTO estado (ESTADO) VALUES ('XY - Estado de teste')"));
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Razao")->setText(QStringLiteral("BETA LTDA"));
        auto* uf = Controle<QComboBox>(tela, QStringLiteral("CboUF"));
        uf->setCurrentIndex(uf->findText(QStringLiteral("XY - Estado de teste")));
        const QString escolhida = uf->currentText();
        // findText gives -1 when the entry is missing, and the text would then be empty. This
        // check also makes sure that there is something to cut: XY - Estado de teste becomes XY.
        QVERIFY(escolhida.size() > 2);
        Clica(tela, "BT_salvar");
        QCOMPARE(Campo(QStringLiteral("UF"), Ultimo()), escolhida.left(2));
    }

    void cancelaEEsc()
    {
        Frm_Fornecedor tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The mode is set by hand, without loading a supplier, so that the cancel key has
        // something to reset: F3 must bring back INC, empty the name and return the focus to it.
        t->ctx.Modo_Gravacao = QStringLiteral("ALT");
        R(tela, "Txt_Razao")->setText(QStringLiteral("X"));
        Foca(R(tela, "Txt_Cidade"));
        Tecla(Qt::Key_F3);
        QCOMPARE(t->ctx.Modo_Gravacao, QStringLiteral("INC"));
        QVERIFY(R(tela, "Txt_Razao")->Text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Razao")->textBox());
        Tecla(Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
    }
};

QTEST_MAIN(TestFornecedor)
#include "tst_fornecedor.moc"

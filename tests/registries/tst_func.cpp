/*
 * Drives the employee registry window through its controls and checks what ends up in the
 * funcionario table, the grid and the message boxes. A new TestContext with an emptied funcionario
 * table is made before a test runs; rows it needs are added with Novo before the window is built,
 * so that they are there when it opens. Funcionarios reads the table back as joined text, which
 * lets a test compare the whole table in one step. Controls are looked up by object name, so
 * renaming one in the window breaks these tests at run time, not at compile time.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Frm_Func.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

class TestFunc : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Usable only between init and cleanup, since t is null outside them.
    Database& base() { return *t->ctx.Base; }
    static Grid* G(QWidget& tela) { return Controle<Grid>(tela, QStringLiteral("grid1")); }
    // With the defaults, apelido and prof go in as null strings. Such a row reads back as
    // "1|ANA||", so Funcionarios does not tell a null from an empty text.
    void Novo(const QString& cod, const QString& nome, const QString& apelido = {},
              const QString& prof = {})
    {
        base().Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                                {{QStringLiteral("Pcod"), cod},
                                 {QStringLiteral("pNome"), nome},
                                 {QStringLiteral("Pprof"), prof},
                                 {QStringLiteral("PApelido"), apelido}},
                                Run::Action);
    }
    QStringList Funcionarios()
    {
        QStringList r;
        // The expected lists in the tests rely on this ORDER BY: they have to be written by
        // ascending number.
        for (const Rows::Row row : base().Abre_Consulta(QStringLiteral(
                 "SELECT Cod_Func, nome, apelido, PROFISSAO FROM funcionario ORDER BY Cod_Func")))
            r << QStringList{row.text(u"Cod_Func"), row.text(u"nome"), row.text(u"apelido"),
                             row.text(u"PROFISSAO")}
                     .join(u'|');
        return r;
    }
    // The user selects a cell, as a click or an arrow key does.
    static void Seleciona(Grid* g, int linha, int coluna)
    {
        g->setFocus();
        // The grid counts its header as row 0 while the model holds data rows only, hence linha -
        // 1: grid row 3 is model row 2. The column is the same in both.
        g->selectionModel()->setCurrentIndex(g->model()->index(linha - 1, coluna),
                                             QItemSelectionModel::ClearAndSelect);
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        // Several tests compare the whole table, so a row already in it would make their expected
        // lists fail.
        base().Executa(QStringLiteral("DELETE FROM funcionario"));
    }
    void cleanup() { t.reset(); }

    void matriculaSoDigitosAteCinco()
    {
        Frm_Func tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The letters are dropped and do not count towards the limit: "1a2b34567" gives the digits
        // 1234567, cut to 12345.
        Digita(R(tela, "Txt_Matricula"), QStringLiteral("1a2b34567"));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("12345"));
    }

    void salvaIncluiOuAltera_data()
    {
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QStringList>("depois");
        // Number 10 is already in the table as ANA SOUZA, so 20 has to add a second row and leave
        // the first as it was.
        QTest::newRow("new number inserts")
            << "20" << QStringList{"10|ANA SOUZA|Ana|Almoxarife", "20|JOSE LIMA|Zé|Pintor"};
        // The number is taken: the table keeps one row, with its name, nickname and profession
        // replaced.
        QTest::newRow("existing number updates") << "10" << QStringList{"10|JOSE LIMA|Zé|Pintor"};
    }
    void salvaIncluiOuAltera()
    {
        QFETCH(QString, matricula);
        QFETCH(QStringList, depois);
        Novo(QStringLiteral("10"), QStringLiteral("ANA SOUZA"), QStringLiteral("Ana"),
             QStringLiteral("Almoxarife"));
        Frm_Func tela(t->ctx);
        QVERIFY(Mostra(tela));
        Foca(R(tela, "Txt_Nome")); // no lookup runs on the typed number
        R(tela, "Txt_Matricula")->setText(matricula);
        R(tela, "Txt_Nome")->setText(QStringLiteral("JOSE LIMA"));
        R(tela, "Txt_Apelido")->setText(QStringLiteral("Zé"));
        R(tela, "Txt_Prof")->setText(QStringLiteral("Pintor"));
        Tecla(Qt::Key_F5);
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(Funcionarios(), depois);
        // Row 0 is the header, so two employees give Rows() 3. This also shows that the grid was
        // listed again after the save.
        QCOMPARE(G(tela)->Rows(), 1 + int(depois.size()));
        // After a save the form is ready for the next employee: the name is empty and the caret is
        // back in the number.
        QVERIFY(R(tela, "Txt_Nome")->Text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Matricula")->textBox());
    }

    void novoNumeroSobreFuncionarioCarregado()
    {
        Novo(QStringLiteral("10"), QStringLiteral("ANA SOUZA"), QStringLiteral("Ana"),
             QStringLiteral("Almoxarife"));
        Frm_Func tela(t->ctx);
        QVERIFY(Mostra(tela));
        Digita(R(tela, "Txt_Matricula"), QStringLiteral("10"));
        // Leaving the number field runs the lookup; 10 is registered, so its data fills the other
        // fields.
        Foca(R(tela, "Txt_Nome"));
        QCOMPARE(R(tela, "Txt_Nome")->Text(), QStringLiteral("ANA SOUZA"));
        // Emptied first, so that the field holds 11 and nothing of the old number.
        R(tela, "Txt_Matricula")->setText(QString());
        Digita(R(tela, "Txt_Matricula"), QStringLiteral("11"));
        Foca(R(tela, "Txt_Nome")); // not registered: the fields keep what they show
        QCOMPARE(R(tela, "Txt_Prof")->Text(), QStringLiteral("Almoxarife"));
        Controle<PictureButton>(tela, QStringLiteral("BT_salvar"))->click();
        // The save goes by the number now in the field, not by the record loaded last: 11 gets its
        // own row with the data still shown, and row 10 stays.
        QCOMPARE(Funcionarios(),
                 (QStringList{"10|ANA SOUZA|Ana|Almoxarife", "11|ANA SOUZA|Ana|Almoxarife"}));
    }

    void campoObrigatorio_data()
    {
        QTest::addColumn<QString>("matricula");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // The blanks in these rows are on purpose: a field holding just spaces has to count as not
        // filled.
        QTest::newRow("no number") << " "
                                   << "ANA"
                                   << "Favor preencher a matrícula do Funcionário"
                                   << "Txt_Matricula";
        QTest::newRow("no name") << "7"
                                 << "  "
                                 << "Favor preencher nome do Funcionário"
                                 << "Txt_Nome";
    }
    void campoObrigatorio()
    {
        QFETCH(QString, matricula);
        QFETCH(QString, nome);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        Frm_Func tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Matricula")->setText(matricula);
        R(tela, "Txt_Nome")->setText(nome);
        Controle<PictureButton>(tela, QStringLiteral("BT_salvar"))->click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(QApplication::focusWidget(), R(tela, qPrintable(foco))->textBox());
        QVERIFY(Funcionarios().isEmpty());
    }

    void umaSoLinhaAmarela()
    {
        Novo(QStringLiteral("1"), QStringLiteral("ANA"));
        Novo(QStringLiteral("2"), QStringLiteral("BETO"), QStringLiteral("Beto"),
             QStringLiteral("Pedreiro"));
        Novo(QStringLiteral("3"), QStringLiteral("CAIO"));
        Frm_Func tela(t->ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela);
        const QColor amarelo(255, 255, 0);
        // Rows 1 and 3 are selected before row 2, so that a mark or colour left behind on either
        // of them would show in the checks below.
        Seleciona(g, 1, 2);
        Seleciona(g, 3, 1);
        Seleciona(g, 2, 2);
        QCOMPARE(Coluna(g, 4), (QStringList{"", "X", ""}));
        // Compares two truth values: the first four cells must be yellow on row 2 and must not be
        // on rows 1 and 3.
        for (int linha = 1; linha <= 3; ++linha)
            for (int c = 0; c < 4; ++c)
                QCOMPARE(g->CellBackColor(linha, c) == amarelo, linha == 2);
        QVERIFY(g->CellFontBold(2, 4));
        // Marking and colouring the row must leave the current column where the user put it.
        QCOMPARE(g->Col(), 2);
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("2"));
        QCOMPARE(R(tela, "Txt_Nome")->Text(), QStringLiteral("BETO"));
        QCOMPARE(R(tela, "Txt_Prof")->Text(), QStringLiteral("Pedreiro"));
    }

    void ordenaMatriculaComoNumero()
    {
        // Chosen so that the two orders differ: as text they sort 10, 100, 2, 7, as numbers 2, 7,
        // 10, 100.
        for (const char* c : {"100", "2", "10", "7"})
            Novo(QString::fromLatin1(c), QStringLiteral("N") + QString::fromLatin1(c));
        Frm_Func tela(t->ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela);
        Seleciona(g, 1, 0);
        Clica_Duplo(*g, 0, 0);
        QCOMPARE(Coluna(g, 0), (QStringList{"2", "7", "10", "100"}));
        QCOMPARE(g->Cols(), 6);
        // The last column has zero width, so the user does not see it after the sort.
        QCOMPARE(g->ColWidth(5), 0);
        Clica_Duplo(*g, 0, 0);
        QCOMPARE(Coluna(g, 0), (QStringList{"100", "10", "7", "2"}));
        // The direction goes on alternating on another column.
        Clica_Duplo(*g, 0, 2);
        // Names sort as text, so N10 and N100 come before N2. The order is ascending because the
        // sort before it was descending.
        QCOMPARE(Coluna(g, 2), (QStringList{"N10", "N100", "N2", "N7"}));
        Clica_Duplo(*g, 0, 2);
        QCOMPARE(Coluna(g, 2), (QStringList{"N7", "N2", "N100", "N10"}));
        // The hidden mark column has no header: no sort. It takes no mouse (zero
        // width): the double-click is the grid's own, on that current cell.
        Clica_Linha(*g, 1, 2);
        g->setCol(4);
        emit g->DblClick();
        QCOMPARE(Coluna(g, 2), (QStringList{"N7", "N2", "N100", "N10"}));
    }

    void abertoComNumeroNaoRegistrado()
    {
        Novo(QStringLiteral("1"), QStringLiteral("ANA"));
        Frm_Func tela(t->ctx);
        // Set before the window is shown, so opening it has to keep a number that is already
        // there.
        R(tela, "Txt_Matricula")->setText(QStringLiteral("345"));
        QVERIFY(Mostra(tela));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Matricula")->textBox());
        Foca(R(tela, "Txt_Nome"));
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("345"));
        // An unknown number fills nothing in; the name of the one registered employee must not
        // appear here.
        QVERIFY(R(tela, "Txt_Nome")->Text().isEmpty());
        Digita(R(tela, "Txt_Nome"), QStringLiteral("NOVO FUNCIONARIO"));
        Controle<PictureButton>(tela, QStringLiteral("BT_salvar"))->click();
        QCOMPARE(Funcionarios(), (QStringList{"1|ANA||", "345|NOVO FUNCIONARIO||"}));
    }
};

// QTEST_MAIN supplies main. The .moc include below is needed because a class with Q_OBJECT is
// defined in a .cpp file.
QTEST_MAIN(TestFunc)
#include "tst_func.moc"

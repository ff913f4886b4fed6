/*
 * Drives the sector screen as a user would, with typed text, keys, button clicks and grid clicks,
 * then compares the result with what the database lists and what the grid shows. Sectors are
 * created straight through the named queries before the screen is built, so that its first load
 * finds them. Messages are collected in t->messages, where a test queues an answer beforehand and
 * inspects the boxes afterwards. Each case starts with a new context and database, and the helpers
 * at the top turn table and grid contents into lists that compare directly.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Frm_Setor.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QLineEdit>

class TestSetor : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    Database& base() { return *t->ctx.Base; }
    static Grid* G(QWidget& tela) { return Controle<Grid>(tela, QStringLiteral("grid1")); }
    // Inserts a sector and finds its code by reading the whole list again and keeping the highest
    // one. This holds as long as a new sector gets a higher code than those already there. Codes
    // are compared as numbers, since as text "10" would come before "9".
    QString Novo(const QString& nome, const QString& pessoa)
    {
        base().Consulta_Nomeada(
            QStringLiteral("SP_INSERT_TAB_SETOR"),
            {{QStringLiteral("pDescricao_sr"), nome}, {QStringLiteral("presponsavel_sr"), pessoa}},
            Run::Action);
        const Rows todos = base().Consulta_Nomeada(QStringLiteral("SP_LISTA_SETOR"));
        QString maior;
        for (const Rows::Row r : todos)
            if (maior.isEmpty() || r.text(u"id_sr").toInt() > maior.toInt())
                maior = r.text(u"id_sr");
        return maior;
    }
    // Gives each sector as "name|person". The list is sorted so that comparisons don't depend on
    // the order of the query, and duplicates stay, which lets a test tell an insert from an
    // update.
    QStringList Setores()
    {
        QStringList r;
        for (const Rows::Row row : base().Consulta_Nomeada(QStringLiteral("SP_LISTA_SETOR")))
            r << row.text(u"descr_sr") + u'|' + row.text(u"Responsavel_sr");
        r.sort();
        return r;
    }
    // Finds the grid row whose column 0 holds the code, compared as exact text. The search starts
    // at 1 because row 0 is the header, so a result above 0 means found and -1 means the code
    // isn't listed.
    static int Linha_De(Grid* g, const QString& codigo)
    {
        for (int r = 1; r < g->Rows(); ++r)
            if (g->TextMatrix(r, 0) == codigo)
                return r;
        return -1;
    }
    // The texts of a column, only those of the rows this test made.
    static QStringList Coluna(Grid* g, int c)
    {
        // Names and persons share this one list, so the same helper can read column 1 or column 2.
        // The order of the grid is kept, which is what the sorting tests look at.
        static const QStringList nossos{"ALFA", "BETA", "GAMA", "Xavier", "Yara", "Zilda"};
        QStringList r;
        for (int i = 1; i < g->Rows(); ++i)
            if (nossos.contains(g->TextMatrix(i, c)))
                r << g->TextMatrix(i, c);
        return r;
    }
    // A right-button press over the middle of a column of the grid.
    static void Direito(Grid* g, int coluna)
    {
        // The x is the column's left edge in the viewport plus half its width: a column starting
        // at 40 and 100 wide is pressed at 90.
        const int x = g->columnViewportPosition(coluna) + g->columnWidth(coluna) / 2;
        QTest::mousePress(g->viewport(), Qt::RightButton, {}, QPoint(x, 5));
        QTest::mouseRelease(g->viewport(), Qt::RightButton, {}, QPoint(x, 5));
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    void salvaIncluiOuAltera_data()
    {
        QTest::addColumn<bool>("clicaAntes");
        QTest::newRow("after a grid click: update") << true;
        QTest::newRow("after Cancel: insert, even with the same name") << false;
    }
    // Saving must choose between update and insert by whether a sector is loaded, not by its name.
    // Both cases first load the sector with a grid click; the second then leaves it with F3 and
    // types the same name again.
    void salvaIncluiOuAltera()
    {
        QFETCH(bool, clicaAntes);
        const QString cod = Novo(QStringLiteral("ALMOXARIFADO"), QStringLiteral("Rita"));
        const QStringList antes = Setores();
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Empresa")->textBox());
        Clica_Linha(*G(tela), Linha_De(G(tela), cod));
        QCOMPARE(R(tela, "Txt_Empresa")->Text(), QStringLiteral("ALMOXARIFADO"));
        if (!clicaAntes) {
            // The key goes to the widget that has the focus, so the focus is moved into the form
            // before F3 is pressed.
            Foca(R(tela, "Txt_Pessoa"));
            Tecla(Qt::Key_F3);
            R(tela, "Txt_Empresa")->setText(QStringLiteral("ALMOXARIFADO"));
        }
        R(tela, "Txt_Pessoa")->setText(QStringLiteral("Marcos"));
        Clica(tela, "BT_salvar");
        QVERIFY(t->messages.boxes.empty());
        // An update replaces the old line, an insert leaves it and adds one. With only this sector
        // in the table, the update ends with "ALMOXARIFADO|Marcos" alone and the insert with both
        // the Marcos and the Rita lines.
        QStringList esperado = antes;
        if (clicaAntes)
            esperado.removeOne(QStringLiteral("ALMOXARIFADO|Rita"));
        esperado << QStringLiteral("ALMOXARIFADO|Marcos");
        esperado.sort();
        QCOMPARE(Setores(), esperado);
        QVERIFY(R(tela, "Txt_Empresa")->Text().isEmpty());
        // The original code must still be in the refreshed grid in both cases: an update may not
        // delete the sector and create it again under another code.
        QCOMPARE(Linha_De(G(tela), cod) > 0, true);
    }

    void campoObrigatorio_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("pessoa");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // The name is a single blank, not an empty text, so blanks alone must count as not filled
        // in.
        QTest::newRow("no name") << " "
                                 << "Rita"
                                 << "Favor preencher Setor / Local"
                                 << "Txt_Empresa";
        QTest::newRow("no person") << "OFICINA"
                                   << ""
                                   << "Favor preencher a pessoa responsável"
                                   << "Txt_Pessoa";
    }
    void campoObrigatorio()
    {
        QFETCH(QString, nome);
        QFETCH(QString, pessoa);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        const QStringList antes = Setores();
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Empresa")->setText(nome);
        R(tela, "Txt_Pessoa")->setText(pessoa);
        Clica(tela, "BT_salvar");
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        QCOMPARE(QApplication::focusWidget(), R(tela, qPrintable(foco))->textBox());
        // The unchanged list shows that the refusal came before anything was written.
        QCOMPARE(Setores(), antes);
    }

    void excluiProtegidosRecusadosAntesDePerguntar_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::newRow("1") << "1";
        QTest::newRow("2") << "2";
        // Blanks around the code must not let it slip past the check for protected sectors.
        QTest::newRow("2 with blanks") << " 2 ";
    }
    // No answer is queued, because no question may appear: the single box has to be the refusal,
    // with the information icon. A confirmation asked first would show up as another prompt or as
    // a second box.
    void excluiProtegidosRecusadosAntesDePerguntar()
    {
        QFETCH(QString, codigo);
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The code is typed straight into its field without a grid click, so the refusal has to
        // work from that field's text.
        Controle<QLineEdit>(tela, QStringLiteral("Txt_Matricula"))->setText(codigo);
        Clica(tela, "BT_excluir");
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt,
                 QStringLiteral("Este setor esta relacionado com seu cadastro \rNão sera possivel "
                                "excluir este evento"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
    }

    void excluiDepoisDeConfirmar_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("referido");
        QTest::addColumn<bool>("some");
        QTest::newRow("Yes deletes a free sector")
            << int(MessageService::AnswerYes) << false << true;
        QTest::newRow("No keeps it") << int(MessageService::AnswerNo) << false << false;
        QTest::newRow("Yes on a sector an employee refers to is refused")
            << int(MessageService::AnswerYes) << true << false;
    }
    void excluiDepoisDeConfirmar()
    {
        QFETCH(int, resposta);
        QFETCH(bool, referido);
        QFETCH(bool, some);
        // Sectors 1 and 2 are refused before the question is asked, so two others are created
        // first to push PATIO past those codes. The check on cod below makes sure that it worked.
        Novo(QStringLiteral("PRIMEIRO"), QStringLiteral("A"));
        Novo(QStringLiteral("SEGUNDO"), QStringLiteral("B"));
        const QString cod = Novo(QStringLiteral("PATIO"), QStringLiteral("Rita"));
        QVERIFY(cod.toInt() > 2);
        // The employee refers to the sector by name, written "Pátio" where the sector is "PATIO".
        // The refusal expected here therefore depends on a comparison that ignores case and
        // accents.
        if (referido)
            base().Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                                    {{QStringLiteral("Pcod"), QStringLiteral("77")},
                                     {QStringLiteral("pNome"), QStringLiteral("JOAO")},
                                     {QStringLiteral("Pprof"), QStringLiteral("Pátio")}},
                                    Run::Action);
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Clica_Linha(*G(tela), Linha_De(G(tela), cod));
        // The answer is queued before the click, since the question comes up while the click is
        // being handled.
        t->messages.answer(MessageService::Answer(resposta));
        Clica(tela, "BT_excluir");
        // A sector in use is refused only after the user has said Yes, so that case shows the
        // question and then the refusal. The other two show the question alone.
        QCOMPARE(int(t->messages.boxes.size()), referido ? 2 : 1);
        QCOMPARE(t->messages.boxes[0].prompt,
                 QStringLiteral("Deseja Realmente Excluir o Registro?"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Question);
        QCOMPARE(t->messages.boxes[0].buttons, MessageService::YesNo);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Exclusão"));
        if (referido)
            QVERIFY(t->messages.boxes[1].prompt.startsWith(u"Este setor esta relacionado"));
        // The table and the grid are checked separately: a row deleted from the table but left in
        // the grid, or the reverse, would pass only one of these.
        QCOMPARE(Setores().contains(QStringLiteral("PATIO|Rita")), !some);
        QCOMPARE(Linha_De(G(tela), cod) > 0, !some);
        // The form keeps the sector's text in all three cases, even after the delete went through.
        QCOMPARE(R(tela, "Txt_Empresa")->Text(), QStringLiteral("PATIO"));
    }

    // With no grid click and no typed code the delete button must stay silent, without even asking
    // for confirmation.
    void excluiSemSetorCarregadoNadaFaz()
    {
        Novo(QStringLiteral("PATIO"), QStringLiteral("Rita"));
        const QStringList antes = Setores();
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Clica(tela, "BT_excluir");
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(Setores(), antes);
    }

    // The persons are chosen so that sorting by them gives another order of names than sorting by
    // name: Xavier, Yara, Zilda belong to GAMA, ALFA, BETA. The three presses sort upwards,
    // downwards and upwards again.
    void direitoOrdenaAlternando()
    {
        Novo(QStringLiteral("BETA"), QStringLiteral("Zilda"));
        Novo(QStringLiteral("ALFA"), QStringLiteral("Yara"));
        Novo(QStringLiteral("GAMA"), QStringLiteral("Xavier"));
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela);
        Direito(g, 1);
        QCOMPARE(Coluna(g, 1), (QStringList{"ALFA", "BETA", "GAMA"}));
        // The direction is kept in the shared context, not in the grid, and is true after an
        // upward sort.
        QVERIFY(t->ctx.Dir_Ordenacao);
        Direito(g, 1);
        QCOMPARE(Coluna(g, 1), (QStringList{"GAMA", "BETA", "ALFA"}));
        Direito(g, 2);
        QCOMPARE(Coluna(g, 2), (QStringList{"Xavier", "Yara", "Zilda"}));
        // Column 1 has to follow the sort of column 2, which shows that whole rows move and not
        // just the cells of the sorted column.
        QCOMPARE(Coluna(g, 1), (QStringList{"GAMA", "ALFA", "BETA"}));
        // A left click does not sort.
        const int x = g->columnViewportPosition(1) + 5;
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(Coluna(g, 2), (QStringList{"Xavier", "Yara", "Zilda"}));
    }
    // 1,000 sectors, numbered so that their names sort backwards: the list is read a block at a
    // time, and a sort orders them all.
    void listaLongaOrdenaPorInteiro()
    {
        // The name is built from 1000 - i, padded to four digits: i = 1 gives '000999', whose last
        // four characters are 0999, and i = 1000 gives 0000. The sectors inserted first thus carry
        // the highest names.
        base().Executa(QStringLiteral(
            "INSERT INTO tab_setor (descr_sr, Responsavel_sr) SELECT 'SETOR ' || "
            "substr('000' || (1000 - i), -4), 'Rita' FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION "
            "ALL SELECT i + 1 FROM n WHERE i < 1000) SELECT i FROM n) s"));
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela);
        Direito(g, 1);
        // The header row plus 1,000 sectors. If the sort had covered only the first block read,
        // SETOR 0000, which was inserted last, could not be in row 1.
        QCOMPARE(g->Rows(), 1001);
        QCOMPARE(g->TextMatrix(1, 1), QStringLiteral("SETOR 0000"));
        QCOMPARE(g->TextMatrix(1000, 1), QStringLiteral("SETOR 0999"));
    }

    // A list whose read fails once the screen is up shows the program's error and no rows, not
    // the rows read before the failure.
    void leituraQueFalhaMostraOErro()
    {
        // The list query is replaced by one that gives 1,000 good rows and then fails. From row
        // 1,001 on, abs() gets the lowest 64-bit integer, which has no positive counterpart, and
        // SQLite reports an integer overflow. The error therefore arrives midway through the read
        // and not when the query starts.
        base().Executa(
            QStringLiteral("UPDATE tarvo_consultas SET texto = :t WHERE nome = 'SP_LISTA_SETOR'"),
            {{QStringLiteral("t"),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 5000) SELECT i AS id_sr, CASE WHEN i > 1000 THEN "
                             "abs(-9223372036854775807 - 1) ELSE 'SETOR ' || i END AS descr_sr, "
                             "'Rita' AS Responsavel_sr FROM n")}});
        // Reloaded before the screen is built, so that the catalogue in memory takes up the
        // changed text.
        base().reloadCatalogue();
        Frm_Setor tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The failure may come after the screen is shown, so this keeps the event loop running
        // until the box appears or the wait times out.
        QTRY_COMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QVERIFY2(t->messages.boxes[0].prompt.contains(QStringLiteral("overflow")),
                 qPrintable(t->messages.boxes[0].prompt));
        Grid* g = G(tela);
        // The header and one blank row are what an empty grid has here; the 1,000 rows that could
        // be read are not kept.
        QCOMPARE(g->Rows(), 2);
        QCOMPARE(g->TextMatrix(1, 1), QString());
        QVERIFY(tela.isVisible());
    }
};

QTEST_MAIN(TestSetor)
#include "tst_setor.moc"

/*
 * Tests the category and unit registry screens by working their controls and then reading the
 * tables back with SQL. A test prepares the rows, builds the screen, acts on it, and compares the
 * stored rows, the recorded message boxes and the grid. All of them share one TestContext, which
 * init creates again for every data row, so neither rows nor messages carry over. The postgres
 * rows replace the context's connections before anything is seeded, and are skipped when the run
 * has no server.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"
#include "support/TestData.h"

#include "registries/Frm_Categoria.h"
#include "registries/Frm_Unidade.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QUuid>

class TestCategoriaUnidade : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Looked up at each call because Abre_Postgres replaces the context's database; a reference
    // kept from init would still point to the earlier one.
    Database& base() { return *t->ctx.Base; }
    static Grid* G(QWidget& tela) { return Controle<Grid>(tela, QStringLiteral("grid1")); }
    // Gives each category as code=name, such as 1=Limpeza, in code order, so a list taken before
    // an action can be compared directly with one taken after it.
    QStringList Categorias()
    {
        QStringList r;
        for (const Rows::Row row : base().Abre_Consulta(
                 QStringLiteral("SELECT Cod_cat, descricao FROM categoria ORDER BY Cod_cat")))
            r << row.text(u"Cod_cat") + u'=' + row.text(u"descricao");
        return r;
    }
    QStringList Unidades()
    {
        QStringList r;
        for (const Rows::Row row : base().Abre_Consulta(
                 QStringLiteral("SELECT unidade, descricao FROM UNIDADE ORDER BY unidade")))
            r << row.text(u"unidade") + u'=' + row.text(u"descricao");
        return r;
    }

    // The screen runs on a fresh database of the test run's PostgreSQL server.
    void Abre_Postgres()
    {
        // Id128 writes the UUID as 32 hexadecimal digits without braces or hyphens, and the prefix
        // makes the name start with a letter. Every call therefore gets its own database, and runs
        // that share the server do not collide.
        const QString alvo =
            Cria_Base_Postgres(QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128));
        // Both connections must move together, or work done through one would not be seen through
        // the other. Call this before seeding: rows added earlier stay in the database that is
        // being replaced.
        t->ctx.Report = Database::open(alvo);
        t->ctx.Base = Database::open(alvo);
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    void categoriaSemNome()
    {
        Nova_Categoria(base(), QStringLiteral("Limpeza"));
        const QStringList antes = Categorias();
        Frm_Categoria tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Nothing was typed or loaded, so the save must stop at a single message and leave the
        // table equal to the list taken before.
        Clica(tela, "BT_salvar");
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Preencha a Categoria!"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Mensagem de Sistema"));
        QCOMPARE(Categorias(), antes);
    }

    void categoriaRenomeiaOuInclui_data()
    {
        QTest::addColumn<bool>("novoAntes");
        QTest::newRow("clicked row is renamed") << false;
        QTest::newRow("Novo makes the save an insert") << true;
    }
    void categoriaRenomeiaOuInclui()
    {
        QFETCH(bool, novoAntes);
        const QString cod = Nova_Categoria(base(), QStringLiteral("Limpeza"));
        Frm_Categoria tela(t->ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(G(tela)->TextMatrix(1, 1), QStringLiteral("Limpeza"));
        // Column 0 has no width, so the user sees only the name in column 1; the click below still
        // brings the row's code into Txt_Cod.
        QCOMPARE(G(tela)->ColWidth(0), 0);
        Clica_Linha(*G(tela), 1);
        QCOMPARE(R(tela, "Txt_Cod")->Text(), cod);
        // With the row loaded, the save would rename it. This click drops that link, so the same
        // steps leave Limpeza as it was and add Higiene as a second category.
        if (novoAntes)
            Clica(tela, "Command2");
        R(tela, "TxtDescricao")->setText(QStringLiteral("Higiene"));
        Foca(R(tela, "TxtDescricao"));
        Tecla(Qt::Key_F5);
        const QStringList agora = Categorias();
        if (novoAntes) {
            QCOMPARE(agora.size(), 2);
            QCOMPARE(agora[0], cod + QStringLiteral("=Limpeza"));
            // The code given to the new row is not known here, so only the name after the equals
            // sign is compared.
            QVERIFY(agora[1].endsWith(u"=Higiene"));
        } else {
            QCOMPARE(agora, QStringList{cod + QStringLiteral("=Higiene")});
        }
        QVERIFY(t->messages.boxes.empty());
        QVERIFY(R(tela, "TxtDescricao")->Text().isEmpty());
        QVERIFY(R(tela, "Txt_Cod")->Text().isEmpty());
        // The heading counts as a row: one category gives 2 and two give 3, which also shows that
        // the grid was reloaded after the save.
        QCOMPARE(G(tela)->Rows(), novoAntes ? 3 : 2);
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtDescricao")->textBox());
    }

    void categoriaExclui_data()
    {
        QTest::addColumn<bool>("carregada");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("some");
        QTest::newRow("nothing loaded") << false << int(MessageService::AnswerYes) << false;
        QTest::newRow("answer No") << true << int(MessageService::AnswerNo) << false;
        QTest::newRow("answer Yes") << true << int(MessageService::AnswerYes) << true;
    }
    void categoriaExclui()
    {
        QFETCH(bool, carregada);
        QFETCH(int, resposta);
        QFETCH(bool, some);
        Nova_Categoria(base(), QStringLiteral("Limpeza"));
        Frm_Categoria tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Typing the name of a stored category is not the same as loading it. With no row clicked,
        // the delete asks nothing and removes nothing, even though the answer Yes is already set.
        if (carregada)
            Clica_Linha(*G(tela), 1);
        else
            R(tela, "TxtDescricao")->setText(QStringLiteral("Limpeza"));
        t->messages.answer(MessageService::Answer(resposta));
        Clica(tela, "BT_excluir");
        QCOMPARE(int(t->messages.boxes.size()), carregada ? 1 : 0);
        if (carregada) {
            QCOMPARE(t->messages.boxes[0].prompt,
                     QStringLiteral("Deseja Realmente Excluir o Registro"));
            QCOMPARE(t->messages.boxes[0].buttons, MessageService::YesNo);
            QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Exclusão"));
        }
        QCOMPARE(Categorias().isEmpty(), some);
        QVERIFY(R(tela, "TxtDescricao")->Text().isEmpty());
        QVERIFY(R(tela, "Txt_Cod")->Text().isEmpty());
        // The count is 2 in all three cases, since an empty table still shows one blank line under
        // the heading. Only the cell text below tells a deleted category from a kept one.
        QCOMPARE(G(tela)->Rows(), 2);
        QCOMPARE(G(tela)->TextMatrix(1, 1), some ? QString() : QStringLiteral("Limpeza"));
    }

    // A category that materials still use is not deleted: the refusal names how many.
    void categoriaEmUso_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("materiais");
        QTest::addColumn<bool>("duplicada");
        QTest::addColumn<QString>("recusa");
        for (const QString engine : {"sqlite", "postgres"}) {
            // addRow formats its name as printf does and needs a plain char pointer, so the byte
            // array has to live until the last row of this pass is added.
            const QByteArray e = engine.toLatin1();
            QTest::addRow("%s: 3 materials", e.constData())
                << engine << 3 << false << "o cadastro de 3 materiais";
            QTest::addRow("%s: 1 material", e.constData())
                << engine << 1 << false << "o cadastro de 1 material";
            QTest::addRow("%s: unused", e.constData()) << engine << 0 << false << "";
            // Materials hold the category's name and not its code. While a second Limpeza remains,
            // the two materials still name an existing category, so the deletion goes through.
            QTest::addRow("%s: another category of the same name", e.constData())
                << engine << 2 << true << "";
            QTest::addRow("%s: materials stored in another letter case", e.constData())
                << engine << -2 << false << "o cadastro de 2 materiais";
        }
    }
    void categoriaEmUso()
    {
        QFETCH(QString, engine);
        QFETCH(int, materiais);
        QFETCH(bool, duplicada);
        QFETCH(QString, recusa);
        // The switch comes before any seeding, so that the categories, the materials and the
        // screen all use the same database.
        if (engine == u"postgres") {
            if (Servidor_Postgres().isEmpty())
                QSKIP("no PostgreSQL server in this run");
            Abre_Postgres();
        }
        const QString cod = Nova_Categoria(base(), QStringLiteral("Limpeza"));
        Nova_Categoria(base(), QStringLiteral("Ferragens"));
        if (duplicada)
            Nova_Categoria(base(), QStringLiteral("Limpeza"));
        // A material of another category must stay out of the number in the refusal: with three of
        // Limpeza the message says 3, not 4.
        Novo_Material(base(), QStringLiteral("PREGO"), {}, {}, QStringLiteral("Ferragens"));
        // A negative count: the materials name the category in upper case.
        for (int i = 0; i < qAbs(materiais); ++i)
            Novo_Material(base(), QStringLiteral("SABAO %1").arg(i), {}, {},
                          materiais < 0 ? QStringLiteral("LIMPEZA") : QStringLiteral("Limpeza"));
        const QStringList antes = Categorias();

        Frm_Categoria tela(t->ctx);
        QVERIFY(Mostra(tela));
        Clica_Linha(*G(tela), 1);
        QCOMPARE(R(tela, "Txt_Cod")->Text(), cod);
        Clica(tela, "BT_excluir");
        const bool recusada = !recusa.isEmpty();
        // A refused deletion leaves two boxes, and the refusal is the second, read below at index
        // 1. An accepted one leaves only the first.
        QCOMPARE(int(t->messages.boxes.size()), recusada ? 2 : 1);
        if (recusada) {
            const auto& box = t->messages.boxes[1];
            QCOMPARE(box.prompt, QStringLiteral("Esta categoria esta relacionada com ") + recusa +
                                     QStringLiteral(" \rNão sera possivel excluir esta categoria"));
            QCOMPARE(box.icon, MessageService::Information);
            QCOMPARE(box.title, QStringLiteral("Tarvo"));
            QCOMPARE(Categorias(), antes);
        } else {
            // The removed row is looked for by code and name together, because in the duplicate
            // case another Limpeza rightly remains. The size check then shows that exactly one
            // category went.
            QVERIFY(!Categorias().contains(cod + QStringLiteral("=Limpeza")));
            QCOMPARE(Categorias().size(), antes.size() - 1);
        }
        // Neither outcome may change the materials. UPPER counts both spellings, so the row with
        // -2 finds its two LIMPEZA materials just as the others find Limpeza.
        QCOMPARE(Um_Texto(base(), QStringLiteral("SELECT COUNT(*) FROM produtos "
                                                 "WHERE UPPER(Categoria) = 'LIMPEZA'")),
                 QString::number(qAbs(materiais)));
        QVERIFY(R(tela, "Txt_Cod")->Text().isEmpty());
        QCOMPARE(G(tela)->Rows(), 1 + int(Categorias().size()));
    }

    void gradeVaziaMostraUmaLinhaVazia()
    {
        // The units are removed before the screen is built, so that the grid loads from an empty
        // table.
        base().Executa(QStringLiteral("DELETE FROM UNIDADE"));
        Frm_Unidade tela(t->ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(G(tela)->Rows(), 2);
        QCOMPARE(G(tela)->TextMatrix(0, 0), QStringLiteral("Sigla"));
        QCOMPARE(G(tela)->TextMatrix(0, 1), QStringLiteral("Descricao"));
        // The abbreviation is filled first so that the click on the blank line has something to
        // clear; with the field already empty the check on it would prove nothing.
        R(tela, "Txt_Sigla")->setText(QStringLiteral("XX"));
        Clica_Linha(*G(tela), 1);
        QVERIFY(R(tela, "Txt_Sigla")->Text().isEmpty());
        QVERIFY(R(tela, "TxtDescricao")->Text().isEmpty());
    }

    void unidadeCampoObrigatorio_data()
    {
        QTest::addColumn<QString>("sigla");
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        // With both fields empty only one message appears, so the order of the checks shows: the
        // description is asked for before the abbreviation.
        QTest::newRow("both empty: the description first") << ""
                                                           << ""
                                                           << "Preencha a descricao!"
                                                           << "TxtDescricao";
        QTest::newRow("no description") << "KG"
                                        << ""
                                        << "Preencha a descricao!"
                                        << "TxtDescricao";
        QTest::newRow("no abbreviation") << ""
                                         << "Quilo"
                                         << "Preencha a Sigla!"
                                         << "Txt_Sigla";
    }
    void unidadeCampoObrigatorio()
    {
        QFETCH(QString, sigla);
        QFETCH(QString, descricao);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        const QStringList antes = Unidades();
        Frm_Unidade tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Sigla")->setText(sigla);
        R(tela, "TxtDescricao")->setText(descricao);
        Clica(tela, "BT_salvar");
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Mensagem de Sistema"));
        // The row names the control that was left empty, and the focus must land in its inner text
        // box, ready for typing.
        QCOMPARE(QApplication::focusWidget(), R(tela, qPrintable(foco))->textBox());
        QCOMPARE(Unidades(), antes);
    }

    void unidadeIncluiMasNaoAltera()
    {
        base().Executa(QStringLiteral("DELETE FROM UNIDADE"));
        Nova_Unidade(base(), QStringLiteral("UN"), QStringLiteral("Unidade"));
        Frm_Unidade tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Typed key by key to meet the field's limit: of KGX only the first two letters stay, and
        // KG is what the save stores.
        Digita(R(tela, "Txt_Sigla"), QStringLiteral("KGX"));
        QCOMPARE(R(tela, "Txt_Sigla")->Text(), QStringLiteral("KG"));
        R(tela, "TxtDescricao")->setText(QStringLiteral("Quilo"));
        Clica(tela, "BT_salvar");
        // The second save uses an abbreviation that is already stored. It neither replaces the
        // description nor shows a message, so UN still reads Unidade and the grid has the heading
        // and two units.
        R(tela, "Txt_Sigla")->setText(QStringLiteral("UN"));
        R(tela, "TxtDescricao")->setText(QStringLiteral("Outra coisa"));
        Clica(tela, "BT_salvar");
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(Unidades(), (QStringList{"KG=Quilo", "UN=Unidade"}));
        QCOMPARE(G(tela)->Rows(), 3);
        QVERIFY(R(tela, "Txt_Sigla")->Text().isEmpty());
    }

    // An abbreviation already stored in another letter case is the existing unit.
    void unidadeExistenteEmOutraCaixa_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sigla");
        QTest::addColumn<QStringList>("depois");
        for (const QString engine : {"sqlite", "postgres"}) {
            const QByteArray e = engine.toLatin1();
            QTest::addRow("%s: kg", e.constData())
                << engine << "kg" << QStringList{"KG=Quilo", "UN=Unidade"};
            QTest::addRow("%s: Kg", e.constData())
                << engine << "Kg" << QStringList{"KG=Quilo", "UN=Unidade"};
            QTest::addRow("%s: un", e.constData())
                << engine << "un" << QStringList{"KG=Quilo", "UN=Unidade"};
            // The new abbreviation is stored as typed, in small letters. It comes last in the
            // expected list because the sort below compares character codes, where capitals come
            // before small letters.
            QTest::addRow("%s: a new one", e.constData())
                << engine << "cx" << QStringList{"KG=Quilo", "UN=Unidade", "cx=Outra"};
        }
    }
    void unidadeExistenteEmOutraCaixa()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sigla);
        QFETCH(QStringList, depois);
        if (engine == u"postgres") {
            if (Servidor_Postgres().isEmpty())
                QSKIP("no PostgreSQL server in this run");
            Abre_Postgres();
        }
        // Only the two units added below may exist, since the whole table is compared with the
        // expected list.
        base().Executa(QStringLiteral("DELETE FROM UNIDADE"));
        Nova_Unidade(base(), QStringLiteral("KG"), QStringLiteral("Quilo"));
        Nova_Unidade(base(), QStringLiteral("UN"), QStringLiteral("Unidade"));
        Frm_Unidade tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Sigla")->setText(sigla);
        R(tela, "TxtDescricao")->setText(QStringLiteral("Outra"));
        Clica(tela, "BT_salvar");
        QVERIFY(t->messages.boxes.empty());
        QStringList agora = Unidades();
        agora.sort(); // the engines order letter case differently
        QCOMPARE(agora, depois);
        // The grid must agree with the table: 3 rows when the unit already existed, 4 when cx was
        // added.
        QCOMPARE(G(tela)->Rows(), 1 + int(depois.size()));
    }
};

QTEST_MAIN(TestCategoriaUnidade)
#include "tst_categoria_unidade.moc"

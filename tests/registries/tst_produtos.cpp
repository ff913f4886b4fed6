/*
 * Drives the product registration window through its real widgets and checks the text on screen,
 * the focus, the recorded messages and the rows in produtos. Before every test and data row, init
 * builds a new context with a database holding two categories, two units and one material, and
 * cleanup drops it afterwards. The tests build their own windows on that context, act through
 * small helpers that find widgets by object name, then read the result back from the screen or by
 * SQL. A window has to be shown before focus or keys are sent to it, because much of what is
 * tested happens when a field loses focus.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Frm_Categoria.h"
#include "registries/Frm_Pesquisa.h"
#include "registries/Frm_Produtos.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

// Tests share nothing but the members below, and init replaces those each time. Checks such as
// "one material stored" count on that, so a test must not expect rows left behind by another.
class TestProdutos : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    // Filled by init with the code Novo_Material returns, so tests never assume a fixed number.
    // Its total on screen is 12 x 2,5 = 30,00.
    QString codigo; // a material with balance 12 and value 2,5

    // Dereferences the context's database, so it can be used only after init has called
    // withDatabase.
    Database& base() { return *t->ctx.Base; }
    static QComboBox* Lista(QWidget& tela, const char* nome)
    {
        return Controle<QComboBox>(tela, QString::fromLatin1(nome));
    }
    static PictureButton* Botao(QWidget& tela, const char* nome)
    {
        return Controle<PictureButton>(tela, QString::fromLatin1(nome));
    }
    // Both arguments are pasted into the SQL text, since a column name cannot be a bound
    // parameter. Pass a plain column or expression of produtos and a numeric code; the result
    // comes back as text.
    QString Campo(const QString& campo, const QString& cod)
    {
        return Um_Texto(
            base(), QStringLiteral("SELECT %1 FROM produtos WHERE COD_MAT = %2").arg(campo, cod));
    }
    // The base line is 1, the material from init. A save that updates or is refused must leave it
    // at 1.
    int Materiais()
    {
        return Um_Texto(base(), QStringLiteral("SELECT count(*) FROM produtos")).toInt();
    }

    // Types a code and leaves the field for the description: the lookup runs.
    static void Carrega(Frm_Produtos& tela, const QString& cod)
    {
        // The order matters: the code is typed first, and moving the focus to the description then
        // triggers the lookup. The target matters too, because semConsulta shows that leaving for
        // the search, cancel or exit button skips the lookup.
        Digita(R(tela, "TxtCodigo"), cod);
        Foca(R(tela, "Txt_Descricao"));
    }
    // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) then means no
    // choice. A misspelt text therefore shows up later as a missing category or unit, not as an
    // error here.
    static void Escolhe(QComboBox* lista, const QString& texto)
    {
        lista->setCurrentIndex(lista->findText(texto));
    }

private slots:
    // Qt Test calls this before each test function and again before each data row, but after the
    // matching _data function has built its rows.
    void init()
    {
        t = std::make_unique<TestContext>();
        // Has to come before the first use of base(), which the seeding below relies on.
        t->withDatabase();
        t->ctx.Sessao.Cod_user = QStringLiteral("1");
        // Limpeza goes in before Escritorio on purpose for the opening test: a list that shows
        // Escritorio first cannot be in insertion order.
        Nova_Categoria(base(), QStringLiteral("Limpeza"));
        Nova_Categoria(base(), QStringLiteral("Escritorio"));
        Nova_Unidade(base(), QStringLiteral("UN"), QStringLiteral("Unidade"));
        Nova_Unidade(base(), QStringLiteral("CX"), QStringLiteral("Caixa"));
        codigo = Novo_Material(base(), QStringLiteral("DETERGENTE"), QStringLiteral("12"),
                               QStringLiteral("2,5"));
    }
    // Runs after the test function has returned, so its local windows are already destroyed when
    // the context they refer to goes away.
    void cleanup() { t.reset(); }

    void aberturaListasSemEscolha()
    {
        Frm_Produtos tela(t->ctx);
        auto* categorias = Lista(tela, "cbocategoria");
        auto* unidades = Lista(tela, "CboUnidade");
        // An index of -1 means the lists are filled but nothing is chosen, so the user has to pick
        // a category and a unit before saving a new material.
        QCOMPARE(categorias->currentIndex(), -1);
        QCOMPARE(unidades->currentIndex(), -1);
        QCOMPARE(categorias->itemText(0), QStringLiteral("Escritorio"));
        QCOMPARE(categorias->itemText(categorias->count() - 1), QStringLiteral("Limpeza"));
        QVERIFY(unidades->findText(QStringLiteral("UN")) >= 0);
        // The unit list ends with an entry that has no text, while the category list ends with a
        // real category. campoObrigatorio checks that choosing this entry counts as no unit.
        QCOMPARE(unidades->itemText(unidades->count() - 1), QString());
        QCOMPARE(tela.windowTitle(), QStringLiteral("Cadastro de Produtos"));
    }

    // Each row gives a field, the keys typed and what the field must keep. For "1a2,5." the
    // balance field drops the letter and the point and keeps "12,5", as the comma is the decimal
    // sign.
    void filtrosDeTecla_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("fica");
        QTest::newRow("code takes digits") << "TxtCodigo"
                                           << "1a2-3"
                                           << "123";
        QTest::newRow("bar code takes digits") << "Txt_Cod_Barras"
                                               << "78x9."
                                               << "789";
        QTest::newRow("balance takes digits and comma") << "Txt_ESTOQUE"
                                                        << "1a2,5."
                                                        << "12,5";
        QTest::newRow("minimum takes digits and comma") << "TxtQTDMinima"
                                                        << "-3,0x"
                                                        << "3,0";
        // The value field does not filter keys. Its text is judged when the field is left, which
        // saidaDoValor covers.
        QTest::newRow("value takes any key") << "Txt_Valor"
                                             << "1x,5"
                                             << "1x,5";
    }
    void filtrosDeTecla()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, fica);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* r = Controle<Rotex_Text>(tela, campo);
        // The text is read while the field still has the focus. Leaving it would reformat a
        // number, turning "3,0" into "3,00" and hiding what the key filter alone did.
        Digita(r, digitado);
        QCOMPARE(r->Text(), fica);
    }

    // "C" stands for the stored material's code. The rows are built before init runs, so codigo is
    // not yet set here and the test has to swap it in later.
    void semConsulta_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("destino");
        QTest::addColumn<bool>("consulta");
        QTest::newRow("blank code") << ""
                                    << "Txt_Descricao" << false;
        QTest::newRow("to the search button") << "C"
                                              << "BT_Localiza" << false;
        QTest::newRow("to cancel") << "C"
                                   << "BT_cancelar" << false;
        QTest::newRow("to exit") << "C"
                                 << "BT_Sair" << false;
        // The control case: the same code with another destination does load the material, so the
        // rows above fail to load because of where the focus goes and not because of the code.
        QTest::newRow("to the description") << "C"
                                            << "Txt_Descricao" << true;
    }
    void semConsulta()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, destino);
        QFETCH(bool, consulta);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Digita(R(tela, "TxtCodigo"), digitado == u"C" ? codigo : QString());
        Foca(Controle(tela, destino));
        QCOMPARE(R(tela, "Txt_Descricao")->Text(),
                 consulta ? QStringLiteral("DETERGENTE") : QString());
        // Also holds for the blank code: leaving an empty field must not be reported as a material
        // that was not found.
        QVERIFY(t->messages.boxes.empty());
    }

    void codigoNaoRegistradoLimpa()
    {
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        // These two are set beforehand so that finding them empty and unchecked afterwards proves
        // the failed lookup cleared them, and not that they started that way.
        R(tela, "Txt_Localizacao")->setText(QStringLiteral("A1"));
        tela.findChild<QCheckBox*>(QStringLiteral("CK_Consumo"))->setChecked(true);
        Carrega(tela, QStringLiteral("99999"));
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Material Não encontrado"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QVERIFY(R(tela, "TxtCodigo")->Text().isEmpty());
        QVERIFY(R(tela, "Txt_Localizacao")->Text().isEmpty());
        QVERIFY(!tela.findChild<QCheckBox*>(QStringLiteral("CK_Consumo"))->isChecked());
        // Carrega had moved the focus to the description, so the window itself must bring it back.
        // The comparison uses textBox() because the inner editor holds the focus, not the labelled
        // field around it.
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtCodigo")->textBox());
    }

    // The total is balance times value, shown with two decimals and a point between thousands: 2 x
    // 1.234,5 gives 2.469,00 and 1,5 x 3 gives 4,50. A missing balance or value gives a total of
    // 0,00, yet a missing value itself stays blank.
    void carregaMaterial_data()
    {
        QTest::addColumn<QString>("saldo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("mostraValor");
        QTest::addColumn<QString>("total");
        QTest::newRow("12 at 2,5") << "12"
                                   << "2,5"
                                   << "2,50"
                                   << "30,00";
        QTest::newRow("no stored balance") << ""
                                           << "2,5"
                                           << "2,50"
                                           << "0,00";
        QTest::newRow("thousands") << "2"
                                   << "1.234,5"
                                   << "1.234,50"
                                   << "2.469,00";
        QTest::newRow("fractional balance") << "1,5"
                                            << "3"
                                            << "3,00"
                                            << "4,50";
        QTest::newRow("no value") << "4"
                                  << ""
                                  << ""
                                  << "0,00";
    }
    void carregaMaterial()
    {
        QFETCH(QString, saldo);
        QFETCH(QString, valor);
        QFETCH(QString, mostraValor);
        QFETCH(QString, total);
        // A second material beside the one from init, with its own category and unit, so that the
        // lists must be set from the loaded row.
        const QString cod = Novo_Material(base(), QStringLiteral("VASSOURA"), saldo, valor,
                                          QStringLiteral("Escritorio"), QStringLiteral("CX"));
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Carrega(tela, cod);
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(R(tela, "Txt_Descricao")->Text(), QStringLiteral("VASSOURA"));
        QCOMPARE(Lista(tela, "cbocategoria")->currentText(), QStringLiteral("Escritorio"));
        QCOMPARE(Lista(tela, "CboUnidade")->currentText(), QStringLiteral("CX"));
        QCOMPARE(R(tela, "Txt_Valor")->Text(), mostraValor);
        QCOMPARE(R(tela, "Txt_Vlr_Total")->Text(), total);
        // The balance box stays empty even when a balance is stored. It is there for typing a new
        // one, and salvaMaterialCarregado shows that leaving it empty keeps the old balance.
        QVERIFY(R(tela, "Txt_ESTOQUE")->Text().isEmpty());
        auto* grid = Controle<Grid>(tela, QStringLiteral("Grid1"));
        QCOMPARE(grid->Cols(), 4);
        // Row 0 holds the headings, so one row means no supplier has delivered this material.
        QCOMPARE(grid->Rows(), 1);
        QCOMPARE(grid->TextMatrix(0, 1), QStringLiteral("Nome/Fantasia"));
    }

    // The grid lists suppliers through their entries in estoque_entrada. Of the two suppliers
    // added only the first has an entry for the material, so the grid must show the heading row
    // plus one.
    void gradeDeFornecedores()
    {
        const QString forne = Novo_Fornecedor(base(), QStringLiteral("ACME FERRAGENS LTDA"));
        base().Executa(
            QStringLiteral(
                "UPDATE fornecedor SET FANTASIA = 'Acme', Contato = 'Rui', tel = '3333-4444' "
                "WHERE cod_forne = :f"),
            {{QStringLiteral("f"), forne}});
        Novo_Fornecedor(base(), QStringLiteral("OUTRO SEM ENTREGA"));
        base().Executa(
            QStringLiteral(
                "INSERT INTO estoque_entrada (nota_fiscal, cod_forne, cod_produto, quantidade) "
                "VALUES ('10', :f, :p, 1)"),
            {{QStringLiteral("f"), forne}, {QStringLiteral("p"), codigo}});
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Carrega(tela, codigo);
        auto* grid = Controle<Grid>(tela, QStringLiteral("Grid1"));
        QCOMPARE(grid->Rows(), 2);
        QCOMPARE((QStringList{grid->TextMatrix(1, 0), grid->TextMatrix(1, 1),
                              grid->TextMatrix(1, 2), grid->TextMatrix(1, 3)}),
                 (QStringList{forne, "Acme", "Rui", "3333-4444"}));
        // A save clears the fields but the grid keeps what it showed.
        Botao(tela, "BT_salvar")->click();
        QCOMPARE(grid->Rows(), 2);
        auto* abas = Controle<QTabWidget>(tela, QStringLiteral("SSTab1"));
        // Changing tabs also moves the focus: to the grid on the second tab, and back to the code
        // field on the first.
        abas->setCurrentIndex(1);
        QCOMPARE(QApplication::focusWidget(), grid);
        abas->setCurrentIndex(0);
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtCodigo")->textBox());
    }

    // The "Estoque" frame's fields are centred; the unit and category lists sit under
    // their captions as the labelled fields' boxes do.
    void alinhamentos()
    {
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        for (const char* nome :
             {"Txt_ESTOQUE", "TxtQTDMinima", "Txt_Valor", "Txt_Vlr_Total", "Rotex_Text1"}) {
            // Checked twice: as the field's own property, where 2 goes with centred text, and on
            // the inner Qt editor, so the property cannot change without taking effect.
            QCOMPARE(R(tela, nome)->Alignment(), short(2));
            QVERIFY(R(tela, nome)->textBox()->alignment() & Qt::AlignHCenter);
        }
        QCOMPARE(R(tela, "Txt_Descricao")->Alignment(), short(0));
        // Gives a widget's top in window coordinates. A caption and its list may have different
        // parents, so their own y() values could not be compared directly.
        const auto topo = [&tela](QWidget* w) { return w->mapTo(&tela, QPoint(0, 0)).y(); };
        const QWidget* modelo = R(tela, "TxtCodigo")->textBox();
        for (const auto& [legenda, lista] :
             {std::pair{"lblUnidade", "CboUnidade"}, std::pair{"lblGrupo", "cbocategoria"}}) {
            QWidget* l = Controle<QLabel>(tela, QString::fromLatin1(legenda));
            QWidget* c = Lista(tela, lista);
            // The text box's y() is its offset inside the labelled field. If that box starts 17
            // pixels down, each list must start 17 pixels below the top of its caption.
            QCOMPARE(topo(c) - topo(l), modelo->y());
            QCOMPARE(c->height(), modelo->height());
            QCOMPARE(topo(l), topo(Controle<QLabel>(tela, QStringLiteral("lblUnidade"))));
        }
    }

    // A whole telephone number shows in the suppliers grid, within the grid's width.
    void telefoneInteiro()
    {
        // Each number gets a supplier and a delivery of its own, which makes the three rows
        // expected below: the headings and two suppliers.
        for (const char* tel : {"3333-4444", "9999-9999"}) {
            const QString forne = Novo_Fornecedor(base(), QStringLiteral("ACME %1").arg(tel));
            base().Executa(
                QStringLiteral("UPDATE fornecedor SET FANTASIA = 'Acme', tel = :t "
                               "WHERE cod_forne = :f"),
                {{QStringLiteral("t"), QString::fromLatin1(tel)}, {QStringLiteral("f"), forne}});
            base().Executa(QStringLiteral("INSERT INTO estoque_entrada (nota_fiscal, cod_forne, "
                                          "cod_produto, quantidade) VALUES ('10', :f, :p, 1)"),
                           {{QStringLiteral("f"), forne}, {QStringLiteral("p"), codigo}});
        }
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Carrega(tela, codigo);
        Controle<QTabWidget>(tela, QStringLiteral("SSTab1"))->setCurrentIndex(1);
        auto* grid = Controle<Grid>(tela, QStringLiteral("Grid1"));
        QCOMPARE(grid->Rows(), 3);
        int total = 0;
        for (int col = 0; col < 4; ++col)
            total += grid->columnWidth(col);
        // The four column widths together must fit the visible area, so the telephone, in the last
        // column, can be read without scrolling sideways.
        QVERIFY(total <= grid->viewport()->width());
        QVERIFY(grid->ColWidth(3) > 1000);
        // Qt's own measure of the cells: they need no more than the column has.
        const int largura = grid->columnWidth(3);
        grid->resizeColumnToContents(3);
        QVERIFY(grid->columnWidth(3) <= largura);
        // The other columns keep their widths.
        QCOMPARE(grid->ColWidth(1), 4000);
        QCOMPARE(grid->ColWidth(2), 3000);
    }

    // The typed text uses a comma and the stored number is compared as a double: "7,5" must be
    // stored as 7.5, and nothing typed must leave the 12 from init.
    void salvaMaterialCarregado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<double>("saldo");
        QTest::newRow("no balance typed keeps the stored one") << "" << 12.0;
        QTest::newRow("a typed balance replaces it") << "7,5" << 7.5;
    }
    void salvaMaterialCarregado()
    {
        QFETCH(QString, digitado);
        QFETCH(double, saldo);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Carrega(tela, codigo);
        R(tela, "Txt_Descricao")->setText(QStringLiteral("DETERGENTE NEUTRO"));
        if (!digitado.isEmpty())
            Digita(R(tela, "Txt_ESTOQUE"), digitado);
        Botao(tela, "BT_salvar")->click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Registro alterado com Sucesso!"));
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Mensagem de Sistema"));
        QCOMPARE(Campo(QStringLiteral("descricao"), codigo), QStringLiteral("DETERGENTE NEUTRO"));
        QCOMPARE(Campo(QStringLiteral("Saldo_Atual"), codigo).toDouble(), saldo);
        // Still one material: saving with a loaded code updates that row and does not insert
        // another.
        QCOMPARE(Materiais(), 1);
    }

    // The code field is left blank, which is what makes the save insert a material; the database
    // then supplies the code.
    void salvaNovoMaterial()
    {
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Descricao")->setText(QStringLiteral("Sabão em pó"));
        Escolhe(Lista(tela, "cbocategoria"), QStringLiteral("Limpeza"));
        Escolhe(Lista(tela, "CboUnidade"), QStringLiteral("CX"));
        Digita(R(tela, "TxtQTDMinima"), QStringLiteral("3"));
        Digita(R(tela, "Txt_Valor"), QStringLiteral("4,9"));
        // Numbers are reformatted when their field is left. Typing the value already left the
        // minimum; this step leaves the value, so "4,9" becomes "4,90" before the checks.
        Foca(R(tela, "Txt_Localizacao"));
        QCOMPARE(R(tela, "TxtQTDMinima")->Text(), QStringLiteral("3,00"));
        QCOMPARE(R(tela, "Txt_Valor")->Text(), QStringLiteral("4,90"));
        auto* consumo = tela.findChild<QCheckBox*>(QStringLiteral("CK_Consumo"));
        consumo->setChecked(true);
        Botao(tela, "BT_salvar")->click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Registro inserido com Sucesso!"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        // The highest code is taken as the new material's. The next check makes sure it is not the
        // one from init, which would mean nothing was inserted.
        const QString novo = Um_Texto(base(), QStringLiteral("SELECT max(COD_MAT) FROM produtos"));
        QVERIFY(novo != codigo);
        QCOMPARE(Campo(QStringLiteral("descricao"), novo), QStringLiteral("Sabão em pó"));
        QCOMPARE(Campo(QStringLiteral("Categoria"), novo), QStringLiteral("Limpeza"));
        QCOMPARE(Campo(QStringLiteral("unidade"), novo), QStringLiteral("CX"));
        QCOMPARE(Campo(QStringLiteral("Saldo_Min"), novo).toDouble(), 3.0);
        // The column may come back as either text for a true value, so both are accepted.
        QVERIFY(Campo(QStringLiteral("consumo"), novo) == u"1" ||
                Campo(QStringLiteral("consumo"), novo) == u"true");
        // The screen is cleared, but the consumption box keeps its state.
        QVERIFY(R(tela, "Txt_Descricao")->Text().isEmpty());
        QVERIFY(R(tela, "TxtCodigo")->Text().isEmpty());
        QCOMPARE(Lista(tela, "cbocategoria")->currentIndex(), -1);
        QCOMPARE(Lista(tela, "CboUnidade")->currentIndex(), -1);
        QVERIFY(consumo->isChecked());
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtCodigo")->textBox());
    }

    // "-" tells the test not to touch that list, which leaves it at no choice, whereas an empty
    // text picks the unit list's entry without a name. Each row gets a single field wrong, so the
    // order of the checks is not tested here.
    void campoObrigatorio_data()
    {
        QTest::addColumn<QString>("descricao");
        QTest::addColumn<QString>("categoria");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("icone");
        QTest::addColumn<QString>("foco");
        // Spaces alone count as a blank description.
        QTest::newRow("blank description") << "   "
                                           << "Limpeza"
                                           << "UN"
                                           << "Favor preencher Nome do produto !!!"
                                           << int(MessageService::Exclamation) << "Txt_Descricao";
        QTest::newRow("no category")
            << "BALDE"
            << "-"
            << "UN"
            << "Favor preencher a Categoria!" << int(MessageService::Information) << "cbocategoria";
        QTest::newRow("no unit") << "BALDE"
                                 << "Limpeza"
                                 << "-"
                                 << "Favor preencher a unidade!" << int(MessageService::Information)
                                 << "CboUnidade";
        QTest::newRow("the empty unit entry")
            << "BALDE"
            << "Limpeza"
            << ""
            << "Favor preencher a unidade!" << int(MessageService::Information) << "CboUnidade";
    }
    void campoObrigatorio()
    {
        QFETCH(QString, descricao);
        QFETCH(QString, categoria);
        QFETCH(QString, unidade);
        QFETCH(QString, mensagem);
        QFETCH(int, icone);
        QFETCH(QString, foco);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Descricao")->setText(descricao);
        R(tela, "Txt_Localizacao")->setText(QStringLiteral("B2"));
        if (categoria != u"-")
            Escolhe(Lista(tela, "cbocategoria"), categoria);
        if (unidade != u"-")
            Escolhe(Lista(tela, "CboUnidade"), unidade);
        Botao(tela, "BT_salvar")->click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        QCOMPARE(int(t->messages.boxes[0].icon), icone);
        QCOMPARE(Materiais(), 1);
        // A refused save must not clear the screen: what the user had already filled in stays, and
        // the focus goes to the field to complete.
        QCOMPARE(R(tela, "Txt_Localizacao")->Text(), QStringLiteral("B2"));
        // foco may name a text field or a list. Caixa gives the widget that takes the focus in
        // either case, so one comparison serves all rows.
        QCOMPARE(Caixa(Controle(tela, foco)), QApplication::focusWidget());
    }

    void saidaDoValor_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("fica");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("value reformatted") << "Txt_Valor"
                                           << "1234,5"
                                           << "1.234,50"
                                           << "";
        // A wrong value is erased after the message. The balance fields behave differently and
        // keep the wrong text, as saldoInvalido shows.
        QTest::newRow("value not a number") << "Txt_Valor"
                                            << "abc"
                                            << ""
                                            << "Valor Inválido";
        QTest::newRow("balance reformatted") << "Txt_ESTOQUE"
                                             << "1234,5"
                                             << "1.234,50"
                                             << "";
        QTest::newRow("empty minimum stays empty") << "TxtQTDMinima"
                                                   << ""
                                                   << ""
                                                   << "";
    }
    void saidaDoValor()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, fica);
        QFETCH(QString, mensagem);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        // The field must have the focus before its text is set, or moving to Txt_Localizacao would
        // not count as leaving it and nothing would be checked.
        Foca(Controle(tela, campo));
        Controle<Rotex_Text>(tela, campo)->setText(digitado);
        Foca(R(tela, "Txt_Localizacao"));
        QCOMPARE(Controle<Rotex_Text>(tela, campo)->Text(), fica);
        // Works both ways: a row without a message also fails if a box appears.
        QCOMPARE(t->messages.boxes.empty(), mensagem.isEmpty());
        if (!mensagem.isEmpty())
            QCOMPARE(t->messages.boxes.back().prompt, mensagem);
    }

    // A balance that is not a number is caught when the field is left, said in the value
    // check's form, and never reaches the database; the text stays for the user to mend.
    void saldoInvalido_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("como");
        // Two fields times three ways of leaving or saving make six rows, each named after its
        // pair, such as "Txt_ESTOQUE, F5".
        for (const char* campo : {"Txt_ESTOQUE", "TxtQTDMinima"})
            for (const char* como : {"Tab", "F5", "Salvar"})
                QTest::addRow("%s, %s", campo, como) << campo << como;
    }
    void saldoInvalido()
    {
        QFETCH(QString, campo);
        QFETCH(QString, como);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Descricao")->setText(QStringLiteral("BALDE"));
        Escolhe(Lista(tela, "cbocategoria"), QStringLiteral("Limpeza"));
        Escolhe(Lista(tela, "CboUnidade"), QStringLiteral("UN"));
        auto* saldo = Controle<Rotex_Text>(tela, campo);
        // Digits and commas pass the key filter, so "12,5,3" can really be typed although it is
        // not a number. Only the later check can stop it.
        Digita(saldo, QStringLiteral("12,5,3"));
        if (como == u"Tab")
            Tecla(Qt::Key_Tab);
        else if (como == u"F5")
            Tecla(Qt::Key_F5);
        else
            Botao(tela, "BT_salvar")->click();
        // Exactly one box, whichever way was taken. Pressing the save button both leaves the field
        // and asks for a save, and the user must not be told twice.
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Valor Inválido"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].buttons, MessageService::Ok);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Ajuda"));
        QCOMPARE(QApplication::focusWidget(), saldo->textBox());
        QCOMPARE(saldo->Text(), QStringLiteral("12,5,3"));
        QCOMPARE(Materiais(), 1);

        // Mended, it saves.
        saldo->setText(QStringLiteral("12,5"));
        Tecla(Qt::Key_F5);
        QCOMPARE(int(t->messages.boxes.size()), 2);
        QCOMPARE(t->messages.boxes[1].prompt, QStringLiteral("Registro inserido com Sucesso!"));
        const QString novo = Um_Texto(base(), QStringLiteral("SELECT max(COD_MAT) FROM produtos"));
        // Reads the column that belongs to the field under test, so a balance stored as the
        // minimum, or the other way round, would be noticed.
        QCOMPARE(Campo(campo == u"Txt_ESTOQUE" ? QStringLiteral("Saldo_Atual")
                                               : QStringLiteral("Saldo_Min"),
                       novo)
                     .toDouble(),
                 12.5);
    }

    // The balance left wrong on the other tab: the save says so.
    void saldoInvalidoForaDoFoco()
    {
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        R(tela, "Txt_Descricao")->setText(QStringLiteral("BALDE"));
        Escolhe(Lista(tela, "cbocategoria"), QStringLiteral("Limpeza"));
        Escolhe(Lista(tela, "CboUnidade"), QStringLiteral("UN"));
        // Set without giving the field the focus, so the check on leaving it does not run. Only
        // the save can find "1,,2", and it must then bring the focus back to this field.
        R(tela, "TxtQTDMinima")->setText(QStringLiteral("1,,2"));
        Foca(R(tela, "Txt_Localizacao"));
        Tecla(Qt::Key_F5);
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Valor Inválido"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtQTDMinima")->textBox());
        QCOMPARE(Materiais(), 1);
    }

    void incluiCategoriaRecarregaLista()
    {
        // Plays the user's part when the category window opens: types a name, saves and closes. It
        // returns Rejected, so the product window must reload its list even though the result is
        // not an acceptance.
        t->screens.scripts[QStringLiteral("Frm_Categoria")] = [](QDialog& d) {
            Controle<Rotex_Text>(d, QStringLiteral("TxtDescricao"))
                ->setText(QStringLiteral("Ferramentas"));
            Controle<PictureButton>(d, QStringLiteral("BT_salvar"))->click();
            return int(QDialog::Rejected);
        };
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        // Chosen first so that the final check for -1 proves the reload drops the earlier choice.
        Escolhe(Lista(tela, "cbocategoria"), QStringLiteral("Limpeza"));
        Botao(tela, "Bt_Incluir")->click();
        QCOMPARE(t->screens.opened, QStringList{QStringLiteral("Frm_Categoria")});
        auto* categorias = Lista(tela, "cbocategoria");
        QStringList itens;
        for (int i = 0; i < categorias->count(); ++i)
            itens << categorias->itemText(i);
        // The new category appears between the two old ones, so the reload keeps the list in order
        // by name.
        QCOMPARE(itens, (QStringList{"Escritorio", "Ferramentas", "Limpeza"}));
        QCOMPARE(categorias->currentIndex(), -1);
    }

    void pesquisaCarregaOEscolhido()
    {
        // Must be set up before F1 opens the search. The database holds one material, so the first
        // one found is codigo.
        Escolhe_Primeiro_Na_Pesquisa(t->screens);
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Foca(R(tela, "TxtCodigo"));
        Tecla(Qt::Key_F1);
        QCOMPARE(t->ctx.Origem_Pesquisa, 2);
        QCOMPARE(t->screens.opened, QStringList{QStringLiteral("Frm_Pesquisa")});
        // No code was typed and the focus was not moved by the test: choosing in the search both
        // fills in the code and loads the rest.
        QCOMPARE(R(tela, "TxtCodigo")->Text(), codigo);
        QCOMPARE(R(tela, "Txt_Descricao")->Text(), QStringLiteral("DETERGENTE"));
        QCOMPARE(R(tela, "Txt_Vlr_Total")->Text(), QStringLiteral("30,00"));
    }

    void cancelaLimpaTudo()
    {
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Carrega(tela, codigo);
        auto* consumo = tela.findChild<QCheckBox*>(QStringLiteral("CK_Consumo"));
        // Cancelling clears this box as well, whereas a save leaves it as it was, which
        // salvaNovoMaterial checks.
        consumo->setChecked(true);
        Foca(R(tela, "Txt_Descricao"));
        Tecla(Qt::Key_F3);
        QVERIFY(!consumo->isChecked());
        QVERIFY(R(tela, "TxtCodigo")->Text().isEmpty());
        QVERIFY(R(tela, "Txt_Vlr_Total")->Text().isEmpty());
        QCOMPARE(Lista(tela, "cbocategoria")->currentIndex(), -1);
        QCOMPARE(Lista(tela, "CboUnidade")->currentIndex(), -1);
        QCOMPARE(QApplication::focusWidget(), R(tela, "TxtCodigo")->textBox());
    }

    // Pula_Codigo is set in every row. Only the pair of Reconsulta_Descricao and the exit button
    // gives Reconsultar; Esc, or the button without the flag, ends as a plain rejection.
    void abertoPorMovimento_data()
    {
        QTest::addColumn<bool>("reconsulta");
        QTest::addColumn<bool>("pelaTecla");
        QTest::addColumn<int>("resultado");
        QTest::newRow("exit button asks for the lookup again")
            << true << false << Frm_Produtos::Reconsultar;
        QTest::newRow("Esc does not") << true << true << int(QDialog::Rejected);
        QTest::newRow("without the flag the exit button does not")
            << false << false << int(QDialog::Rejected);
    }
    void abertoPorMovimento()
    {
        QFETCH(bool, reconsulta);
        QFETCH(bool, pelaTecla);
        QFETCH(int, resultado);
        // Both flags are set before the window is built, as a caller would leave them in the
        // shared context.
        t->ctx.Pula_Codigo = true;
        t->ctx.Reconsulta_Descricao = reconsulta;
        Frm_Produtos tela(t->ctx);
        R(tela, "Txt_Descricao")->setText(QStringLiteral("ESPONJA"));
        QVERIFY(Mostra(tela));
        // With Pula_Codigo set, the code field does not keep the focus and passes it on to the
        // description.
        Foca(R(tela, "TxtCodigo"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "Txt_Descricao")->textBox());
        if (pelaTecla)
            Tecla(Qt::Key_Escape);
        else
            Botao(tela, "BT_Sair")->click();
        QCOMPARE(tela.result(), resultado);
        QVERIFY(!t->ctx.Pula_Codigo);
        QVERIFY(!t->ctx.Reconsulta_Descricao);

        // A second window on the same context proves the flags served once: here the code field
        // keeps the focus.
        Frm_Produtos seguinte(t->ctx);
        QVERIFY(Mostra(seguinte));
        Foca(R(seguinte, "TxtCodigo"));
        QCOMPARE(QApplication::focusWidget(), R(seguinte, "TxtCodigo")->textBox());
    }

    // "Etiquetas" opens the label window for the material shown; with none it asks for one.
    void etiquetasDoMaterial()
    {
        // The script below captures this list by reference, so it has to be declared first and
        // outlive the window that runs the script.
        QStringList materiais;
        Registra_Substituta(t->screens, QStringLiteral("Frm_Etiquetas"));
        t->screens.scripts[QStringLiteral("Frm_Etiquetas")] = [&](QDialog& d) {
            // The material codes reach the label window as a dynamic property, so the script reads
            // them from there, as a list even for a single material.
            materiais = d.property("materiais").toStringList();
            return int(QDialog::Rejected);
        };
        Frm_Produtos tela(t->ctx);
        QVERIFY(Mostra(tela));
        Controle<QPushButton>(tela, QStringLiteral("Bt_Etiquetas"))->click();
        // With no material loaded the label window must not open at all; the message takes its
        // place.
        QVERIFY(t->screens.opened.isEmpty());
        QCOMPARE(t->messages.boxes.back().prompt, QStringLiteral("Favor escolher o material."));
        Carrega(tela, codigo);
        Controle<QPushButton>(tela, QStringLiteral("Bt_Etiquetas"))->click();
        QCOMPARE(t->screens.opened, QStringList{QStringLiteral("Frm_Etiquetas")});
        QCOMPARE(materiais, QStringList{codigo});
    }
};

// Supplies main with the Qt application object that widgets need, then runs the private slots. As
// the Q_OBJECT class is defined in a .cpp, its moc code has to be included after it for the
// program to link.
QTEST_MAIN(TestProdutos)
#include "tst_produtos.moc"

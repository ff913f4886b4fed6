/*
 * Opens each registry screen by name through the context's screen registry and checks its window
 * title. A data row gives the name and the expected title. A script stored under that name
 * receives the dialog, notes the title and returns the dialog result that open() must pass back.
 * init() has to register the screens before a case can open one, and it builds a new context and
 * database for each case.
 */
#include "support/Cadastros.h"
#include "support/ScreenDriver.h"

#include "registries/Registro.h"

#include <QDialog>

class TestRegistro : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        Registra_Cadastros(t->screens);
    }
    void cleanup() { t.reset(); }

    void abrePeloNome_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("materials") << "Frm_Produtos"
                                   << "Cadastro de Produtos";
        QTest::newRow("suppliers") << "Frm_Fornecedor"
                                   << " Cadastro de Fornecedores";
        QTest::newRow("employees") << "Frm_Func"
                                   << "Cadastro de Funcionários";
        QTest::newRow("sectors") << "Frm_Setor"
                                 << "Cadastro de Setor / Responsável";
        QTest::newRow("categories") << "Frm_Categoria"
                                    << "Cadastro de Categorias";
        QTest::newRow("units") << "Frm_Unidade"
                               << "Cadastro de Unidades de medidas";
        QTest::newRow("search") << "Frm_Pesquisa"
                                << "Pesquisa";
    }
    void abrePeloNome()
    {
        QFETCH(QString, nome);
        QFETCH(QString, titulo);
        QString visto;
        // The script writes to a local variable by reference, so it may run only while this
        // function is active.
        t->screens.scripts[nome] = [&visto](QDialog& d) {
            visto = d.windowTitle();
            return int(QDialog::Accepted);
        };
        QCOMPARE(t->screens.open(nome, t->ctx, nullptr), int(QDialog::Accepted));
        // The list must hold this one name, so a screen that opened another on its way would fail.
        QCOMPARE(t->screens.opened, QStringList{nome});
        QCOMPARE(visto, titulo);
        QVERIFY(t->messages.boxes.empty());
    }
};

QTEST_MAIN(TestRegistro)
#include "tst_registro.moc"

/*
 * Plays a bar-code scanner on five document screens and checks that the material is filled in and
 * the focus moves on. Each test slot passes a screen class and its control names to one shared
 * template, and the _data slots all use the same three rows. Qt Test calls init and cleanup around
 * each row, so every row starts from a new fixture in which material 2 carries the internal code.
 */
#include "support/ScreenDriver.h"

#include "movements/Frm_Estoque_Entrada.h"
#include "movements/Frm_Materiais_Defeito.h"
#include "movements/Frm_Pedido_Material.h"
#include "movements/Frm_Retirada.h"
#include "movements/Frm_Solicitacao_Interna.h"

#include "shell/Fucoes.h"

#include <QLineEdit>

// A bar-code scanner types like a keyboard: the code on the label, then Enter. Every
// material-code field of the document screens takes the material's code or its
// CODIGO_INTERNO and moves on as a typed code does.
class TestScanner : public QObject {
    Q_OBJECT

    std::unique_ptr<TelaTeste> d;

    template <class Tela> void Le(const char* codigo, const char* descricao, const char* seguinte)
    {
        QFETCH(QString, lido);
        QFETCH(bool, encontra);
        Tela tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Foca(R(tela, codigo));
        // Each key goes to whatever holds the focus at that moment, so the code field must have it
        // before the loop starts.
        for (const QChar c : lido)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        Tecla(Qt::Key_Return);
        if (!encontra) {
            // init set No as the answer, so an unknown code asks once and leaves the field empty.
            QCOMPARE(d->prompts(),
                     QStringList{QStringLiteral("Produto não Cadastrado!\r\nDeseja Cadastrar o "
                                                "Produto?")});
            QCOMPARE(R(tela, codigo)->Text(), QString());
            return;
        }
        QVERIFY(d->prompts().isEmpty());
        // Either reading ends as the material's own code: 7891000100103 is replaced by 2.
        QCOMPARE(R(tela, codigo)->Text(), d->cabo);
        QWidget* desc = Controle<QWidget>(tela, QString::fromLatin1(descricao));
        QCOMPARE(Texto(desc), QStringLiteral("Cabo"));
        // Moved on: to the quantity where the screen has one.
        if (seguinte)
            QCOMPARE(QApplication::focusWidget(),
                     Caixa(Controle<QWidget>(tela, QString::fromLatin1(seguinte))));
        else
            QVERIFY(QApplication::focusWidget() != Caixa(R(tela, codigo)));
    }

    static void casos()
    {
        QTest::addColumn<QString>("lido");
        QTest::addColumn<bool>("encontra");
        QTest::newRow("the material's code") << QStringLiteral("2") << true;
        QTest::newRow("its internal code (EAN-13)") << QStringLiteral("7891000100103") << true;
        QTest::newRow("a code on no label") << QStringLiteral("7891000999999") << false;
    }

private slots:
    void init()
    {
        d = std::make_unique<TelaTeste>();
        // The update below and the rows rely on code 2, so different numbering in the fixture
        // stops the test here.
        QCOMPARE(d->cabo, QStringLiteral("2"));
        d->base().Executa(QStringLiteral(
            "UPDATE produtos SET CODIGO_INTERNO = '7891000100103' WHERE COD_MAT = 2"));
        d->esquece();
        d->responde(MessageService::AnswerNo);
    }
    void cleanup() { d.reset(); }

    void receipt_data() { casos(); }
    void receipt() { Le<Frm_Estoque_Entrada>("TxtCodigo_produto", "Txtproduto", "TxtQtd"); }
    void withdrawal_data() { casos(); }
    void withdrawal() { Le<Frm_Retirada>("txtref", "txtdesc", "txtqtd"); }
    void request_data() { casos(); }
    void request() { Le<Frm_Solicitacao_Interna>("txtref", "txtdesc", "txtqtd"); }
    void defective_data() { casos(); }
    void defective() { Le<Frm_Materiais_Defeito>("txtref", "txtdesc", nullptr); }
    void order_data() { casos(); }
    void order() { Le<Frm_Pedido_Material>("TxtCodigo_produto", "Txtproduto", "TxtQtd"); }
};

QTEST_MAIN(TestScanner)
#include "tst_scanner.moc"

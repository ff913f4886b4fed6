/*
 * Checks which materials the replenishment window proposes, in what quantity, and which order
 * screens it opens for the marked lines. init makes two materials short, each with its own last
 * supplier, and leaves a third with enough stock. It also registers a script for
 * Frm_Pedido_Material that notes in abertos what each order screen shows and then closes it. The
 * tests compare the grid and abertos with the figures set up in init.
 */
#include "support/ScreenDriver.h"

#include "buying/Frm_Reposicao.h"
#include "movements/Rascunho_Pedido.h"
#include "toolkit/MaskedBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The replenishment window driven as a user does: marked lines become one order (or
// quotation) per last supplier on the order screen, filled and not saved.
class TestReposicaoTela : public QObject {
    Q_OBJECT

    std::unique_ptr<TelaTeste> d;
    // Code of the second supplier, created again by init for each test; the first one, acme, comes
    // from the driver.
    QString beta;

    // Records a receipt of quantity 0: it gives the material a last supplier and a unit price
    // without adding to the balance, so the shortages set in init keep their figures.
    void entrada(const QString& forne, const QString& mat, const char* valor)
    {
        d->base().Consulta_Nomeada(
            QStringLiteral("SP_Estoque_Entrada_INC"),
            {{QStringLiteral("pnota_fiscal"), QStringLiteral("9")},
             {QStringLiteral("pCod_Forne"), forne},
             {QStringLiteral("PCod_produto"), mat},
             {QStringLiteral("PQUANTIDADE"), QStringLiteral("0")},
             {QStringLiteral("PValor_Unitario"), QString::fromLatin1(valor)}},
            Run::Action);
    }
    // What each order screen opened showed: "type|supplier|name|code:qty:unit:total,..."
    QStringList abertos;
    void grava_telas()
    {
        // Scripts are registered under the screen's name. This one reads the filled controls of
        // the order screen in place of a user.
        d->t.screens.scripts[QStringLiteral("Frm_Pedido_Material")] = [this](QDialog& tela) {
            QStringList linhas;
            Grid* g = G(tela, "MSFGProdutos");
            // Starts below the heading row and leaves out column 2, which the expected texts do
            // not hold.
            for (int r = 1; r < g->Rows(); ++r)
                linhas << QStringList{g->TextMatrix(r, 0), g->TextMatrix(r, 1), g->TextMatrix(r, 3),
                                      g->TextMatrix(r, 4)}
                              .join(u':');
            abertos
                << QStringList{Controle<QRadioButton>(tela, QStringLiteral("Option1"))->isChecked()
                                   ? QStringLiteral("cotacao")
                                   : QStringLiteral("compra"),
                               R(tela, "TxtCodigo")->Text(),
                               Controle<QLineEdit>(tela, QStringLiteral("TxtFornecedor"))->text(),
                               linhas.join(u',')}
                       .join(u'|');
            // Rejected closes the order screen without its save, so the tests can check that
            // generating an order writes nothing by itself.
            return int(QDialog::Rejected);
        };
    }

private slots:
    void init()
    {
        d = std::make_unique<TelaTeste>();
        abertos.clear();
        beta = Novo_Fornecedor(d->base(), QStringLiteral("BETA SA"));
        // luva 5 of 12, cabo 10 of 14, broca 2,5 of 2 (not short).
        d->base().Executa(
            QStringLiteral("UPDATE produtos SET Saldo_Min = 12 WHERE descricao = 'Luva'"));
        d->base().Executa(
            QStringLiteral("UPDATE produtos SET Saldo_Min = 14 WHERE descricao = 'Cabo'"));
        d->base().Executa(
            QStringLiteral("UPDATE produtos SET Saldo_Min = 2 WHERE descricao = 'Broca'"));
        // Luva was last bought from ACME at 1,25 and Cabo from BETA at 10, so the two short
        // materials belong to different orders.
        entrada(d->acme, d->luva, "1,25");
        entrada(beta, d->cabo, "10");
        // Clears the messages of the preparation, so that each test compares only its own.
        d->esquece();
        grava_telas();
    }
    void cleanup() { d.reset(); }

    void ordersPerSupplier()
    {
        Frm_Reposicao tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela, "Grid_Reposicao");
        QCOMPARE(Coluna(g, Frm_Reposicao::Descricao), (QStringList{"Cabo", "Luva"}));
        // The suggestion is the minimum less the balance: 14 - 10 = 4 for Cabo and 12 - 5 = 7 for
        // Luva. Broca, with 2,5 against a minimum of 2, is not listed.
        QCOMPARE(Coluna(g, Frm_Reposicao::Sugerido), (QStringList{"4", "7"}));
        QCOMPARE(Coluna(g, Frm_Reposicao::Fornecedor), (QStringList{"BETA SA", "ACME LTDA"}));
        QCOMPARE(Coluna(g, Frm_Reposicao::Valor), (QStringList{"R$ 10,00", "R$ 1,25"}));
        // With the keyboard: Space marks the current line.
        Foca(g);
        // Row 0 is the heading, so row 1 is Cabo and row 2 is Luva, in the order compared above.
        g->setRow(1);
        Tecla(Qt::Key_Space);
        g->setRow(2);
        Tecla(Qt::Key_Space);
        QCOMPARE(Controle<QLabel>(tela, QStringLiteral("Lbl_Marcados"))->text(),
                 QStringLiteral("2 marcado(s)"));
        Tecla(Qt::Key_F5);
        // The order of the screens counts: ACME comes first although Cabo, the line of BETA, is
        // marked first. The totals are 7 x 1,25 = 8,75 and 4 x 10 = 40, and the quantities show
        // with two digits.
        QCOMPARE(abertos,
                 (QStringList{"compra|" + d->acme + "|ACME LTDA|" + d->luva + ":07:R$ 1,25:R$ 8,75",
                              "compra|" + beta + "|BETA SA|" + d->cabo + ":04:R$ 10,00:R$ 40,00"}));
        // Nothing is saved without the order screen's own save.
        QCOMPARE(d->um(QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")), QStringLiteral("0"));
    }

    // A quotation when chosen; what open orders already bring is not asked again.
    void quotationAndOnOrder()
    {
        // An open order for 4 of Cabo covers the whole shortage that init prepared.
        d->base().Consulta_Nomeada(QStringLiteral("SP_pedido_compra_INC"),
                                   {{QStringLiteral("ppedido"), 50},
                                    {QStringLiteral("pTipo_pedido"), false},
                                    {QStringLiteral("PCod_produto"), d->cabo},
                                    {QStringLiteral("PQUANTIDADE"), QStringLiteral("4")}},
                                   Run::Action);
        Frm_Reposicao tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Grid* g = G(tela, "Grid_Reposicao");
        // A covered material stays in the grid: Cabo shows 4 on order and suggests 14 - 10 - 4 =
        // 0, while Luva has nothing on order and still suggests 7.
        QCOMPARE(Coluna(g, Frm_Reposicao::Em_Pedido), (QStringList{"4", "0"}));
        QCOMPARE(Coluna(g, Frm_Reposicao::Sugerido), (QStringList{"0", "7"}));
        Controle<QRadioButton>(tela, QStringLiteral("Option1"))->setChecked(true);
        // Only Luva reaches an order screen below, as Cabo has nothing left to ask for and BETA
        // therefore gets no quotation.
        Controle<QPushButton>(tela, QStringLiteral("Cmd_Marca"))->click();
        Controle<QPushButton>(tela, QStringLiteral("Cmd_Gera"))->click();
        QCOMPARE(abertos, (QStringList{"cotacao|" + d->acme + "|ACME LTDA|" + d->luva +
                                       ":07:R$ 1,25:R$ 8,75"}));
        // Filtered by supplier: only what was bought last from BETA.
        auto* forne = Controle<QComboBox>(tela, QStringLiteral("Cbo_Fornecedor"));
        forne->setCurrentIndex(forne->findText(QStringLiteral("BETA SA")));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
        // it to make the window filter.
        emit forne->activated(forne->currentIndex());
        QCOMPARE(Coluna(g, Frm_Reposicao::Descricao), QStringList{"Cabo"});
        // Nothing marked: a notice, no order screen.
        abertos.clear();
        Controle<QPushButton>(tela, QStringLiteral("Cmd_Gera"))->click();
        QVERIFY(abertos.isEmpty());
        // No message was cleared since init, so this also shows that the quotation above raised
        // none.
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Marque os materiais a comprar.")});
    }
};

QTEST_MAIN(TestReposicaoTela)
#include "tst_frm_reposicao.moc"

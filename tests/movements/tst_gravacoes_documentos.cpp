// The save steps of the request, defective and order screens, on both engines: what
// they store, what they number, what they do to the balances, and that a failure
// leaves everything as it was.
#include "Falhas.h"
#include "data/Engines.h"

#include "data/Database.h"
#include "data/StockCheck.h"
#include "movements/DefectSave.h"
#include "movements/OrderSave.h"
#include "movements/RequestSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"

#include <QtTest>

namespace {

// Gives the first column of the first row as text, taken by position so the SQL needs no alias. No
// row gives an empty string, which looks the same as a blank value.
QString Um(Database& base, const QString& sql, const Params& binds = {})
{
    const Rows r = base.Abre_Consulta(sql, binds);
    return r.found() ? r.first().text(r.fields().first()) : QString();
}

// The insert's result is not used for the code, so it is read back as the highest one. That holds
// as long as codes grow and nothing else inserts in between.
QString Novo_Material(Database& base, const QString& saldo)
{
    base.Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                          {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                           {QStringLiteral("pfunc"), 1},
                           {QStringLiteral("Pdescricao"), QStringLiteral("Luva")},
                           {QStringLiteral("pSaldo_Atual"), saldo}},
                          Run::Action);
    return Um(base, QStringLiteral("SELECT MAX(COD_MAT) FROM produtos"));
}

// The code is bound as a number, so leading zeros make no difference. Text that is not a number
// would become 0.
QString Saldo(Database& base, const QString& cod)
{
    return Um(base, QStringLiteral("SELECT Saldo_Atual FROM produtos WHERE COD_MAT = :c"),
              {{QStringLiteral("c"), cod.toLongLong()}});
}

// "material:qtd" per stored line of a request, in stored order.
QStringList Linhas_Solicitacao(Database& base, const QString& id)
{
    QStringList out;
    const Rows r = base.Consulta_Nomeada(QStringLiteral("SP_solicitacao_CONSULTA"),
                                         {{QStringLiteral("PID"), id}});
    for (const Rows::Row l : r)
        out << l.text(u"id") + u':' + l.text(u"qtd");
    return out;
}

// The parse result is dereferenced without a check, so pass text that Quantity::parse accepts,
// with a comma as the decimal mark.
Quantity Q(const char* texto)
{
    return *Quantity::parse(QString::fromLatin1(texto));
}

// A fixed date, so the results do not depend on the day of the run.
const QDate Hoje(2026, 12, 22);

// A new order with its number left blank and two lines of the same material, which must stay
// separate rows. The line totals are given, not computed: 2,5 x 10,00 = 25,00 and 1 x 1.234,50,
// together 1.259,50 or 125950 cents.
Order Pedido(const QString& fornecedor, const QString& material)
{
    Order p;
    p.fornecedor = fornecedor;
    p.data = QStringLiteral("22/12/2026");
    p.condicao = QStringLiteral("30 dias");
    p.linhas = {{material, Q("2,5"), Money::fromCents(1000), Money::fromCents(2500)},
                {material, Q("1"), Money::fromCents(123450), Money::fromCents(123450)}};
    return p;
}

} // namespace

// Runs each test once per engine: the _data function lists the engines, abre() opens a database
// for the current row, and the test is skipped when that fails. The tests call the save functions
// directly, without a screen, and judge them by the tables, the counters and the balances. After a
// save that throws, they check that rows and balances or counter are as before.
class TstGravacoesDocumentos : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // novaBase is given dir_, so the directory must outlive the database. Declared after it, this
    // member is destroyed first.
    std::unique_ptr<Database> base_;

    // Needs an "engine" column in the data of every test that calls it. It returns false instead
    // of skipping, because QSKIP leaves just the function it stands in and the test itself would
    // carry on.
    bool abre()
    {
        QFETCH(QString, engine);
        base_ = novaBase(engine, dir_);
        return base_ != nullptr;
    }

private slots:
    // Runs after each row, also when the test failed or was skipped, so the next engine starts
    // without the previous connection.
    void cleanup() { base_.reset(); }

    // Crosses both engines with both destinations, giving four rows. The numbers 1 and 2 are cast
    // to Defect::Destino in the test and compared with the stored status.
    void defeitoTiraUmaUnidade_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("status");
        for (const char* e : {"sqlite", "postgres"}) {
            QTest::addRow("%s conserto", e) << QString::fromLatin1(e) << 1;
            QTest::addRow("%s eliminado", e) << QString::fromLatin1(e) << 2;
        }
    }
    void defeitoTiraUmaUnidade()
    {
        QFETCH(int, status);
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("5"));
        Defect r{{}, QStringLiteral("7"),     QStringLiteral("20/12/2026"),
                 a,  Defect::Destino(status), QStringLiteral("tela trincada")};
        // The last argument tells a new document (false) from one being saved again (true). Either
        // destination takes one unit: 5 becomes 4.
        Grava_Defeito(*base_, r, false);
        QCOMPARE(Saldo(*base_, a), QStringLiteral("4"));
        const QString id = Um(*base_, QStringLiteral("SELECT MAX(id) FROM defeituosos"));
        const Rows lido = base_->Consulta_Nomeada(QStringLiteral("SP_LISTA_DEFEITUOSOS_ID"),
                                                  {{QStringLiteral("PID"), id}});
        QCOMPARE(lido.first().text(u"status"), QString::number(status));
        QCOMPARE(lido.first().text(u"Data"), QStringLiteral("20/12/2026"));
        QCOMPARE(lido.first().text(u"obs"), QStringLiteral("tela trincada"));
        // Checks for disagreement over the whole stock, not just the one balance read above.
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);
    }

    void defeitoRegravadoContaUmaVez_data() { addEngineRows(); }
    void defeitoRegravadoContaUmaVez()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("5"));
        const QString b = Novo_Material(*base_, QStringLiteral("10"));
        Defect r{{}, QStringLiteral("7"), QStringLiteral("20/12/2026"), a, Defect::Conserto, {}};
        Grava_Defeito(*base_, r, false);
        // The record needs its stored id before it can be saved again.
        r.id = Um(*base_, QStringLiteral("SELECT MAX(id) FROM defeituosos"));

        // Saved again, same material, other destination: no second unit.
        r.status = Defect::Eliminado;
        QVERIFY(Grava_Defeito(*base_, r, true).alterado);
        // A third save with nothing changed. The balance is still 5 - 1 = 4, so the unit was taken
        // once and not once per save.
        Grava_Defeito(*base_, r, true);
        QCOMPARE(Saldo(*base_, a), QStringLiteral("4"));
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);

        // Material changed: the unit moves ("0002"-style codes compare as numbers).
        r.codigo = b;
        // The unit goes back to a, from 4 to 5, and is taken from b, from 10 to 9.
        Grava_Defeito(*base_, r, true);
        QCOMPARE(Saldo(*base_, a), QStringLiteral("5"));
        QCOMPARE(Saldo(*base_, b), QStringLiteral("9"));
        // The same material written with a leading zero, so b must stay at 9.
        r.codigo = u'0' + b;
        Grava_Defeito(*base_, r, true);
        QCOMPARE(Saldo(*base_, b), QStringLiteral("9"));
        // Five saves in all, one row: the later ones rewrote it.
        QCOMPARE(Um(*base_, QStringLiteral("SELECT COUNT(*) FROM defeituosos")),
                 QStringLiteral("1"));
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);
    }

    void defeitoSumidoNaoGrava_data() { addEngineRows(); }
    // Saving over a record that does not exist must throw. Quietly inserting it, or taking the
    // unit without a row to account for it, would put the balance out of step.
    void defeitoSumidoNaoGrava()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("5"));
        Defect r{QStringLiteral("42"),
                 QStringLiteral("7"),
                 QStringLiteral("20/12/2026"),
                 a,
                 Defect::Conserto,
                 {}};
        // Passes for DbError or a type derived from it; no exception, or one of another type,
        // fails the test.
        QVERIFY_THROWS_EXCEPTION(DbError, Grava_Defeito(*base_, r, true));
        QCOMPARE(Saldo(*base_, a), QStringLiteral("5"));
        QCOMPARE(Um(*base_, QStringLiteral("SELECT COUNT(*) FROM defeituosos")),
                 QStringLiteral("0"));
    }

    void solicitacaoNumeraEIgualaLinhas_data() { addEngineRows(); }
    void solicitacaoNumeraEIgualaLinhas()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("3"));
        const QString b = Novo_Material(*base_, QStringLiteral("3"));
        const QString c = Novo_Material(*base_, QStringLiteral("3"));
        // "05" is parsed as a quantity, so it is read back as 5 without the padding.
        Request s{{}, QStringLiteral("7"), Hoje, {{a, Q("05")}, {b, Q("2,5")}}};
        s.numero = Grava_Solicitacao(*base_, s, false).numero;
        QCOMPARE(s.numero, QStringLiteral("1"));
        // The save step accepts a request without lines and draws a number for it. The screen is
        // what refuses an empty grid.
        const Request vazia{{}, QStringLiteral("7"), Hoje, {}};
        QCOMPARE(Grava_Solicitacao(*base_, vazia, false).numero, QStringLiteral("2"));
        // Stored from the last line to the first.
        QCOMPARE(Linhas_Solicitacao(*base_, s.numero),
                 (QStringList{b + QStringLiteral(":2,5"), a + QStringLiteral(":5")}));

        // Called back: b removed, a changed, c added; no balance moves.
        s.linhas = {{a, Q("8")}, {c, Q("0,125")}};
        const SavedDocument feito = Grava_Solicitacao(*base_, s, true);
        QCOMPARE(feito.numero, QStringLiteral("1"));
        QVERIFY(feito.alterado);
        // a keeps its place with the new quantity, b is gone and c comes after. The three decimals
        // of 0,125 survive the round trip.
        QCOMPARE(Linhas_Solicitacao(*base_, s.numero),
                 (QStringList{a + QStringLiteral(":8"), c + QStringLiteral(":0,125")}));
        // All three still hold 3, although a is requested at 8: a request neither checks nor moves
        // stock.
        for (const QString& m : {a, b, c})
            QCOMPARE(Saldo(*base_, m), QStringLiteral("3"));
        // Two new requests were numbered. Saving the first one again left the counter alone.
        QCOMPARE(Um(*base_, QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("2"));
    }

    // A withdrawal called back and saved again is checked against the balance too: a line
    // raised beyond what it already holds plus the balance is refused, whole.
    void retiradaRegravadaAlemDoSaldo_data() { addEngineRows(); }
    void retiradaRegravadaAlemDoSaldo()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("10"));
        const QString b = Novo_Material(*base_, QStringLiteral("10"));
        Withdrawal r{{}, QStringLiteral("7"), Hoje, {{a, Q("4")}, {b, Q("1")}}};
        r.numero = Grava_Retirada(*base_, r, false).numero;
        QCOMPARE(Saldo(*base_, a), QStringLiteral("6"));

        // a holds 4 in this withdrawal and has 6 in stock, so its limit is 4 + 6 = 10, and 10,001
        // is just past it. The 2 for b is within its limit of 1 + 9.
        r.linhas = {{a, Q("10,001")}, {b, Q("2")}};
        QVERIFY_THROWS_EXCEPTION(StockRefusal, Grava_Retirada(*base_, r, true));
        QCOMPARE(Saldo(*base_, a), QStringLiteral("6"));
        // b stays at 9 although its own line was acceptable: one refused line stops the whole
        // document.
        QCOMPARE(Saldo(*base_, b), QStringLiteral("9"));
        QCOMPARE(Um(*base_, QStringLiteral("SELECT qtd FROM movimento WHERE Cod_Mat_ID = :c"),
                    {{QStringLiteral("c"), a.toLongLong()}}),
                 QStringLiteral("4"));

        // Exactly at the limit for a: 10 - 10 leaves 0, and for b 10 - 2 leaves 8. The amounts
        // already held are not taken twice.
        r.linhas = {{a, Q("10")}, {b, Q("2")}}; // the whole balance: allowed
        QVERIFY(Grava_Retirada(*base_, r, true).alterado);
        QCOMPARE(Saldo(*base_, a), QStringLiteral("0"));
        QCOMPARE(Saldo(*base_, b), QStringLiteral("8"));
    }

    void solicitacaoQueFalhaNaoGrava_data() { addEngineRows(); }
    void solicitacaoQueFalhaNaoGrava()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("3"));
        Falha_Ao_Inserir(*base_, QStringLiteral("solicitacao"), QStringLiteral("NEW.qtd > 100"));
        // The 500 trips the arranged failure while the 5 would pass, so a save that is not undone
        // as a whole could leave the 5 behind.
        const Request s{{}, QStringLiteral("7"), Hoje, {{a, Q("5")}, {a, Q("500")}}};
        QVERIFY_THROWS_EXCEPTION(DbError, Grava_Solicitacao(*base_, s, false));
        QCOMPARE(Um(*base_, QStringLiteral("SELECT COUNT(*) FROM solicitacao")),
                 QStringLiteral("0"));
        // The number is given back with the rows, so the failed save leaves no gap.
        QCOMPARE(Um(*base_, QStringLiteral("SELECT ProximoNumerosolicitacao FROM contadores")),
                 QStringLiteral("0"));
    }

    void pedidoGuardaOTotalDoPedido_data() { addEngineRows(); }
    void pedidoGuardaOTotalDoPedido()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("3"));
        Order p = Pedido(QStringLiteral("4"), a);
        QCOMPARE(p.total(), Money::fromCents(125950));
        p.numero = Grava_Pedido(*base_, p, false).numero;
        QCOMPARE(p.numero, QStringLiteral("1"));
        const Rows r = base_->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_pedido"),
                                               {{QStringLiteral("ppedido"), p.numero}});
        QCOMPARE(r.count(), 2);
        for (const Rows::Row l : r) {
            // Each row carries the total of the whole order, not of its own line. The stored text
            // may use a point, which is turned into the comma Money::parse is given here.
            // Comparing with an optional makes a failed parse a plain test failure.
            QCOMPARE(Money::parse(l.text(u"Valor_Pedido").replace(u'.', u',')),
                     std::optional(Money::fromCents(125950)));
            // True because Pedido leaves cotacao at its default; pedidoNumeracao sets it to false
            // and reads false back.
            QVERIFY(l.value(u"Tipo_pedido").toBool());
        }
        // Stored from the last line to the first.
        QCOMPARE(r[0].text(u"quantidade"), QStringLiteral("1"));
        QCOMPARE(r[1].text(u"quantidade"), QStringLiteral("2,5"));
        QCOMPARE(r[0].text(u"Cond_Pgto"), QStringLiteral("30 dias"));
        // An order does not touch the balance.
        QCOMPARE(Saldo(*base_, a), QStringLiteral("3"));
    }

    void pedidoNumeracao_data() { addEngineRows(); }
    void pedidoNumeracao()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("3"));
        Order p1 = Pedido(QStringLiteral("4"), a);
        // Copied while the number is still blank, so the two saves below are two new documents,
        // numbered 1 and 2.
        Order p2 = p1;
        QCOMPARE(Grava_Pedido(*base_, p1, false).numero, QStringLiteral("1"));
        QCOMPARE(Grava_Pedido(*base_, p2, false).numero, QStringLiteral("2"));
        // The number came back in the result of the save; p1 needs it to be saved again as the
        // same document.
        p1.numero = QStringLiteral("1");

        // A typed number no document has is kept; the sequence does not advance.
        Order p3 = Pedido(QStringLiteral("4"), a);
        p3.numero = QStringLiteral("50");
        QCOMPARE(Grava_Pedido(*base_, p3, false).numero, QStringLiteral("50"));
        QCOMPARE(Um(*base_, QStringLiteral("SELECT ProximoNumeroPedido FROM contadores")),
                 QStringLiteral("2"));

        // A stored document saved again: its rows are replaced, as a purchase order now.
        p1.cotacao = false;
        // Drops one of the two lines, so a row left over from the first save would show up in the
        // count below.
        p1.linhas.pop_back();
        QVERIFY(Grava_Pedido(*base_, p1, true).alterado);
        const Rows r = base_->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_pedido"),
                                               {{QStringLiteral("ppedido"), QStringLiteral("1")}});
        QCOMPARE(r.count(), 1);
        QVERIFY(!r.first().value(u"Tipo_pedido").toBool());
        // One row for order 1, two for order 2 and two for order 50.
        QCOMPARE(Um(*base_, QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")),
                 QStringLiteral("5"));

        // The next drawn number skips the typed one.
        Order p4 = Pedido(QStringLiteral("4"), a);
        // The counter stood at 2 and number 3 was free, yet 51 is drawn: numbering continues after
        // the highest number in use.
        QCOMPARE(Grava_Pedido(*base_, p4, false).numero, QStringLiteral("51"));
    }

    void pedidoQueFalhaNaoGrava_data() { addEngineRows(); }
    void pedidoQueFalhaNaoGrava()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("3"));
        Order p = Pedido(QStringLiteral("4"), a);
        p.numero = Grava_Pedido(*base_, p, false).numero;
        // Set up after the first save, and it matches material 999 alone, so the two original
        // lines can still be written.
        Falha_Ao_Inserir(*base_, QStringLiteral("Pedidos_Compra"),
                         QStringLiteral("NEW.Cod_produto = 999"));
        // The altered document fails on its last line: its old rows stay.
        p.linhas.push_back(
            {QStringLiteral("999"), Q("1"), Money::fromCents(100), Money::fromCents(100)});
        QVERIFY_THROWS_EXCEPTION(DbError, Grava_Pedido(*base_, p, true));
        // Saving again replaces the rows of the order, so their removal has to be undone along
        // with the failed insert: 2, and neither 0 nor 3.
        QCOMPARE(Um(*base_, QStringLiteral("SELECT COUNT(*) FROM Pedidos_Compra")),
                 QStringLiteral("2"));
        // The same failing order as a new document. The counter must be back at 1, the number of
        // the order stored at the start.
        Order novo = p;
        novo.numero.clear();
        QVERIFY_THROWS_EXCEPTION(DbError, Grava_Pedido(*base_, novo, false));
        QCOMPARE(Um(*base_, QStringLiteral("SELECT ProximoNumeroPedido FROM contadores")),
                 QStringLiteral("1"));
    }
};

// The save steps need no window, so a QCoreApplication is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TstGravacoesDocumentos)
#include "tst_gravacoes_documentos.moc"

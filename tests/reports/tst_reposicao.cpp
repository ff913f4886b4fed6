// The replenishment list on both engines: what is under its minimum, what open purchase
// orders already bring, the suggestion never below zero, the last supplier and unit value.
#include "../data/Engines.h"
#include "reports/Reposicao.h"

#include <QTemporaryDir>
#include <QTest>

// Runs two kinds of test: suggestion() checks the arithmetic of Sugestao alone, with no database,
// while list() fills a database through stored procedures and compares the finished report. The
// private helpers write through base, so they can be called only after lista() has opened it.
class TestReposicao : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Opened by lista() for each engine row and released by cleanup(). It is declared after dir,
    // so on destruction the database goes first and its directory last.
    std::unique_ptr<Database> base;

    // Adds a material and returns its code. The code is read back as the highest COD_MAT, which
    // holds because nothing else inserts between the two calls. An empty minimo stands for a
    // material with no minimum.
    QString material(const char* descricao, const char* saldo, const char* minimo,
                     const char* categoria = "Limpeza")
    {
        base->Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                               {{QStringLiteral("Pdescricao"), QString::fromUtf8(descricao)},
                                {QStringLiteral("pcategoria"), QString::fromUtf8(categoria)},
                                {QStringLiteral("pSaldo_Atual"), QString::fromLatin1(saldo)},
                                {QStringLiteral("pSaldo_Min"), QString::fromLatin1(minimo)},
                                {QStringLiteral("pconsumo"), false}},
                               Run::Action);
        return base->Abre_Consulta(QStringLiteral("SELECT MAX(COD_MAT) AS c FROM produtos"))
            .first()
            .text(u"c");
    }
    // Adds a supplier that has only a name and returns its code, read back as the highest
    // cod_forne in the way material() does it.
    QString fornecedor(const char* razao)
    {
        Params p;
        // The procedure is given every one of these parameters, each as a null string, because the
        // report under test shows no supplier detail but razao.
        for (const char* n :
             {"pFantasia", "pCNPJ",   "pInscricao", "PSite", "PEmail",   "PENDERECO", "pNum",
              "pComp",     "PBAIRRO", "PCIDADE",    "pUF",   "PCONTATO", "pcargo",    "pTel",
              "pCel",      "pCom",    "pFax",       "pObs",  "pBco",     "pag",       "pConta"})
            p.push_back({QString::fromLatin1(n), QString()});
        p.push_back({QStringLiteral("pRazao"), QString::fromUtf8(razao)});
        base->Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Inc"), p, Run::Action);
        return base->Abre_Consulta(QStringLiteral("SELECT MAX(cod_forne) AS c FROM fornecedor"))
            .first()
            .text(u"c");
    }
    // Records a receipt of one unit. Every receipt has the same date, so when a material has two
    // of them only the order of entry tells which is the last. The balances expected in lista()
    // remain as material() set them, so a receipt made here is not expected to move Saldo_Atual.
    void entrada(const char* nota, const QString& forne, const QString& mat, const char* valor)
    {
        base->Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_INC"),
                               {{QStringLiteral("pnota_fiscal"), QString::fromLatin1(nota)},
                                {QStringLiteral("pCod_Forne"), forne},
                                {QStringLiteral("PData_Nota"), QStringLiteral("20/12/2026")},
                                {QStringLiteral("PCod_produto"), mat},
                                {QStringLiteral("PQUANTIDADE"), QStringLiteral("1")},
                                {QStringLiteral("PValor_Unitario"), QString::fromLatin1(valor)}},
                               Run::Action);
    }
    // Records a purchase order, or a quotation when cotacao is true. A null status leaves the one
    // the procedure gave.
    void pedido(int numero, const QString& mat, const char* qtd, bool cotacao,
                const char* status = nullptr)
    {
        base->Consulta_Nomeada(QStringLiteral("SP_pedido_compra_INC"),
                               {{QStringLiteral("ppedido"), numero},
                                {QStringLiteral("PData_pedido"), QStringLiteral("21/12/2026")},
                                {QStringLiteral("pTipo_pedido"), cotacao},
                                {QStringLiteral("PCod_produto"), mat},
                                {QStringLiteral("PQUANTIDADE"), QString::fromLatin1(qtd)}},
                               Run::Action);
        // The insert takes no status, so it is set afterwards. The update reaches every line with
        // that order number, which is why lista() gives each order its own number.
        if (status)
            base->Executa(QStringLiteral("UPDATE Pedidos_Compra SET Status = :s WHERE Pedido = :p"),
                          {{QStringLiteral("s"), QString::fromLatin1(status)},
                           {QStringLiteral("p"), numero}});
    }
    // "code|balance|minimum|on order|suggested|supplier|unit cents" per row.
    QStringList linhas(const Filtro_Reposicao& f = {})
    {
        PreparedReport r = Relatorio_Reposicao(*base, f);
        const QStringList campos = r.data->fields();
        QStringList out;
        for (const QVariantList& l : r.data->read(0, r.data->count())) {
            // A missing column gives index -1 and so an empty value; whatever fromValue cannot
            // convert prints as a default Quantity instead of stopping the test.
            const auto q = [&](const char* c) {
                return Quantity::fromValue(l.value(campos.indexOf(QLatin1String(c))))
                    .value_or(Quantity())
                    .text();
            };
            // A null unit value becomes an empty part, not a zero, so a material that was never
            // received ("Fita|0|5|8|0||") differs from one received at no cost.
            const QVariant v = l.value(campos.indexOf(QStringLiteral("Valor_Unitario")));
            out << QStringList{l.value(campos.indexOf(QStringLiteral("descricao"))).toString(),
                               q("Saldo_Atual"),
                               q("Saldo_Min"),
                               q("Em_Pedido"),
                               q("Sugerido"),
                               l.value(campos.indexOf(QStringLiteral("razao"))).toString(),
                               v.isNull() ? QString() : q("Valor_Unitario")}
                       .join(u'|');
        }
        return out;
    }

    // Kept out of the slots so that list() can wrap it in a try block. QSKIP and QCOMPARE return
    // from this function only, so list() must do nothing after the call.
    void lista()
    {
        QFETCH(QString, engine);
        base = novaBase(engine, dir);
        if (!base)
            QSKIP("no PostgreSQL server");
        // Luva has 3 of 10 and 2 on order, so 5 are suggested; the 100 of the quotation would have
        // brought that to zero.
        const QString luva = material("Luva", "3", "10");
        const QString cabo = material("Cabo", "2,5", "4", "Elétrica");
        material("Broca", "10", "10"); // at its minimum: not short
        material("Lixa", "1", "");     // no minimum
        // Fita gets no receipt, which leaves its supplier and unit value empty in the list.
        const QString fita = material("Fita", "0", "5");
        const QString acme = fornecedor("ACME"), beta = fornecedor("BETA");
        entrada("1", acme, luva, "2,50");
        entrada("2", beta, luva, "3,10"); // the last receipt names the supplier
        entrada("3", acme, cabo, "7");
        pedido(1, luva, "2", false);
        pedido(2, luva, "100", true);      // a quotation is not on order
        pedido(3, cabo, "9", false, "OK"); // a closed order neither
        pedido(4, fita, "8", false);       // more than enough on order
        // Rows come sorted by description, not in the order of creation. Cabo needs 4 - 2,5 = 1,5.
        // Fita gives 5 - 0 - 8 = -3, shown as 0, yet it is still listed: the balance under the
        // minimum selects a row, not the suggestion.
        QCOMPARE(linhas(), (QStringList{"Cabo|2,5|4|0|1,5|ACME|7", "Fita|0|5|8|0||",
                                        "Luva|3|10|2|5|BETA|3,1"}));
        QCOMPARE(linhas({QStringLiteral("Elétrica"), {}}), QStringList{"Cabo|2,5|4|0|1,5|ACME|7"});
        // The supplier filter looks at the last supplier. An ACME receipt also exists for Luva,
        // but BETA made the later one.
        QCOMPARE(linhas({{}, beta}), QStringList{"Luva|3|10|2|5|BETA|3,1"});
        // Both filters must match: Cabo has the category but comes from ACME, and Luva comes from
        // BETA but has the other category.
        QCOMPARE(linhas({QStringLiteral("Elétrica"), beta}), QStringList());
    }

private slots:
    // Runs after every data row, so one engine's database is closed before the next is opened.
    // After the suggestion rows base is already null and the reset does nothing.
    void cleanup() { base.reset(); }

    // Quantities are in thousandths, so 3000 is 3 units. The part-order row gives 10000 - 3000 -
    // 2500 = 4500, and a balance of -2000 adds to the need: 5000 + 2000 = 7000.
    void suggestion_data()
    {
        QTest::addColumn<qint64>("saldo");
        QTest::addColumn<qint64>("minimo");
        QTest::addColumn<qint64>("pedido");
        QTest::addColumn<qint64>("sugerido");
        QTest::newRow("nothing on order")
            << qint64(3000) << qint64(10000) << qint64(0) << qint64(7000);
        QTest::newRow("part on order")
            << qint64(3000) << qint64(10000) << qint64(2500) << qint64(4500);
        QTest::newRow("enough on order")
            << qint64(3000) << qint64(10000) << qint64(7000) << qint64(0);
        QTest::newRow("more than enough: never negative")
            << qint64(3000) << qint64(10000) << qint64(20000) << qint64(0);
        QTest::newRow("negative balance")
            << qint64(-2000) << qint64(5000) << qint64(0) << qint64(7000);
        QTest::newRow("thousandths exact")
            << qint64(100) << qint64(300) << qint64(0) << qint64(200);
    }
    void suggestion()
    {
        QFETCH(qint64, saldo);
        QFETCH(qint64, minimo);
        QFETCH(qint64, pedido);
        QFETCH(qint64, sugerido);
        QCOMPARE(Sugestao(Quantity::fromThousandths(saldo), Quantity::fromThousandths(minimo),
                          Quantity::fromThousandths(pedido))
                     .thousandths(),
                 sugerido);
    }

    void list_data() { addEngineRows(); }
    // Turns a DbError into a test failure that shows the database's own text, where an escaping
    // exception would hide it.
    void list()
    {
        try {
            lista();
        } catch (const DbError& e) {
            QFAIL(qPrintable(e.texto()));
        }
    }
};

QTEST_GUILESS_MAIN(TestReposicao)
#include "tst_reposicao.moc"

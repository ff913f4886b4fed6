// The stock card: the opening balance before the period, every ledger row of the period in
// time order with its supplier or employee, the closing balance.
#include "../data/Engines.h"
#include "StockFixture.h"

#include "data/StockCard.h"
#include "movements/ReceiptSave.h"
#include "movements/WithdrawalSave.h"

#include <QtTest>

// Each data row builds a new database, plays the same five movements at fixed times and reads the
// card for one period. The movements are 10 registered on 31/10, 5 in on 02/11, 2 out on 15/11, 1
// out on 30/11, and the balance set to 20 on 26/12. The expected opening and closing balances in
// the table all follow from these.
class TstFicha : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> base_;
    QTemporaryDir dir_;
    QDateTime agora_;
    QString luva_;

    // Moves the database's clock; call it before the movement that should bear that time.
    void em(const QDateTime& quando) { agora_ = quando; }

private slots:
    void saldosEPeriodo_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        QTest::addColumn<QString>("abertura");
        QTest::addColumn<QStringList>("tipos");
        QTest::addColumn<QString>("fechamento");
        for (const char* e : {"sqlite", "postgres"}) {
            // The opening is the 10 of October; 10 + 5 - 2 - 1 = 12.
            QTest::addRow("%s whole month", e)
                << e << QDate(2026, 11, 1) << QDate(2026, 11, 30) << "10"
                << QStringList{"ENTRADA", "RETIRADA", "RETIRADA"} << "12";
            // The receipt is at 00:00:00 of the first day and the withdrawal at 23:59:59 of the
            // last, so both ends must be included whole.
            QTest::addRow("%s first and last second of the days", e)
                << e << QDate(2026, 11, 2) << QDate(2026, 11, 15) << "10"
                << QStringList{"ENTRADA", "RETIRADA"} << "13";
            // The opening already holds the receipt, 10 + 5 = 15, and the day's withdrawal leaves
            // 13.
            QTest::addRow("%s one day", e) << e << QDate(2026, 11, 15) << QDate(2026, 11, 15)
                                           << "15" << QStringList{"RETIRADA"} << "13";
            // The material has no ledger rows yet, so both balances are zero, yet it is still
            // found.
            QTest::addRow("%s before everything", e)
                << e << QDate(2020, 1, 1) << QDate(2020, 12, 31) << "0" << QStringList{} << "0";
            // With no rows, the closing balance equals the opening: 10 + 5 - 2 = 13.
            QTest::addRow("%s nothing in the period", e)
                << e << QDate(2026, 11, 16) << QDate(2026, 11, 29) << "13" << QStringList{} << "13";
            // The period starts before the registration, so the opening is 0 and the 10 appear as
            // a CADASTRO row.
            QTest::addRow("%s up to today", e)
                << e << QDate(2026, 10, 1) << QDate(2026, 12, 26) << "0"
                << QStringList{"CADASTRO", "ENTRADA", "RETIRADA", "RETIRADA", "CADASTRO"} << "20";
        }
    }
    void saldosEPeriodo()
    {
        QFETCH(QString, engine);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        QFETCH(QString, abertura);
        QFETCH(QStringList, tipos);
        QFETCH(QString, fechamento);
        base_ = novaBase(engine, dir_);
        if (!base_)
            QSKIP("no PostgreSQL server in this run");
        // The lambda reads agora_ at each call, so a later em() takes effect without setting the
        // clock again.
        base_->Define_Relogio([this] { return agora_; });
        base_->Consulta_Nomeada(
            QStringLiteral("SP_Insert_Func"),
            {{QStringLiteral("Pcod"), 1}, {QStringLiteral("pNome"), QStringLiteral("Ana Souza")}},
            Run::Action);
        base_->Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Inc"),
                                {{QStringLiteral("pRazao"), QStringLiteral("Casa do EPI Ltda")}},
                                Run::Action);
        // The last second before November: the row must count in the opening of a period starting
        // on 01/11, not among its lines.
        em(QDateTime(QDate(2026, 10, 31), QTime(23, 59, 59)));
        luva_ = Novo_Material(*base_, QStringLiteral("Luva"), Q("10"));
        em(QDateTime(QDate(2026, 11, 2), QTime(0, 0, 0)));
        Grava_Entrada(*base_, {QString(),
                               QStringLiteral("1"),
                               QStringLiteral("02/11/2026"),
                               std::nullopt,
                               {{luva_, Q("5"), std::nullopt, Money()}}});
        em(QDateTime(QDate(2026, 11, 15), QTime(23, 59, 59)));
        Grava_Retirada(*base_,
                       {QString(), QStringLiteral("1"), QDate(2026, 11, 15), {{luva_, Q("2")}}},
                       false);
        em(QDateTime(QDate(2026, 11, 30), QTime(12, 0, 0)));
        Grava_Retirada(*base_,
                       {QString(), QStringLiteral("1"), QDate(2026, 11, 30), {{luva_, Q("1")}}},
                       false);
        em(QDateTime(QDate(2026, 12, 26), QTime(8, 0, 0)));
        // Sets the balance rather than adding to it: 12 becomes 20, so the card shows a second
        // CADASTRO row of 8 in.
        Define_Saldo(*base_, luva_, Q("20"), {Lancamento::Cadastro, luva_});

        const Ficha_Estoque f = Le_Ficha(*base_, luva_, de, ate);
        QVERIFY(f.encontrado);
        QCOMPARE(f.descricao, QStringLiteral("Luva"));
        QCOMPARE(f.abertura, Q(qPrintable(abertura)));
        QStringList vistos;
        // Recomputed here from the opening, so a line missing or out of order shows up as a wrong
        // balance.
        Quantity corrente = f.abertura;
        for (const Linha_Ficha& l : f.linhas) {
            vistos << l.tipo;
            corrente += l.entrada() - l.saida();
            QCOMPARE(l.saldo, corrente); // a running balance
            if (l.tipo == u"ENTRADA")
                QCOMPARE(l.nome, QStringLiteral("Casa do EPI Ltda"));
            if (l.tipo == u"RETIRADA")
                QCOMPARE(l.nome, QStringLiteral("Ana Souza"));
        }
        QCOMPARE(vistos, tipos);
        QCOMPARE(f.fechamento, Q(qPrintable(fechamento)));
        // Only this period reaches the last movement; the others close on a past balance, which
        // the registry no longer holds.
        if (ate == QDate(2026, 12, 26))
            QCOMPARE(f.fechamento, Saldo(*base_, luva_)); // ends today: the registry's balance
    }

    // An unknown code is reported through encontrado, not by an exception.
    void materialInexistente()
    {
        QTemporaryDir dir;
        auto base = novaBase(QStringLiteral("sqlite"), dir);
        QVERIFY(!Le_Ficha(*base, QStringLiteral("999"), QDate(2026, 1, 1), QDate(2026, 12, 31))
                     .encontrado);
    }
};

QTEST_GUILESS_MAIN(TstFicha)
#include "tst_ficha.moc"

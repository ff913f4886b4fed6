// Workstations saving receipts and withdrawals of the same materials at once, each a process of
// its own (this program run again): no save fails for a deadlock or a lock, none is
// lost, and the balances equal their documents.
#include "../data/Engines.h"

#include "data/Database.h"
#include "data/StockCheck.h"
#include "movements/ReceiptSave.h"
#include "movements/WithdrawalSave.h"
#include "support/Workstations.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int Materiais = 6;
constexpr int Saldo_Inicial = 100000;

// One workstation: waits for the start, then saves a receipt and a withdrawal
// and saves them again in turn, `saves` saves in all, each with every material in `codigos` in that
// order (a new quantity each time), and prints "ok". Any error ends it with the error's text.
// Saving again draws no number, so nothing but the balance rows orders two workstations' saves.
int estacao(const QString& alvo, int saves, const QStringList& codigos)
{
    try {
        auto base = Database::open(alvo);
        if (!Aguarda_Largada())
            return 2;
        QString nota_fiscal;
        QString retirada;
        for (int s = 0; s < saves; ++s) {
            const Quantity q = Quantity::whole(1 + s % 3);
            if (s % 2 == 0) {
                Receipt nota{nota_fiscal,
                             QStringLiteral("1"),
                             QStringLiteral("22/12/2026"),
                             std::nullopt,
                             {}};
                // Saved last line first: the line order given is reversed here.
                for (auto c = codigos.rbegin(); c != codigos.rend(); ++c)
                    nota.linhas.push_back({*c, q, std::nullopt, Money()});
                nota_fiscal = Grava_Entrada(*base, nota).numero;
            } else {
                Withdrawal r{retirada, QStringLiteral("1"), QDate(2026, 12, 22), {}};
                for (auto c = codigos.rbegin(); c != codigos.rend(); ++c)
                    r.linhas.push_back({*c, q});
                retirada = Grava_Retirada(*base, r, !retirada.isEmpty()).numero;
            }
        }
        std::fputs("ok\n", stdout);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

QStringList prepara(Database& base)
{
    base.Consulta_Nomeada(
        QStringLiteral("SP_Insert_Func"),
        {{QStringLiteral("Pcod"), 1}, {QStringLiteral("pNome"), u"Funcionario"_s}}, Run::Action);
    for (int i = 0; i < Materiais; ++i)
        base.Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                              {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                               {QStringLiteral("pfunc"), 1},
                               {QStringLiteral("Pdescricao"), QStringLiteral("Material %1").arg(i)},
                               {QStringLiteral("pSaldo_Atual"), QString::number(Saldo_Inicial)},
                               {QStringLiteral("pconsumo"), false}},
                              Run::Action);
    QStringList codigos;
    for (const auto r :
         base.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos ORDER BY COD_MAT")))
        codigos << r.text(u"COD_MAT");
    return codigos;
}

// The deadlocks the server counted in this database, once every other backend of it is gone
// (a backend reports its counts when it ends).
qint64 deadlocks(Database& base)
{
    QDeadlineTimer prazo(30000);
    while (!prazo.hasExpired() &&
           base.Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM pg_stat_activity "
                                             "WHERE datname = current_database() "
                                             "AND pid <> pg_backend_pid()"))
                   .first()
                   .value(u"n")
                   .toInt() > 0)
        QThread::msleep(50);
    return base
        .Abre_Consulta(QStringLiteral("SELECT deadlocks FROM pg_stat_database "
                                      "WHERE datname = current_database()"))
        .first()
        .value(u"deadlocks")
        .toLongLong();
}

} // namespace

class TstSavesConcorrentes : public QObject {
    Q_OBJECT

private slots:
    // Half the workstations save the materials in one order, half in the other. On PostgreSQL the
    // balance rows are taken in one order, so the server sees no deadlock at all; on SQLite the
    // file is held for 7 s meanwhile (as a restore holds it), longer than the old lock wait.
    void ordensOpostas_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("estacoes");
        QTest::addColumn<int>("saves");
        QTest::newRow("postgres") << QStringLiteral("postgres") << 4 << 60;
        QTest::newRow("sqlite 16") << QStringLiteral("sqlite") << 16 << 10;
    }
    void ordensOpostas()
    {
        QFETCH(QString, engine);
        QFETCH(int, estacoes);
        QFETCH(int, saves);
        QTemporaryDir dir;
        const QString alvo = novoAlvo(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        auto base = Database::open(alvo);
        const QStringList codigos = prepara(*base);
        QStringList inverso(codigos.rbegin(), codigos.rend());

        Estacoes ps;
        for (int e = 0; e < estacoes; ++e)
            ps.inicia(QStringList{alvo, QString::number(saves)} + (e % 2 ? inverso : codigos));
        const QString largada = ps.larga();
        QVERIFY2(largada.isEmpty(), qPrintable(largada));
        if (engine == u"sqlite") {
            QThread::msleep(200);
            Transaction segura(*base);
            QThread::msleep(7000);
        }
        const QString fim = ps.terminam(300000);
        QVERIFY2(fim.isEmpty(), qPrintable(fim));
        QCOMPARE(
            base->Abre_Consulta(u"SELECT count(DISTINCT nota_fiscal) AS n FROM estoque_entrada"_s)
                .first()
                .value(u"n")
                .toInt(),
            estacoes);
        QCOMPARE(base->Abre_Consulta(u"SELECT count(*) AS n FROM movimento"_s)
                     .first()
                     .value(u"n")
                     .toInt(),
                 estacoes * Materiais);
        QVERIFY(!Saldos_Divergentes(*base).found());
        if (engine == u"postgres")
            QCOMPARE(deadlocks(*base), 0);
    }

    // A deadlock the save cannot avoid (another connection takes the same rows in the other order,
    // outside the program) ends the save's transaction; the save runs again and succeeds.
    void deadlockRefeito()
    {
        QTemporaryDir dir;
        const QString alvo = novoAlvo(QStringLiteral("postgres"), dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        auto base = Database::open(alvo);
        const QStringList codigos = prepara(*base);
        auto olhar = Database::open(alvo);
        const QString a = codigos[0];
        const QString b = codigos[1];

        Transaction outra(*base);
        // The save's backend finds the deadlock first and is the one ended.
        base->Executa(QStringLiteral("SET LOCAL deadlock_timeout = '20s'"));
        base->Executa(u"UPDATE produtos SET Saldo_Min = 1 WHERE COD_MAT = :c"_s, {{u"c"_s, b}});
        Estacoes p;
        p.inicia({alvo, QStringLiteral("1"), a, b});
        const QString largada = p.larga();
        QVERIFY2(largada.isEmpty(), qPrintable(largada));
        // The save holds a and waits for b.
        QDeadlineTimer prazo(20000);
        while (!prazo.hasExpired() &&
               !olhar->Abre_Consulta(u"SELECT 1 FROM pg_locks WHERE NOT granted"_s).found())
            QThread::msleep(20);
        QVERIFY(!prazo.hasExpired());
        QElapsedTimer relogio;
        relogio.start();
        base->Executa(u"UPDATE produtos SET Saldo_Min = 1 WHERE COD_MAT = :c"_s, {{u"c"_s, a}});
        outra.commit();
        const QString fim = p.terminam(60000);
        QVERIFY2(fim.isEmpty(), qPrintable(fim));
        QCOMPARE(base->Abre_Consulta(u"SELECT count(*) AS n FROM estoque_entrada"_s)
                     .first()
                     .value(u"n")
                     .toInt(),
                 2);
        QVERIFY(!Saldos_Divergentes(*base).found());
        base.reset();
        QCOMPARE(deadlocks(*olhar), 1);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto a = Argumentos_Estacao(argc, argv); a && a->size() >= 2)
        return estacao(a->at(0), a->at(1).toInt(), a->mid(2));
    TstSavesConcorrentes tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_saves_concorrentes.moc"

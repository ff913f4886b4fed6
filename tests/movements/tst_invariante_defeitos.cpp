// The stock invariant with defective records in the mix: new records, records saved
// again (other destination, other employee, another material), between receipts,
// withdrawals, returns and balances typed on the registry, each through its screen's
// save step, on both engines. After every operation no material's balance may differ
// from its documents (each defective record counts one unit).
#include "../data/Engines.h"

#include "data/Database.h"
#include "data/StockCheck.h"
#include "support/StockWork.h"

#include <QtTest>

namespace {

constexpr int Operacoes = 10000;
constexpr int Materiais = 5;

} // namespace

class TstInvarianteDefeitos : public QObject {
    Q_OBJECT

private slots:
    void defeitosMantemOSaldo_data() { addEngineRows(); }
    void defeitosMantemOSaldo()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        auto base = novaBase(engine, dir);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        using T = Trabalho_Estoque;
        T m(*base, 20261224,
            {{T::Novo_Defeito, 30},
             {T::Regrava_Defeito, 30},
             {T::Entrada, 15},
             {T::Retirada, 13},
             {T::Devolve, 6},
             {T::Saldo_Cadastro, 6}});
        m.prepara(Materiais);
        int violacoes = 0;
        QString primeira;
        for (int i = 0; i < Operacoes; ++i) {
            QString feito;
            m.passo(feito);
            const Rows d = Saldos_Divergentes(*base);
            if (!d.found())
                continue;
            if (violacoes++ == 0)
                primeira =
                    QStringLiteral("operação %1 (%2): material %3 saldo %4, esperado %5")
                        .arg(i)
                        .arg(feito, d.first().text(u"COD_MAT"), d.first().text(u"Saldo_Atual"),
                             d.first().text(u"Saldo_Esperado"));
        }
        qInfo("%s: %d operations, %d new defective records, %d saved again (%d with another "
              "material), %d violations",
              qPrintable(engine), Operacoes, m.defeitos, m.regravados, m.trocas, violacoes);
        QVERIFY2(violacoes == 0, qPrintable(primeira));
        QVERIFY(m.trocas > 0);
    }
};

QTEST_GUILESS_MAIN(TstInvarianteDefeitos)
#include "tst_invariante_defeitos.moc"

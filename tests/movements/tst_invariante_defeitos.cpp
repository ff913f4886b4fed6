// The stock invariant with defective records in the mix: new records, records saved
// again (other destination, other employee, another material), between receipts,
// withdrawals, returns and balances typed on the registry, each through its screen's
// save step, on both engines. After every operation no material's balance may differ
// from its documents (each defective record counts one unit).
#include "../data/Engines.h"

#include "data/Database.h"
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
        const Divergencias d = Trabalha_Conferindo(*base, m, Operacoes);
        qInfo("%s: %d operations, %d new defective records, %d saved again (%d with another "
              "material), %d violations",
              qPrintable(engine), Operacoes, m.defeitos, m.regravados, m.trocas, d.violacoes);
        QVERIFY2(d.violacoes == 0, qPrintable(d.primeira));
        QVERIFY(m.trocas > 0);
    }
};

QTEST_GUILESS_MAIN(TstInvarianteDefeitos)
#include "tst_invariante_defeitos.moc"

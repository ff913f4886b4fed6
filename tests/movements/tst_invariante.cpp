// The stock invariant under random work: receipts, re-saved receipts, withdrawals,
// re-saved withdrawals, returns, reopens and balances typed on the registry, each
// through the save step its screen uses, on both engines. After every operation each
// material's balance must equal the balance last typed plus receipts minus the lines
// still out (Saldos_Divergentes finds none).
#include "../data/Engines.h"

#include "data/Database.h"
#include "support/StockWork.h"

#include <QtTest>

namespace {

constexpr int Operacoes = 10000;
constexpr int Materiais = 6;

} // namespace

class TstInvariante : public QObject {
    Q_OBJECT

private slots:
    void saldosConferemAposCadaOperacao_data() { addEngineRows(); }
    void saldosConferemAposCadaOperacao()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        auto base = novaBase(engine, dir);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        using T = Trabalho_Estoque;
        T t(*base, 20261222,
            {{T::Entrada, 20},
             {T::Regrava_Entrada, 13},
             {T::Retirada, 20},
             {T::Regrava_Retirada, 15},
             {T::Devolve, 12},
             {T::Reabre, 10},
             {T::Saldo_Cadastro, 10}});
        t.prepara(Materiais);
        const Divergencias d = Trabalha_Conferindo(*base, t, Operacoes);
        qInfo("%s: %d operations, %d done, %d refused by the balance check, %d violations",
              qPrintable(engine), Operacoes, d.feitas, t.recusas, d.violacoes);
        QVERIFY2(d.violacoes == 0, qPrintable(d.primeira));
        // The random work reached every kind of operation.
        QVERIFY(t.recusas > 0);
        QVERIFY(
            base->Abre_Consulta(QStringLiteral("SELECT id FROM movimento WHERE devolvido = TRUE"))
                .found());
    }
};

QTEST_GUILESS_MAIN(TstInvariante)
#include "tst_invariante.moc"

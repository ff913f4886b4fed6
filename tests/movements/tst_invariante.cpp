// The stock invariant under random work: receipts, re-saved receipts, withdrawals,
// re-saved withdrawals, returns, reopens and balances typed on the registry, each
// through the save step its screen uses, on both engines. After every operation each
// material's balance must equal the balance last typed plus receipts minus the lines
// still out (Saldos_Divergentes finds none).
#include "../data/Engines.h"

#include "data/Database.h"
#include "data/Quantity.h"
#include "data/StockCheck.h"
#include "movements/ReceiptSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"

#include <QRandomGenerator>
#include <QtTest>
#include <map>
#include <set>

namespace {

constexpr int Operacoes = 10000;
constexpr int Materiais = 6;

class Trabalho {
public:
    Trabalho(Database& base, quint32 semente) : base_(base), sorte_(semente) {}

    void prepara()
    {
        for (int i = 0; i < Materiais; ++i) {
            // One material starts without a balance (null counts as zero).
            material(QStringLiteral("Material %1").arg(i), i == 0 ? QString() : qtd().text());
        }
        const Rows r =
            base_.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos ORDER BY COD_MAT"));
        for (const auto row : r)
            codigos_.push_back(row.text(u"COD_MAT"));
        for (int i = 1; i <= 3; ++i)
            base_.Consulta_Nomeada(
                QStringLiteral("SP_Insert_Func"),
                {{QStringLiteral("Pcod"), i},
                 {QStringLiteral("pNome"), QStringLiteral("Funcionario %1").arg(i)}},
                Run::Action);
    }

    template <class C> typename C::value_type umDe(const C& c)
    {
        auto it = c.begin();
        std::advance(it, sorte_.bounded(int(c.size())));
        return *it;
    }

    // One random operation; false when the save step refused it (its transaction rolled back).
    bool passo(QString& feito)
    {
        const int o = int(sorte_.bounded(100));
        if (o < 20)
            return entrada(QString(), feito);
        if (o < 33 && !notas_.empty())
            return entrada(umDe(notas_), feito);
        if (o < 53)
            return retirada(false, feito);
        if (o < 68 && !retiradas_.empty())
            return retirada(true, feito);
        if (o < 80)
            return estado(true, feito);
        if (o < 90)
            return estado(false, feito);
        return saldoDigitado(feito);
    }

    int recusas = 0;

private:
    Quantity qtd()
    {
        switch (sorte_.bounded(3)) {
        case 0:
            return Quantity::whole(1 + sorte_.bounded(20));
        case 1:
            return Quantity::fromThousandths(100 * (1 + sorte_.bounded(99))); // 0,1 .. 9,9
        default:
            return Quantity::fromThousandths(1 + sorte_.bounded(5000)); // thousandths
        }
    }

    void material(const QString& nome, const QString& saldo)
    {
        base_.Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                               {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                                {QStringLiteral("pfunc"), 1},
                                {QStringLiteral("Pdescricao"), nome},
                                {QStringLiteral("pSaldo_Atual"), saldo},
                                {QStringLiteral("pconsumo"), false}},
                               Run::Action);
    }

    bool entrada(const QString& numero, QString& feito)
    {
        Receipt nota{numero, QStringLiteral("1"), QStringLiteral("22/12/2026"), std::nullopt, {}};
        // A number typed by the user that no invoice has yet.
        if (numero.isEmpty() && sorte_.bounded(4) == 0)
            nota.numero = QString::number(900000 + sorte_.bounded(100000));
        const int n = 1 + int(sorte_.bounded(4));
        for (int i = 0; i < n; ++i) // the same material may come twice
            nota.linhas.push_back({umDe(codigos_), qtd(), Money::fromCents(150), Money()});
        const SavedDocument s = Grava_Entrada(base_, nota);
        notas_.insert(s.numero);
        feito = QStringLiteral("entrada %1 (%2 linhas%3)")
                    .arg(s.numero)
                    .arg(n)
                    .arg(s.alterado ? QStringLiteral(", regravada") : QString());
        return true;
    }

    bool retirada(bool regrava, QString& feito)
    {
        Withdrawal r{regrava ? umDe(retiradas_) : QString(),
                     QString::number(1 + sorte_.bounded(3)),
                     QDate(2026, 12, 22),
                     {}};
        std::set<QString> usados;
        const int n = int(sorte_.bounded(regrava ? 4 : 3)) + (regrava ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            const QString cod = umDe(codigos_);
            if (usados.insert(cod).second) // one line per material, as the screen merges them
                r.linhas.push_back({cod, qtd()});
        }
        try {
            const SavedDocument s = Grava_Retirada(base_, r, regrava);
            retiradas_.insert(s.numero);
            feito = QStringLiteral("retirada %1 (%2 linhas%3)")
                        .arg(s.numero)
                        .arg(r.linhas.size())
                        .arg(regrava ? QStringLiteral(", regravada") : QString());
            return true;
        } catch (const StockRefusal& e) {
            ++recusas;
            feito = QStringLiteral("retirada recusada (material %1)").arg(e.codigo());
            return false;
        }
    }

    bool estado(bool devolve, QString& feito)
    {
        const Rows r = base_.Abre_Consulta(
            QStringLiteral("SELECT id, Cod_Mat_ID FROM movimento WHERE devolvido = :d "
                           "ORDER BY random() LIMIT 1"),
            {{QStringLiteral("d"), !devolve}});
        if (!r.found()) {
            feito = QStringLiteral("nada a devolver ou reabrir");
            return true;
        }
        const QString id = r.first().text(u"id");
        const QString cod = r.first().text(u"Cod_Mat_ID");
        const bool ok =
            devolve ? Devolve_Material(base_, id, cod) : Reabre_Material(base_, id, cod);
        feito = QStringLiteral("%1 %2/%3").arg(devolve ? "devolve" : "reabre", id, cod);
        return ok;
    }

    bool saldoDigitado(QString& feito)
    {
        const QString cod = umDe(codigos_);
        const Quantity q = qtd();
        base_.Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_PRODUTO"),
                               {{QStringLiteral("pcod_mat"), cod},
                                {QStringLiteral("Pdescricao"), QStringLiteral("Material")},
                                {QStringLiteral("pSaldo_Atual"), q.text()},
                                {QStringLiteral("pconsumo"), false}},
                               Run::Action);
        feito = QStringLiteral("saldo digitado %1 = %2").arg(cod, q.text());
        return true;
    }

    Database& base_;
    QRandomGenerator sorte_;
    std::vector<QString> codigos_;
    std::set<QString> notas_;
    std::set<QString> retiradas_;
};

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
        const quint32 semente = 20261222;
        Trabalho t(*base, semente);
        t.prepara();
        int violacoes = 0;
        int feitas = 0;
        QString primeira;
        for (int i = 0; i < Operacoes; ++i) {
            QString feito;
            if (t.passo(feito))
                ++feitas;
            const Rows d = Saldos_Divergentes(*base);
            if (d.found()) {
                if (violacoes == 0)
                    primeira =
                        QStringLiteral("operação %1 (%2): material %3 saldo %4, esperado %5")
                            .arg(i)
                            .arg(feito, d.first().text(u"COD_MAT"), d.first().text(u"Saldo_Atual"),
                                 d.first().text(u"Saldo_Esperado"));
                ++violacoes;
            }
        }
        qInfo("%s: %d operations, %d done, %d refused by the balance check, %d violations",
              qPrintable(engine), Operacoes, feitas, t.recusas, violacoes);
        QVERIFY2(violacoes == 0, qPrintable(primeira));
        // The random work reached every kind of operation.
        QVERIFY(t.recusas > 0);
        QVERIFY(
            base->Abre_Consulta(QStringLiteral("SELECT id FROM movimento WHERE devolvido = TRUE"))
                .found());
    }
};

QTEST_GUILESS_MAIN(TstInvariante)
#include "tst_invariante.moc"

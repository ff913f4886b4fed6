// The stock invariant with defective records in the mix: new records, records saved
// again (other destination, other employee, another material), between receipts,
// withdrawals, returns and balances typed on the registry, each through its screen's
// save step, on both engines. After every operation no material's balance may differ
// from its documents (each defective record counts one unit).
#include "../data/Engines.h"

#include "data/Database.h"
#include "data/Quantity.h"
#include "data/StockCheck.h"
#include "movements/DefectSave.h"
#include "movements/ReceiptSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

constexpr int Operacoes = 10000;
constexpr int Materiais = 5;

class Mistura {
public:
    Mistura(Database& base, quint32 semente) : base_(base), sorte_(semente) {}

    void prepara()
    {
        for (int i = 0; i < Materiais; ++i)
            base_.Consulta_Nomeada(
                QStringLiteral("SP_INCLUI_PRODUTO"),
                {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                 {QStringLiteral("pfunc"), 1},
                 {QStringLiteral("Pdescricao"), QStringLiteral("Peça %1").arg(i)},
                 {QStringLiteral("pSaldo_Atual"), i == 0 ? QString() : QStringLiteral("50")}},
                Run::Action);
        for (const Rows::Row r :
             base_.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos ORDER BY COD_MAT")))
            codigos_ << r.text(u"COD_MAT");
    }

    // One random operation, described in feito.
    void passo(QString& feito)
    {
        const int o = int(sorte_.bounded(100));
        if (o < 30)
            novoDefeito(feito);
        else if (o < 60 && !defeitos_.isEmpty())
            regravaDefeito(feito);
        else if (o < 75)
            entrada(feito);
        else if (o < 88)
            retirada(feito);
        else if (o < 94)
            devolve(feito);
        else
            saldoDigitado(feito);
    }

    int novos = 0;
    int trocas = 0;
    int regravados = 0;

private:
    QString codigo() { return codigos_[int(sorte_.bounded(qsizetype(codigos_.size())))]; }
    Defect::Destino destino() { return sorte_.bounded(2) ? Defect::Eliminado : Defect::Conserto; }

    void novoDefeito(QString& feito)
    {
        const Defect r{{},
                       QString::number(1 + sorte_.bounded(3)),
                       QStringLiteral("20/12/2026"),
                       codigo(),
                       destino(),
                       {}};
        Grava_Defeito(base_, r, false);
        defeitos_ << base_.Abre_Consulta(QStringLiteral("SELECT MAX(id) AS id FROM defeituosos"))
                         .first()
                         .text(u"id");
        ++novos;
        feito = QStringLiteral("novo defeito de %1").arg(r.codigo);
    }

    void regravaDefeito(QString& feito)
    {
        const QString id = defeitos_[int(sorte_.bounded(qsizetype(defeitos_.size())))];
        const Rows antes = base_.Consulta_Nomeada(QStringLiteral("SP_LISTA_DEFEITUOSOS_ID"),
                                                  {{QStringLiteral("PID"), id}});
        Defect r{id,
                 antes.first().text(u"Retirado_por_ID"),
                 antes.first().text(u"Data"),
                 antes.first().text(u"Cod_Mat_ID"),
                 destino(),
                 QStringLiteral("revisto")};
        if (sorte_.bounded(2)) {
            // Another material, sometimes typed with leading zeros.
            r.codigo = (sorte_.bounded(3) == 0 ? QStringLiteral("00") : QString()) + codigo();
            ++trocas;
        }
        Grava_Defeito(base_, r, true);
        ++regravados;
        feito = QStringLiteral("defeito %1 regravado com %2").arg(id, r.codigo);
    }

    void entrada(QString& feito)
    {
        Receipt nota{
            QString(), QStringLiteral("1"), QStringLiteral("22/12/2026"), std::nullopt, {}};
        nota.linhas.push_back({codigo(), Quantity::fromThousandths(100 * (1 + sorte_.bounded(50))),
                               Money::fromCents(100), Money()});
        feito = QStringLiteral("entrada %1").arg(Grava_Entrada(base_, nota).numero);
    }

    void retirada(QString& feito)
    {
        Withdrawal r{QString(),
                     QStringLiteral("1"),
                     QDate(2026, 12, 22),
                     {{codigo(), Quantity::whole(1 + sorte_.bounded(8))}}};
        try {
            feito = QStringLiteral("retirada %1").arg(Grava_Retirada(base_, r, false).numero);
        } catch (const StockRefusal&) {
            feito = QStringLiteral("retirada recusada");
        }
    }

    void devolve(QString& feito)
    {
        const Rows r = base_.Abre_Consulta(QStringLiteral(
            "SELECT id, Cod_Mat_ID FROM movimento WHERE devolvido = FALSE ORDER BY id LIMIT 1"));
        if (!r.found()) {
            feito = QStringLiteral("nada a devolver");
            return;
        }
        Devolve_Material(base_, r.first().text(u"id"), r.first().text(u"Cod_Mat_ID"));
        feito = QStringLiteral("devolução %1").arg(r.first().text(u"id"));
    }

    void saldoDigitado(QString& feito)
    {
        const QString cod = codigo();
        base_.Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_PRODUTO"),
                               {{QStringLiteral("pcod_mat"), cod},
                                {QStringLiteral("Pdescricao"), QStringLiteral("Peça")},
                                {QStringLiteral("pSaldo_Atual"), QStringLiteral("40")},
                                {QStringLiteral("pconsumo"), false}},
                               Run::Action);
        feito = QStringLiteral("saldo digitado em %1").arg(cod);
    }

    Database& base_;
    QRandomGenerator sorte_;
    QStringList codigos_;
    QStringList defeitos_;
};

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
        Mistura m(*base, 20261224);
        m.prepara();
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
              qPrintable(engine), Operacoes, m.novos, m.regravados, m.trocas, violacoes);
        QVERIFY2(violacoes == 0, qPrintable(primeira));
        QVERIFY(m.trocas > 0);
    }
};

QTEST_GUILESS_MAIN(TstInvarianteDefeitos)
#include "tst_invariante_defeitos.moc"

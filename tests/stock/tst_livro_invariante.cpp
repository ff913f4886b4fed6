// The ledger under random work, on both engines: receipts and their re-saves, withdrawals and
// theirs, returns, reopens, defective records and changes of their material, balances typed on the
// registry and posted counts, each through the step its screen uses. After every operation each
// material's balance equals the ledger's last balance and the sum of its quantities. Then eight
// processes on one file (and on one server) work on the same materials at once: each material's
// rows still read as a running balance in the order they were committed.
#include "../data/Engines.h"
#include "StockFixture.h"

#include "data/Inventory.h"
#include "data/StockCheck.h"
#include "movements/DefectSave.h"
#include "movements/ReceiptSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>
#include <set>

namespace {

constexpr int Operacoes = 10000;
constexpr int Materiais = 6;
constexpr int Estacoes = 8;
constexpr int Por_Estacao = 40;
constexpr char ArgEstacao[] = "--estacao";

class Trabalho {
public:
    Trabalho(Database& base, quint32 semente) : base_(base), sorte_(semente) {}

    // The materials (one category each, so a count can take one alone) and the employees.
    void prepara()
    {
        for (int i = 1; i <= 3; ++i)
            base_.Consulta_Nomeada(
                QStringLiteral("SP_Insert_Func"),
                {{QStringLiteral("Pcod"), i},
                 {QStringLiteral("pNome"), QStringLiteral("Funcionario %1").arg(i)}},
                Run::Action);
        for (int i = 0; i < Materiais; ++i)
            Novo_Material(base_, QStringLiteral("Material %1").arg(i), i == 0 ? Quantity() : qtd(),
                          QStringLiteral("C%1").arg(i));
        carrega();
    }
    void carrega()
    {
        const Rows r =
            base_.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos ORDER BY COD_MAT"));
        for (const auto row : r)
            codigos_.push_back(row.text(u"COD_MAT"));
    }

    // One random operation, its description in feito.
    void passo(QString& feito, bool contagens = true)
    {
        const int o = int(sorte_.bounded(100));
        if (o < 18)
            entrada(QString(), feito);
        else if (o < 28 && !notas_.empty())
            entrada(umDe(notas_), feito);
        else if (o < 46)
            retirada(false, feito);
        else if (o < 58 && !retiradas_.empty())
            retirada(true, feito);
        else if (o < 68)
            estado(true, feito);
        else if (o < 76)
            estado(false, feito);
        else if (o < 86)
            defeito(feito);
        else if (o < 94 || !contagens)
            saldoDigitado(feito);
        else
            contagem(feito);
    }

    int recusas = 0;

private:
    template <class C> typename C::value_type umDe(const C& c)
    {
        auto it = c.begin();
        std::advance(it, sorte_.bounded(int(c.size())));
        return *it;
    }
    Quantity qtd()
    {
        switch (sorte_.bounded(3)) {
        case 0:
            return Quantity::whole(1 + sorte_.bounded(20));
        case 1:
            return Quantity::fromThousandths(100 * (1 + sorte_.bounded(99)));
        default:
            return Quantity::fromThousandths(1 + sorte_.bounded(5000));
        }
    }

    void entrada(const QString& numero, QString& feito)
    {
        Receipt nota{numero, QStringLiteral("1"), QStringLiteral("22/12/2026"), std::nullopt, {}};
        const int n = 1 + int(sorte_.bounded(4));
        for (int i = 0; i < n; ++i)
            nota.linhas.push_back({umDe(codigos_), qtd(), Money::fromCents(150), Money()});
        const SavedDocument s = Grava_Entrada(base_, nota);
        notas_.insert(s.numero);
        feito = QStringLiteral("entrada %1%2").arg(s.numero, s.alterado ? " regravada" : "");
    }

    void retirada(bool regrava, QString& feito)
    {
        Withdrawal r{regrava ? umDe(retiradas_) : QString(),
                     QString::number(1 + sorte_.bounded(3)),
                     QDate(2026, 12, 22),
                     {}};
        std::set<QString> usados;
        const int n = int(sorte_.bounded(regrava ? 4 : 3)) + (regrava ? 0 : 1);
        for (int i = 0; i < n; ++i) {
            const QString cod = umDe(codigos_);
            if (usados.insert(cod).second)
                r.linhas.push_back({cod, qtd()});
        }
        try {
            retiradas_.insert(Grava_Retirada(base_, r, regrava).numero);
            feito = QStringLiteral("retirada%1").arg(regrava ? " regravada" : "");
        } catch (const StockRefusal&) {
            ++recusas;
            feito = QStringLiteral("retirada recusada");
        }
    }

    void estado(bool devolve, QString& feito)
    {
        const Rows r = base_.Abre_Consulta(
            QStringLiteral("SELECT id, Cod_Mat_ID FROM movimento WHERE devolvido = :d "
                           "ORDER BY random() LIMIT 1"),
            {{QStringLiteral("d"), !devolve}});
        feito = devolve ? QStringLiteral("devolve") : QStringLiteral("reabre");
        if (!r.found())
            return;
        const QString id = r.first().text(u"id");
        const QString cod = r.first().text(u"Cod_Mat_ID");
        devolve ? Devolve_Material(base_, id, cod) : Reabre_Material(base_, id, cod);
    }

    void defeito(QString& feito)
    {
        const Rows r = base_.Abre_Consulta(
            QStringLiteral("SELECT id FROM defeituosos ORDER BY random() LIMIT 1"));
        const bool troca = r.found() && sorte_.bounded(2) == 0;
        Defect d{troca ? r.first().text(u"id") : QString(),
                 QStringLiteral("1"),
                 QStringLiteral("22/12/2026"),
                 umDe(codigos_),
                 Defect::Conserto,
                 QString()};
        Grava_Defeito(base_, d, troca);
        feito = troca ? QStringLiteral("defeito muda de material") : QStringLiteral("defeito");
    }

    void saldoDigitado(QString& feito)
    {
        const QString cod = umDe(codigos_);
        Define_Saldo(base_, cod, qtd(), {Lancamento::Cadastro, cod});
        feito = QStringLiteral("saldo digitado");
    }

    // A count of one material: a withdrawal may happen during it; then posted or cancelled.
    void contagem(QString& feito)
    {
        const int m = int(sorte_.bounded(Materiais));
        const Inventario_Aberto a = Abre_Inventario(base_, {QStringLiteral("C%1").arg(m), {}});
        if (a.numero == 0) {
            feito = QStringLiteral("contagem não aberta");
            return;
        }
        if (sorte_.bounded(2) == 0) {
            QString durante;
            retirada(false, durante);
        }
        Conta_Item(base_, a.numero, codigos_[size_t(m)], qtd());
        if (sorte_.bounded(4) == 0) {
            Cancela_Inventario(base_, a.numero);
            feito = QStringLiteral("contagem cancelada");
        } else {
            Efetiva_Inventario(base_, a.numero, QStringLiteral("Supervisor"));
            feito = QStringLiteral("contagem efetivada");
        }
    }

    Database& base_;
    QRandomGenerator sorte_;
    std::vector<QString> codigos_;
    std::set<QString> notas_;
    std::set<QString> retiradas_;
};

// One workstation: connects, says "pronto", waits for the start line, then works; a transaction
// the engine ended for a lock is run again, as the screens do.
int estacao(const QString& alvo, quint32 semente)
{
    try {
        auto base = Database::open(alvo);
        base->Define_Autor(QString::number(semente));
        Trabalho t(*base, semente);
        t.carrega();
        std::fputs("pronto\n", stdout);
        std::fflush(stdout);
        char linha[16];
        if (!std::fgets(linha, sizeof linha, stdin))
            return 2;
        for (int i = 0; i < Por_Estacao; ++i) {
            for (int tentativa = 1;; ++tentativa) {
                try {
                    QString feito;
                    t.passo(feito, false);
                    break;
                } catch (const DbError& e) {
                    if (!base->mayRetry(e) || tentativa == 20)
                        throw;
                    base->pauseBeforeRetry(tentativa);
                }
            }
        }
        return 0;
    } catch (const DbError& err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.texto()));
        return 1;
    }
}

// Each material's rows, in the order they were appended, move from 0 by their quantities and
// each holds the balance after it; the last one is the registry's balance.
QString Corrente_Quebrada(Database& base)
{
    const Rows r = base.Abre_Consulta(QStringLiteral(
        "SELECT l.cod_mat, l.id, l.quantidade, l.saldo_apos, p.Saldo_Atual FROM livro_estoque l "
        "JOIN produtos p ON p.COD_MAT = l.cod_mat ORDER BY l.cod_mat, l.id"));
    QString material;
    Quantity corrente;
    for (int i = 0; i < r.count(); ++i) {
        const auto l = r[i];
        if (l.text(u"cod_mat") != material) {
            material = l.text(u"cod_mat");
            corrente = Quantity();
        }
        corrente += l.quantity(u"quantidade").value_or(Quantity());
        if (l.quantity(u"saldo_apos") != corrente)
            return QStringLiteral("material %1, linha %2: saldo %3, a soma dá %4")
                .arg(material, l.text(u"id"), l.text(u"saldo_apos"), corrente.text());
        const bool ultima = i + 1 == r.count() || r.text(i + 1, u"cod_mat") != material;
        if (ultima && l.quantity(u"Saldo_Atual") != corrente)
            return QStringLiteral("material %1: cadastro %2, livro %3")
                .arg(material, l.text(u"Saldo_Atual"), corrente.text());
    }
    return {};
}

} // namespace

class TstLivroInvariante : public QObject {
    Q_OBJECT

private slots:
    void livroConfereAposCadaOperacao_data() { addEngineRows(); }
    void livroConfereAposCadaOperacao()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        auto base = novaBase(engine, dir);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        Trabalho t(*base, 20261226);
        t.prepara();
        for (int i = 0; i < Operacoes; ++i) {
            QString feito;
            t.passo(feito);
            const QStringList d = Confere_Livro(*base);
            if (!d.isEmpty())
                QFAIL(qPrintable(
                    QStringLiteral("operação %1 (%2): %3").arg(i).arg(feito, d.first())));
        }
        QVERIFY(t.recusas > 0);
        QCOMPARE(Saldos_Divergentes(*base).count(), 0);
        const QString quebra = Corrente_Quebrada(*base);
        QVERIFY2(quebra.isEmpty(), qPrintable(quebra));
        // Every kind of change was made.
        const Rows tipos = base->Abre_Consulta(
            QStringLiteral("SELECT DISTINCT tipo FROM livro_estoque ORDER BY tipo"));
        QCOMPARE(tipos.count(), 8); // all but the opening of an older file
    }

    void oitoEstacoes_data() { addEngineRows(); }
    void oitoEstacoes()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        const QString alvo = novoAlvo(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        {
            auto base = Database::open(alvo);
            Trabalho(*base, 1).prepara();
        }
        std::vector<std::unique_ptr<QProcess>> estacoes;
        for (int e = 0; e < Estacoes; ++e) {
            auto p = std::make_unique<QProcess>();
            p->start(QCoreApplication::applicationFilePath(),
                     {QString::fromLatin1(ArgEstacao), alvo, QString::number(100 + e)});
            QVERIFY2(p->waitForStarted(10000), qPrintable(p->errorString()));
            estacoes.push_back(std::move(p));
        }
        for (auto& p : estacoes) {
            while (!p->canReadLine() && p->state() == QProcess::Running)
                p->waitForReadyRead(10000);
            QCOMPARE(p->readLine(), QByteArray("pronto\n"));
        }
        for (auto& p : estacoes) {
            p->write("go\n");
            QVERIFY(p->waitForBytesWritten(10000));
        }
        for (auto& p : estacoes) {
            QVERIFY(p->waitForFinished(300000));
            QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0,
                     p->readAllStandardError().constData());
        }
        auto base = Database::open(alvo);
        const QString quebra = Corrente_Quebrada(*base);
        QVERIFY2(quebra.isEmpty(), qPrintable(quebra));
        QVERIFY(Confere_Livro(*base).isEmpty());
        QCOMPARE(Saldos_Divergentes(*base).count(), 0);
        // The workstations really interleaved: rows of several of them on one material.
        QVERIFY(base->Abre_Consulta(QStringLiteral("SELECT COUNT(DISTINCT Cod_user) AS n FROM "
                                                   "livro_estoque"))
                    .first()
                    .value(u"n")
                    .toInt() > 2);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], ArgEstacao) == 0)
        return estacao(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toUInt());
    TstLivroInvariante tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_livro_invariante.moc"

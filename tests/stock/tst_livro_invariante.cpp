// The ledger under random work, on both engines: receipts and their re-saves, withdrawals and
// theirs, returns, reopens, defective records and changes of their material, balances typed on the
// registry and posted counts, each through the step its screen uses. After every operation each
// material's balance equals the ledger's last balance and the sum of its quantities (read from
// the rows the operation appended; the whole ledger every thousand operations). Then eight
// processes on one file (and on one server) work on the same materials at once: each material's
// rows still read as a running balance in the order they were committed.
#include "../data/Engines.h"

#include "data/StockCheck.h"
#include "data/StockIndex.h"
#include "support/StockWork.h"
#include "support/Workstations.h"

#include <QCoreApplication>
#include <QtTest>
#include <cstdio>
#include <map>

namespace {

constexpr int Operacoes = 10000;
// Every this many operations (and at the end) the whole ledger is compared with every balance.
constexpr int Confere_Tudo = 1000;
constexpr int Materiais = 6;
constexpr int Estacoes_Em_Rede = 8;
constexpr int Por_Estacao = 40;

// The work of one data file; the workstations leave out the counts (each count would hold every
// other workstation's materials of its category).
Trabalho_Estoque Trabalho(Database& base, quint32 semente, bool contagens)
{
    using T = Trabalho_Estoque;
    return T(base, semente,
             {{T::Entrada, 18},
              {T::Regrava_Entrada, 10},
              {T::Retirada, 18},
              {T::Regrava_Retirada, 12},
              {T::Devolve, 10},
              {T::Reabre, 8},
              {T::Regrava_Defeito, 5},
              {T::Novo_Defeito, 5},
              {T::Saldo_Cadastro, contagens ? 8 : 14},
              {T::Contagem, contagens ? 6 : 0}});
}

// One workstation: connects, waits for the start, then works; a transaction the engine ended for
// a lock is run again, as the screens do.
int estacao(const QString& alvo, quint32 semente)
{
    try {
        auto base = Database::open(alvo);
        base->Define_Autor(QString::number(semente));
        // On SQLite every few saves merge the ledger's order by material beside the others'.
        Define_Cauda_Livro(3);
        Trabalho_Estoque t = Trabalho(*base, semente, false);
        t.carrega();
        if (!Aguarda_Largada())
            return 2;
        for (int i = 0; i < Por_Estacao; ++i) {
            for (int tentativa = 1;; ++tentativa) {
                try {
                    QString feito;
                    t.passo(feito);
                    break;
                } catch (const DbError& e) {
                    if (!base->mayRetry(e) || tentativa == 20)
                        throw;
                    base->pauseBeforeRetry(tentativa);
                }
            }
        }
        Espera_Indexacao();
        return Indexacoes_Feitas().falhas == 0 ? 0 : 3;
    } catch (const DbError& err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.texto()));
        return 1;
    }
}

// The ledger read as a running balance: each material's rows, in the order they were appended,
// move from 0 by their quantities and each holds the balance after it, and every material's
// registry balance is its running balance. Each call reads only the rows appended since the
// last one, so checking after every operation costs what the operation wrote.
class Corrente {
public:
    // Empty when it holds, else the first break.
    QString confere(Database& base)
    {
        const Rows r = base.Abre_Consulta(
            QStringLiteral("SELECT id, cod_mat, quantidade, saldo_apos FROM livro_estoque "
                           "WHERE id > :u ORDER BY id"),
            {{QStringLiteral("u"), ultima_}});
        for (const auto l : r) {
            Quantity& corrente = saldos_[l.text(u"cod_mat")];
            corrente += l.quantity(u"quantidade").value_or(Quantity());
            if (l.quantity(u"saldo_apos") != corrente)
                return QStringLiteral("material %1, linha %2: saldo %3, a soma dá %4")
                    .arg(l.text(u"cod_mat"), l.text(u"id"), l.text(u"saldo_apos"), corrente.text());
            ultima_ = l.value(u"id").toLongLong();
        }
        for (const auto p :
             base.Abre_Consulta(QStringLiteral("SELECT COD_MAT, Saldo_Atual FROM produtos"))) {
            const Quantity livro = saldos_[p.text(u"COD_MAT")];
            if (p.quantity(u"Saldo_Atual").value_or(Quantity()) != livro)
                return QStringLiteral("material %1: cadastro %2, livro %3")
                    .arg(p.text(u"COD_MAT"), p.text(u"Saldo_Atual"), livro.text());
        }
        return {};
    }

private:
    qint64 ultima_ = 0;
    std::map<QString, Quantity> saldos_;
};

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
        Trabalho_Estoque t = Trabalho(*base, 20261226, true);
        t.prepara(Materiais);
        Corrente corrente;
        for (int i = 1; i <= Operacoes; ++i) {
            QString feito;
            t.passo(feito);
            QString quebra = corrente.confere(*base);
            if (quebra.isEmpty() && (i % Confere_Tudo == 0 || i == Operacoes)) {
                const QStringList d = Confere_Livro(*base);
                quebra = d.isEmpty() ? QString() : d.first();
            }
            if (!quebra.isEmpty())
                QFAIL(qPrintable(QStringLiteral("operação %1 (%2): %3").arg(i).arg(feito, quebra)));
        }
        QVERIFY(t.recusas > 0);
        QCOMPARE(Saldos_Divergentes(*base).count(), 0);
        const QString quebra = Corrente().confere(*base);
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
            Trabalho(*base, 1, false).prepara(Materiais);
        }
        Estacoes estacoes;
        for (int e = 0; e < Estacoes_Em_Rede; ++e)
            estacoes.inicia({alvo, QString::number(100 + e)});
        const QString largada = estacoes.larga();
        QVERIFY2(largada.isEmpty(), qPrintable(largada));
        const QString fim = estacoes.terminam(300000);
        QVERIFY2(fim.isEmpty(), qPrintable(fim));
        auto base = Database::open(alvo);
        const QString quebra = Corrente().confere(*base);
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
    if (const auto a = Argumentos_Estacao(argc, argv); a && a->size() == 2)
        return estacao(a->at(0), a->at(1).toUInt());
    TstLivroInvariante tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_livro_invariante.moc"

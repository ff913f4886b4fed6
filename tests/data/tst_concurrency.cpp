#include "Engines.h"

#include "data/Database.h"
#include "data/Numbering.h"
#include "support/Workstations.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <cstdio>
#include <vector>

// Several workstations drawing document numbers at the same moment, each a separate
// process with its own connection: no number is handed out twice, none is lost, and
// the counter ends at the last one.

namespace {

constexpr int Quantas_Estacoes = 8;
constexpr int Documentos = 10;
// Between advancing the counter and reading it back, each draw waits this long: long enough that
// a numbering without its lock hands out a number twice on every run, short enough that the
// waiting workstations stay well inside the program's own lock wait.
constexpr unsigned long Janela_ms = 3;

// One workstation: opens its connection, waits for the start, then saves `quantos` documents of
// one kind, each its number and one line in one transaction, and prints every number drawn.
int estacao(const QString& alvo, Documento documento, const QString& insere, const QString& numero,
            int quantos)
{
    try {
        auto base = Database::open(alvo);
        if (!Aguarda_Largada())
            return 2;
        std::vector<int> sorteados;
        sorteados.reserve(size_t(quantos));
        for (int d = 0; d < quantos; ++d) {
            Transaction t(*base);
            const int n = Proximo_Numero(*base, documento, [] { QThread::msleep(Janela_ms); });
            base->Consulta_Nomeada(insere, {{numero, QString::number(n)}}, Run::Action);
            t.commit();
            sorteados.push_back(n);
        }
        for (int n : sorteados)
            std::printf("%d\n", n);
        return 0;
    } catch (const DbError& err) {
        std::fprintf(stderr, "%s\n", qPrintable(err.texto()));
        return 1;
    }
}

} // namespace

class TstConcurrency : public QObject {
    Q_OBJECT

private slots:
    void numerosNuncaRepetem_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("documento");
        QTest::addColumn<QString>("insere"); // the line query of that document
        QTest::addColumn<QString>("numero"); // its number parameter
        QTest::addColumn<QString>("contador");
        QTest::addColumn<QString>("linhas"); // counts the distinct numbers saved, as n
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s invoice", qPrintable(e))
                << e << int(Documento::NotaFiscal) << "SP_Estoque_Entrada_INC"
                << "pnota_fiscal"
                << "ProximoNumeronotafiscal"
                << "SELECT count(DISTINCT nota_fiscal) AS n FROM estoque_entrada";
            QTest::addRow("%s request", qPrintable(e))
                << e << int(Documento::Solicitacao) << "SP_solicitacao_inc"
                << "PID"
                << "ProximoNumerosolicitacao"
                << "SELECT count(DISTINCT id) AS n FROM solicitacao";
            QTest::addRow("%s order", qPrintable(e))
                << e << int(Documento::Pedido) << "SP_pedido_compra_INC"
                << "ppedido"
                << "ProximoNumeroPedido"
                << "SELECT count(DISTINCT Pedido) AS n FROM Pedidos_Compra";
        }
    }
    void numerosNuncaRepetem()
    {
        QFETCH(QString, engine);
        QFETCH(int, documento);
        QFETCH(QString, insere);
        QFETCH(QString, numero);
        QFETCH(QString, contador);
        QFETCH(QString, linhas);
        QTemporaryDir dir;
        const QString alvo = novoAlvo(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");

        Estacoes estacoes;
        for (int e = 0; e < Quantas_Estacoes; ++e)
            estacoes.inicia(
                {alvo, QString::number(documento), insere, numero, QString::number(Documentos)});
        // Every workstation is connected before any draws, so the draws really overlap.
        const QString largada = estacoes.larga();
        QVERIFY2(largada.isEmpty(), qPrintable(largada));
        const QString fim = estacoes.terminam(60000);
        QVERIFY2(fim.isEmpty(), qPrintable(fim));
        std::vector<int> todos;
        for (const QByteArray& saida : estacoes.saidas()) {
            int desta = 0;
            for (const QByteArray& l : saida.split('\n')) {
                if (l.isEmpty())
                    continue;
                bool ok = false;
                todos.push_back(l.toInt(&ok));
                QVERIFY2(ok, l.constData());
                ++desta;
            }
            QCOMPARE(desta, Documentos);
        }
        // Advance, then read, from zero: exactly 1 .. N, each once.
        std::sort(todos.begin(), todos.end());
        std::vector<int> esperados(size_t(Quantas_Estacoes * Documentos));
        for (size_t i = 0; i < esperados.size(); ++i)
            esperados[i] = int(i) + 1;
        QVERIFY(todos == esperados);

        auto base = Database::open(alvo);
        const Rows r = base->Consulta_Nomeada(QStringLiteral("SP_PROX_Numero_CONSULTA"));
        QCOMPARE(r.first().value(contador).toInt(), Quantas_Estacoes * Documentos);
        // Every document's line was committed with its number.
        QCOMPARE(base->Abre_Consulta(linhas).first().value(u"n").toInt(),
                 Quantas_Estacoes * Documentos);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (const auto a = Argumentos_Estacao(argc, argv); a && a->size() == 5)
        return estacao(a->at(0), Documento(a->at(1).toInt()), a->at(2), a->at(3), a->at(4).toInt());
    TstConcurrency tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_concurrency.moc"

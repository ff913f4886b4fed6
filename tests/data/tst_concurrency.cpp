#include "Engines.h"

#include "data/Database.h"
#include "data/Numbering.h"

#include <QtTest>
#include <algorithm>
#include <thread>

// Several workstations drawing document numbers at the same moment, each on its own
// connection: no number is handed out twice and the counter ends at the last one.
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
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s request", qPrintable(e))
                << e << int(Documento::Solicitacao) << "SP_solicitacao_inc"
                << "PID"
                << "ProximoNumerosolicitacao";
            QTest::addRow("%s invoice", qPrintable(e))
                << e << int(Documento::NotaFiscal) << "SP_Estoque_Entrada_INC"
                << "pnota_fiscal"
                << "ProximoNumeronotafiscal";
            QTest::addRow("%s order", qPrintable(e))
                << e << int(Documento::Pedido) << "SP_pedido_compra_INC"
                << "ppedido"
                << "ProximoNumeroPedido";
        }
    }
    void numerosNuncaRepetem()
    {
        QFETCH(QString, engine);
        QFETCH(int, documento);
        QFETCH(QString, insere);
        QFETCH(QString, numero);
        QFETCH(QString, contador);
        QTemporaryDir dir;
        const QString alvo = novoAlvo(engine, dir);
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        constexpr int Estacoes = 4;
        constexpr int Documentos = 25;
        std::vector<std::vector<int>> sorteados(Estacoes);
        std::vector<QString> erros(Estacoes);
        std::vector<std::thread> estacoes;
        for (int e = 0; e < Estacoes; ++e) {
            estacoes.emplace_back([&, e] {
                try {
                    auto base = Database::open(alvo); // a connection lives in its own thread
                    for (int d = 0; d < Documentos; ++d) {
                        Transaction t(*base);
                        const int n = Proximo_Numero(*base, Documento(documento));
                        base->Consulta_Nomeada(insere, {{numero, QString::number(n)}}, Run::Action);
                        t.commit();
                        sorteados[size_t(e)].push_back(n);
                    }
                } catch (const DbError& err) {
                    erros[size_t(e)] = err.texto();
                }
            });
        }
        for (std::thread& t : estacoes)
            t.join();
        for (const QString& e : erros)
            QVERIFY2(e.isEmpty(), qPrintable(e));
        std::vector<int> todos;
        for (const auto& s : sorteados)
            todos.insert(todos.end(), s.begin(), s.end());
        std::sort(todos.begin(), todos.end());
        QCOMPARE(int(todos.size()), Estacoes * Documentos);
        QVERIFY(std::adjacent_find(todos.begin(), todos.end()) == todos.end());
        auto base = Database::open(alvo);
        const Rows r = base->Consulta_Nomeada(QStringLiteral("SP_PROX_Numero_CONSULTA"));
        QCOMPARE(r.first().value(contador).toInt(), Estacoes * Documentos);
    }
};

QTEST_GUILESS_MAIN(TstConcurrency)
#include "tst_concurrency.moc"

// The stock ledger's costs, on SQLite:
//  - a 1,000-line receipt saved through its save step (lines, balances and ledger rows), against
//    the same save with the ledger's statement made to write nothing, in turns on the same file
//    (medians); the same for receipts of 50 and 5 lines (documents of the usual size), with the
//    data pages each save writes;
//  - the merge of the saves' ledger rows into the order by material, which a worker runs after
//    the commit once the tail is long enough: waited for outside the timed saves, its cost per
//    save, per row and its data pages printed beside them;
//  - the stock card of a material with 100,000 ledger rows over ten years: the card read for
//    this month (all rows merged, and with the unmerged tail at its threshold) and the screen
//    opened on it;
//  - a count of 10,000 materials posted (10,000 ledger rows).
// A summary with the goals follows the table.
#include "bench/support/Documentos.h"
#include "support/FakeServices.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Inventory.h"
#include "data/StockCard.h"
#include "data/StockIndex.h"
#include "movements/ReceiptSave.h"
#include "stock/Frm_Ficha_Estoque.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

constexpr int Linhas = 1000;
constexpr int Lancamentos = 100000;
// Receipts of 1,000 lines stored before the saves are timed, each line with its ledger row: both
// runs save into the same long history of invoices and of ledger rows.
constexpr int Notas_Guardadas = 100;
constexpr int Materiais_Contagem = 10000;
constexpr double MetaLivro = 1.10;
constexpr double MetaFichaMs = 200.0;
constexpr double MetaContagemMs = 1000.0;

// 1,000 materials (and 10,000 for the count) with a balance and its ledger row each; material 1
// has 100,000 ledger rows, one every 53 minutes back from today; 100 stored receipts of the
// 1,000 materials with their ledger rows.
class Fixture {
public:
    Fixture()
    {
        t_.withDatabase();
        Database& b = base();
        Transaction t(b);
        b.Executa(QStringLiteral("INSERT INTO produtos (descricao, Categoria, unidade, "
                                 "Saldo_Atual, Saldo_Base, Valor, localizacao) SELECT "
                                 "'Material ' || i, CASE WHEN i <= %2 THEN 'Geral' ELSE "
                                 "'Contagem' END, 'UN', 1000000, 1000000, 1.5, 'Rua ' || (i % 40) "
                                 "FROM (%1) s")
                      .arg(bench::Serie(Linhas + Materiais_Contagem))
                      .arg(Linhas));
        b.Executa(QStringLiteral("INSERT INTO livro_estoque (quando, cod_mat, quantidade, tipo, "
                                 "saldo_apos) SELECT '2016-01-01 00:00:00', COD_MAT, 1000000, "
                                 "'ABERTURA', 1000000 FROM produtos"));
        // Material 1: alternating +1 and -1 around a million, ten years up to now.
        b.Executa(QStringLiteral("INSERT INTO livro_estoque (quando, cod_mat, quantidade, tipo, "
                                 "documento, saldo_apos) SELECT strftime('%Y-%m-%d %H:%M:%S', "
                                 "'now', 'localtime', '-' || ((%2 - i) * 53) || ' minutes'), 1, "
                                 "CASE WHEN i % 2 = 1 THEN 1 ELSE -1 END, 'ENTRADA', "
                                 "CAST(i AS TEXT), 1000000 + i % 2 FROM (%1) s")
                      .arg(bench::Serie(Lancamentos))
                      .arg(Lancamentos));
        b.Executa(QStringLiteral("INSERT INTO fornecedor (razao) VALUES ('ACME LTDA')"));
        const QString linhas = bench::Serie(Notas_Guardadas * Linhas);
        const QString nota = QStringLiteral("((i - 1) / %1 + 1)").arg(Linhas);
        const QString material = QStringLiteral("((i - 1) % %1 + 1)").arg(Linhas);
        b.Executa(QStringLiteral("INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, "
                                 "valor_nota, cod_produto, quantidade, Valor_Unitario, Valor) "
                                 "SELECT CAST(%1 AS TEXT), 1, '2025-06-01', 1500, %2, 1.5, 1, 1.5 "
                                 "FROM (%3) s")
                      .arg(nota, material, linhas));
        b.Executa(QStringLiteral("INSERT INTO nota_entrada (nota_fiscal, cod_forne, Data_nota) "
                                 "SELECT CAST(i AS TEXT), 1, '2025-06-01' FROM (%1) s")
                      .arg(bench::Serie(Notas_Guardadas)));
        b.Executa(QStringLiteral("INSERT INTO livro_estoque (quando, cod_mat, quantidade, tipo, "
                                 "documento, linha, saldo_apos) SELECT '2025-06-01 10:00:00', %2, "
                                 "1.5, 'ENTRADA', CAST(%1 AS TEXT), %2, 1000000 FROM (%3) s")
                      .arg(nota, material, linhas));
        t.commit();
        Indexa_Livro(b);
        b.Executa(QStringLiteral("ANALYZE"));
    }
    Database& base() { return *t_.ctx.Base; }
    Variaveis& ctx() { return t_.ctx; }

private:
    TestContext t_;
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The save step with its ledger statement, or with that statement swapped in the data file's
// catalogue for one that writes nothing: the same save without the ledger.
void Livro(Database& b, bool escreve)
{
    const QString texto = b.Abre_Consulta(QStringLiteral("SELECT texto FROM tarvo_consultas WHERE "
                                                         "nome = 'SP_LIVRO_ESTOQUE_LOTE'"))
                              .first()
                              .text(u"texto");
    static const QString original = texto;
    b.Executa(
        QStringLiteral("UPDATE tarvo_consultas SET texto = :t WHERE nome = "
                       "'SP_LIVRO_ESTOQUE_LOTE'"),
        {{QStringLiteral("t"),
          escreve ? original
                  : QStringLiteral("SELECT 1 WHERE :pquando || :pcod_user || :plinhas = ''")}});
    b.reloadCatalogue();
}

int Paginas_Gravadas(Database& b)
{
    int atual = 0;
    int pico = 0;
    sqlite3_db_status(Dialect::sqliteHandle(b.connection()), SQLITE_DBSTATUS_CACHE_WRITE, &atual,
                      &pico, 0);
    return atual;
}

qlonglong Linhas_Do_Livro(Database& b)
{
    return b.Abre_Consulta(QStringLiteral("SELECT COUNT(*) AS n FROM livro_estoque"))
        .first()
        .value(u"n")
        .toLongLong();
}

// A pair's saves with and without the ledger, by lines: each save's time, the data pages written
// and the worker's merges after the saves with the ledger.
struct Par {
    std::vector<double> ms[2];
    qint64 paginas[2] = {0, 0};
    Indexacoes fusoes;
};
std::map<int, Par> pares;

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A receipt of `linhas` lines whose materials lie spread over the 1,000 of the stored receipts,
// as a document's materials lie over a catalogue, saved with and without the ledger in turns
// (which first alternates): both saves of a pair meet the same file, grown by the saves before.
// The merge a save asks for runs between the saves, never beside one; its cost is the worker's.
void BM_Entrada(benchmark::State& state, int linhas)
{
    Database& b = fixture().base();
    Receipt nota = bench::Nota(linhas);
    for (int l = 0; l < linhas; ++l)
        nota.linhas[size_t(l)].codigo = QString::number(l * (Linhas / linhas) + 1);
    Par& par = pares[linhas];
    par = {};
    Espera_Indexacao();
    const Indexacoes antes = Indexacoes_Feitas();
    int vez = 0;
    for (auto _ : state) {
        double ms = 0;
        for (int k = 0; k < 2; ++k) {
            const bool livro = (k + vez) % 2 == 1;
            Livro(b, livro);
            const qlonglong linhasAntes = Linhas_Do_Livro(b);
            const int escritas = Paginas_Gravadas(b);
            QElapsedTimer relogio;
            relogio.start();
            benchmark::DoNotOptimize(Grava_Entrada(b, nota));
            const double gasto = double(relogio.nsecsElapsed()) / 1e6;
            par.paginas[livro] += Paginas_Gravadas(b) - escritas;
            par.ms[livro].push_back(gasto);
            ms += gasto;
            if ((Linhas_Do_Livro(b) > linhasAntes) != livro) {
                state.SkipWithError("the ledger was not written as asked");
                Livro(b, true);
                return;
            }
            Espera_Indexacao();
        }
        ++vez;
        state.SetIterationTime(ms / 1000);
    }
    Livro(b, true);
    par.fusoes = Indexacoes_Feitas();
    par.fusoes.vezes -= antes.vezes;
    par.fusoes.linhas -= antes.linhas;
    par.fusoes.ms -= antes.ms;
    par.fusoes.paginas -= antes.paginas;
    par.fusoes.falhas -= antes.falhas;
    if (par.fusoes.falhas > 0)
        state.SkipWithError("a merge failed");
}

void BM_FichaMes(benchmark::State& state)
{
    Database& b = fixture().base();
    const QDate hoje = QDate::currentDate();
    for (auto _ : state) {
        const Ficha_Estoque f =
            Le_Ficha(b, QStringLiteral("1"), QDate(hoje.year(), hoje.month(), 1), hoje);
        benchmark::DoNotOptimize(f.linhas.size());
    }
}

// The whole ten years: all 100,000 rows.
void BM_FichaDezAnos(benchmark::State& state)
{
    Database& b = fixture().base();
    const QDate hoje = QDate::currentDate();
    for (auto _ : state) {
        const Ficha_Estoque f = Le_Ficha(b, QStringLiteral("1"), hoje.addYears(-11), hoje);
        benchmark::DoNotOptimize(f.linhas.size());
    }
}

// The same with the tail just short of its threshold (rows of every material, a tenth of them of
// material 1 and of this month): the longest tail a card reads by id before a merge.
void BM_FichaMesCauda(benchmark::State& state)
{
    Database& b = fixture().base();
    const qint64 faltam = Cauda_Livro() - 1 - Cauda_Do_Livro(b);
    if (faltam > 0)
        b.Executa(QStringLiteral("INSERT INTO livro_estoque (quando, cod_mat, quantidade, tipo, "
                                 "saldo_apos) SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', "
                                 "'localtime'), CASE WHEN i % 10 = 0 THEN 1 ELSE i % %2 + 1 END, "
                                 "0, 'ENTRADA', 1000000 + (i % 2) FROM (%1) s")
                      .arg(bench::Serie(int(faltam)))
                      .arg(Linhas));
    const QDate hoje = QDate::currentDate();
    for (auto _ : state) {
        const Ficha_Estoque f =
            Le_Ficha(b, QStringLiteral("1"), QDate(hoje.year(), hoje.month(), 1), hoje);
        benchmark::DoNotOptimize(f.linhas.size());
    }
    state.counters["cauda"] = double(Cauda_Do_Livro(b));
    Indexa_Livro(b);
}

void BM_FichaAbre(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        Frm_Ficha_Estoque tela(f.ctx(), nullptr);
        tela.setProperty("codigo", QStringLiteral("1"));
        tela.show();
        QApplication::processEvents();
        tela.close();
    }
}

void BM_ContagemEfetiva(benchmark::State& state)
{
    Database& b = fixture().base();
    for (auto _ : state) {
        state.PauseTiming();
        const Inventario_Aberto a = Abre_Inventario(b, {QStringLiteral("Contagem"), {}});
        if (a.itens != Materiais_Contagem) {
            state.SkipWithError("count not opened");
            return;
        }
        // Every line counted one short.
        b.Executa(QStringLiteral("UPDATE inventario_item SET contado = saldo_congelado - 1 "
                                 "WHERE numero = :n"),
                  {{QStringLiteral("n"), a.numero}});
        state.ResumeTiming();
        benchmark::DoNotOptimize(Efetiva_Inventario(b, a.numero, QStringLiteral("Supervisor")));
    }
}

// The card first: every receipt below holds material 1 and would add to its month.
BENCHMARK(BM_FichaMes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FichaMesCauda)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FichaDezAnos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FichaAbre)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Entrada, Par1000, 1000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(4.0);
BENCHMARK_CAPTURE(BM_Entrada, Par50, 50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);
BENCHMARK_CAPTURE(BM_Entrada, Par5, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2.0);
BENCHMARK(BM_ContagemEfetiva)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    // Another merge threshold, to weigh it (TARVO_BENCH_CAUDA=rows).
    if (const int cauda = qEnvironmentVariableIntValue("TARVO_BENCH_CAUDA"); cauda > 0)
        Define_Cauda_Livro(cauda);
    QApplication app(argc, argv);
    bench::Coleta c;
    bench::Roda(argc, argv, &c);
    auto tempo = [&](const char* nome) {
        for (const auto& [n, t] : c.ms)
            if (n == std::string("BM_") + nome || n.rfind(std::string("BM_") + nome + "/", 0) == 0)
                return t;
        return -1.0;
    };
    const auto meta = bench::Meta;
    std::printf("\nSQLite\n");
    for (const int linhas : {1000, 50, 5}) {
        const Par& p = pares[linhas];
        const double com = Mediana(p.ms[1]);
        const double sem = Mediana(p.ms[0]);
        if (com <= 0 || sem <= 0)
            continue;
        const double n = double(p.ms[1].size());
        std::printf("  %d-line receipt saved (median of %.0f pairs): %.2f ms with the ledger, "
                    "%.2f ms without (%+.1f%%; %.0f and %.0f data pages written)",
                    linhas, n, com, sem, (com / sem - 1) * 100, double(p.paginas[1]) / n,
                    double(p.paginas[0]) / n);
        if (linhas == Linhas)
            std::printf("  [<= +%.0f%%: %s]", (MetaLivro - 1) * 100, meta(com <= sem * MetaLivro));
        std::printf("\n");
        if (p.fusoes.linhas > 0)
            std::printf("    merged after the commit (tail >= %d rows): %lld merges in %.0f saves, "
                        "%.2f ms per save, %.2f us per row, %.0f data pages per merge\n",
                        Cauda_Livro(), qlonglong(p.fusoes.vezes), n, p.fusoes.ms / n,
                        p.fusoes.ms * 1000 / double(p.fusoes.linhas),
                        double(p.fusoes.paginas) / double(std::max<qint64>(1, p.fusoes.vezes)));
    }
    if (const double m = tempo("FichaMes"); m >= 0)
        std::printf("  stock card of a material with %d rows, this month read: %.2f ms\n",
                    Lancamentos, m);
    if (const double m = tempo("FichaMesCauda"); m >= 0)
        std::printf("  the same with %d rows of the ledger not merged yet: %.2f ms\n",
                    Cauda_Livro() - 1, m);
    if (const double d = tempo("FichaDezAnos"); d >= 0)
        std::printf("  its ten years read (%d rows; the screen opens on this month): %.2f ms\n",
                    Lancamentos, d);
    if (const double a = tempo("FichaAbre"); a >= 0)
        std::printf("  stock card screen opened on it: %.2f ms  [< %.0f ms: %s]\n", a, MetaFichaMs,
                    meta(a < MetaFichaMs));
    if (const double e = tempo("ContagemEfetiva"); e >= 0)
        std::printf("  count of %d materials posted: %.2f ms  [< %.0f ms: %s]\n",
                    Materiais_Contagem, e, MetaContagemMs, meta(e < MetaContagemMs));
    return 0;
}

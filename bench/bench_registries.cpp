// The search dialog's "Lista todos" over 100,000 and 1,000,000 materials: the prefix query on
// the report connection and the grid's first page shown (the rest is read while the event loop
// runs); and the same list read to its end. Peers in the same run: the same query alone, its
// rows read whole as the lists read them before, and those rows pushed into a QTableWidget cell
// by cell.
#include "bench/support/Programa.h"
#include "data/Lookups.h"
#include "registries/Frm_Pesquisa.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

// One shared data file per size, made once in bulk.
bench::Por_Tamanho contexto([](TestContext& t, int materiais) {
    Database& base = *t.ctx.Base;
    Transaction tr(base);
    base.Executa(
        QStringLiteral(
            "INSERT INTO produtos (descricao, Categoria, unidade, Data_Cadastro, consumo) "
            "SELECT CASE (i - 1) % 2 WHEN 1 THEN 'PARAFUSO' ELSE 'PORCA' END || ' SEXTAVADO ' "
            "|| (i - 1) || ' MM', 'Ferragens', 'UN', '2026-12-22', 0 FROM (%1) s")
            .arg(bench::Serie(materiais)));
    tr.commit();
    base.Executa(QStringLiteral("ANALYZE"));
    t.ctx.Origem_Pesquisa = 2;
});

// The search dialog over that many materials, shown, with its list button and grid.
struct Pesquisa {
    explicit Pesquisa(int materiais) : tela(contexto(materiais).ctx, &chamador) { tela.show(); }
    QDialog chamador;
    Frm_Pesquisa tela;
    PictureButton* lista = tela.findChild<PictureButton*>(QStringLiteral("BT_Localiza"));
    Grid* grid = tela.findChild<Grid*>(QStringLiteral("msgrid"));
};

// Click to the first page drawn; range(1): the previous list is left still being read, as when
// the user lists again at once (it is counted to keep the row colours' toggle).
void BM_ListaTodos(benchmark::State& state)
{
    Pesquisa p(int(state.range(0)));
    auto* lista = p.lista;
    auto* grid = p.grid;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            state.PauseTiming();
            benchmark::DoNotOptimize(grid->Rows());
            state.ResumeTiming();
        }
        lista->click();
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid->TextMatrix(1, 0));
    }
}

// Click to the last row read (what a sort or End waits for).
void BM_ListaTodos_Inteira(benchmark::State& state)
{
    Pesquisa p(int(state.range(0)));
    auto* lista = p.lista;
    auto* grid = p.grid;
    for (auto _ : state) {
        lista->click();
        grid->viewport()->repaint();
        benchmark::DoNotOptimize(grid->TextMatrix(grid->Rows() - 1, 0));
    }
    state.counters["rows"] = grid->Rows() - 1;
}

void BM_ConsultaSozinha(benchmark::State& state)
{
    TestContext& t = contexto(int(state.range(0)));
    for (auto _ : state) {
        const Rows rows = Produto_Prefixo(*t.ctx.Report, QString(), true);
        benchmark::DoNotOptimize(rows.count());
    }
}

void BM_PesquisaPrefixo(benchmark::State& state)
{
    TestContext& t = contexto(int(state.range(0)));
    for (auto _ : state) {
        const Rows rows =
            Produto_Prefixo(*t.ctx.Report, QStringLiteral("PORCA SEXTAVADO 9"), false);
        benchmark::DoNotOptimize(rows.count());
    }
}

void BM_QTableWidgetCelulaACelula(benchmark::State& state)
{
    TestContext& t = contexto(int(state.range(0)));
    for (auto _ : state) {
        const Rows rows = Produto_Prefixo(*t.ctx.Report, QString(), true);
        QTableWidget tabela(rows.count(), 2);
        int r = 0;
        for (const Rows::Row row : rows) {
            tabela.setItem(r, 0, new QTableWidgetItem(row.text(u"descricao")));
            tabela.setItem(r, 1, new QTableWidgetItem(row.text(u"COD_MAT")));
            ++r;
        }
        tabela.show();
        tabela.viewport()->repaint();
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_ListaTodos)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"materiais", "anterior_lendo"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaTodos_Inteira)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsultaSozinha)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaPrefixo)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTableWidgetCelulaACelula)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QApplication app(argc, argv);
    bench::Roda(argc, argv);
    contexto.Limpa();
    return 0;
}

// Filling the grid with a whole registry and showing its first page, against a
// QTableWidget filled cell by cell (what a Qt programmer would reach for).
#include "shell/Fucoes.h"
#include "shell/Grid.h"
#include "shell/Variaveis.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int RowCount = 100000;

std::vector<QStringList> materials()
{
    std::vector<QStringList> rows;
    rows.reserve(RowCount);
    for (int i = 0; i < RowCount; ++i)
        rows.push_back({QString::number(i + 1), QStringLiteral("PARAFUSO SEXTAVADO %1 MM").arg(i),
                        QStringLiteral("%1,00").arg(i % 500), QStringLiteral("UN")});
    return rows;
}

void BM_GridFillAndShow(benchmark::State& state)
{
    const auto rows = materials();
    for (auto _ : state) {
        Grid grid;
        grid.resize(800, 500);
        grid.setCols(4);
        grid.setRows(1);
        grid.setColWidth(0, 800);
        grid.setColWidth(1, 5000);
        grid.setRowsData(1, rows);
        grid.show();
        grid.repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid.TextMatrix(RowCount, 1));
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_GridFillAndShow)->Unit(benchmark::kMillisecond);

void BM_GridAddItemRowByRow(benchmark::State& state)
{
    const auto rows = materials();
    for (auto _ : state) {
        Grid grid;
        grid.setCols(4);
        grid.setRows(1);
        for (const auto& r : rows)
            grid.AddItem(r.join(u'\t'));
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_GridAddItemRowByRow)->Unit(benchmark::kMillisecond);

void BM_QTableWidgetFillAndShow(benchmark::State& state)
{
    const auto rows = materials();
    for (auto _ : state) {
        QTableWidget table(RowCount, 4);
        table.resize(800, 500);
        for (int r = 0; r < RowCount; ++r)
            for (int c = 0; c < 4; ++c)
                table.setItem(r, c, new QTableWidgetItem(rows[size_t(r)].at(c)));
        table.show();
        table.repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(table.item(RowCount - 1, 1));
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_QTableWidgetFillAndShow)->Unit(benchmark::kMillisecond);

void BM_GridSortGeneric(benchmark::State& state)
{
    const auto rows = materials();
    Grid grid;
    grid.setCols(4);
    grid.setRows(1);
    grid.setRowsData(1, rows);
    grid.setCol(2);
    bool down = false;
    for (auto _ : state) {
        grid.Sort(down ? Grid::GenericDescending : Grid::GenericAscending);
        down = !down;
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_GridSortGeneric)->Unit(benchmark::kMillisecond);

// A money column: each sort appends its hidden key column, as the screens see it.
void BM_OrdenaGridMoney(benchmark::State& state)
{
    const auto rows = materials();
    Variaveis ctx;
    for (auto _ : state) {
        state.PauseTiming();
        Grid grid;
        grid.setCols(4);
        grid.setRows(1);
        grid.setRowsData(1, rows);
        state.ResumeTiming();
        Ordena_Grid(ctx, QStringLiteral("ASEN"), grid, 2);
        benchmark::DoNotOptimize(grid.TextMatrix(1, 2));
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}
BENCHMARK(BM_OrdenaGridMoney)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

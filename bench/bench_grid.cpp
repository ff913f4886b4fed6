// Filling the grid with a whole registry and showing its first page, against a
// QTableWidget filled cell by cell (what a Qt programmer would reach for); and the
// description type-ahead per keystroke over the same number of materials.
#include "bench/support/Programa.h"
#include "data/Dialect.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/Grid.h"
#include "toolkit/TypeAhead.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

// Each group of benchmarks runs rival ways of doing one job over the same generated data, so their
// times can be compared directly. The grid group fills, appends and sorts rows from materials();
// the type-ahead group replays the texts of keystrokes() against the list of descriptions(). Data
// is built outside the timed part, and results are read back so that the work cannot be dropped.
// Registration happens at static initialization, but the widgets are created only when main runs
// the benchmarks, after QApplication exists.
constexpr int RowCount = 100000;

// Row 1234 is "1235", "PARAFUSO SEXTAVADO 1234 MM", "234,00", "UN". Column 2 has only 500 distinct
// values, so each is shared by 200 rows and the sorts meet many ties.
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
        // Data starts at row 1, below the single row set above, so the last material is at row
        // RowCount, which is the cell read back below.
        grid.setRowsData(1, rows);
        grid.show();
        // repaint() paints at once instead of waiting for the event loop, so the first page falls
        // inside the timed part.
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
        // One call per row, cells joined by tabs. The grid is never shown here, so unlike the bulk
        // fill this time holds no painting.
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
    // Sort is given only the order, so the column is chosen beforehand.
    grid.setCol(2);
    bool down = false;
    for (auto _ : state) {
        // The direction alternates because the grid is kept between iterations; repeating one
        // order would time the sorting of rows already in place.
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
        // Rebuilt untimed for each iteration, since a reused grid would gather one more key column
        // per sort. It is destroyed after timing resumes, so its destruction does count.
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

// The shared list of material descriptions as Carrega_Descricoes leaves it.
QStringList descriptions()
{
    const QStringList nomes{"PARAFUSO", "ARRUELA", "PORCA", "AÇÚCAR",
                            "CAFÉ",     "ÓLEO",    "LUVA",  "CABO"};
    const QStringList tipos{"SEXTAVADO", "LISA", "GALVANIZADO", "REFINADO", "DE LINHAÇA"};
    // The list opens with an empty entry, so it holds RowCount + 1 texts.
    QStringList lista{QString()};
    lista.reserve(RowCount + 1);
    // Since 7 and 8 share no factor, the names take turns through all eight. The falling number
    // makes each text unique: the first is "PARAFUSO SEXTAVADO 100000", the last "ARRUELA REFINADO
    // 1".
    for (int i = 0; i < RowCount; ++i)
        lista << QStringLiteral("%1 %2 %3")
                     .arg(nomes.at((i * 7) % nomes.size()), tipos.at((i / 3) % tipos.size()))
                     .arg(RowCount - i);
    return lista;
}

// Argument 0: every keystroke of typing the last description, plus a text that
// matches nothing. Argument 1: the worst case, a text that matches nothing.
QStringList keystrokes(const QStringList& lista, int64_t caso)
{
    if (caso == 1)
        return {QStringLiteral("xyz")};
    // Lower case against upper-case entries, so a match needs case folding. "arruela refinado 1"
    // gives 18 growing prefixes, and with "xyz" the cycle has 19 texts.
    const QString alvo = lista.last().toLower();
    QStringList teclas;
    for (int k = 1; k <= alvo.size(); ++k)
        teclas << alvo.left(k);
    teclas << QStringLiteral("xyz");
    return teclas;
}

void BM_TypeAheadKeystroke(benchmark::State& state)
{
    const QStringList lista = descriptions();
    const QStringList teclas = keystrokes(lista, state.range(0));
    // Indexed once outside the loop; BM_TypeAheadIndex times that cost on its own.
    const TypeAhead ta(lista);
    QLineEdit box;
    qsizetype k = 0;
    for (auto _ : state) {
        box.setText(teclas.at(k));
        benchmark::DoNotOptimize(ta.Completa(&box, false));
        // Wraps around the texts, so the reported time is a mean over short prefixes, long ones
        // and the miss.
        k = (k + 1) % teclas.size();
    }
    state.counters["entries"] = double(lista.size());
}
BENCHMARK(BM_TypeAheadKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The list walked from the top on every keystroke, as a list-box search does.
void BM_TypeAheadLinearScan(benchmark::State& state)
{
    const QStringList lista = descriptions();
    const QStringList teclas = keystrokes(lista, state.range(0));
    QLineEdit box;
    qsizetype k = 0;
    for (auto _ : state) {
        box.setText(teclas.at(k));
        const QString texto = box.text();
        for (const QString& e : lista) {
            if (e.startsWith(texto, Qt::CaseInsensitive)) {
                // setText leaves the cursor at the end, so p is the typed length. After "arr" the
                // box shows the whole entry with everything from position 3 selected, ready to be
                // typed over. Case is ignored here but accents are not.
                const int p = box.cursorPosition();
                box.setText(e);
                box.setSelection(p, int(e.size()) - p);
                break;
            }
        }
        k = (k + 1) % teclas.size();
    }
}
BENCHMARK(BM_TypeAheadLinearScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The simplest accent-aware alternative: the folded keys kept, walked from the top.
void BM_TypeAheadFoldedScan(benchmark::State& state)
{
    const QStringList lista = descriptions();
    const QStringList teclas = keystrokes(lista, state.range(0));
    // Keys are folded once before timing; each iteration folds only the typed text. No line edit
    // is involved, so this measures the search alone, while the two cases above also pay for
    // updating the box.
    std::vector<QString> chaves;
    chaves.reserve(size_t(lista.size()));
    for (const QString& e : lista)
        chaves.push_back(Dialect::searchKey(e));
    qsizetype k = 0;
    for (auto _ : state) {
        const QString chave = Dialect::searchKey(teclas.at(k));
        int achou = -1;
        for (size_t i = 0; i < chaves.size(); ++i) {
            if (chaves[i].startsWith(chave)) {
                achou = int(i);
                break;
            }
        }
        benchmark::DoNotOptimize(achou);
        k = (k + 1) % teclas.size();
    }
}
BENCHMARK(BM_TypeAheadFoldedScan)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Indexing the list again, as after every Carrega_Descricoes.
void BM_TypeAheadIndex(benchmark::State& state)
{
    const QStringList lista = descriptions();
    for (auto _ : state) {
        TypeAhead ta(lista);
        // The search sits inside the timed part, so any indexing put off until first use would be
        // counted as well.
        benchmark::DoNotOptimize(ta.find(u"CABO"));
    }
}
BENCHMARK(BM_TypeAheadIndex)->Unit(benchmark::kMillisecond);

// The list read again with the same texts, as after adding a line.
void BM_TypeAheadFollowSameList(benchmark::State& state)
{
    const QStringList lista = descriptions();
    TypeAhead ta(lista);
    for (auto _ : state) {
        state.PauseTiming();
        QStringList lida;
        lida.reserve(lista.size());
        for (const QString& e : lista)
            lida << QString(e.constData(), e.size());
        state.ResumeTiming();
        ta.follow(lida);
        benchmark::DoNotOptimize(ta.find(u"CABO"));
    }
}
BENCHMARK(BM_TypeAheadFollowSameList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QApplication app(argc, argv);
    bench::Roda(argc, argv);
    return 0;
}

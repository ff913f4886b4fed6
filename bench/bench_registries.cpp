// The search dialog's "Lista todos" over 100,000 materials: the prefix query on
// the report connection, the grid filled and coloured, and its first page shown.
// Reference: the same query alone, and the same rows pushed into a QTableWidget
// cell by cell.
#include "data/Lookups.h"
#include "registries/Frm_Pesquisa.h"
#include "support/FakeServices.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QApplication>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int MaterialCount = 100000;

// One shared data file with the materials, made once (it takes a few seconds).
TestContext& contexto()
{
    static std::unique_ptr<TestContext> t = [] {
        auto novo = std::make_unique<TestContext>();
        novo->withDatabase();
        Database& base = *novo->ctx.Base;
        Transaction tr(base);
        for (int i = 0; i < MaterialCount; ++i)
            base.Consulta_Nomeada(
                QStringLiteral("SP_INCLUI_PRODUTO"),
                {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                 {QStringLiteral("pfunc"), QStringLiteral("1")},
                 {QStringLiteral("Pdescricao"),
                  QStringLiteral("%1 SEXTAVADO %2 MM").arg(i % 2 ? "PARAFUSO" : "PORCA").arg(i)},
                 {QStringLiteral("pcategoria"), QStringLiteral("Ferragens")},
                 {QStringLiteral("punidade"), QStringLiteral("UN")},
                 {QStringLiteral("pconsumo"), false}},
                Run::Action);
        tr.commit();
        novo->ctx.Origem_Pesquisa = 2;
        return novo;
    }();
    return *t;
}

void BM_ListaTodos(benchmark::State& state)
{
    TestContext& t = contexto();
    QDialog chamador;
    Frm_Pesquisa tela(t.ctx, &chamador);
    tela.show();
    auto* lista = tela.findChild<PictureButton*>(QStringLiteral("BT_Localiza"));
    auto* grid = tela.findChild<Grid*>(QStringLiteral("msgrid"));
    for (auto _ : state) {
        lista->click();
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid->TextMatrix(grid->Rows() - 1, 0));
    }
    state.counters["rows"] = grid->Rows() - 1;
}

void BM_ConsultaSozinha(benchmark::State& state)
{
    TestContext& t = contexto();
    for (auto _ : state) {
        const Rows rows = Produto_Prefixo(*t.ctx.Report, QString(), true);
        benchmark::DoNotOptimize(rows.count());
    }
}

void BM_PesquisaPrefixo(benchmark::State& state)
{
    TestContext& t = contexto();
    for (auto _ : state) {
        const Rows rows =
            Produto_Prefixo(*t.ctx.Report, QStringLiteral("PORCA SEXTAVADO 9"), false);
        benchmark::DoNotOptimize(rows.count());
    }
}

void BM_QTableWidgetCelulaACelula(benchmark::State& state)
{
    TestContext& t = contexto();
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

BENCHMARK(BM_ListaTodos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsultaSozinha)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PesquisaPrefixo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QTableWidgetCelulaACelula)->Unit(benchmark::kMillisecond)->Iterations(3);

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

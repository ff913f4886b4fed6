// The receipt screen opened over a stored history of 1,000,000 and 3,000,000 receipt lines
// (100,000 and 300,000 invoices of 10 lines), to its invoice list's first page drawn; the same
// screen with its list read to the end; and, the peer in the same run, the list's query alone
// with its rows read whole (as the screen read them before it showed anything).
#include "bench/support/Programa.h"

#include "data/Database.h"
#include "movements/Frm_Estoque_Entrada.h"
#include "toolkit/Grid.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int LinhasPorNota = 10;

// One data file per size: a supplier, 1,000 materials and the invoices, written in bulk.
bench::Por_Tamanho contexto([](TestContext& t, int linhas) {
    Database& b = *t.ctx.Base;
    Transaction tr(b);
    b.Executa(QStringLiteral("INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, "
                             "Saldo_Base, Valor) SELECT 'Material ' || i, 'Geral', 'UN', "
                             "1000000, 1000000, 1.5 FROM (%1) s")
                  .arg(bench::Serie(1000)));
    b.Executa(QStringLiteral("INSERT INTO fornecedor (razao) VALUES ('ACME LTDA')"));
    b.Executa(QStringLiteral("INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, "
                             "valor_nota, cod_produto, quantidade, Valor_Unitario, Valor) "
                             "SELECT CAST((i - 1) / %1 + 1 AS TEXT), 1, '2026-01-01', 15, "
                             "(i - 1) % 1000 + 1, 1, 1.5, 1.5 FROM (%2) s")
                  .arg(LinhasPorNota)
                  .arg(bench::Serie(linhas)));
    b.Executa(QStringLiteral("INSERT INTO nota_entrada (nota_fiscal, cod_forne, Data_nota) "
                             "SELECT CAST(i AS TEXT), 1, '2026-01-01' FROM (%1) s")
                  .arg(bench::Serie(linhas / LinhasPorNota)));
    b.Executa(QStringLiteral("UPDATE contadores SET ProximoNumeronotafiscal = %1")
                  .arg(linhas / LinhasPorNota));
    tr.commit();
    b.Executa(QStringLiteral("ANALYZE"));
});

// range(1) 0: to the first page drawn; 1: to the list's last row read.
void BM_AbreEntrada(benchmark::State& state)
{
    TestContext& t = contexto(int(state.range(0)));
    int listadas = 0;
    for (auto _ : state) {
        Frm_Estoque_Entrada tela(t.ctx);
        tela.show();
        auto* grid = tela.findChild<Grid*>(QStringLiteral("Grid_ent"));
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
        if (state.range(1) == 1)
            listadas = grid->Rows() - 1;
        benchmark::DoNotOptimize(grid->TextMatrix(1, 0));
        state.PauseTiming();
        listadas = std::max(listadas, grid->model()->rowCount());
        state.ResumeTiming();
    }
    state.counters["rows listed"] = listadas;
}

void BM_ConsultaNotasSozinha(benchmark::State& state)
{
    TestContext& t = contexto(int(state.range(0)));
    for (auto _ : state) {
        const Rows rows = t.ctx.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_NOTA_ENTRADA"));
        benchmark::DoNotOptimize(rows.count());
    }
}

} // namespace

BENCHMARK(BM_AbreEntrada)
    ->ArgsProduct({{1000000, 3000000}, {0, 1}})
    ->ArgNames({"linhas", "inteira"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsultaNotasSozinha)
    ->Arg(1000000)
    ->Arg(3000000)
    ->ArgName("linhas")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QApplication app(argc, argv);
    bench::Roda(argc, argv);
    contexto.Limpa();
    return 0;
}

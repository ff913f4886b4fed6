// Data out and in at 100,000 rows: a list written to .xlsx (goal: under 2 s, in constant
// memory) and to .csv, beside the same bytes copied as a floor; the materials list of a
// data file exported through its report; 100,000 materials imported from CSV (goal:
// under 5 s), and the same file only checked (--dry-run).
#include "bench/support/Programa.h"
#include "exchange/ExportSource.h"
#include "exchange/Exporta.h"
#include "exchange/Importa.h"
#include "reports/ReportTable.h"
#include "reports/Reports.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

// Nothing here is independent of order: the benchmarks share one temporary folder and one database
// context, and run in the order they are registered at the bottom. The export cases pull generated
// rows through Exporta and leave lista.csv behind for the copy case. The import builds the CSV in
// memory, loads it into a new context and leaves that context open for the report case. A case
// whose input is absent skips itself with an error instead of timing nothing.
constexpr int Linhas = 100000;

// Rows made as they are read, like a cursor's: the source holds nothing.
class Gerada : public ExportSource {
public:
    // The values cell must be listed in the same order in read(), since rows carry no column
    // names.
    std::vector<ExportColumn> columns() override
    {
        return {{QStringLiteral("Código"), 700},     {QStringLiteral("Descrição"), 3800},
                {QStringLiteral("Categoria"), 2400}, {QStringLiteral("Saldo"), 900},
                {QStringLiteral("Valor"), 1200},     {QStringLiteral("Cadastro"), 1100}};
    }
    int count() override { return Linhas; }
    // Each row is computed from its index alone, so any range can be read again with the same
    // result. The range is cut at Linhas: first 99990 with n 50 gives 10 rows, and a start past
    // the end gives an empty vector.
    std::vector<std::vector<ExportCell>> read(int first, int n) override
    {
        std::vector<std::vector<ExportCell>> out;
        for (int i = first; i < std::min(Linhas, first + n); ++i) {
            ExportCell cod, saldo, valor, data;
            cod.kind = saldo.kind = ExportCell::Number;
            cod.number = i + 1;
            saldo.number = (i % 500) + 0.5;
            valor.kind = ExportCell::Money;
            // Money travels as whole cents: row 0 is 12345, that is 123.45, and each row adds one
            // cent.
            valor.cents = 12345 + i;
            data.kind = ExportCell::Date;
            // The remainder keeps dates inside 2026: row 364 is 31 December and row 365 is 1
            // January again.
            data.date = QDate(2026, 1, 1).addDays(i % 365);
            out.push_back(
                {cod,
                 ExportCell::fromText(QStringLiteral("PARAFUSO SEXTAVADO AÇO INOX %1 MM").arg(i)),
                 ExportCell::fromText(QStringLiteral("Ferragens")), saldo, valor, data});
        }
        return out;
    }
};

// Created on first use and removed with its files at program exit, so a file written by one
// benchmark is still there for a later one.
QTemporaryDir& pasta()
{
    static QTemporaryDir d;
    return d;
}

double Pico_MB()
{
    // Linux reports ru_maxrss in kilobytes, hence the division by 1024. It is the peak of the
    // whole process and never goes down.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void Exporta_Para(benchmark::State& state, const char* nome)
{
    const QString caminho = pasta().filePath(QString::fromLatin1(nome));
    const double antes = Pico_MB();
    for (auto _ : state) {
        Gerada g;
        QString erro;
        if (!Exporta(g, caminho, &erro))
            state.SkipWithError(qPrintable(erro));
    }
    state.counters["MB_arquivo"] = double(QFile(caminho).size()) / 1e6;
    // Only growth beyond the earlier peak shows here, so a case that runs after a hungrier one can
    // read 0.
    state.counters["MB_pico_a_mais"] = Pico_MB() - antes;
}

void BM_Xlsx(benchmark::State& state)
{
    Exporta_Para(state, "lista.xlsx");
}
void BM_Csv(benchmark::State& state)
{
    Exporta_Para(state, "lista.csv");
}

// The floor: the CSV's bytes copied to a new file.
void BM_CopiaDoCsv(benchmark::State& state)
{
    QFile f(pasta().filePath(QStringLiteral("lista.csv")));
    if (!f.open(QIODevice::ReadOnly)) {
        state.SkipWithError("run BM_Csv first");
        return;
    }
    // Read before the loop, so the timed part is only creating, writing and closing the copy.
    const QByteArray b = f.readAll();
    for (auto _ : state) {
        QFile o(pasta().filePath(QStringLiteral("copia.csv")));
        o.open(QIODevice::WriteOnly);
        o.write(b);
    }
}

// Holds the context of the latest import iteration; empty until one has run.
std::unique_ptr<TestContext>& contexto()
{
    static std::unique_ptr<TestContext> t;
    return t;
}

// Description and internal code differ on every row. Row 1234 has balance 234,5 (1234 % 500),
// value 70,90 (1234 % 97) and code 7890000001234, the index padded to ten digits after 789.
QByteArray Materiais_Csv()
{
    QByteArray csv = "descricao;categoria;unidade;saldo_atual;saldo_min;valor;codigo_interno\n";
    for (int i = 0; i < Linhas; ++i)
        csv +=
            QStringLiteral("PARAFUSO SEXTAVADO AÇO INOX %1 MM;Ferragens;UN;%2,5;10;%3,90;789%4\n")
                .arg(i)
                .arg(i % 500)
                .arg(i % 97)
                .arg(i, 10, 10, QChar(u'0'))
                .toUtf8();
    return csv;
}

void Importa_Materiais(benchmark::State& state, bool dryRun)
{
    const QByteArray csv = Materiais_Csv();
    for (auto _ : state) {
        state.PauseTiming();
        // A new context for every iteration, untimed, so no import meets the rows of the one
        // before. The assignment also destroys the previous context.
        contexto() = std::make_unique<TestContext>();
        contexto()->withDatabase();
        Database& b = *contexto()->ctx.Base;
        // Every CSV row names the category Ferragens and the unit UN, so both are registered
        // before the import starts.
        b.Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                           {{QStringLiteral("Pdescricao"), QStringLiteral("Ferragens")}},
                           Run::Action);
        b.Executa(QStringLiteral("INSERT INTO UNIDADE (unidade) VALUES ('UN')"));
        state.ResumeTiming();
        const ImportReport r = Importa(b, ImportKind::Materiais, csv,
                                       {QDate(2026, 12, 26), QStringLiteral("1"), dryRun});
        // A time counts only if all 100,000 rows were accepted, in a dry run too; a partial import
        // would look faster than it is.
        if (!r.ok() || r.accepted() != Linhas)
            state.SkipWithError("import refused");
    }
    state.counters["linhas_por_s"] = benchmark::Counter(double(Linhas) * double(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}

void BM_ImportaMateriais(benchmark::State& state)
{
    Importa_Materiais(state, false);
}
void BM_ConfereMateriais(benchmark::State& state)
{
    Importa_Materiais(state, true);
}

// The materials list of the data file just imported, through its report, to .xlsx.
void BM_RelatorioProdutosXlsx(benchmark::State& state)
{
    if (!contexto() || !contexto()->ctx.Report) {
        state.SkipWithError("run BM_ImportaMateriais first");
        return;
    }
    const QString caminho = pasta().filePath(QStringLiteral("produtos.xlsx"));
    for (auto _ : state) {
        // Built inside the loop, so running the report is timed together with writing the file.
        ReportTable t(Relatorio_Produtos(*contexto()->ctx.Report));
        QString erro;
        if (!Exporta(t, caminho, &erro))
            state.SkipWithError(qPrintable(erro));
    }
}

} // namespace

BENCHMARK(BM_Xlsx)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Csv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopiaDoCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
// This order matters: the report reads the context left by the real import, and the check must
// come after it because it replaces that context with one where the rows were only checked.
BENCHMARK(BM_ImportaMateriais)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RelatorioProdutosXlsx)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ConfereMateriais)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QGuiApplication app(argc, argv);
    bench::Roda(argc, argv);
    // The context is a function static and would otherwise outlive app, so it is destroyed here
    // while the application object still exists.
    contexto().reset();
    return 0;
}

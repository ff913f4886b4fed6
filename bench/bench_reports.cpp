// The materials list of 10,000 and 100,000 materials laid out and written to PDF
// through the report engine (goals: 100,000 in under 4 s, peak memory under 64 MB), beside
// its peers in the same run: the query alone, the same rows written as plain text, the layout
// alone, the preview's first and last pages and pdftotext reading the same file back; and the
// list's rows read in blocks at 100,000 and 1,000,000 materials (goal: linear).
#include "bench/support/Programa.h"
#include "reports/ReportDocument.h"
#include "reports/ReportLayout.h"
#include "reports/Reports.h"
#include "support/TestData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <utility>

namespace {

bench::Por_Tamanho feitos([](TestContext& t, int materiais) {
    Database& b = *t.ctx.Base;
    Transaction tr(b);
    for (int i = 0; i < materiais; ++i)
        b.Consulta_Nomeada(
            QStringLiteral("SP_INCLUI_PRODUTO"),
            {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
             {QStringLiteral("pfunc"), QStringLiteral("1")},
             {QStringLiteral("Pdescricao"), QStringLiteral("%1 SEXTAVADO AÇO INOX %2 MM")
                                                .arg(i % 2 ? "PARAFUSO" : "PORCA")
                                                .arg(i)},
             {QStringLiteral("pcategoria"), QStringLiteral("Ferragens")},
             {QStringLiteral("punidade"), QStringLiteral("UN")},
             {QStringLiteral("pSaldo_Atual"), QString::number(i % 500) + QStringLiteral(",5")},
             {QStringLiteral("pSaldo_Min"), QStringLiteral("10")}},
            Run::Action);
    tr.commit();
});

Database& base(int materiais)
{
    return *feitos(materiais).ctx.Report;
}

// Materials made in one statement, for the sizes too large to save one at a time.
void enche(Database& b, int materiais)
{
    const bool postgres = b.engine() == Engine::PostgreSQL;
    b.Executa(QStringLiteral("INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, "
                             "Saldo_Min) SELECT CASE i % 2 WHEN 1 THEN 'PARAFUSO' ELSE 'PORCA' "
                             "END || ' SEXTAVADO AÇO INOX ' || i || ' MM', 'Ferragens', 'UN', "
                             "i % 500 + 0.5, 10 FROM (%1) AS s")
                  .arg(bench::Serie(materiais, postgres)));
    if (postgres)
        b.Executa(QStringLiteral("ANALYZE"));
}

bench::Por_Tamanho emMassa([](TestContext& t, int materiais) { enche(*t.ctx.Base, materiais); });

// The same on PostgreSQL when the run has its server (TARVO_PG_URL); null without one.
std::map<int, std::unique_ptr<Database>> noServidor;
Database* postgres(int materiais)
{
    std::unique_ptr<Database>& b = noServidor[materiais];
    if (!b && !Servidor_Postgres().isEmpty()) {
        b = Database::open(Cria_Base_Postgres(QStringLiteral("bench_relatorios_") +
                                              QUuid::createUuid().toString(QUuid::Id128)));
        enche(*b, materiais);
    }
    return b.get();
}

// The materials made in one statement, on SQLite or on PostgreSQL; null (the benchmark skipped)
// when the run has no server.
Database* emMassaEm(benchmark::State& state, int materiais, bool noPostgres)
{
    Database* b = noPostgres ? postgres(materiais) : emMassa(materiais).ctx.Report.get();
    if (!b)
        state.SkipWithError("no PostgreSQL server (TARVO_PG_URL)");
    return b;
}

QTemporaryDir& pasta()
{
    static QTemporaryDir d;
    return d;
}

// BENCH_REPORTS_DIR keeps the PDFs there, to compare one build's output with another's.
QString arquivo(int materiais)
{
    const QString nome = QStringLiteral("materiais-%1.pdf").arg(materiais);
    const QString guarda = qEnvironmentVariable("BENCH_REPORTS_DIR");
    return guarda.isEmpty() ? pasta().filePath(nome) : QDir(guarda).filePath(nome);
}

// The peak once the PDF of 100,000 is written, before the larger sizes are made.
double picoDoPdf = 0;

double picoMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

void BM_EscrevePdf(benchmark::State& state)
{
    const int n = int(state.range(0));
    Database& b = base(n);
    int paginas = 0;
    for (auto _ : state) {
        ReportDocument doc(Relatorio_Produtos(b), QDate(2026, 12, 22));
        QString erro;
        if (!doc.writePdf(arquivo(n), &erro))
            state.SkipWithError(qPrintable(erro));
        paginas = doc.pageCount();
    }
    state.counters["pages"] = paginas;
    state.counters["peak_MB"] = picoMb();
    if (n == 100000)
        picoDoPdf = picoMb();
    state.counters["pdf_MB"] = QFileInfo(arquivo(n)).size() / 1e6;
}

// Every row of the report's query, read in the blocks the PDF reads them in: with the cursor kept
// open (the query alone) and let go after every block, as the PDF does so that other
// workstations may write meanwhile.
void BM_SoConsulta(benchmark::State& state)
{
    const int n = int(state.range(0));
    const bool solta = state.range(1) != 0;
    Database& b = base(n);
    for (auto _ : state) {
        PreparedReport r = Relatorio_Produtos(b);
        size_t linhas = 0;
        for (int first = 0, total = r.data->count(); first < total; first += 2000) {
            linhas += r.data->read(first, 2000).size();
            if (solta)
                r.data->release();
        }
        r.data->release();
        benchmark::DoNotOptimize(linhas);
    }
}

// Every row of the materials list read as the PDF reads it, a block at a time and let go after
// each, at 100,000 and 1,000,000 materials: linear in the rows (the rows are copied once, and a
// block is read from the copy by its position). Its peer (cursor:1): the report's query stepped
// through once on one cursor, every value read.
void BM_LeBlocos(benchmark::State& state)
{
    const int n = int(state.range(0));
    Database* dados = emMassaEm(state, n, state.range(1) != 0);
    if (!dados)
        return;
    Database& b = *dados;
    const Database::BoundQuery consulta = b.boundQuery(QStringLiteral("Sp_Produto_Ordenado"));
    size_t linhas = 0;
    for (auto _ : state) {
        linhas = 0;
        if (state.range(2)) {
            QSqlQuery q(b.connection());
            q.setForwardOnly(true);
            q.exec(consulta.sql);
            for (; q.next(); ++linhas)
                for (int i = 0; i < 6; ++i)
                    benchmark::DoNotOptimize(q.value(i));
            continue;
        }
        PreparedReport r = Relatorio_Produtos(b);
        for (int first = 0, total = r.data->count(); first < total; first += 2000) {
            linhas += r.data->read(first, 2000).size();
            r.data->release();
        }
    }
    if (linhas != size_t(n))
        state.SkipWithError("rows missing");
}

// The same rows, their fields as the report prints them, written to a plain text file.
void BM_MesmasLinhasEmTexto(benchmark::State& state)
{
    const int n = int(state.range(0));
    Database& b = base(n);
    for (auto _ : state) {
        PreparedReport r = Relatorio_Produtos(b);
        std::vector<std::pair<qsizetype, ReportElement::Format>> campos;
        const QStringList nomes = r.data->fields();
        for (const ReportElement& e : r.definition.detail.elements)
            campos.emplace_back(nomes.indexOf(e.text), e.format);
        QSaveFile arquivo(pasta().filePath(QStringLiteral("materiais-%1.txt").arg(n)));
        arquivo.open(QIODevice::WriteOnly);
        QTextStream out(&arquivo);
        for (int first = 0, total = r.data->count(); first < total; first += 2000)
            for (const QVariantList& linha : r.data->read(first, 2000)) {
                for (const auto& [i, formato] : campos)
                    out << ReportLayout::valueText(linha.value(i), formato) << u'\t';
                out << u'\n';
            }
        r.data->release();
        out.flush();
        arquivo.commit();
    }
}

void BM_SoLayout(benchmark::State& state)
{
    const int n = int(state.range(0));
    Database& b = base(n);
    for (auto _ : state) {
        ReportDocument doc(Relatorio_Produtos(b), QDate(2026, 12, 22));
        size_t textos = 0;
        for (int i = 0; i < doc.pageCount(); ++i)
            textos += doc.page(i).texts.size();
        doc.release();
        benchmark::DoNotOptimize(textos);
    }
}

// The preview as a user opens it: the report counted and paginated, its first page laid out and
// painted at 100 %, then its last page.
void BM_Previa(benchmark::State& state)
{
    const int n = int(state.range(0));
    Database& b = base(n);
    for (auto _ : state) {
        ReportDocument doc(Relatorio_Produtos(b), QDate(2026, 12, 22));
        const double s = 96.0 / 1440.0;
        const QSizeF papel = ReportDocument::pageLayout(doc.definition()).fullRect().size() * 20.0;
        QImage folha((papel * s).toSize(), QImage::Format_ARGB32_Premultiplied);
        for (const int i : {0, doc.pageCount() - 1}) {
            folha.fill(Qt::white);
            QPainter p(&folha);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(s * doc.fit(), s * doc.fit());
            ReportDocument::paint(p, doc.page(i));
            doc.release();
        }
        benchmark::DoNotOptimize(folha.constBits());
    }
}

// The preview's first page as a user waits for it (its rows copied and the rows counted, the page
// laid out),
// at 100,000 and 1,000,000 materials, on either engine.
void BM_PrimeiraPagina(benchmark::State& state)
{
    Database* b = emMassaEm(state, int(state.range(0)), state.range(1) != 0);
    if (!b)
        return;
    double resto = 0;
    double fecha = 0;
    for (auto _ : state) {
        auto doc = std::make_unique<ReportDocument>(Relatorio_Produtos(*b), QDate(2026, 12, 22));
        benchmark::DoNotOptimize(doc->page(0).texts.size());
        // What follows the page on screen, timed apart: the rest of the rows copied, then the copy
        // let go of as the preview closes.
        state.PauseTiming();
        QElapsedTimer relogio;
        relogio.start();
        doc->release();
        resto = double(relogio.nsecsElapsed()) / 1e6;
        relogio.start();
        doc.reset();
        fecha = double(relogio.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["rest_ms"] = resto;
    state.counters["close_ms"] = fecha;
}

// The PDF (previa:0) and the preview's first and last pages (previa:1) of the same report on
// PostgreSQL.
void BM_Postgres(benchmark::State& state)
{
    const int n = int(state.range(0));
    Database* b = emMassaEm(state, n, true);
    if (!b)
        return;
    for (auto _ : state) {
        ReportDocument doc(Relatorio_Produtos(*b), QDate(2026, 12, 22));
        QString erro;
        if (state.range(1) == 0) {
            if (!doc.writePdf(pasta().filePath(QStringLiteral("postgres-%1.pdf").arg(n)), &erro))
                state.SkipWithError(qPrintable(erro));
            continue;
        }
        for (const int i : {0, doc.pageCount() - 1}) {
            benchmark::DoNotOptimize(doc.page(i).texts.size());
            doc.release();
        }
    }
}

void BM_PdftotextLeMesmoArquivo(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (!QFileInfo::exists(arquivo(n))) {
        state.SkipWithError("run BM_EscrevePdf first");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), arquivo(n), QStringLiteral("/dev/null")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            state.SkipWithError("pdftotext failed");
    }
}

} // namespace

BENCHMARK(BM_EscrevePdf)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SoConsulta)
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"", "solta"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_LeBlocos)
    ->ArgsProduct({{100000, 1000000}, {0, 1}, {0, 1}})
    ->ArgNames({"", "postgres", "cursor"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_MesmasLinhasEmTexto)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SoLayout)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Previa)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrimeiraPagina)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->ArgNames({"", "postgres"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Postgres)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->ArgNames({"", "previa"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PdftotextLeMesmoArquivo)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::Coleta coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    // The 100,000-material PDF beside its peers in this run.
    const auto ms = [&](const std::string& nome) { return coleta.tempo(nome + "/iterations:1"); };
    if (const double pdf = ms("BM_EscrevePdf/100000"); pdf >= 0) {
        std::printf("PDF of 100,000 materials %.0f ms (goal: under 4000 ms, %s), peak memory "
                    "%.0f MB (goal: under 64 MB, %s)\n",
                    pdf, bench::Meta(pdf < 4000), picoDoPdf, bench::Meta(picoDoPdf < 64));
        for (const auto& [peer, nome] :
             {std::pair("the query alone", "BM_SoConsulta/100000/solta:0"),
              std::pair("the query as the PDF reads it", "BM_SoConsulta/100000/solta:1"),
              std::pair("the same rows as plain text", "BM_MesmasLinhasEmTexto/100000"),
              std::pair("the PDF of 10,000 materials", "BM_EscrevePdf/10000")})
            if (const double t = ms(nome); t >= 0)
                std::printf("  %-30s %6.0f ms, the PDF %.1f times that\n", peer, t, pdf / t);
    }
    for (const char* motor : {"0", "1"}) {
        const auto nome = [&](const char* n, const char* cursor) {
            return std::string("BM_LeBlocos/") + n + "/postgres:" + motor + "/cursor:" + cursor;
        };
        const double um = ms(nome("100000", "0"));
        const double dez = ms(nome("1000000", "0"));
        if (um <= 0 || dez < 0)
            continue;
        std::printf("The list's rows in blocks on %s: 1,000,000 materials %.0f ms, %.1f times "
                    "100,000 (goal: linear, at most 15 times; %s)\n",
                    *motor == '1' ? "PostgreSQL" : "SQLite", dez, dez / um,
                    bench::Meta(dez / um <= 15));
        for (const char* n : {"100000", "1000000"})
            if (const double blocos = ms(nome(n, "0")), cursor = ms(nome(n, "1"));
                blocos >= 0 && cursor > 0)
                std::printf("  at %7s: %.1f times the query stepped through once (%.0f ms)\n", n,
                            blocos / cursor, cursor);
    }
    benchmark::Shutdown();
    feitos.Limpa();
    emMassa.Limpa();
    noServidor.clear();
    return 0;
}

// Data hot paths at the sizes of a large installation, side by side in one run:
//  - prefix search over 100,000 and 1,000,000 materials (one search per iteration),
//    against the same LIKE without the search index; the plan must use the index;
//  - saving a 1,000-line receipt (its number, 1,000 lines, 1,000 balance updates) in
//    one transaction, against the same work committing every statement, and against
//    bare prepared statements (the floor).
// On SQLite and, when its server runs (TARVO_PG_URL), on PostgreSQL. A summary with
// the goals follows the table; the run fails if a search plan does not use the index.
// The search without the index folds case the plain way (upper on both sides), so it
// finds the same rows on both engines by reading every one.
#include "bench/support/Programa.h"
#include "support/TestData.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Numbering.h"
#include "data/Stock.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int Linhas = 1000;
constexpr double MetaBuscaMs = 2.0;
constexpr double MetaRecebimentoMs = 50.0;
constexpr double MetaRazao = 20.0;

// One data file filled once with `materiais` materials: SQLite, or PostgreSQL.
class Fixture {
public:
    Fixture(bool postgres, int materiais) : postgres_(postgres)
    {
        if (postgres) {
            const QString alvo = Cria_Base_Postgres(QStringLiteral("bench_") +
                                                    QUuid::createUuid().toString(QUuid::Id128));
            base_ = Database::open(alvo);
        } else {
            base_ = Abre_Base_Teste(Cria_Base_Teste(dir_.path()));
        }
        Transaction t(*base_);
        base_->Executa(
            QStringLiteral(
                "INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, Valor) "
                "SELECT CASE i % 5 WHEN 0 THEN 'Parafuso ' WHEN 1 THEN 'Porca ' WHEN 2 THEN "
                "'Arruela ' "
                "WHEN 3 THEN 'Lâmpada ' ELSE 'Cabo ' END || i, 'Geral', 'UN', 1000000, 1.5 FROM "
                "(%1) s")
                .arg(bench::Serie(materiais, postgres)));
        t.commit();
        base_->Executa(QStringLiteral("ANALYZE"));
    }
    Database& base() { return *base_; }
    bool postgres() const { return postgres_; }

private:
    QTemporaryDir dir_;
    bool postgres_;
    std::unique_ptr<Database> base_;
};

// Searches as a user types them; each finds a handful of rows at either size.
const QStringList& prefixos()
{
    static const QStringList p = {QStringLiteral("lâmpada 9999"), QStringLiteral("PARAFUSO 1234"),
                                  QStringLiteral("arruela 777")};
    return p;
}

// Prints the plan of the indexed prefix search once; false when it does not use the index.
// SQLite plans the statement as the program runs it, with the pattern bound; PostgreSQL
// cannot prepare an EXPLAIN, so it gets the same constant pattern written in.
bool planoUsaIndice(Fixture& f, const char* nome)
{
    QSqlQuery q(f.base().connection());
    const QString busca =
        QStringLiteral("SELECT descricao, COD_MAT FROM produtos WHERE descricao_chave LIKE %1 "
                       "ORDER BY descricao_chave, COD_MAT");
    bool executou = false;
    if (f.postgres()) {
        executou = q.exec(QStringLiteral("EXPLAIN ") + busca.arg(u"'PARAFUSO 1234%'"));
    } else {
        q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + busca.arg(u"?"));
        q.addBindValue(QStringLiteral("PARAFUSO 1234%"));
        executou = q.exec();
    }
    QString plano;
    while (executou && q.next())
        plano += q.value(f.postgres() ? 0 : 3).toString() + u'\n';
    std::printf("%s plan of the prefix search:\n%s", nome, qPrintable(plano));
    // A walk of the whole index for the ORDER BY names it too: the prefix must bound it.
    const bool ok = plano.contains(u"produtos_descricao_chave") &&
                    plano.contains(f.postgres() ? u"Index Cond" : u"SEARCH produtos");
    if (!ok)
        std::fprintf(stderr, "FAILED: the %s prefix search does not use its index\n", nome);
    return ok;
}

void BM_PrefixoComIndice(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    size_t linhas = 0;
    qsizetype i = 0;
    for (auto _ : state)
        linhas += size_t(Produto_Prefixo(base, prefixos()[i++ % prefixos().size()], true).count());
    state.counters["rows/search"] = double(linhas) / double(state.iterations());
}

void BM_PrefixoSemIndice(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    size_t linhas = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QString p = prefixos()[i++ % prefixos().size()] + u'%';
        linhas += size_t(
            base.Abre_Consulta(
                    QStringLiteral("SELECT descricao, COD_MAT FROM produtos "
                                   "WHERE upper(descricao) LIKE upper(:p) ORDER BY descricao"),
                    {{QStringLiteral("p"), p}})
                .count());
    }
    state.counters["rows/search"] = double(linhas) / double(state.iterations());
}

// The lines of one receipt, as the screen hands them over (texts).
void linhasDoRecebimento(Database& base, int numero)
{
    const QString nota = QString::number(numero);
    for (int l = 1; l <= Linhas; ++l) {
        const QString cod = QString::number(l);
        base.Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_INC"),
                              {{QStringLiteral("pnota_fiscal"), nota},
                               {QStringLiteral("PData_Nota"), QStringLiteral("22/12/2026")},
                               {QStringLiteral("PValor_Nota"), QStringLiteral("1.500,00")},
                               {QStringLiteral("PCod_produto"), cod},
                               {QStringLiteral("PQUANTIDADE"), QStringLiteral("1,5")},
                               {QStringLiteral("PValor_Unitario"), QStringLiteral("1,00")},
                               {QStringLiteral("pvalor"), QStringLiteral("1,50")}},
                              Run::Action);
        Soma_Saldo(base, cod, Quantity::parse(u"1,5").value(), {Lancamento::Entrada});
    }
}

// Each iteration's receipt is removed untimed, so every save sees the same table.
void apagaRecebimento(Database& base, int numero)
{
    base.Executa(QStringLiteral("DELETE FROM estoque_entrada WHERE nota_fiscal = :n"),
                 {{QStringLiteral("n"), QString::number(numero)}});
}

void BM_Recebimento1000Linhas(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    for (auto _ : state) {
        Transaction t(base);
        const int numero = Proximo_Numero(base, Documento::NotaFiscal);
        linhasDoRecebimento(base, numero);
        t.commit();
        state.PauseTiming();
        apagaRecebimento(base, numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// The same work with no transaction around it: every statement is its own commit.
void BM_Recebimento1000Linhas_CommitPorComando(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    for (auto _ : state) {
        const int numero = Proximo_Numero(base, Documento::NotaFiscal);
        linhasDoRecebimento(base, numero);
        state.PauseTiming();
        apagaRecebimento(base, numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// The floor: the same rows through two statements prepared once, values already typed.
void BM_Recebimento1000Linhas_Direto(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    QSqlDatabase db = base.connection();
    for (auto _ : state) {
        Transaction t(base);
        const int numero = Proximo_Numero(base, Documento::NotaFiscal);
        QSqlQuery linha(db);
        linha.prepare(QStringLiteral(
            "INSERT INTO estoque_entrada (nota_fiscal, Data_nota, valor_nota, cod_produto, "
            "quantidade, Valor_Unitario, Valor) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QSqlQuery saldo(db);
        saldo.prepare(QStringLiteral(
            "UPDATE produtos SET Saldo_Atual = COALESCE(Saldo_Atual, 0) + ? WHERE COD_MAT = ?"));
        const QString nota = QString::number(numero);
        for (int l = 1; l <= Linhas; ++l) {
            linha.addBindValue(nota);
            linha.addBindValue(QDate(2026, 12, 22));
            linha.addBindValue(1500.0);
            linha.addBindValue(l);
            linha.addBindValue(1.5);
            linha.addBindValue(1.0);
            linha.addBindValue(1.5);
            linha.exec();
            saldo.addBindValue(1.5);
            saldo.addBindValue(l);
            saldo.exec();
        }
        t.commit();
        state.PauseTiming();
        apagaRecebimento(base, numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// The goals are SQLite's; PostgreSQL's figures are shown beside them. The test server
// runs with synchronous_commit off, so there a commit costs about nothing.
void resumo(const bench::Coleta& c, const std::string& motor,
            const std::vector<std::string>& tamanhos, bool metas)
{
    auto tempo = [&](const std::string& nome) { return c.tempo(motor + "/" + nome); };
    auto meta = [metas](bool ok) { return metas ? bench::Meta(ok) : "no goal here"; };
    bool algum = false;
    for (const std::string& n : tamanhos) {
        const double com = tempo("PrefixoComIndice/" + n);
        const double sem = tempo("PrefixoSemIndice/" + n);
        if (com < 0)
            continue;
        if (!algum)
            std::printf("\n%s\n", motor.c_str());
        algum = true;
        std::printf("  prefix search, %9s materials: %8.3f ms a search with the index "
                    "(%8.3f without)  [< %.0f ms: %s]\n",
                    n.c_str(), com, sem, MetaBuscaMs, meta(com < MetaBuscaMs));
    }
    const double um = tempo("Recebimento1000Linhas");
    const double cada = tempo("Recebimento1000Linhas_CommitPorComando");
    const double direto = tempo("Recebimento1000Linhas_Direto");
    if (um <= 0 || cada < 0)
        return;
    std::printf("  1,000-line receipt: %8.2f ms in one transaction, %9.2f ms committing "
                "every statement (%.1fx faster), floor %.2f ms  [< %.0f ms and >= %.0fx: %s]\n",
                um, cada, cada / um, direto, MetaRecebimentoMs, MetaRazao,
                meta(um < MetaRecebimentoMs && cada / um >= MetaRazao));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    struct Alvo {
        std::string motor;
        std::string tamanho;
        std::unique_ptr<Fixture> fixture;
    };
    std::vector<Alvo> alvos;
    alvos.push_back({"SQLite", "100000", std::make_unique<Fixture>(false, 100000)});
    alvos.push_back({"SQLite", "1000000", std::make_unique<Fixture>(false, 1000000)});
    if (!Servidor_Postgres().isEmpty())
        alvos.push_back({"PostgreSQL", "100000", std::make_unique<Fixture>(true, 100000)});

    bool planos = true;
    for (const Alvo& a : alvos)
        planos = planoUsaIndice(*a.fixture, (a.motor + " " + a.tamanho).c_str()) && planos;
    if (!planos)
        return 1;

    for (const Alvo& a : alvos) {
        for (auto [nome, fn] : {std::pair{"PrefixoComIndice", &BM_PrefixoComIndice},
                                std::pair{"PrefixoSemIndice", &BM_PrefixoSemIndice}})
            benchmark::RegisterBenchmark((a.motor + "/" + nome + "/" + a.tamanho).c_str(), fn,
                                         a.fixture.get())
                ->Unit(benchmark::kMillisecond);
    }
    // The receipt is saved on the smaller file of each engine.
    for (const Alvo& a : alvos) {
        if (a.tamanho != "100000")
            continue;
        for (auto [nome, fn] :
             {std::pair{"Recebimento1000Linhas", &BM_Recebimento1000Linhas},
              std::pair{"Recebimento1000Linhas_CommitPorComando",
                        &BM_Recebimento1000Linhas_CommitPorComando},
              std::pair{"Recebimento1000Linhas_Direto", &BM_Recebimento1000Linhas_Direto}})
            benchmark::RegisterBenchmark((a.motor + "/" + nome).c_str(), fn, a.fixture.get())
                ->Unit(benchmark::kMillisecond);
    }
    bench::Coleta coleta;
    bench::Roda(argc, argv, &coleta);
    resumo(coleta, "SQLite", {"100000", "1000000"}, true);
    resumo(coleta, "PostgreSQL", {"100000"}, false);
    return 0;
}

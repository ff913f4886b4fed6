// Data hot paths at the sizes of a large installation: prefix search over 100,000
// materials (against the same LIKE without the search index), and saving a document
// of 1,000 lines in one transaction (against bare prepared statements); on SQLite and,
// when its server runs, on PostgreSQL.
#include "support/TestData.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Numbering.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

constexpr int Materiais = 100000;
constexpr int Linhas = 1000;

// One data file for the whole run, filled once: SQLite, or PostgreSQL when the test
// server (or TARVO_PG_URL) is there.
class Fixture {
public:
    explicit Fixture(bool postgres)
    {
        if (postgres) {
            const QString alvo = Cria_Base_Postgres(QStringLiteral("bench_") +
                                                    QUuid::createUuid().toString(QUuid::Id128));
            base_ = Database::open(alvo);
        } else {
            base_ = Abre_Base_Teste(Cria_Base_Teste(dir_.path()));
        }
        const QString serie =
            postgres ? QStringLiteral("SELECT i FROM generate_series(1, %1) AS n(i)")
                     : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < %1) SELECT i FROM n");
        Transaction t(*base_);
        base_->Executa(
            QStringLiteral(
                "INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, Valor) "
                "SELECT CASE i % 5 WHEN 0 THEN 'Parafuso ' WHEN 1 THEN 'Porca ' WHEN 2 THEN "
                "'Arruela ' "
                "WHEN 3 THEN 'Lâmpada ' ELSE 'Cabo ' END || i, 'Geral', 'UN', 1000000, 1.5 FROM "
                "(%1) s")
                .arg(serie.arg(Materiais)));
        t.commit();
        if (postgres)
            base_->Executa(QStringLiteral("ANALYZE produtos"));
    }
    Database& base() { return *base_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<Database> base_;
};

void BM_PrefixoComIndice(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    const QStringList prefixos = {QStringLiteral("lâmpada 9999"), QStringLiteral("PARAFUSO 12"),
                                  QStringLiteral("arruela 5")};
    size_t linhas = 0;
    for (auto _ : state) {
        for (const QString& p : prefixos)
            linhas += size_t(Produto_Prefixo(base, p, true).count());
    }
    state.counters["rows/iter"] = double(linhas) / double(state.iterations());
}

void BM_PrefixoSemIndice(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    const QStringList prefixos = {QStringLiteral("Lâmpada 9999%"), QStringLiteral("Parafuso 12%"),
                                  QStringLiteral("Arruela 5%")};
    size_t linhas = 0;
    for (auto _ : state) {
        for (const QString& p : prefixos)
            linhas += size_t(
                base.Abre_Consulta(QStringLiteral("SELECT descricao, COD_MAT FROM produtos "
                                                  "WHERE descricao LIKE :p ORDER BY descricao"),
                                   {{QStringLiteral("p"), p}})
                    .count());
    }
    state.counters["rows/iter"] = double(linhas) / double(state.iterations());
}

void BM_SalvaDocumento1000Linhas(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    for (auto _ : state) {
        Transaction t(base);
        const int numero = Proximo_Numero(base, Documento::Movimento);
        for (int l = Linhas; l >= 1; --l) {
            const QString cod = QString::number(l);
            base.Consulta_Nomeada(QStringLiteral("SP_Movimento_inc"),
                                  {{QStringLiteral("PID"), QString::number(numero)},
                                   {QStringLiteral("pRetirado_por_ID"), QStringLiteral("1001")},
                                   {QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                                   {QStringLiteral("pCod_Mat_ID"), cod},
                                   {QStringLiteral("pqtd"), QStringLiteral("1,5")}},
                                  Run::Action);
            Subtrai_Saldo(base, cod, QStringLiteral("1,5"));
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// The floor: the same rows through two statements prepared once, values already typed.
void BM_SalvaDocumento1000Linhas_Direto(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    QSqlDatabase db = base.connection();
    for (auto _ : state) {
        Transaction t(base);
        const int numero = Proximo_Numero(base, Documento::Movimento);
        QSqlQuery linha(db);
        linha.prepare(QStringLiteral(
            "INSERT INTO movimento (id, Retirado_por_ID, Data, Cod_Mat_ID, qtd, devolvido) "
            "VALUES (?, ?, ?, ?, ?, FALSE)"));
        QSqlQuery saldo(db);
        saldo.prepare(QStringLiteral(
            "UPDATE produtos SET Saldo_Atual = COALESCE(Saldo_Atual, 0) - ? WHERE COD_MAT = ?"));
        for (int l = Linhas; l >= 1; --l) {
            linha.addBindValue(numero);
            linha.addBindValue(1001);
            linha.addBindValue(QDate(2026, 12, 22));
            linha.addBindValue(l);
            linha.addBindValue(1.5);
            linha.exec();
            saldo.addBindValue(1.5);
            saldo.addBindValue(l);
            saldo.exec();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Fixture sqlite(false);
    std::unique_ptr<Fixture> postgres;
    if (!Servidor_Postgres().isEmpty())
        postgres = std::make_unique<Fixture>(true);
    for (auto [name, fn] :
         {std::pair{"PrefixoComIndice", &BM_PrefixoComIndice},
          std::pair{"PrefixoSemIndice", &BM_PrefixoSemIndice},
          std::pair{"SalvaDocumento1000Linhas", &BM_SalvaDocumento1000Linhas},
          std::pair{"SalvaDocumento1000Linhas_Direto", &BM_SalvaDocumento1000Linhas_Direto}}) {
        benchmark::RegisterBenchmark((std::string("SQLite/") + name).c_str(), fn, &sqlite)
            ->Unit(benchmark::kMillisecond);
        if (postgres)
            benchmark::RegisterBenchmark((std::string("PostgreSQL/") + name).c_str(), fn,
                                         postgres.get())
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

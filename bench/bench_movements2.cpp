// A 1,000-line purchase order and a 1,000-line internal request through their screens'
// save steps (one transaction: the number, 1,000 rows; a re-saved request compares its
// stored lines and updates them), against the same work committing every statement;
// and each called back through its screen (the lookup by number, the lines model and
// the grid filled). On SQLite and, when its server runs (TARVO_PG_URL), on PostgreSQL.
// A summary with the goals (SQLite, under 50 ms each) follows the table.
#include "bench/support/Documentos.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include "data/Database.h"
#include "data/Numbering.h"
#include "movements/Frm_Pedido_Material.h"
#include "movements/Frm_Solicitacao_Interna.h"
#include "movements/OrderSave.h"
#include "movements/RequestSave.h"
#include "rotex/Rotex_Text.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/Grid.h"

#include <QApplication>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

constexpr int Linhas = 1000;
constexpr double MetaMs = 50.0;

// A data file with 1,000 materials, one employee and one supplier, and a screen context.
class Fixture {
public:
    explicit Fixture(bool postgres)
    {
        if (postgres) {
            t_.ctx.Base = Database::open(Cria_Base_Postgres(
                QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128)));
        } else {
            t_.withDatabase();
        }
        Database& b = *t_.ctx.Base;
        Transaction tr(b);
        b.Executa(QStringLiteral("INSERT INTO produtos (descricao, Categoria, unidade, "
                                 "Saldo_Atual, Valor) SELECT 'Material ' || i, 'Geral', 'UN', "
                                 "100, 1.5 FROM (%1) s")
                      .arg(bench::Serie(Linhas, postgres)));
        b.Executa(QStringLiteral("INSERT INTO funcionario (Cod_Func, nome) VALUES (7, 'ANA')"));
        b.Executa(QStringLiteral("INSERT INTO fornecedor (razao) VALUES ('ACME LTDA')"));
        tr.commit();
        b.Executa(QStringLiteral("ANALYZE"));
        for (const Rows::Row r :
             b.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos ORDER BY COD_MAT")))
            codigos_ << r.text(u"COD_MAT");
        fornecedor_ = b.Abre_Consulta(QStringLiteral("SELECT MAX(cod_forne) AS c FROM fornecedor"))
                          .first()
                          .text(u"c");
    }
    Database& base() { return *t_.ctx.Base; }
    Variaveis& ctx() { return t_.ctx; }

    Order pedido() const
    {
        Order p;
        p.fornecedor = fornecedor_;
        p.data = QStringLiteral("22/12/2026");
        p.condicao = QStringLiteral("30 dias");
        for (int l = 0; l < Linhas; ++l)
            p.linhas.push_back({codigos_[l], Quantity::fromThousandths(2500),
                                Money::fromCents(1234), Money::fromCents(3085)});
        return p;
    }
    Request solicitacao() const
    {
        Request s{{}, QStringLiteral("7"), QDate(2026, 12, 22), {}};
        for (int l = 0; l < Linhas; ++l)
            s.linhas.push_back({codigos_[l], Quantity::fromThousandths(1500 + l)});
        return s;
    }

private:
    TestContext t_;
    QStringList codigos_;
    QString fornecedor_;
};

void apaga(Database& base, const QString& tabela, const QString& campo, const QString& numero)
{
    base.Executa(QStringLiteral("DELETE FROM %1 WHERE %2 = :n").arg(tabela, campo),
                 {{QStringLiteral("n"), numero.toLongLong()}});
}

void BM_Pedido(benchmark::State& state, Fixture* f)
{
    const Order p = f->pedido();
    for (auto _ : state) {
        const SavedDocument s = Grava_Pedido(f->base(), p, false);
        state.PauseTiming();
        apaga(f->base(), QStringLiteral("Pedidos_Compra"), QStringLiteral("Pedido"), s.numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// The same rows, every statement its own commit (what a save without a transaction costs).
void BM_Pedido_CommitPorComando(benchmark::State& state, Fixture* f)
{
    Order p = f->pedido();
    for (auto _ : state) {
        state.PauseTiming();
        const QString numero = QString::number(Proximo_Numero(f->base(), Documento::Pedido));
        state.ResumeTiming();
        Order linha = p;
        linha.numero = numero;
        for (const OrderLine& l : p.linhas) {
            linha.linhas = {l};
            Grava_Pedido(f->base(), linha, false);
        }
        state.PauseTiming();
        apaga(f->base(), QStringLiteral("Pedidos_Compra"), QStringLiteral("Pedido"), numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void BM_Solicitacao(benchmark::State& state, Fixture* f)
{
    const Request s = f->solicitacao();
    for (auto _ : state) {
        const SavedDocument feito = Grava_Solicitacao(f->base(), s, false);
        state.PauseTiming();
        apaga(f->base(), QStringLiteral("solicitacao"), QStringLiteral("id"), feito.numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// A stored request saved again: its 1,000 stored lines read, each updated.
void BM_Solicitacao_Regravada(benchmark::State& state, Fixture* f)
{
    Request s = f->solicitacao();
    s.numero = Grava_Solicitacao(f->base(), s, false).numero;
    for (auto _ : state)
        Grava_Solicitacao(f->base(), s, true);
    apaga(f->base(), QStringLiteral("solicitacao"), QStringLiteral("id"), s.numero);
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// Calls a stored document back on its screen: the number typed and left.
template <class Tela>
void Chama(benchmark::State& state, Fixture* f, const char* campo, const QString& numero,
           const char* grade)
{
    Tela tela(f->ctx());
    auto* numeroCampo = tela.template findChild<Rotex_Text*>(QString::fromLatin1(campo));
    auto* linhas = tela.template findChild<Grid*>(QString::fromLatin1(grade));
    for (auto _ : state) {
        numeroCampo->setText(numero);
        Run_Field_Left(numeroCampo, nullptr);
        if (linhas->Rows() != Linhas + 1)
            state.SkipWithError("the document did not load");
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void BM_Pedido_Chamado(benchmark::State& state, Fixture* f)
{
    const QString numero = Grava_Pedido(f->base(), f->pedido(), false).numero;
    Chama<Frm_Pedido_Material>(state, f, "Txt_Pedido", numero, "MSFGProdutos");
    apaga(f->base(), QStringLiteral("Pedidos_Compra"), QStringLiteral("Pedido"), numero);
}

void BM_Solicitacao_Chamada(benchmark::State& state, Fixture* f)
{
    const QString numero = Grava_Solicitacao(f->base(), f->solicitacao(), false).numero;
    Chama<Frm_Solicitacao_Interna>(state, f, "Txt_Nota", numero, "msgrid_produto");
    apaga(f->base(), QStringLiteral("solicitacao"), QStringLiteral("id"), numero);
}

void resumo(const bench::Coleta& c, const std::string& motor, bool metas)
{
    auto tempo = [&](const char* nome) { return c.tempo(motor + "/" + nome); };
    if (tempo("Pedido") < 0)
        return;
    auto meta = [metas](double ms) { return metas ? bench::Meta(ms < MetaMs) : "no goal here"; };
    std::printf("\n%s\n", motor.c_str());
    const double pedido = tempo("Pedido");
    const double cada = tempo("Pedido_CommitPorComando");
    std::printf("  1,000-line order saved:         %8.2f ms  [< %.0f ms: %s]", pedido, MetaMs,
                meta(pedido));
    if (cada >= 0)
        std::printf("; committing every line: %.2f ms (%.1fx slower)", cada, cada / pedido);
    std::printf("\n");
    for (auto [nome, texto] :
         {std::pair{"Pedido_Chamado", "1,000-line order called back:  "},
          std::pair{"Solicitacao", "1,000-line request saved:      "},
          std::pair{"Solicitacao_Regravada", "1,000-line request re-saved:   "},
          std::pair{"Solicitacao_Chamada", "1,000-line request called back:"}})
        if (tempo(nome) >= 0)
            std::printf("  %s %8.2f ms  [< %.0f ms: %s]\n", texto, tempo(nome), MetaMs,
                        meta(tempo(nome)));
}

} // namespace

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QApplication app(argc, argv);
    const bench::Servidor_Duravel servidor;
    std::vector<std::pair<std::string, std::unique_ptr<Fixture>>> alvos;
    alvos.emplace_back("SQLite", std::make_unique<Fixture>(false));
    if (!Servidor_Postgres().isEmpty())
        alvos.emplace_back("PostgreSQL", std::make_unique<Fixture>(true));
    for (const auto& [motor, f] : alvos) {
        for (auto [nome, fn] : {std::pair{"Pedido", &BM_Pedido},
                                std::pair{"Pedido_CommitPorComando", &BM_Pedido_CommitPorComando},
                                std::pair{"Pedido_Chamado", &BM_Pedido_Chamado},
                                std::pair{"Solicitacao", &BM_Solicitacao},
                                std::pair{"Solicitacao_Regravada", &BM_Solicitacao_Regravada},
                                std::pair{"Solicitacao_Chamada", &BM_Solicitacao_Chamada}})
            benchmark::RegisterBenchmark((motor + "/" + nome).c_str(), fn, f.get())
                ->Unit(benchmark::kMillisecond);
    }
    bench::Coleta coleta;
    bench::Roda(argc, argv, &coleta);
    bench::Resumos(coleta, resumo);
    return 0;
}

// The document screens' hot paths, on SQLite and (when its server runs, TARVO_PG_URL)
// on PostgreSQL:
//  - a 1,000-line receipt and a 1,000-line withdrawal saved through the screens' save
//    steps (one transaction: number, lines, balances), against the same statements
//    committing one by one;
//  - each called back through its screen (number typed and left, lines on the grid);
//  - each screen opened over 100,000 stored documents of 10 lines (1,000,000 lines),
//    until its lists are shown.
// A summary with the goals follows the table.
#include "bench/support/Documentos.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Stock.h"
#include "movements/Frm_Estoque_Entrada.h"
#include "movements/Frm_Retirada.h"
#include "movements/ReceiptSave.h"
#include "movements/WithdrawalSave.h"
#include "rotex/Rotex_Text.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/Grid.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <tuple>

namespace {

constexpr int Linhas = 1000;
constexpr int Documentos = 100000;
constexpr int LinhasPorDocumento = 10;
constexpr double MetaGravaMs = 50.0;
// PostgreSQL with its durability on (every COMMIT flushed): a few round trips per document.
constexpr double MetaGravaPostgresMs = 60.0;
constexpr double MetaHistoricoMs = 40.0;
constexpr double MetaRazao = 20.0;
constexpr double MetaAbreMs = 300.0;

// A data file with 1,000 materials, a supplier and an employee; with `historico`, also
// 100,000 receipts and 100,000 withdrawals of 10 lines each (1% of the withdrawals
// still out), written in bulk.
class Fixture {
public:
    Fixture(bool postgres, bool historico) : postgres_(postgres)
    {
        t_.withDatabase(); // the context's services; its data file is replaced below
        if (postgres) {
            const QString alvo = Cria_Base_Postgres(QStringLiteral("bench_") +
                                                    QUuid::createUuid().toString(QUuid::Id128));
            t_.ctx.Base = Database::open(alvo);
            t_.ctx.Report = Database::open(alvo);
        }
        Database& b = base();
        Transaction t(b);
        b.Executa(QStringLiteral("INSERT INTO produtos (descricao, Categoria, unidade, "
                                 "Saldo_Atual, Saldo_Base, Valor) SELECT 'Material ' || i, "
                                 "'Geral', 'UN', 1000000, 1000000, 1.5 FROM (%1) s")
                      .arg(bench::Serie(Linhas, postgres)));
        Novo_Fornecedor_Bench(b);
        b.Consulta_Nomeada(
            QStringLiteral("SP_Insert_Func"),
            {{QStringLiteral("Pcod"), 1}, {QStringLiteral("pNome"), QStringLiteral("ANA")}},
            Run::Action);
        if (historico) {
            const QString linhas = bench::Serie(Documentos * LinhasPorDocumento, postgres);
            const QString doc = QStringLiteral("((i - 1) / %1 + 1)").arg(LinhasPorDocumento);
            const QString mat = QStringLiteral("((i - 1) % %1 + 1)").arg(Linhas);
            const QString dia =
                postgres ? QStringLiteral("DATE '2026-01-01'") : QStringLiteral("'2026-01-01'");
            b.Executa(QStringLiteral("INSERT INTO estoque_entrada (nota_fiscal, cod_forne, "
                                     "Data_nota, valor_nota, cod_produto, quantidade, "
                                     "Valor_Unitario, Valor) SELECT CAST(%1 AS TEXT), 1, "
                                     "%4, 15, %2, 1, 1.5, 1.5 FROM (%3) s")
                          .arg(doc, mat, linhas, dia));
            b.Executa(QStringLiteral("INSERT INTO nota_entrada (nota_fiscal, cod_forne, Data_nota) "
                                     "SELECT CAST(i AS TEXT), 1, %1 FROM (%2) s")
                          .arg(dia, bench::Serie(Documentos, postgres)));
            b.Executa(QStringLiteral("INSERT INTO movimento (id, Retirado_por_ID, Data, "
                                     "Cod_Mat_ID, qtd, devolvido) SELECT %1, 1, %4, %2, 1, "
                                     "(%1 - (%1 / 100) * 100) <> 0 FROM (%3) s")
                          .arg(doc, mat, linhas, dia));
            b.Executa(QStringLiteral("UPDATE contadores SET ProximoNumeronotafiscal = %1, "
                                     "ProximoNumeroMovimento = %1")
                          .arg(Documentos));
        }
        t.commit();
        b.Executa(QStringLiteral("ANALYZE"));
    }
    Variaveis& ctx() { return t_.ctx; }
    Database& base() { return *t_.ctx.Base; }
    bool postgres() const { return postgres_; }

private:
    static void Novo_Fornecedor_Bench(Database& b)
    {
        b.Executa(QStringLiteral("INSERT INTO fornecedor (razao) VALUES ('ACME LTDA')"));
    }
    TestContext t_;
    bool postgres_;
};

Receipt Nota()
{
    return bench::Nota(Linhas);
}

Withdrawal Retirada()
{
    return bench::Retirada(Linhas);
}

void Apaga(Database& base, const char* tabela, const char* campo, const QString& numero)
{
    base.Executa(QStringLiteral("DELETE FROM %1 WHERE %2 = :n")
                     .arg(QLatin1String(tabela), QLatin1String(campo)),
                 {{QStringLiteral("n"), numero}});
}

void BM_EntradaGrava(benchmark::State& state, Fixture* f)
{
    const Receipt nota = Nota();
    for (auto _ : state) {
        const SavedDocument s = Grava_Entrada(f->base(), nota);
        state.PauseTiming();
        Apaga(f->base(), "estoque_entrada", "nota_fiscal", s.numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// The receipt's statements with no transaction around them: each one commits.
// The same save over the stored history (the number drawn past 100,000 invoices).
void BM_EntradaGravaHistorico(benchmark::State& state, Fixture* f)
{
    BM_EntradaGrava(state, f);
}

void BM_EntradaGrava_CommitPorComando(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    const Receipt nota = Nota();
    for (auto _ : state) {
        const QString numero = QString::number(Proximo_Numero(base, Documento::NotaFiscal));
        for (auto l = nota.linhas.rbegin(); l != nota.linhas.rend(); ++l) {
            base.Consulta_Nomeada(
                QStringLiteral("SP_Estoque_Entrada_INC"),
                {{QStringLiteral("pnota_fiscal"), numero},
                 {QStringLiteral("pCod_Forne"), nota.fornecedor},
                 {QStringLiteral("PData_Nota"), nota.data},
                 {QStringLiteral("PValor_Nota"), QVariant::fromValue(*nota.valorNota)},
                 {QStringLiteral("PCod_produto"), l->codigo},
                 {QStringLiteral("PQUANTIDADE"), l->quantidade.text()},
                 {QStringLiteral("PValor_Unitario"), QStringLiteral("R$ 1,00")},
                 {QStringLiteral("pvalor"), QStringLiteral("R$ 1,50")}},
                Run::Action);
            Soma_Saldo(base, l->codigo, l->quantidade, {Lancamento::Entrada});
        }
        state.PauseTiming();
        Apaga(base, "estoque_entrada", "nota_fiscal", numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void BM_RetiradaGrava(benchmark::State& state, Fixture* f)
{
    const Withdrawal r = Retirada();
    for (auto _ : state) {
        const SavedDocument s = Grava_Retirada(f->base(), r, false);
        state.PauseTiming();
        Apaga(f->base(), "movimento", "id", s.numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

void BM_RetiradaGrava_CommitPorComando(benchmark::State& state, Fixture* f)
{
    Database& base = f->base();
    const Withdrawal r = Retirada();
    for (auto _ : state) {
        const QString numero = QString::number(Proximo_Numero(base, Documento::Movimento));
        for (auto l = r.linhas.rbegin(); l != r.linhas.rend(); ++l) {
            base.Consulta_Nomeada(QStringLiteral("SP_Movimento_inc"),
                                  {{QStringLiteral("PID"), numero},
                                   {QStringLiteral("pRetirado_por_ID"), r.funcionario},
                                   {QStringLiteral("pdata"), r.data},
                                   {QStringLiteral("pCod_Mat_ID"), l->codigo},
                                   {QStringLiteral("pqtd"), l->quantidade.text()}},
                                  Run::Action);
            Subtrai_Saldo(base, l->codigo, l->quantidade, {Lancamento::Retirada});
        }
        base.Consulta_Nomeada(QStringLiteral("SP_Movimento_Saldos"),
                              {{QStringLiteral("PID"), numero}});
        state.PauseTiming();
        Apaga(base, "movimento", "id", numero);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Linhas);
}

// Calls a document back through its screen: the number typed and left, its lines on
// the grid and painted. Two stored documents alternate, so each call reads one afresh.
template <class Tela>
void Chama(benchmark::State& state, Fixture* f, const QString& a, const QString& b,
           const char* grade)
{
    Tela tela(f->ctx());
    tela.show();
    QCoreApplication::processEvents();
    auto* nota = tela.template findChild<Rotex_Text*>(QStringLiteral("Txt_Nota"));
    auto* g = tela.template findChild<Grid*>(QString::fromLatin1(grade));
    bool primeiro = true;
    for (auto _ : state) {
        nota->setText(primeiro ? a : b);
        primeiro = !primeiro;
        Run_Field_Left(nota, nullptr);
        g->viewport()->repaint();
        QCoreApplication::processEvents();
        if (g->Rows() != Linhas + 1)
            state.SkipWithError("the document was not called back");
    }
}

void BM_EntradaChama(benchmark::State& state, Fixture* f)
{
    const Receipt nota = Nota();
    Receipt a = nota, b = nota;
    a.numero = QStringLiteral("900001");
    b.numero = QStringLiteral("900002");
    Grava_Entrada(f->base(), a);
    Grava_Entrada(f->base(), b);
    Chama<Frm_Estoque_Entrada>(state, f, a.numero, b.numero, "MSFGProdutos");
}

void BM_RetiradaChama(benchmark::State& state, Fixture* f)
{
    const QString a = Grava_Retirada(f->base(), Retirada(), false).numero;
    const QString b = Grava_Retirada(f->base(), Retirada(), false).numero;
    Chama<Frm_Retirada>(state, f, a, b, "msgrid_produto");
}

// Opening a screen over the stored history: built, its lists read and filled, shown.
template <class Tela> void Abre(benchmark::State& state, Fixture* f, const char* lista)
{
    int linhas = 0;
    for (auto _ : state) {
        Tela tela(f->ctx());
        tela.show();
        QCoreApplication::processEvents();
        linhas = tela.template findChild<Grid*>(QString::fromLatin1(lista))->Rows() - 1;
    }
    state.counters["rows listed"] = linhas;
}

void BM_AbreEntrada(benchmark::State& state, Fixture* f)
{
    Abre<Frm_Estoque_Entrada>(state, f, "Grid_ent");
}

void BM_AbreRetirada(benchmark::State& state, Fixture* f)
{
    Abre<Frm_Retirada>(state, f, "Grid_Aberto");
}

// metas: the SQLite goals (saves, ratios, call-backs, the history); else only the save's goal on
// a server.
void resumo(const bench::Coleta& c, const std::string& motor, bool metas)
{
    const double metaGrava = metas ? MetaGravaMs : MetaGravaPostgresMs;
    auto tempo = [&](const std::string& nome) { return c.tempo(motor + "/" + nome); };
    auto meta = [metas](bool ok) { return metas ? bench::Meta(ok) : "no goal here"; };
    if (tempo("EntradaGrava") < 0 && tempo("AbreEntrada") < 0)
        return;
    std::printf("\n%s\n", motor.c_str());
    for (const char* doc : {"Entrada", "Retirada"}) {
        const std::string d = doc;
        const double um = tempo(d + "Grava");
        const double cada = tempo(d + "Grava_CommitPorComando");
        if (um > 0 && cada > 0) {
            const bool ok = um < metaGrava && (!metas || cada / um >= MetaRazao);
            std::printf(
                "  1,000-line %-10s saved: %8.2f ms in one transaction, %9.2f ms committing "
                "every statement (%.1fx)  [< %.0f ms%s: %s]\n",
                d == "Entrada" ? "receipt" : "withdrawal", um, cada, cada / um, metaGrava,
                metas ? QStringLiteral(" and >= %1x").arg(MetaRazao).toLatin1().constData() : "",
                bench::Meta(ok));
        }
        const double chama = tempo(d + "Chama");
        if (chama > 0)
            std::printf("  1,000-line %-10s called back: %8.2f ms  [< %.0f ms: %s]\n",
                        d == "Entrada" ? "receipt" : "withdrawal", chama, MetaGravaMs,
                        meta(chama < MetaGravaMs));
        const double historico = tempo(d + "GravaHistorico");
        if (historico > 0)
            std::printf("  1,000-line %-10s saved over %d documents (%d lines): %8.2f ms  "
                        "[< %.0f ms: %s]\n",
                        "receipt", Documentos, Documentos * LinhasPorDocumento, historico,
                        MetaHistoricoMs, meta(historico < MetaHistoricoMs));
        const double abre = tempo("Abre" + d);
        if (abre >= 0)
            std::printf("  %-10s screen opened over %d documents (%d lines): %8.2f ms  "
                        "[< %.0f ms: %s]\n",
                        d == "Entrada" ? "receipt" : "withdrawal", Documentos,
                        Documentos * LinhasPorDocumento, abre, MetaAbreMs, meta(abre < MetaAbreMs));
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::Sem_Tela();
    QApplication app(argc, argv);
    // Each data file is made when the first benchmark that needs it runs.
    struct Alvo {
        std::string motor;
        bool postgres;
        std::unique_ptr<Fixture> pequena; // saves and call-backs
        std::unique_ptr<Fixture> grande;  // opening over the history
        Fixture* de(bool historico)
        {
            auto& f = historico ? grande : pequena;
            if (!f)
                f = std::make_unique<Fixture>(postgres, historico);
            return f.get();
        }
    };
    const bench::Servidor_Duravel servidor;
    std::vector<std::unique_ptr<Alvo>> alvos;
    alvos.push_back(std::make_unique<Alvo>(Alvo{"SQLite", false, {}, {}}));
    if (!Servidor_Postgres().isEmpty())
        alvos.push_back(std::make_unique<Alvo>(Alvo{"PostgreSQL", true, {}, {}}));
    using Fn = void (*)(benchmark::State&, Fixture*);
    for (const auto& a : alvos) {
        Alvo* alvo = a.get();
        for (auto [nome, fn, historico] :
             {std::tuple{"EntradaGrava", Fn(&BM_EntradaGrava), false},
              std::tuple{"EntradaGrava_CommitPorComando", Fn(&BM_EntradaGrava_CommitPorComando),
                         false},
              std::tuple{"RetiradaGrava", Fn(&BM_RetiradaGrava), false},
              std::tuple{"RetiradaGrava_CommitPorComando", Fn(&BM_RetiradaGrava_CommitPorComando),
                         false},
              std::tuple{"EntradaChama", Fn(&BM_EntradaChama), false},
              std::tuple{"RetiradaChama", Fn(&BM_RetiradaChama), false},
              std::tuple{"EntradaGravaHistorico", Fn(&BM_EntradaGravaHistorico), true},
              std::tuple{"AbreEntrada", Fn(&BM_AbreEntrada), true},
              std::tuple{"AbreRetirada", Fn(&BM_AbreRetirada), true}})
            benchmark::RegisterBenchmark((a->motor + "/" + nome).c_str(),
                                         [alvo, fn = fn, historico = historico](
                                             benchmark::State& st) { fn(st, alvo->de(historico)); })
                ->Unit(benchmark::kMillisecond);
    }
    bench::Coleta coleta;
    bench::Roda(argc, argv, &coleta);
    bench::Resumos(coleta, resumo);
    return 0;
}

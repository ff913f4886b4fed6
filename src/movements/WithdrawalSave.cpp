/*
 * Stores withdrawals and moves the stock balances to match, including the return and reopening of
 * single lines. Grava_Retirada_Uma_Vez compares the given lines with the stored ones, gathers the
 * line batches and balance movements, writes them, and then reads the lowered balances back before
 * committing. Muda_Estado_Uma_Vez handles one line's return or reopening. Both read the stored
 * lines through Linhas_Guardadas, which locks them first, and both run through Em_Transacao.
 */
#include "movements/WithdrawalSave.h"

#include "data/Batch.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Stock.h"
#include "movements/StockRefusal.h"

#include <map>
#include <optional>

namespace {

// What a withdrawal line held before this save: its quantity, and whether it was already returned
// and so no longer weighs on the balance.
struct Guardada {
    Quantity quantidade;
    bool devolvido = false;
};

// Gives the code as a number so that "0012" and "12" find the same map entry; nullopt when the
// text is not an integer.
std::optional<qint64> Codigo(const QString& texto)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// The stored lines of a withdrawal, after locking them. Key: material code.
std::map<qint64, Guardada> Linhas_Guardadas(Database& base, const QString& id)
{
    const Params p{{QStringLiteral("PID"), id}};
    base.Consulta_Nomeada(QStringLiteral("SP_Movimento_Trava"), p, Run::Action);
    const Rows rows = base.Consulta_Nomeada(QStringLiteral("SP_Movimento_CONSULTA"), p);
    std::map<qint64, Guardada> out;
    for (const auto r : rows) {
        const auto cod = Codigo(r.text(u"id"));
        if (!cod)
            continue;
        out[*cod] = {Quantity::fromValue(r.value(u"qtd")).value_or(Quantity()),
                     r.value(u"devolvido").toBool()};
    }
    return out;
}

bool Muda_Estado_Uma_Vez(Database& base, const QString& id, const QString& codMat, bool devolver)
{
    const auto cod = Codigo(codMat);
    if (!cod)
        return false;
    Transaction t(base);
    const auto guardadas = Linhas_Guardadas(base, id);
    const auto it = guardadas.find(*cod);
    // The state is tested on the locked line, so returning a line twice adds its quantity once.
    // Leaving here skips the commit, and no line or balance has been changed yet.
    if (it == guardadas.end() || it->second.devolvido == devolver)
        return false;
    const Params p{{QStringLiteral("PID"), id}, {QStringLiteral("pCod_Mat_ID"), codMat}};
    if (devolver) {
        base.Consulta_Nomeada(QStringLiteral("SP_DEVOLUCAO_MATERIAL"), p, Run::Action);
        Soma_Saldo(base, codMat, it->second.quantidade, {Lancamento::Devolucao, id});
    } else {
        base.Consulta_Nomeada(QStringLiteral("SP_MATERIAL_em_Aberto"), p, Run::Action);
        Subtrai_Saldo(base, codMat, it->second.quantidade, {Lancamento::Reabertura, id});
    }
    t.commit();
    return true;
}

bool Muda_Estado(Database& base, const QString& id, const QString& codMat, bool devolver)
{
    return Em_Transacao(base, [&] { return Muda_Estado_Uma_Vez(base, id, codMat, devolver); });
}

SavedDocument Grava_Retirada_Uma_Vez(Database& base, const Withdrawal& retirada, bool alterar)
{
    Transaction t(base);
    SavedDocument feito;
    // Altering needs a number as well; with a blank one the save draws a new number and counts as
    // a new withdrawal.
    feito.alterado = alterar && !retirada.numero.trimmed().isEmpty();
    std::map<qint64, Guardada> guardadas;
    if (feito.alterado) {
        feito.numero = retirada.numero.trimmed();
        guardadas = Linhas_Guardadas(base, feito.numero);
    } else {
        feito.numero = QString::number(Proximo_Numero(base, Documento::Movimento));
    }

    std::map<qint64, bool> naTela;
    QStringList materiais;
    for (const WithdrawalLine& l : retirada.linhas) {
        materiais << l.codigo;
        if (const auto cod = Codigo(l.codigo))
            naTela[*cod] = true;
    }
    // Stored materials are locked too, since a line missing from the screen gives its quantity
    // back to a balance that the given lines do not mention.
    for (const auto& g : guardadas)
        materiais << QString::number(g.first);
    Trava_Saldos(base, materiais);
    // Each kind of line in one statement: the stored lines removed, those given again, the new
    // ones; then every balance change in one door call, in the order the lines were once
    // written one by one.
    const std::vector<StoredParam> colunas{{QStringLiteral("pCod_Mat_ID"), ParamType::Int},
                                           {QStringLiteral("pqtd"), ParamType::Number}};
    Lote excluidas(base.dialect(), {colunas[0]});
    Lote novas(base.dialect(), colunas);
    std::map<qint64, QString> alteradas; // the last quantity given for a stored material
    std::vector<Movimento> movimentos;
    for (const auto& [cod, g] : guardadas) {
        if (naTela.count(cod))
            continue;
        const QString texto = QString::number(cod);
        excluidas.linha({texto});
        // A returned line gave its quantity back when it was returned; adding it again here would
        // count it twice.
        if (!g.devolvido)
            movimentos.push_back({texto, g.quantidade, {Lancamento::Retirada, feito.numero}});
    }
    // Summed per material code, so two new lines of 3 and 2 for one material count as 5 in the
    // balance check.
    std::map<qint64, Quantity> baixas; // what this save takes from each balance
    for (auto l = retirada.linhas.rbegin(); l != retirada.linhas.rend(); ++l) {
        // Counts down with the reverse walk: of three lines, the last is number 3 and the first is
        // number 1.
        const int linha = int(retirada.linhas.rend() - l);
        const auto cod = Codigo(l->codigo);
        const auto g = cod ? guardadas.find(*cod) : guardadas.end();
        Quantity menos = l->quantidade;
        if (g != guardadas.end()) {
            alteradas[*cod] = l->quantidade.text();
            // An open line stored with 5 and given again with 8 takes 3 more; given with 2 it
            // takes -3, which puts 3 back. A returned line moves nothing.
            menos = g->second.devolvido ? Quantity() : l->quantidade - g->second.quantidade;
        } else {
            novas.linha({l->codigo, l->quantidade.text()});
        }
        // Soma_Saldos adds what it is given, so the quantity taken goes in with its sign reversed.
        movimentos.push_back({l->codigo, -menos, {Lancamento::Retirada, feito.numero, linha}});
        if (cod)
            baixas[*cod] += menos;
    }
    Lote dadasDeNovo(base.dialect(), colunas);
    for (const auto& [cod, quantidade] : alteradas)
        dadasDeNovo.linha({cod, quantidade});
    const Params cabecalho{{QStringLiteral("PID"), feito.numero},
                           {QStringLiteral("pRetirado_por_ID"), retirada.funcionario.trimmed()},
                           {QStringLiteral("pdata"), retirada.data}};
    if (!excluidas.empty())
        base.Consulta_Nomeada(QStringLiteral("SP_Movimento_Exclui_Lote"),
                              {cabecalho[0], {QStringLiteral("plinhas"), excluidas.texto()}},
                              Run::Action);
    for (const auto& [nome, lote] :
         {std::pair{QStringLiteral("SP_Movimento_Alt_Lote"), &dadasDeNovo},
          std::pair{QStringLiteral("SP_Movimento_Lote"), &novas}}) {
        if (lote->empty())
            continue;
        Params p = cabecalho;
        p.emplace_back(QStringLiteral("plinhas"), lote->texto());
        base.Consulta_Nomeada(nome, p, Run::Action);
    }
    // The balances change before they are checked, so the query below sees the result of this
    // save, still uncommitted.
    Soma_Saldos(base, movimentos);

    bool baixou = false;
    for (const auto& [cod, q] : baixas)
        baixou = baixou || q > Quantity();
    // A save that lowers no balance skips the query, so lines can be removed or reduced without a
    // balance check.
    if (baixou) {
        const Rows saldos = base.Consulta_Nomeada(QStringLiteral("SP_Movimento_Saldos"),
                                                  {{QStringLiteral("PID"), feito.numero}});
        for (const auto r : saldos) {
            const auto cod = Codigo(r.text(u"COD_MAT"));
            // Materials that this save did not lower on the whole are passed over, so a balance
            // that was already negative does not block giving some of it back.
            if (!cod || !(baixas[*cod] > Quantity()))
                continue;
            const Quantity saldo =
                Quantity::fromValue(r.value(u"Saldo_Atual")).value_or(Quantity());
            // Zero is accepted, so the last unit can be withdrawn. Throwing here leaves before the
            // commit and carries the code and description for the screen to show.
            if (saldo < Quantity())
                throw StockRefusal(r.text(u"COD_MAT"), r.text(u"descricao"));
        }
    }
    t.commit();
    return feito;
}

} // namespace

SavedDocument Grava_Retirada(Database& base, const Withdrawal& retirada, bool alterar)
{
    return Em_Transacao(base, [&] { return Grava_Retirada_Uma_Vez(base, retirada, alterar); });
}

bool Devolve_Material(Database& base, const QString& id, const QString& codMat)
{
    return Muda_Estado(base, id, codMat, true);
}

bool Reabre_Material(Database& base, const QString& id, const QString& codMat)
{
    return Muda_Estado(base, id, codMat, false);
}

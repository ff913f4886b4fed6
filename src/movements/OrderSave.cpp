/*
 * Stores a purchase order or quotation with its lines as one batch. Grava_Pedido runs
 * Grava_Uma_Vez through Em_Transacao, and the number, the removal of old rows and the insert share
 * the transaction that ends at commit.
 */
#include "movements/OrderSave.h"

#include "data/Batch.h"
#include "data/Database.h"
#include "data/Numbering.h"

#include <ranges>

// Adds the line totals as given, without recomputing quantity times unit value; no lines give
// zero.
Money Order::total() const
{
    Money soma;
    for (const OrderLine& l : linhas)
        soma += l.valor;
    return soma;
}

namespace {

SavedDocument Grava_Uma_Vez(Database& base, const Order& pedido, bool alterar)
{
    Transaction t(base);
    QString id = pedido.numero.trimmed();
    // A number just drawn has no stored rows to remove, so alterar is dropped, and the caller gets
    // it back as false.
    if (id.isEmpty()) {
        id = QString::number(Proximo_Numero(base, Documento::Pedido));
        alterar = false;
    }
    if (alterar)
        base.Consulta_Nomeada(QStringLiteral("SP_EXCLUI_PEDIDO_COMPRA"),
                              {{QStringLiteral("ppedido"), id}}, Run::Action);
    // plinhas must stay the last entry, because p.back() fills it below.
    Params p{{QStringLiteral("ppedido"), id},
             {QStringLiteral("pCod_Forne"), pedido.fornecedor.trimmed()},
             {QStringLiteral("PData_pedido"), pedido.data.trimmed()},
             {QStringLiteral("PValor_Nota"), QVariant::fromValue(pedido.total())},
             {QStringLiteral("pCond_Pgto"), pedido.condicao.trimmed()},
             {QStringLiteral("pPrazo_Entrega"), pedido.prazo.trimmed()},
             {QStringLiteral("Pipi"), pedido.ipi.trimmed()},
             {QStringLiteral("PSolicitante"), pedido.solicitante.trimmed()},
             {QStringLiteral("pTipo_pedido"), pedido.cotacao ? 1 : 0},
             {QStringLiteral("plinhas"), QString()}};
    // From the last line to the first, as every document stores its lines; in one statement.
    Lote linhas(base.dialect(), {{QStringLiteral("PCod_produto"), ParamType::Int},
                                 {QStringLiteral("PQUANTIDADE"), ParamType::Number},
                                 {QStringLiteral("PValor_Unitario"), ParamType::Money},
                                 {QStringLiteral("pvalor"), ParamType::Money}});
    for (const OrderLine& l : std::views::reverse(pedido.linhas))
        linhas.linha({l.codigo.trimmed(), l.quantidade.text(),
                      l.unitario ? QVariant::fromValue(*l.unitario) : QVariant(),
                      QVariant::fromValue(l.valor)});
    // The header travels only with the lines, so without lines no insert is called.
    if (!linhas.empty()) {
        p.back().second = linhas.texto();
        base.Consulta_Nomeada(QStringLiteral("SP_pedido_compra_Lote"), p, Run::Action);
    }
    t.commit();
    return {id, alterar};
}

} // namespace

SavedDocument Grava_Pedido(Database& base, const Order& pedido, bool alterar)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, pedido, alterar); });
}

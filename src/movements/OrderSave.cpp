#include "movements/OrderSave.h"

#include "data/Database.h"
#include "data/Numbering.h"

#include <ranges>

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
    if (id.isEmpty()) {
        id = QString::number(Proximo_Numero(base, Documento::Pedido));
        alterar = false;
    }
    if (alterar)
        base.Consulta_Nomeada(QStringLiteral("SP_EXCLUI_PEDIDO_COMPRA"),
                              {{QStringLiteral("ppedido"), id}}, Run::Action);
    Params p{{QStringLiteral("ppedido"), id},
             {QStringLiteral("pCod_Forne"), pedido.fornecedor.trimmed()},
             {QStringLiteral("PData_pedido"), pedido.data.trimmed()},
             {QStringLiteral("PValor_Nota"), QVariant::fromValue(pedido.total())},
             {QStringLiteral("pCond_Pgto"), pedido.condicao.trimmed()},
             {QStringLiteral("pPrazo_Entrega"), pedido.prazo.trimmed()},
             {QStringLiteral("Pipi"), pedido.ipi.trimmed()},
             {QStringLiteral("PSolicitante"), pedido.solicitante.trimmed()},
             {QStringLiteral("pTipo_pedido"), pedido.cotacao ? 1 : 0},
             {QStringLiteral("PCod_produto"), QString()},
             {QStringLiteral("PQUANTIDADE"), QString()},
             {QStringLiteral("PValor_Unitario"), QString()},
             {QStringLiteral("pvalor"), QString()}};
    // From the last line to the first, as every document stores its lines.
    for (const OrderLine& l : std::views::reverse(pedido.linhas)) {
        p[9].second = l.codigo.trimmed();
        p[10].second = l.quantidade.text();
        p[11].second = l.unitario ? QVariant::fromValue(*l.unitario) : QVariant();
        p[12].second = QVariant::fromValue(l.valor);
        base.Consulta_Nomeada(QStringLiteral("SP_pedido_compra_INC"), p, Run::Action);
    }
    t.commit();
    return {id, alterar};
}

} // namespace

SavedDocument Grava_Pedido(Database& base, const Order& pedido, bool alterar)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, pedido, alterar); });
}

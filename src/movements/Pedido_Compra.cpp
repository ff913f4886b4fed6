/*
 * Holds a purchase order as grid texts and stores it with one insert per line in a single
 * transaction. The header parameters are built once and reused, with only the line values
 * changing.
 */
#include "movements/Pedido_Compra.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Numbering.h"

// A line total that cannot be parsed counts as zero: "R$ 10,00" beside an unreadable text gives
// 10,00.
Money Pedido_Compra::total() const
{
    Money soma;
    for (const Linha& l : linhas)
        soma += Money::parse(l.valor).value_or(Money());
    return soma;
}

void Pedido_Compra::grava(Database& base, bool alterar)
{
    Transaction t(base);
    // Works on a local copy, so numero changes only after the commit and a failed save leaves it
    // alone.
    QString id = numero.trimmed();
    if (id.isEmpty()) {
        id = QString::number(Proximo_Numero(base, Documento::Pedido));
        alterar = false;
    }
    if (alterar)
        base.Consulta_Nomeada(QStringLiteral("SP_EXCLUI_PEDIDO_COMPRA"),
                              {{QStringLiteral("ppedido"), id}}, Run::Action);
    Params p{{QStringLiteral("ppedido"), id},
             {QStringLiteral("pCod_Forne"), cod_forne.trimmed()},
             {QStringLiteral("PData_pedido"), data.trimmed()},
             {QStringLiteral("PValor_Nota"), Formata(total(), u"R$ ###,###,##0.00")},
             {QStringLiteral("pCond_Pgto"), condicao.trimmed()},
             {QStringLiteral("pPrazo_Entrega"), prazo.trimmed()},
             {QStringLiteral("Pipi"), ipi.trimmed()},
             {QStringLiteral("PSolicitante"), solicitante.trimmed()},
             {QStringLiteral("pTipo_pedido"), cotacao ? 1 : 0},
             {QStringLiteral("PCod_produto"), QString()},
             {QStringLiteral("PQUANTIDADE"), QString()},
             {QStringLiteral("PValor_Unitario"), QString()},
             {QStringLiteral("pvalor"), QString()}};
    // In screen order, so that the document reads back as it was typed.
    for (const Linha& l : linhas) {
        // Positions 9 to 12 are the last four entries of p, so a parameter added before them
        // shifts these indexes.
        p[9].second = l.cod_produto;
        p[10].second = l.quantidade;
        p[11].second = l.valor_unitario;
        p[12].second = l.valor;
        base.Consulta_Nomeada(QStringLiteral("SP_pedido_compra_INC"), p, Run::Action);
    }
    t.commit();
    numero = id;
}

/*
 * Stores a goods receipt and moves the stock balances with it, inside one transaction.
 * Grava_Entrada passes Grava_Uma_Vez to Em_Transacao; that function settles the invoice number,
 * locks the balances, undoes the lines already stored under the number, writes the header, then
 * stores the new lines and adds their quantities. The undoing has to come before the new lines are
 * written, because old and new lines share one invoice number and the delete goes by that number.
 */
#include "movements/ReceiptSave.h"

#include "data/Batch.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Stock.h"

namespace {

SavedDocument Grava_Uma_Vez(Database& base, const Receipt& nota)
{
    Transaction t(base);
    SavedDocument feito;
    QStringList materiais;
    for (const ReceiptLine& l : nota.linhas)
        materiais << l.codigo;
    feito.numero = nota.numero.trimmed();
    if (feito.numero.isEmpty()) {
        feito.numero = QString::number(Proximo_Numero(base, Documento::NotaFiscal));
    } else {
        const Params p{{QStringLiteral("pnota_fiscal"), feito.numero}};
        base.Consulta_Nomeada(QStringLiteral("SP_TRAVA_NOTA_ENTRADA"), p, Run::Action);
        const Rows guardadas = base.Consulta_Nomeada(QStringLiteral("SP_CONSULTA_NOTA"), p);
        // A typed number with no stored lines is saved as a new document under that number, so
        // alterado follows what the query found and not whether a number was typed.
        feito.alterado = guardadas.found();
        for (const auto r : guardadas)
            materiais << r.text(u"cod_produto");
        // The list now holds the materials of the new lines and of the stored ones, since the
        // reversal lowers the old balances and the entries raise the new ones.
        Trava_Saldos(base, materiais);
        if (feito.alterado) {
            // The stored lines are taken back before they are deleted: the invoice counts once.
            // They were stored last line first.
            const int n = guardadas.count();
            std::vector<Movimento> estorno;
            estorno.reserve(size_t(n));
            for (int i = 0; i < n; ++i)
                estorno.push_back({guardadas.text(i, u"cod_produto"),
                                   -guardadas[i].quantity(u"quantidade").value_or(Quantity()),
                                   {Lancamento::Estorno_Entrada, feito.numero, n - i}});
            Soma_Saldos(base, estorno);
            base.Consulta_Nomeada(QStringLiteral("SP_EXCLUI_NOTA_ENTRADA"), p, Run::Action);
        }
    }
    const Params cabecalho{{QStringLiteral("pnota_fiscal"), feito.numero},
                           {QStringLiteral("pCod_Forne"), nota.fornecedor.trimmed()},
                           {QStringLiteral("PData_Nota"), nota.data},
                           {QStringLiteral("PValor_Nota"),
                            nota.valorNota ? QVariant::fromValue(*nota.valorNota) : QVariant()}};
    // A typed number took its locks above. A drawn one has no stored lines, so the receipt's own
    // materials are enough.
    if (nota.numero.trimmed().isEmpty())
        Trava_Saldos(base, materiais);
    base.Consulta_Nomeada(QStringLiteral("SP_Nota_Entrada_Grava"),
                          {cabecalho[0], cabecalho[1], cabecalho[2]}, Run::Action);
    // The lines, last to first, in one statement; then their balances in one door call.
    Lote linhas(base.dialect(), {{QStringLiteral("PCod_produto"), ParamType::Int},
                                 {QStringLiteral("PQUANTIDADE"), ParamType::Number},
                                 {QStringLiteral("PValor_Unitario"), ParamType::Money},
                                 {QStringLiteral("pvalor"), ParamType::Money}});
    std::vector<Movimento> entradas;
    entradas.reserve(nota.linhas.size());
    for (auto l = nota.linhas.rbegin(); l != nota.linhas.rend(); ++l) {
        // The distance to rend gives the 1-based position in nota.linhas: of three lines, the
        // first pass yields 3 and the last yields 1.
        const int linha = int(nota.linhas.rend() - l);
        linhas.linha({l->codigo, l->quantidade.text(),
                      l->unitario ? QVariant::fromValue(*l->unitario) : QVariant(),
                      QVariant::fromValue(l->valor)});
        entradas.push_back({l->codigo, l->quantidade, {Lancamento::Entrada, feito.numero, linha}});
    }
    if (!linhas.empty()) {
        Params p = cabecalho;
        p.emplace_back(QStringLiteral("plinhas"), linhas.texto());
        base.Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_Lote"), p, Run::Action);
    }
    Soma_Saldos(base, entradas);
    t.commit();
    return feito;
}

} // namespace

SavedDocument Grava_Entrada(Database& base, const Receipt& nota)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, nota); });
}

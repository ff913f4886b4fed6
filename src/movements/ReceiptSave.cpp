#include "movements/ReceiptSave.h"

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
        feito.alterado = guardadas.found();
        for (const auto r : guardadas)
            materiais << r.text(u"cod_produto");
        Trava_Saldos(base, materiais);
        if (feito.alterado) {
            // The stored lines are taken back before they are deleted: the invoice counts once.
            // They were stored last line first.
            const int n = guardadas.count();
            for (int i = 0; i < n; ++i)
                Subtrai_Saldo(base, guardadas.text(i, u"cod_produto"),
                              guardadas[i].quantity(u"quantidade").value_or(Quantity()),
                              {Lancamento::Estorno_Entrada, feito.numero, n - i});
            base.Consulta_Nomeada(QStringLiteral("SP_EXCLUI_NOTA_ENTRADA"), p, Run::Action);
        }
    }
    Params p{{QStringLiteral("pnota_fiscal"), feito.numero},
             {QStringLiteral("pCod_Forne"), nota.fornecedor.trimmed()},
             {QStringLiteral("PData_Nota"), nota.data},
             {QStringLiteral("PValor_Nota"),
              nota.valorNota ? QVariant::fromValue(*nota.valorNota) : QVariant()},
             {QStringLiteral("PCod_produto"), QString()},
             {QStringLiteral("PQUANTIDADE"), QString()},
             {QStringLiteral("PValor_Unitario"), QString()},
             {QStringLiteral("pvalor"), QString()}};
    if (nota.numero.trimmed().isEmpty())
        Trava_Saldos(base, materiais);
    base.Consulta_Nomeada(QStringLiteral("SP_Nota_Entrada_Grava"), {p[0], p[1], p[2]}, Run::Action);
    for (auto l = nota.linhas.rbegin(); l != nota.linhas.rend(); ++l) {
        const int linha = int(nota.linhas.rend() - l);
        const QString quantidade = l->quantidade.text();
        p[4].second = l->codigo;
        p[5].second = quantidade;
        p[6].second = l->unitario ? QVariant::fromValue(*l->unitario) : QVariant();
        p[7].second = QVariant::fromValue(l->valor);
        base.Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_INC"), p, Run::Action);
        Soma_Saldo(base, l->codigo, l->quantidade, {Lancamento::Entrada, feito.numero, linha});
    }
    t.commit();
    return feito;
}

} // namespace

SavedDocument Grava_Entrada(Database& base, const Receipt& nota)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, nota); });
}

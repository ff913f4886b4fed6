/*
 * Maps each document kind to the stored query that advances its counter and the field that holds
 * it, then advances and reads within one transaction. One reading query serves all kinds, and the
 * field name picks the counter.
 */
#include "data/Numbering.h"

#include "data/Database.h"

namespace {

struct Contador {
    const char* avanca;
    const char16_t* campo;
};

Contador contador(Documento d)
{
    switch (d) {
    case Documento::NotaFiscal:
        return {"SP_ATUALIZA_PROXNUMERO_NOTA", u"ProximoNumeronotafiscal"};
    case Documento::Movimento:
        return {"SP_ATUALIZA_PROXNUMERO", u"ProximoNumeroMovimento"};
    case Documento::Solicitacao:
        return {"SP_ATUALIZA_PROXNUMERO_solicita", u"ProximoNumerosolicitacao"};
    case Documento::Pedido:
        return {"SP_ATUALIZA_PROXNUMERO_pedido", u"ProximoNumeroPedido"};
    }
    // Reached only by a value outside the enum.
    return {"", u""};
}

} // namespace

int Proximo_Numero(Database& base, Documento documento,
                   const std::function<void()>& entreAvancoELeitura)
{
    const Contador c = contador(documento);
    Transaction t(base);
    // Advancing first means the number read below is the one this transaction has just written.
    base.Consulta_Nomeada(QString::fromLatin1(c.avanca), {}, Run::Action);
    if (entreAvancoELeitura)
        entreAvancoELeitura();
    const Rows r =
        base.Consulta_Nomeada(QStringLiteral("SP_PROX_Numero_CONSULTA"), {}, Run::Dynaset);
    // Throwing here skips the commit below, so the advance is not committed by this transaction.
    if (!r.found())
        throw DbError(QStringLiteral("3021"),
                      QStringLiteral("Nenhum registro atual (contadores)."));
    const int numero = r.first().value(QStringView(c.campo)).toInt();
    t.commit();
    return numero;
}

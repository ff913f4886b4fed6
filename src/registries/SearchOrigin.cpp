/*
 * Keeps the fixed list of search callers and looks one up by its code with a linear scan. The
 * pointer returned by find points into a static array, so it stays valid and must not be deleted.
 */
#include "registries/SearchOrigin.h"

#include <array>

namespace {

const std::array<SearchOrigin, 9>& table()
{
    // Code 0 must stay unused: were the array size larger than the number of rows, the spare
    // entries would carry it.
    static const std::array<SearchOrigin, 9> origins{{
        {1, true, QStringLiteral("Frm_Fornecedor"), QStringLiteral("Txtcod"), {}},
        {2, false, QStringLiteral("Frm_Produtos"), QStringLiteral("TxtCodigo"), {}},
        {3, false, QStringLiteral("Frm_Estoque_Entrada"), QStringLiteral("TxtCodigo_produto"), {}},
        {4, false, QStringLiteral("Frm_Retirada"), QStringLiteral("txtref"), {}},
        {5, true, QStringLiteral("Frm_Estoque_Entrada"), QStringLiteral("TxtCodigo"), {}},
        {6, false, QStringLiteral("Frm_Solicitacao_Interna"), QStringLiteral("txtref"), {}},
        {7, false, QStringLiteral("Frm_Materiais_Defeito"), QStringLiteral("txtref"),
         QStringLiteral("Txtobs")},
        {8, true, QStringLiteral("Frm_Pedido_Material"), QStringLiteral("TxtCodigo"), {}},
        {9, false, QStringLiteral("Frm_Pedido_Material"), QStringLiteral("TxtCodigo_produto"), {}},
    }};
    return origins;
}

} // namespace

const SearchOrigin* SearchOrigin::find(int code)
{
    for (const SearchOrigin& o : table())
        if (o.code == code)
            return &o;
    return nullptr;
}

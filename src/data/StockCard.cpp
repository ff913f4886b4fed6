/*
 * Builds one material's stock card from three reads in turn: the material's row, the last ledger
 * balance before the period and the period's changes, taking both opening and closing from stored
 * balances instead of adding up quantities.
 */
#include "data/StockCard.h"

#include "data/Database.h"

Ficha_Estoque Le_Ficha(Database& base, const QString& codigo, const QDate& de, const QDate& ate)
{
    Ficha_Estoque f;
    f.codigo = codigo.trimmed();
    f.de = de;
    f.ate = ate;
    const Rows material = base.Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                                {{QStringLiteral("Pcod"), f.codigo}});
    // An unknown code gives a card with only the code and dates filled and encontrado false.
    if (!material.found())
        return f;
    f.encontrado = true;
    f.descricao = material.first().text(u"descricao");
    f.unidade = material.first().text(u"unidade");
    const QString inicio = de.toString(Qt::ISODate);
    const Rows anterior = base.Consulta_Nomeada(
        QStringLiteral("SP_FICHA_SALDO_ANTERIOR"),
        {{QStringLiteral("pcod_mat"), f.codigo}, {QStringLiteral("pde"), inicio}});
    if (anterior.found())
        f.abertura = anterior.first().quantity(u"saldo_apos").value_or(Quantity());
    // The end passed is the day after ate: for 2024-03-31 it is 2024-04-01, which as text sorts
    // after 2024-03-31 23:59:59.
    const Rows r =
        base.Consulta_Nomeada(QStringLiteral("SP_FICHA_ESTOQUE"),
                              {{QStringLiteral("pcod_mat"), f.codigo},
                               {QStringLiteral("pde"), inicio},
                               {QStringLiteral("pate"), ate.addDays(1).toString(Qt::ISODate)}});
    f.linhas.reserve(size_t(r.count()));
    for (const auto l : r)
        f.linhas.push_back({l.text(u"quando"), l.text(u"tipo"), l.text(u"documento"),
                            l.value(u"linha").toInt(), l.text(u"nome"),
                            l.quantity(u"quantidade").value_or(Quantity()),
                            l.quantity(u"saldo_apos").value_or(Quantity())});
    // A period without changes closes at its opening balance.
    f.fechamento = f.linhas.empty() ? f.abertura : f.linhas.back().saldo;
    return f;
}

/*
 * Builds the stock card, the count sheet and the list of count differences. Each one reads
 * everything it needs up front, formats it as text and hands the rows over in memory through
 * RowsReportData, so the finished report no longer depends on the database. Cells and field names
 * are matched by position alone, so the two lists in each function must keep the same order and
 * length. Text outside the rows, such as subtitles and totals, travels in values under its own
 * key.
 */
#include "reports/StockReports.h"

#include "data/Formats.h"
#include "data/Inventory.h"
#include "data/Stock.h"
#include "data/StockCard.h"
#include "reports/ReportLayouts.h"
#include "reports/RowsReportData.h"

namespace {

// Leaves the cell blank for zero, so that only real movements stand out in the entry and exit
// columns.
QString Vazio_Se_Zero(Quantity q)
{
    return q.isZero() ? QString() : q.text();
}

QString Valor(Money m)
{
    return Formata(m, u"###,###,##0.00");
}

// Gives a sentence even when the count does not exist, so the caller still gets a document whose
// subtitle says so. A count that is neither open nor EFETIVADO is described as cancelled, whatever
// its status holds.
QString Cabecalho_Inventario_Texto(Database& base, int numero)
{
    const auto c = Le_Inventario(base, numero);
    if (!c)
        return QStringLiteral("Inventário %1 não encontrado.").arg(numero);
    // The texts go in together through one arg() call, which replaces its markers in a single
    // pass. Chained calls would take a "%3" inside the filter text for a marker and put the date
    // there.
    return QStringLiteral("Inventário nº %1 - %2 - aberto em %3 - %4")
        .arg(numero)
        .arg(c->filtro, Le_Momento_Livro(c->aberto_em).toString(QStringLiteral("dd/MM/yyyy HH:mm")),
             c->aberto()                   ? QStringLiteral("aberto")
             : c->situacao == u"EFETIVADO" ? QStringLiteral("efetivado")
                                           : QStringLiteral("cancelado"));
}

} // namespace

PreparedReport Relatorio_Ficha(Database& base, const QString& codigo, const QDate& de,
                               const QDate& ate)
{
    const Ficha_Estoque f = Le_Ficha(base, codigo, de, ate);
    PreparedReport r{Layout_Ficha(), nullptr, {}};
    r.definition.title = QStringLiteral("Ficha de Estoque %1").arg(f.codigo);
    // An unknown material still gives a document, with the subtitle saying it is not registered;
    // the balances and the rows are filled in the same way in both cases.
    r.values.insert(QStringLiteral("subtitulo"),
                    f.encontrado
                        ? QStringLiteral("Material %1 - %2 (%3)    Período: %4 a %5")
                              .arg(f.codigo, f.descricao, f.unidade, Formata(de), Formata(ate))
                        : QStringLiteral("Material %1 não cadastrado").arg(f.codigo));
    r.values.insert(QStringLiteral("abertura"), f.abertura.text());
    r.values.insert(QStringLiteral("fechamento"), f.fechamento.text());
    std::vector<QVariantList> linhas;
    linhas.reserve(f.linhas.size());
    // The running balance is printed even at zero, unlike the entry and exit beside it.
    for (const Linha_Ficha& l : f.linhas)
        linhas.push_back({Le_Momento_Livro(l.quando).toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                          Nome_Lancamento(l.tipo), l.documento, l.nome, Vazio_Se_Zero(l.entrada()),
                          Vazio_Se_Zero(l.saida()), l.saldo.text()});
    r.data = std::make_unique<RowsReportData>(
        QStringList{QStringLiteral("data"), QStringLiteral("tipo"), QStringLiteral("documento"),
                    QStringLiteral("nome"), QStringLiteral("entrada"), QStringLiteral("saida"),
                    QStringLiteral("saldo")},
        std::move(linhas));
    return r;
}

PreparedReport Relatorio_Contagem(Database& base, int numero, bool comSaldo)
{
    PreparedReport r{Layout_Contagem(comSaldo), nullptr, {}};
    r.definition.title = QStringLiteral("Inventário %1 - Folha de Contagem").arg(numero);
    r.values.insert(QStringLiteral("subtitulo"), Cabecalho_Inventario_Texto(base, numero));
    std::vector<QVariantList> linhas;
    // The system balance is put in the rows for a blind sheet too; comSaldo reaches only the
    // layout, which decides whether it is shown.
    for (const Item_Inventario& i : Itens_Inventario(base, numero))
        linhas.push_back({i.localizacao, i.codigo, i.descricao, i.unidade, i.congelado.text()});
    r.data = std::make_unique<RowsReportData>(
        QStringList{QStringLiteral("localizacao"), QStringLiteral("codigo"),
                    QStringLiteral("descricao"), QStringLiteral("unidade"),
                    QStringLiteral("sistema")},
        std::move(linhas));
    return r;
}

PreparedReport Relatorio_Diferencas(Database& base, int numero)
{
    PreparedReport r{Layout_Diferencas(), nullptr, {}};
    r.definition.title = QStringLiteral("Inventário %1 - Diferenças").arg(numero);
    r.values.insert(QStringLiteral("subtitulo"), Cabecalho_Inventario_Texto(base, numero));
    std::vector<QVariantList> linhas;
    Money total;
    for (const Item_Inventario& i : Itens_Inventario(base, numero)) {
        // Only items that differ are listed. The dereference of contado below relies on this test
        // too: an item without a counted quantity must report a zero difference, so that it is
        // skipped here.
        if (i.diferenca().isZero())
            continue;
        // Summed as Money and formatted once after the loop, so the total covers exactly the rows
        // listed and does not depend on their printed form.
        total += i.valorDiferenca();
        linhas.push_back({i.codigo, i.descricao, i.congelado.text(), i.contado->text(),
                          i.diferenca().text(), Valor(i.valorDiferenca())});
    }
    r.values.insert(QStringLiteral("total"), Valor(total));
    r.data = std::make_unique<RowsReportData>(
        QStringList{QStringLiteral("codigo"), QStringLiteral("descricao"),
                    QStringLiteral("sistema"), QStringLiteral("contado"),
                    QStringLiteral("diferenca"), QStringLiteral("valor")},
        std::move(linhas));
    return r;
}

/*
 * Pairs each layout with a stored query on the given connection. The three listings take no
 * parameters and do nothing more, while the order document first looks up its header row to fill
 * the title and the named values, then attaches the item query as its rows. SqlReportData keeps a
 * reference to the Database, so that object must outlive the returned report.
 */
#include "reports/Reports.h"

#include "data/Database.h"
#include "reports/ReportLayouts.h"
#include "reports/SqlReportData.h"

PreparedReport Relatorio_Produtos(Database& report)
{
    return {Layout_Produtos(),
            std::make_unique<SqlReportData>(report, QStringLiteral("Sp_Produto_Ordenado")),
            {}};
}

PreparedReport Relatorio_Fornecedores(Database& report)
{
    return {Layout_Fornecedores(),
            std::make_unique<SqlReportData>(report, QStringLiteral("Sp_Relatorio_Fornecedores")),
            {}};
}

PreparedReport Relatorio_Funcionarios(Database& report)
{
    return {Layout_Funcionarios(),
            std::make_unique<SqlReportData>(report, QStringLiteral("Sp_Relatorio_Funcionarios")),
            {}};
}

// The whole trimmed text has to convert: " 42 " gives 42, while "42a" and an empty text give
// nullopt.
std::optional<qint64> Numero_Pedido(const QString& numero)
{
    bool ok = false;
    const qint64 n = numero.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

PreparedReport Relatorio_Pedido(Database& report, const QString& numero)
{
    PreparedReport r{Layout_Pedido(), nullptr, {}};
    const QString texto = numero.trimmed();
    // Set before any lookup, so a text that is no number, or a number without a header row, still
    // leaves with a title and a message.
    r.definition.title = QStringLiteral("Pedido %1").arg(texto);
    r.definition.emptyText =
        texto.isEmpty() ? QStringLiteral("Nenhum item gravado para este pedido.")
                        : QStringLiteral("Nenhum item gravado para o pedido %1.").arg(texto);
    r.values.insert(QStringLiteral("pedido"), texto);
    const std::optional<qint64> n = Numero_Pedido(texto);
    // The report goes back with its data pointer null, so whoever uses it must test the pointer
    // first, as ReportTable does.
    if (!n)
        return r;
    const Rows cabecalho = report.Consulta_Nomeada(QStringLiteral("SP_CONSULTA_pedido"),
                                                   {{QStringLiteral("ppedido"), qlonglong(*n)}});
    if (cabecalho.found()) {
        const Rows::Row c = cabecalho.first();
        const QVariant tipo = c.value(u"Tipo_pedido");
        // A NULL type counts as a purchase order.
        const bool cotacao = !tipo.isNull() && tipo.toBool();
        r.definition.title = (cotacao ? QStringLiteral("Pedido de Orcamento %1")
                                      : QStringLiteral("Pedido de Compra %1"))
                                 .arg(texto);
        r.values.insert(QStringLiteral("Tipo"),
                        cotacao ? QStringLiteral("Orcamento") : QStringLiteral("Compra"));
        for (const char* campo : {"pedido", "data_pedido", "razao", "Cond_Pgto", "Prazo_Entrega",
                                  "ipi", "Solicitante"}) {
            // The column name doubles as the key in values, so a name changed here must change
            // wherever the value is looked up.
            const QString nome = QString::fromLatin1(campo);
            r.values.insert(nome, c.value(nome));
        }
    }
    // Attached even when no header row was found; the title then stays the plain "Pedido" one.
    r.data = std::make_unique<SqlReportData>(report, QStringLiteral("Sp_Relatorio_Pedido_Itens"),
                                             Params{{QStringLiteral("ppedido"), qlonglong(*n)}});
    return r;
}

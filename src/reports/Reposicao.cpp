/*
 * Builds the restocking list by wrapping the query's rows in a layer that appends one computed
 * column, Sugerido. fields() settles the column names and finds the three quantities the sum
 * needs, and read() uses those positions to extend each row of a block. Counting and releasing go
 * straight to the wrapped query, since the layer neither adds nor drops rows.
 */
#include "reports/Reposicao.h"

#include "data/Database.h"
#include "reports/ReportLayouts.h"
#include "reports/SqlReportData.h"

namespace {

// The rows of the query, each with the suggestion worked out exactly.
class ReposicaoData : public ReportData {
public:
    explicit ReposicaoData(std::unique_ptr<SqlReportData> rows) : rows_(std::move(rows)) {}

    int count() override { return rows_->count(); }
    QStringList fields() override
    {
        if (fields_.isEmpty()) {
            // The names as the list gives them, whatever case the engine folded them to.
            for (const QString& f : rows_->fields()) {
                // A name outside the list is kept as the engine gave it.
                QString nome = f;
                for (const char* c :
                     {"COD_MAT", "descricao", "Categoria", "unidade", "localizacao", "Saldo_Atual",
                      "Saldo_Min", "Em_Pedido", "cod_forne", "razao", "Valor_Unitario"})
                    if (f.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                        nome = QLatin1String(c);
                fields_ << nome;
            }
            saldo_ = fields_.indexOf(QStringLiteral("Saldo_Atual"));
            minimo_ = fields_.indexOf(QStringLiteral("Saldo_Min"));
            pedido_ = fields_.indexOf(QStringLiteral("Em_Pedido"));
            // Added last because read() appends its value at the end of each row; the two must
            // stay in step.
            fields_ << QStringLiteral("Sugerido");
        }
        return fields_;
    }
    std::vector<QVariantList> read(int first, int n) override
    {
        // Called for its side effect: it sets the three positions, which would still be -1 if rows
        // were read before anyone asked for the names.
        fields();
        std::vector<QVariantList> rows = rows_->read(first, n);
        for (QVariantList& r : rows) {
            // A value that yields no Quantity, such as one from a column that was not found, is
            // replaced by a default Quantity.
            const auto q = [&](int i) {
                return Quantity::fromValue(r.value(i)).value_or(Quantity());
            };
            const Quantity s = Sugestao(q(saldo_), q(minimo_), q(pedido_));
            // Thousandths back to units: 2500 becomes 2.5.
            r << double(s.thousandths()) / 1000.0;
        }
        return rows;
    }
    void release() override { rows_->release(); }

private:
    std::unique_ptr<SqlReportData> rows_;
    QStringList fields_;
    int saldo_ = -1, minimo_ = -1, pedido_ = -1;
};

} // namespace

// With a minimum of 10, a balance of 3 and 5 on order the result is 2; with 8 on order the
// difference is -1 and the result is zero.
Quantity Sugestao(Quantity saldo, Quantity minimo, Quantity emPedido)
{
    const Quantity falta = minimo - saldo - emPedido;
    return falta.thousandths() > 0 ? falta : Quantity();
}

PreparedReport Relatorio_Reposicao(Database& report, const Filtro_Reposicao& filtro)
{
    Params params{{QStringLiteral("pcotacao"), false}};
    // An empty filter leaves its parameter out altogether instead of passing an empty value.
    if (!filtro.categoria.isEmpty())
        params.emplace_back(QStringLiteral("pcategoria"), filtro.categoria);
    if (!filtro.fornecedor.isEmpty())
        params.emplace_back(QStringLiteral("pcod_forne"),
                            qlonglong(filtro.fornecedor.toLongLong()));
    return {Layout_Reposicao(),
            std::make_unique<ReposicaoData>(std::make_unique<SqlReportData>(
                report, QStringLiteral("Sp_Relatorio_Reposicao"), params)),
            {}};
}

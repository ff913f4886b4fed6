/*
 * Flattens a prepared report into a table for export. The constructor takes the Field elements of
 * the detail band and fills three parallel vectors: heading and width, position in the data, and
 * money flag. read() walks them by the same position to turn each data row into cells, so an entry
 * added to one must be added to all. The report is owned here, and its data is asked for names at
 * construction and for rows block by block.
 */
#include "reports/ReportTable.h"

#include <algorithm>

namespace {

// The label with the widest horizontal overlap wins. For a field spanning 100 to 200, labels
// spanning 0 to 120 and 110 to 220 share 20 and 90 units with it, so the second is taken. The
// first label stays on a tie, and without any overlap the field's own text is the title.
QString Titulo(const ReportDefinition& d, const ReportElement& campo)
{
    const ReportElement* melhor = nullptr;
    int sobra = 0;
    for (const ReportElement& e : d.pageHeader.elements) {
        if (e.kind != ReportElement::Label)
            continue;
        const int comum =
            std::min(e.left + e.width, campo.left + campo.width) - std::max(e.left, campo.left);
        if (comum > sobra) {
            sobra = comum;
            melhor = &e;
        }
    }
    QString t = melhor ? melhor->text.trimmed() : campo.text;
    if (t.endsWith(u':'))
        t.chop(1);
    return t.trimmed();
}

} // namespace

ReportTable::ReportTable(PreparedReport report) : report_(std::move(report))
{
    std::vector<const ReportElement*> campos;
    for (const ReportElement& e : report_.definition.detail.elements)
        if (e.kind == ReportElement::Field)
            campos.push_back(&e);
    // Stable, so fields with the same left edge keep their order in the definition.
    std::stable_sort(
        campos.begin(), campos.end(),
        [](const ReportElement* a, const ReportElement* b) { return a->left < b->left; });
    const QStringList nomes = report_.data ? report_.data->fields() : QStringList();
    for (const ReportElement* e : campos) {
        columns_.push_back({Titulo(report_.definition, *e), e->width});
        int i = -1;
        for (int k = 0; k < nomes.size(); ++k)
            if (nomes[k].compare(e->text, Qt::CaseInsensitive) == 0)
                i = k;
        index_.push_back(i);
        money_.push_back(e->format == ReportElement::Money);
    }
}

int ReportTable::count()
{
    return report_.data ? report_.data->count() : 0;
}

std::vector<std::vector<ExportCell>> ReportTable::read(int first, int n)
{
    std::vector<std::vector<ExportCell>> out;
    if (!report_.data)
        return out;
    const auto rows = report_.data->read(first, n);
    out.reserve(rows.size());
    for (const QVariantList& r : rows) {
        std::vector<ExportCell> linha;
        linha.reserve(index_.size());
        // A column without a matching field, or beyond the end of a short row, still gets a
        // default cell, so later cells stay under their headings.
        for (size_t c = 0; c < index_.size(); ++c)
            linha.push_back(index_[c] >= 0 && index_[c] < r.size()
                                ? ExportCell::value(r[index_[c]], money_[c])
                                : ExportCell());
        out.push_back(std::move(linha));
    }
    return out;
}

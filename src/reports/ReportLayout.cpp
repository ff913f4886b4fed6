/*
 * Turns a report definition and its rows into placed texts and shapes, in twips from the top left
 * of the printable area. The work has two steps: paginate splits the rows into page plans using
 * band heights alone, then layout places one page from its plan and that page's rows. Both must
 * get the same definition and bodyHeight, or bands overlap or leave the page. Within layout,
 * Placer resolves each element to a string through valueText or specialText, has TextFit shape it
 * and appends the result to the ReportPage.
 */
#include "reports/ReportLayout.h"

#include "data/Formats.h"
#include "data/Money.h"
#include "reports/TextFit.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace {

// Rows that fit in the space left for the detail band; at least one, so a band
// taller than the page still moves on.
int capacity(int space, int detail)
{
    // A detail band without height takes no space, so there is no limit to compute and no division
    // by zero; paginate caps this at the rows left.
    if (detail <= 0)
        return 1 << 30;
    return std::max(1, space / detail);
}

// A field prints on one line: line breaks and tabs of a stored text become blanks.
QString oneLine(const QString& s)
{
    const auto control = [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; };
    if (std::none_of(s.begin(), s.end(), control))
        return s;
    QString out = s;
    std::replace_if(out.begin(), out.end(), control, QChar(u' '));
    return out;
}

// Holds references to the arguments and the page of one layout call, so it must not outlive that
// call.
struct Placer {
    const PageValues& page;
    int pageNumber;
    TextFit& fit;
    ReportPage& out;

    // row and columns (the row's index of each element's field) for the detail band.
    void band(const ReportBand& band, int y, const QVariantList* row = nullptr,
              const std::vector<qsizetype>* columns = nullptr)
    {
        for (size_t k = 0; k < band.elements.size(); ++k) {
            const ReportElement& e = band.elements[k];
            const QRect rect(e.left, y + e.top, e.width, e.height);
            switch (e.kind) {
            case ReportElement::Rule:
                out.shapes.push_back({QRect(e.left, y + e.top, e.width, 0), e.color, false, {}});
                break;
            case ReportElement::Box:
                out.shapes.push_back({rect, e.color, true, {}});
                break;
            case ReportElement::Label:
                text(e, rect, ReportLayout::specialText(e.text, pageNumber, page));
                break;
            case ReportElement::Code128:
            case ReportElement::Field: {
                QVariant v;
                if (row && columns) {
                    // columns runs parallel to band.elements, with an entry even for rules and
                    // labels; -1 leaves the value null, which prints as nothing.
                    const qsizetype i = (*columns)[k];
                    if (i >= 0 && i < row->size())
                        v = row->at(i);
                } else {
                    // Outside the detail band the value comes from the report's named values. The
                    // loop does not stop at a match, so of keys that differ only in case the last
                    // in map order wins.
                    for (auto it = page.values.begin(); it != page.values.end(); ++it)
                        if (it.key().compare(e.text, Qt::CaseInsensitive) == 0)
                            v = it.value();
                }
                if (e.kind == ReportElement::Field) {
                    text(e, rect, ReportLayout::valueText(v, e.format));
                } else if (const QString codigo = ReportLayout::valueText(v, e.format);
                           !codigo.isEmpty()) {
                    out.shapes.push_back({rect, e.color, false, codigo});
                }
                break;
            }
            }
        }
    }

    void text(const ReportElement& e, const QRect& rect, const QString& s)
    {
        if (s.isEmpty())
            return;
        ShapedText t = fit.shape(e.family, e.points, e.bold, oneLine(s), e.width);
        out.texts.push_back({rect, std::move(t.text), e.family, e.points, e.bold, e.color, e.align,
                             t.advance, t.ascent, t.scale, std::move(t.glyphs)});
    }
};

} // namespace

// Fills pages greedily and keeps the report footer in one piece. With fixed bands of 585, a report
// header of 1185, rows of 315 and a footer of 2550 on a body of 15000, 40 rows leave 15000 - 1770
// - 12600 = 630 twips. The footer does not fit there, so a second page with no rows carries it.
std::vector<PagePlan> ReportLayout::paginate(const ReportDefinition& r, int bodyHeight,
                                             int rowCount)
{
    std::vector<PagePlan> pages;
    const int fixed = r.pageHeader.height + r.pageFooter.height;
    int next = 0;
    bool first = true;
    while (true) {
        PagePlan p;
        p.firstRow = next;
        p.reportHeader = first;
        int used = fixed + (first ? r.reportHeader.height : 0);
        if (first && rowCount == 0 && !r.emptyText.isEmpty()) {
            p.emptyLine = true;
            used += r.detail.height;
        }
        p.rows = std::min(rowCount - next, capacity(bodyHeight - used, r.detail.height));
        used += p.rows * r.detail.height;
        next += p.rows;
        first = false;
        if (next >= rowCount && bodyHeight - used >= r.reportFooter.height) {
            p.reportFooter = true;
            pages.push_back(p);
            break;
        }
        pages.push_back(p);
        // The loop ends because a page takes at least one row while rows remain, and the first
        // later page without rows takes the footer here at the latest.
        if (next >= rowCount && pages.size() > 1 && pages.back().rows == 0) {
            // Even an empty page cannot hold the footer: print it anyway.
            pages.back().reportFooter = true;
            break;
        }
    }
    return pages;
}

ReportPage ReportLayout::layout(const ReportDefinition& r, const PagePlan& plan, int pageNumber,
                                int bodyHeight, const PageValues& page, const QStringList& fields,
                                const std::vector<QVariantList>& rows, TextFit& fit)
{
    ReportPage out;
    out.number = pageNumber;
    Placer placer{page, pageNumber, fit, out};
    std::vector<qsizetype> columns;
    // Field names are matched to column positions once per page instead of once per row. The first
    // column that matches wins.
    for (const ReportElement& e : r.detail.elements) {
        qsizetype found = -1;
        for (qsizetype i = 0; i < fields.size() && found < 0; ++i)
            if (fields[i].compare(e.text, Qt::CaseInsensitive) == 0)
                found = i;
        columns.push_back(found);
    }
    int y = 0;
    if (plan.reportHeader) {
        placer.band(r.reportHeader, y);
        y += r.reportHeader.height;
    }
    placer.band(r.pageHeader, y);
    y += r.pageHeader.height;
    // When fewer rows arrive than planned, the report footer moves up behind the last one; only
    // the page footer has a fixed place.
    const int n = std::min(plan.rows, int(rows.size()));
    for (int i = 0; i < n; ++i) {
        placer.band(r.detail, y, &rows[size_t(i)], &columns);
        y += r.detail.height;
    }
    if (plan.emptyLine) {
        ReportElement e;
        e.left = r.detail.elements.empty() ? 0 : r.detail.elements.front().left;
        e.width = r.width - e.left;
        e.height = r.detail.height;
        e.top = 0;
        placer.text(e, QRect(e.left, y, e.width, e.height), r.emptyText);
        y += r.detail.height;
    }
    if (plan.reportFooter)
        placer.band(r.reportFooter, y);
    // Measured from the bottom of the body, so it sits at the same height however few rows the
    // page has.
    placer.band(r.pageFooter, bodyHeight - r.pageFooter.height);
    return out;
}

QString ReportLayout::valueText(const QVariant& v, ReportElement::Format format)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return Formata(v.toDate());
    case QMetaType::QDateTime:
        return Formata(v.toDateTime().date());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Verdadeiro") : QStringLiteral("Falso");
    case QMetaType::QString:
        // Text that does not parse as an amount prints as stored.
        if (format == ReportElement::Money)
            if (const auto m = Money::parse(v.toString()))
                return Formata(*m, u"###,###,##0.00");
        return v.toString();
    default:
        break;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    if (format == ReportElement::Money)
        return Formata(d, u"###,###,##0.00");
    // Whole numbers lose their decimals, 3.0 printing as 3; the limit keeps the cast within
    // qint64.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 prints as 0,3.
    return QString::number(d, 'g', 15).replace(u'.', u',');
}

QString ReportLayout::longDate(const QDate& date)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(date, QLocale::LongFormat);
}

// On page 3 of 12, "%p/%P" becomes "3/12". A % before another character, or at the end, stays as
// it is. Placer passes only labels through here, so a "%p" in stored data prints unchanged.
QString ReportLayout::specialText(const QString& text, int page, const PageValues& values)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size()) {
            const QChar c = text[i + 1];
            if (c == u'D') {
                out += longDate(values.date);
                ++i;
                continue;
            }
            if (c == u'p') {
                out += QString::number(page);
                ++i;
                continue;
            }
            if (c == u'P') {
                out += QString::number(values.pageCount);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

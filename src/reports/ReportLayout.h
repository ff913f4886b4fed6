#pragma once

#include "reports/ReportDefinition.h"
#include "reports/ReportPage.h"

#include <QDate>
#include <QStringList>
#include <QVariant>
#include <vector>

class TextFit;

// Which rows and bands one page holds.
struct PagePlan {
    int firstRow = 0;
    int rows = 0;
    bool reportHeader = false;
    bool emptyLine = false; // the definition's emptyText, when there is no row
    bool reportFooter = false;
};

// What the bands of a page show besides the rows.
struct PageValues {
    QDate date;         // %D
    int pageCount = 0;  // %P
    QVariantMap values; // the fields of the bands other than detail
};

// The layout of a report: pure functions of the definition, the page height and the
// rows, so that which text lands where on which page can be checked directly.
class ReportLayout {
public:
    // bodyHeight: the twips of report that fit on one page.
    static std::vector<PagePlan> paginate(const ReportDefinition& report, int bodyHeight,
                                          int rowCount);
    // One page; rows are that page's rows (plan.rows of them, fewer if the data shrank),
    // their values in the order of fields.
    static ReportPage layout(const ReportDefinition& report, const PagePlan& plan, int pageNumber,
                             int bodyHeight, const PageValues& page, const QStringList& fields,
                             const std::vector<QVariantList>& rows, TextFit& fit);

    // A value as a field prints it: null empty, numbers with Brazilian separators.
    static QString valueText(const QVariant& value, ReportElement::Format format);
    // "%D" as the long date in Portuguese, "%p" and "%P" the page and the page count.
    static QString specialText(const QString& text, int page, const PageValues& values);
    static QString longDate(const QDate& date);
};

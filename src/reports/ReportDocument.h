#pragma once

#include "reports/ReportData.h"
#include "reports/ReportDefinition.h"
#include "reports/ReportLayout.h"
#include "reports/TextFit.h"

#include <QPageLayout>
#include <functional>
#include <memory>

class QPainter;
class QPagedPaintDevice;

// A report ready to print: its definition, its rows and the values of its other bands.
struct PreparedReport {
    ReportDefinition definition;
    std::unique_ptr<ReportData> data;
    QVariantMap values;
};

// A report laid out on paper: A4 with 10 mm margins, the report narrowed to the
// printable width when it is wider. Pages are laid out when asked for, from the rows
// of that page only; painting goes to any paged device.
class ReportDocument {
public:
    // (pages done, page count) -> false to stop.
    using Progress = std::function<bool(int, int)>;

    ReportDocument(PreparedReport report, const QDate& date);

    static QPageLayout pageLayout();
    // The paper of a report: A4 with its margins.
    static QPageLayout pageLayout(const ReportDefinition& report);
    const ReportDefinition& definition() const { return report_.definition; }
    int pageCount() const { return int(plan_.size()); }
    int rowCount() const { return rows_; }
    // Twips of report per page and the scale that fits its width to the paper.
    int bodyHeight() const { return bodyHeight_; }
    double fit() const { return fit_; }

    // Page index (0-based), laid out from its rows. Throws DbError.
    ReportPage page(int index);
    // Lets go of what reading the rows holds open (between pages shown on screen).
    void release();

    // Paints a laid-out page; the painter's unit is the twip of the printable area.
    static void paint(QPainter& painter, const ReportPage& page);
    // Pages first..last (0-based; -1 the last page) onto the device (a PDF writer, a
    // printer). False when stopped.
    bool render(QPagedPaintDevice& device, const Progress& progress = {}, int first = 0,
                int last = -1);
    // Writes a PDF; the file appears whole or not at all. False with *error set on
    // failure, or when stopped.
    bool writePdf(const QString& path, QString* error, const Progress& progress = {});

private:
    PreparedReport report_;
    PageValues values_;
    std::vector<PagePlan> plan_;
    TextFit fitter_;
    int rows_ = 0;
    int bodyHeight_ = 0;
    double fit_ = 1.0;
};

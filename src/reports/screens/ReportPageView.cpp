/*
 * Draws one report page as a sheet of paper with a border around it. Measures come in twips and
 * become pixels through pixelsPerTwip() times the zoom. A new paper or zoom resizes the widget,
 * while a new page only repaints it.
 */
#include "reports/screens/ReportPageView.h"

#include "reports/ReportDocument.h"

#include <QPainter>

namespace {

constexpr int Borda = 12; // pixels of grey around the sheet

} // namespace

ReportPageView::ReportPageView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(false);
}

void ReportPageView::setPaper(const QSizeF& paper, const QPointF& body, double fit)
{
    paper_ = paper;
    body_ = body;
    fit_ = fit;
    resizeToPaper();
}

void ReportPageView::setPage(ReportPage page)
{
    page_ = std::move(page);
    update();
}

double ReportPageView::pixelsPerTwip() const
{
    // An inch has 1440 twips: at 96 dpi a sheet 11906 twips wide takes about 794 pixels.
    return logicalDpiX() / 1440.0;
}

void ReportPageView::setZoom(double zoom)
{
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    resizeToPaper();
}

double ReportPageView::zoomForWidth(int pixels) const
{
    // Without a paper size the division below would be by zero.
    if (paper_.isEmpty())
        return 1.0;
    // For a sheet of 794 pixels at 100 %, 1000 pixels give (1000 - 24) / 794, about 1.23.
    return std::max(0.1, (pixels - 2 * Borda) / (paper_.width() * pixelsPerTwip()));
}

double ReportPageView::zoomForPage(const QSize& area) const
{
    if (paper_.isEmpty())
        return 1.0;
    const double w = (area.width() - 2 * Borda) / (paper_.width() * pixelsPerTwip());
    const double h = (area.height() - 2 * Borda) / (paper_.height() * pixelsPerTwip());
    return std::max(0.1, std::min(w, h));
}

void ReportPageView::resizeToPaper()
{
    const double s = pixelsPerTwip() * zoom_;
    setFixedSize(int(paper_.width() * s) + 2 * Borda, int(paper_.height() * s) + 2 * Borda);
    update();
}

void ReportPageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    const double s = pixelsPerTwip() * zoom_;
    const QRectF sheet(Borda, Borda, paper_.width() * s, paper_.height() * s);
    p.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 90));
    p.fillRect(sheet, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Set while coordinates are still pixels, before the painter is moved and scaled.
    p.setClipRect(sheet);
    p.translate(sheet.topLeft() + body_ * s);
    // Scaling after the move leaves the margin untouched by fit_, which narrows only the report.
    p.scale(s * fit_, s * fit_);
    ReportDocument::paint(p, page_);
}

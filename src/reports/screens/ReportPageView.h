#pragma once

#include "reports/ReportPage.h"

#include <QSizeF>
#include <QWidget>

// One page of a report drawn as paper on the screen, at a zoom.
class ReportPageView : public QWidget {
    Q_OBJECT
public:
    explicit ReportPageView(QWidget* parent = nullptr);

    // paper: the sheet in twips; body: where the printable area starts, in twips;
    // fit: the scale that narrows the report to the printable width.
    void setPaper(const QSizeF& paper, const QPointF& body, double fit);
    void setPage(ReportPage page);
    const ReportPage& page() const { return page_; }
    // Screen pixels per twip at 100 %, and the zoom (1 = 100 %).
    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    // The zoom at which the sheet fills that many pixels across or fits the area whole.
    double zoomForWidth(int pixels) const;
    double zoomForPage(const QSize& area) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelsPerTwip() const;
    void resizeToPaper();

    ReportPage page_;
    QSizeF paper_;
    QPointF body_;
    double fit_ = 1.0;
    double zoom_ = 1.0;
};

#include "reports/ReportDocument.h"

#include "data/DbError.h"
#include "reports/Barcode.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// Rows read in one go while writing every page.
constexpr int Bloco = 2000;

} // namespace

ReportDocument::ReportDocument(PreparedReport report, const QDate& date)
    : report_(std::move(report))
{
    const QRectF body = pageLayout(report_.definition).paintRect(QPageLayout::Point);
    const double width = body.width() * 20.0;
    fit_ = report_.definition.width > width ? width / report_.definition.width : 1.0;
    bodyHeight_ = int(std::floor(body.height() * 20.0 / fit_));
    rows_ = report_.data ? report_.data->count() : 0;
    plan_ = ReportLayout::paginate(report_.definition, bodyHeight_, rows_);
    values_.date = date;
    values_.pageCount = int(plan_.size());
    values_.values = report_.values;
}

QPageLayout ReportDocument::pageLayout(const ReportDefinition& report)
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, report.margins,
                       QPageLayout::Millimeter, QMarginsF(0, 0, 0, 0));
}

QPageLayout ReportDocument::pageLayout()
{
    return pageLayout(ReportDefinition());
}

ReportPage ReportDocument::page(int index)
{
    const PagePlan& p = plan_.at(size_t(index));
    std::vector<QVariantList> rows;
    QStringList fields;
    if (report_.data && p.rows > 0) {
        rows = report_.data->read(p.firstRow, p.rows);
        fields = report_.data->fields();
    }
    return ReportLayout::layout(report_.definition, p, index + 1, bodyHeight_, values_, fields,
                                rows, fitter_);
}

void ReportDocument::release()
{
    if (report_.data)
        report_.data->release();
}

void ReportDocument::paint(QPainter& painter, const ReportPage& page)
{
    painter.save();
    for (const PlacedShape& s : page.shapes) {
        if (!s.barcode.isEmpty()) {
            Desenha_Code128(painter, s.rect, s.barcode);
            continue;
        }
        QPen pen(s.color);
        pen.setWidthF(10.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (s.box)
            painter.drawRect(s.rect);
        else
            painter.drawLine(s.rect.left(), s.rect.top(), s.rect.left() + s.rect.width(),
                             s.rect.top());
    }
    QString family;
    double points = -1;
    bool bold = false;
    for (const PlacedText& t : page.texts) {
        if (t.family != family || t.points != points || t.bold != bold) {
            painter.setFont(TextFit::font(t.family, t.points, t.bold));
            family = t.family;
            points = t.points;
            bold = t.bold;
        }
        painter.setPen(t.color);
        // Placed from the widths the layout measured: no second layout of every text.
        double x = t.rect.left();
        if (t.align & Qt::AlignRight)
            x = t.rect.left() + t.rect.width() - t.advance;
        else if (t.align & Qt::AlignHCenter)
            x = t.rect.left() + (t.rect.width() - t.advance) / 2.0;
        if (t.scale == 1.0) {
            painter.drawText(QPointF(x, t.rect.top() + t.ascent), t.text);
            continue;
        }
        painter.save();
        painter.translate(x, t.rect.top() + t.ascent);
        painter.scale(t.scale, 1.0);
        painter.drawText(QPointF(0, 0), t.text);
        painter.restore();
    }
    painter.restore();
}

bool ReportDocument::render(QPagedPaintDevice& device, const Progress& progress, int first,
                            int last)
{
    device.setPageLayout(pageLayout(report_.definition));
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double scale = fit_ / 1440.0;
    first = std::clamp(first, 0, pageCount() - 1);
    const int end = last < 0 ? pageCount() : std::clamp(last + 1, first + 1, pageCount());
    const int total = end - first;
    bool stopped = false;
    try {
        int i = first;
        while (i < end && !stopped) {
            // A block of pages' rows is read at once and the cursor let go before painting:
            // a long list never keeps other workstations from writing for long.
            int j = i;
            int rows = 0;
            while (j < end && (j == i || rows + plan_[size_t(j)].rows <= Bloco))
                rows += plan_[size_t(j++)].rows;
            std::vector<QVariantList> bloco;
            QStringList fields;
            if (report_.data && rows > 0) {
                bloco = report_.data->read(plan_[size_t(i)].firstRow, rows);
                fields = report_.data->fields();
                report_.data->release();
            }
            size_t at = 0;
            for (; i < j; ++i) {
                const PagePlan& p = plan_[size_t(i)];
                const size_t end = std::min(bloco.size(), at + size_t(p.rows));
                const std::vector<QVariantList> linhas(bloco.begin() + qsizetype(at),
                                                       bloco.begin() + qsizetype(end));
                at = end;
                if (i > first)
                    device.newPage();
                painter.resetTransform();
                painter.scale(device.logicalDpiX() * scale, device.logicalDpiY() * scale);
                paint(painter, ReportLayout::layout(report_.definition, p, i + 1, bodyHeight_,
                                                    values_, fields, linhas, fitter_));
                if (progress && !progress(i + 1 - first, total)) {
                    stopped = true;
                    break;
                }
            }
        }
    } catch (...) {
        painter.end();
        release();
        throw;
    }
    painter.end();
    release();
    return !stopped;
}

bool ReportDocument::writePdf(const QString& path, QString* error, const Progress& progress)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool done = false;
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(report_.definition.title);
        pdf.setCreator(QStringLiteral("Tarvo"));
        pdf.setResolution(1440);
        try {
            done = render(pdf, progress);
        } catch (const DbError& e) {
            if (error)
                *error = e.texto();
            file.cancelWriting();
            return false;
        }
    }
    if (!done) {
        file.cancelWriting();
        if (error)
            error->clear(); // stopped by the user: nothing to report
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

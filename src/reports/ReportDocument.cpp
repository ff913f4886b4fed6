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

// The texts of a page that the layout shaped, painted as few runs of glyphs: a device sets up
// a text of its own for every run, not for every field.
//
// A PDF writer places each glyph of a run by its offset from the glyph before (the first from
// the origin), written with nine significant digits and the rest cut off. A text joins the run
// only where that offset lands its first glyph exactly where the text drawn on its own would
// lie, so the file reads back the same, to the last digit, as one painted text by text.
class GlyphRuns {
public:
    explicit GlyphRuns(QPainter& painter) : painter_(painter) {}
    ~GlyphRuns() { flush(); }

    void add(const QGlyphRun& g, const QPointF& origin, const QColor& color)
    {
        const QList<quint32> indexes = g.glyphIndexes();
        const QList<QPointF> at = g.positions();
        const qsizetype n = std::min(indexes.size(), at.size());
        if (n == 0)
            return;
        const QPointF first = origin + at.front();
        if (!glyphs_.isEmpty() && (g.rawFont() != run_.rawFont() || color != color_ ||
                                   !lands(fixed(first.x()), 0) || !lands(fixed(first.y()), 1)))
            flush();
        if (glyphs_.isEmpty()) {
            run_.setRawFont(g.rawFont());
            color_ = color;
        }
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF q = origin + at[i];
            step(fixed(q.x()), 0);
            step(fixed(q.y()), 1);
            glyphs_.push_back(indexes[i]);
            positions_.push_back(q);
        }
    }

    void flush()
    {
        if (glyphs_.isEmpty())
            return;
        run_.setGlyphIndexes(glyphs_);
        run_.setPositions(positions_);
        painter_.setPen(color_);
        painter_.drawGlyphRun(QPointF(0, 0), run_);
        glyphs_.clear();
        positions_.clear();
        last_[0] = last_[1] = 0;
        read_[0] = read_[1] = 0;
    }

private:
    // A coordinate as the device keeps it: in 64ths, cut toward zero.
    static qint64 fixed(double v) { return qint64(v * 64.0); }
    // An offset in 64ths as the writer prints it, in billionths of a 64th.
    static qint64 printed(qint64 offset)
    {
        const qint64 whole = offset < 0 ? -offset : offset;
        if (whole < 64 * 1000)
            return offset * 1000000000; // six decimals or more: a 64th written whole
        int digits = 0;
        for (qint64 i = whole / 64; i > 0; i /= 10)
            ++digits;
        const int decimals = std::max(0, digits == 0 ? 9 : 9 - digits);
        qint64 scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        const qint64 kept = whole * scale / 64; // units of 10^-decimals
        const qint64 out = kept * 64 * (1000000000 / scale);
        return offset < 0 ? -out : out;
    }
    // Whether a glyph at v (64ths) on an axis lands where it would as the first of its own run.
    bool lands(qint64 v, int axis) const
    {
        return read_[axis] + printed(v - last_[axis]) == printed(v);
    }
    void step(qint64 v, int axis)
    {
        read_[axis] += printed(v - last_[axis]);
        last_[axis] = v;
    }

    QPainter& painter_;
    QGlyphRun run_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    QColor color_;
    qint64 last_[2] = {0, 0}; // the last glyph's position, as the device keeps it
    qint64 read_[2] = {0, 0}; // where a reader of the file finds it
};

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
    GlyphRuns runs(painter);
    QString family;
    double points = -1;
    bool bold = false;
    for (const PlacedText& t : page.texts) {
        // Placed from the widths the layout measured: no second layout of every text.
        double x = t.rect.left();
        if (t.align & Qt::AlignRight)
            x = t.rect.left() + t.rect.width() - t.advance;
        else if (t.align & Qt::AlignHCenter)
            x = t.rect.left() + (t.rect.width() - t.advance) / 2.0;
        const QPointF baseline(x, t.rect.top() + t.ascent);
        if (t.scale == 1.0 && !t.glyphs.isEmpty()) {
            for (const QGlyphRun& g : t.glyphs)
                runs.add(g, baseline, t.color);
            continue;
        }
        runs.flush();
        painter.setPen(t.color);
        if (t.glyphs.isEmpty() && (t.family != family || t.points != points || t.bold != bold)) {
            painter.setFont(TextFit::font(t.family, t.points, t.bold));
            family = t.family;
            points = t.points;
            bold = t.bold;
        }
        if (t.scale == 1.0) {
            painter.drawText(baseline, t.text);
            continue;
        }
        painter.save();
        painter.translate(baseline);
        painter.scale(t.scale, 1.0);
        if (t.glyphs.isEmpty())
            painter.drawText(QPointF(0, 0), t.text);
        for (const QGlyphRun& g : t.glyphs)
            painter.drawGlyphRun(QPointF(0, 0), g);
        painter.restore();
    }
    runs.flush();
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

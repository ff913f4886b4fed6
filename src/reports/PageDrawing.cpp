#include "reports/PageDrawing.h"

#include "reports/Barcode.h"
#include "reports/TextFit.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <utility>

namespace {

// The texts of a page that the layout shaped, joined into few runs of glyphs: a device sets up
// a text of its own for every run, not for every field.
//
// A PDF writer places each glyph of a run by its offset from the glyph before (the first from
// the origin), written with nine significant digits and the rest cut off. A text joins the run
// only where that offset lands its first glyph exactly where the text drawn on its own would
// lie, so the file reads back the same, to the last digit, as one painted text by text.
class GlyphRuns {
public:
    explicit GlyphRuns(std::vector<PageDrawing::Piece>& pieces) : pieces_(pieces) {}

    void add(const QGlyphRun& g, int font, const QPointF& origin, const QColor& color)
    {
        const QList<quint32> indexes = g.glyphIndexes();
        const QList<QPointF> at = g.positions();
        const qsizetype n = std::min(indexes.size(), at.size());
        if (n == 0)
            return;
        const QPointF first = origin + at.front();
        if (!glyphs_.isEmpty() && (font != font_ || color != color_ ||
                                   !lands(fixed(first.x()), 0) || !lands(fixed(first.y()), 1)))
            flush();
        if (glyphs_.isEmpty()) {
            font_ = font;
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
        PageDrawing::Piece p;
        p.font = font_;
        p.color = color_;
        p.glyphs = std::exchange(glyphs_, {});
        p.positions = std::exchange(positions_, {});
        pieces_.push_back(std::move(p));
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

    std::vector<PageDrawing::Piece>& pieces_;
    QList<quint32> glyphs_;
    QList<QPointF> positions_;
    int font_ = 0;
    QColor color_;
    qint64 last_[2] = {0, 0}; // the last glyph's position, as the device keeps it
    qint64 read_[2] = {0, 0}; // where a reader of the file finds it
};

int fontOf(std::vector<PageDrawing::Font>& fonts, const PlacedText& t)
{
    for (size_t i = fonts.size(); i-- > 0;)
        if (fonts[i].points == t.points && fonts[i].bold == t.bold && fonts[i].family == t.family)
            return int(i);
    fonts.push_back({t.family, t.points, t.bold});
    return int(fonts.size() - 1);
}

QFont fontFor(const PageDrawing::Font& f)
{
    return TextFit::font(f.family, f.points, f.bold);
}

} // namespace

PageDrawing PageDrawing::of(const ReportPage& page)
{
    PageDrawing d;
    d.shapes = page.shapes;
    GlyphRuns runs(d.pieces);
    for (const PlacedText& t : page.texts) {
        // Placed from the widths the layout measured: no second layout of every text.
        double x = t.rect.left();
        if (t.align & Qt::AlignRight)
            x = t.rect.left() + t.rect.width() - t.advance;
        else if (t.align & Qt::AlignHCenter)
            x = t.rect.left() + (t.rect.width() - t.advance) / 2.0;
        const QPointF baseline(x, t.rect.top() + t.ascent);
        const int font = fontOf(d.fonts, t);
        const bool own = !t.glyphs.isEmpty() &&
                         std::none_of(t.glyphs.cbegin(), t.glyphs.cend(),
                                      [](const QGlyphRun& g) { return g.rawFont().isValid(); });
        if (t.scale == 1.0 && own) {
            for (const QGlyphRun& g : t.glyphs)
                runs.add(g, font, baseline, t.color);
            continue;
        }
        runs.flush();
        if (!own) {
            d.pieces.push_back({font, t.color, true, {}, {}, t.text, baseline, t.scale});
            continue;
        }
        for (const QGlyphRun& g : t.glyphs)
            d.pieces.push_back(
                {font, t.color, false, g.glyphIndexes(), g.positions(), {}, baseline, t.scale});
    }
    runs.flush();
    return d;
}

void PageDrawing::paint(QPainter& painter) const
{
    painter.save();
    for (const PlacedShape& s : shapes) {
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
    std::vector<QRawFont> raw(fonts.size()); // this thread's, made when first needed
    int current = -1;                        // the painter's font
    QGlyphRun run;
    for (const Piece& p : pieces) {
        painter.setPen(p.color);
        if (p.asText) {
            if (p.font != current)
                painter.setFont(fontFor(fonts[size_t(p.font)]));
            current = p.font;
        } else {
            QRawFont& f = raw[size_t(p.font)];
            if (!f.isValid())
                f = QRawFont::fromFont(fontFor(fonts[size_t(p.font)]));
            run.setRawFont(f);
            run.setGlyphIndexes(p.glyphs);
            run.setPositions(p.positions);
        }
        if (p.scale == 1.0) {
            if (p.asText)
                painter.drawText(p.at, p.text);
            else
                painter.drawGlyphRun(QPointF(0, 0), run);
            continue;
        }
        painter.save();
        painter.translate(p.at);
        painter.scale(p.scale, 1.0);
        if (p.asText)
            painter.drawText(QPointF(0, 0), p.text);
        else
            painter.drawGlyphRun(QPointF(0, 0), run);
        painter.restore();
    }
    painter.restore();
}

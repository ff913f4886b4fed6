#include "reports/TextFit.h"

#include <QFontDatabase>
#include <QStringList>
#include <QTextLayout>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

// Families with the same advance widths, glyph for glyph.
const std::vector<std::pair<QString, QStringList>>& metricCompatible()
{
    static const std::vector<std::pair<QString, QStringList>> table = {
        {QStringLiteral("Arial"),
         {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
          QStringLiteral("Nimbus Sans")}},
        {QStringLiteral("Times New Roman"),
         {QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
          QStringLiteral("Tinos"), QStringLiteral("Nimbus Roman")}},
        {QStringLiteral("Courier New"),
         {QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
          QStringLiteral("Cousine"), QStringLiteral("Nimbus Mono PS")}},
    };
    return table;
}

// Whether text holds a letter written right to left: QPainter draws the pieces of such a text in
// an order of its own, and the text is left to it.
bool rightToLeft(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

// Shapes text on one line: its glyphs from the left end of the baseline and its advance, as
// QPainter::drawText places them on a PDF, the runs in own without their font. Empty when the
// text does not fit on one line (a line separator in it) or is written right to left.
QList<QGlyphRun> layOut(const QFont& font, const QRawFont& own, const QString& text,
                        double* advance)
{
    if (rightToLeft(text))
        return {};
    QTextLayout layout(text, font);
    // Kept shaped after endLayout(), or glyphRuns() shapes the text again.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // As a painter on a PDF writer or a printer lays a text out: in the text's own direction.
    option.setTextDirection(Qt::LayoutDirectionAuto);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e9);
    layout.endLayout();
    if (line.textLength() != text.size() || layout.lineCount() != 1)
        return {};
    if (advance)
        *advance = line.horizontalAdvance();
    QList<QGlyphRun> runs = line.glyphRuns();
    const QPointF baseline(0, line.ascent());
    for (QGlyphRun& r : runs) {
        QList<QPointF> at = r.positions();
        for (QPointF& p : at)
            p -= baseline;
        r.setPositions(at);
        if (r.rawFont() == own)
            r.setRawFont(QRawFont());
    }
    return runs;
}

} // namespace

QString TextFit::compatible(const QString& family)
{
    static std::mutex lock;
    static std::map<QString, QString> found;
    const std::lock_guard guard(lock);
    auto it = found.find(family);
    if (it != found.end())
        return it->second;
    QStringList candidates{family};
    for (const auto& [name, others] : metricCompatible())
        if (name.compare(family, Qt::CaseInsensitive) == 0)
            candidates = others;
    // The font database lists installed families only, not the system's aliases; a family
    // found in two foundries comes as "Nimbus Sans [urw]".
    QStringList installed = QFontDatabase::families();
    for (QString& f : installed)
        if (const qsizetype foundry = f.indexOf(QStringLiteral(" [")); foundry > 0)
            f.truncate(foundry);
    QString chosen;
    for (const QString& c : candidates)
        if (installed.contains(c, Qt::CaseInsensitive)) {
            chosen = c;
            break;
        }
    return found.emplace(family, chosen).first->second;
}

QFont TextFit::font(const QString& family, double points, bool bold)
{
    const QString printed = compatible(family);
    QFont f(printed.isEmpty() ? family : printed);
    // 20 twips to a point; the painter works in twips.
    f.setPixelSize(int(std::lround(points * 20.0)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

TextFit::Font& TextFit::fontOf(const QString& family, double points, bool bold)
{
    const auto key = std::make_tuple(family, int(std::lround(points * 100.0)), bold);
    auto it = metrics_.find(key);
    if (it == metrics_.end()) {
        Font f;
        f.font = font(family, points, bold);
        f.metrics = std::make_unique<QFontMetricsF>(f.font);
        f.raw = QRawFont::fromFont(f.font);
        it = metrics_.emplace(key, std::move(f)).first;
    }
    return it->second;
}

const QFontMetricsF& TextFit::metrics(const QString& family, double points, bool bold)
{
    return *fontOf(family, points, bold).metrics;
}

bool TextFit::surelyFits(Font& f, const QString& text, double width)
{
    double sum = 0;
    for (const QChar c : text) {
        // Surrogates and marks join others when shaped: measured the full way instead.
        if (c.isSurrogate() || c.isMark())
            return false;
        auto it = f.widths.constFind(c.unicode());
        if (it == f.widths.constEnd())
            it = f.widths.insert(c.unicode(), f.metrics->horizontalAdvance(c));
        sum += *it;
    }
    const double em = f.metrics->height();
    return sum * 1.05 + em <= width;
}

double TextFit::width(const QString& family, double points, bool bold, const QString& text)
{
    return metrics(family, points, bold).horizontalAdvance(text);
}

QString TextFit::cut(const QString& family, double points, bool bold, const QString& text,
                     int width, double* advance, double* scale)
{
    if (advance)
        *advance = 0;
    if (scale)
        *scale = 1.0;
    if (text.isEmpty())
        return text;
    Font& f = fontOf(family, points, bold);
    const QFontMetricsF& m = *f.metrics;
    // One screen pixel of slack: the layouts were drawn with pixel-rounded metrics, and
    // a caption that filled its field then must not lose its last letter now.
    width += Folga;
    if (!advance && surelyFits(f, text, width))
        return text;
    const double whole = m.horizontalAdvance(text);
    if (whole <= width) {
        if (advance)
            *advance = whole;
        return text;
    }
    // A font of other widths than the layout's: condensed as far as needed, within a limit.
    const double s = compatible(family).isEmpty() && scale ? Condensa_Minimo : 1.0;
    if (s < 1.0 && whole * s <= width) {
        *scale = width / whole;
        if (advance)
            *advance = width;
        return text;
    }
    // Longest prefix that fits; never between the halves of a surrogate pair.
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (m.horizontalAdvance(text.left(mid)) * s <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo > 0 && text[lo - 1].isHighSurrogate())
        --lo;
    if (scale)
        *scale = s;
    if (advance)
        *advance = m.horizontalAdvance(text.left(lo)) * s;
    return text.left(lo);
}

ShapedText TextFit::shape(const QString& family, double points, bool bold, const QString& text,
                          int width)
{
    if (text.isEmpty())
        return {};
    Font& f = fontOf(family, points, bold);
    Column& c = f.columns[width];
    if (++c.asked > 2 * Guardados) {
        // Counted over the recent texts only, so a column may change its mind.
        c.asked /= 2;
        c.found /= 2;
    }
    if (const auto it = c.shaped.constFind(text); it != c.shaped.constEnd()) {
        ++c.found;
        return *it;
    }
    ShapedText s;
    s.ascent = f.metrics->ascent();
    double whole = 0;
    QList<QGlyphRun> glyphs = layOut(f.font, f.raw, text, &whole);
    if (!glyphs.isEmpty() && whole <= width + Folga) {
        s.text = text;
        s.advance = whole;
        s.glyphs = std::move(glyphs);
    } else {
        s.text = cut(family, points, bold, text, width, &s.advance, &s.scale);
        if (s.text.size() != text.size())
            glyphs = layOut(f.font, f.raw, s.text, nullptr);
        s.glyphs = std::move(glyphs);
    }
    // A column of texts that hardly repeat (descriptions, codes) is not kept.
    if (c.asked < 64 || c.found * 4 >= c.asked) {
        if (c.shaped.size() >= Guardados)
            c.shaped.clear();
        c.shaped.insert(text, s);
    }
    return s;
}

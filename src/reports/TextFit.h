#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <tuple>

// A text cut to its field and shaped once, for the page to paint without shaping it again.
struct ShapedText {
    QString text; // what is kept of it
    // Its glyphs, from the left end of its baseline; empty when it must be shaped as it is
    // drawn (a text that does not lay out on one line, or is written right to left). Runs in
    // the text's own font hold no font: fonts belong to the thread that made them, and the
    // thread that paints gives its own. A run in a font standing in for missing letters holds it.
    QList<QGlyphRun> glyphs;
    double advance = 0; // width, twips
    double ascent = 0;  // the font's, twips
    double scale = 1.0; // horizontal, as cut() gives it
};

// Cuts a text to the width of its field, as the printed field clips it. Fonts are
// sized in twips (their pixel size), so the widths it measures are twips.
//
// The layouts were drawn for Arial's widths. A family prints in itself or in a metric-compatible
// one that is installed (Liberation Sans, Arimo, Nimbus Sans for Arial); when none is, the font
// actually used is measured and a text it makes too wide is condensed (down to Condensa_Minimo)
// before anything of it is cut, so a caption never loses its last letters to a wider font.
class TextFit {
public:
    static QFont font(const QString& family, double points, bool bold);
    static constexpr int Folga = 15; // twips a text may pass its field's width by
    static constexpr double Condensa_Minimo = 0.75;
    // The installed family that prints family (itself or a metric-compatible one); empty when
    // there is none and another font takes its place.
    static QString compatible(const QString& family);
    // The longest beginning of text that fits in width twips (plus Folga).
    // advance, when given, receives the width of what is kept; without it a text that surely
    // fits is not measured at all (it is shaped once, when drawn). scale, when given, receives
    // the horizontal scale it is painted with (1 unless the family had to be replaced by an
    // unexpected font).
    QString cut(const QString& family, double points, bool bold, const QString& text, int width,
                double* advance = nullptr, double* scale = nullptr);
    // The text as cut() cuts it (condensed where the font needs it), with its glyphs and width.
    // The texts of a column that repeat (captions, units, categories, common quantities) are
    // shaped the first time only.
    ShapedText shape(const QString& family, double points, bool bold, const QString& text,
                     int width);
    double width(const QString& family, double points, bool bold, const QString& text);

private:
    // The texts of one width of field (as good as one column) kept shaped, while they repeat.
    struct Column {
        QHash<QString, ShapedText> shaped;
        qint64 asked = 0;
        qint64 found = 0;
    };
    struct Font {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
        QRawFont raw;                   // the font's own glyphs, as shaping gives them
        QHash<char16_t, double> widths; // of single characters, as they are met
        QHash<int, Column> columns;     // by field width
    };
    // Texts kept shaped per column; past this many the store starts again.
    static constexpr qsizetype Guardados = 4096;
    Font& fontOf(const QString& family, double points, bool bold);
    const QFontMetricsF& metrics(const QString& family, double points, bool bold);
    // Whether text certainly fits in width twips: the sum of its characters' own widths, with a
    // margin for what shaping may add, is no wider.
    static bool surelyFits(Font& f, const QString& text, double width);
    std::map<std::tuple<QString, int, bool>, Font> metrics_;
};

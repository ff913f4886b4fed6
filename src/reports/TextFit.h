#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <map>
#include <memory>
#include <tuple>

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
    // advance, when given, receives the width of what is kept; scale, when given, the horizontal
    // scale it is painted with (1 unless the family had to be replaced by an unexpected font).
    QString cut(const QString& family, double points, bool bold, const QString& text, int width,
                double* advance = nullptr, double* scale = nullptr);
    // The font's ascent in twips (where the baseline lies under the field's top).
    double ascent(const QString& family, double points, bool bold);
    double width(const QString& family, double points, bool bold, const QString& text);

private:
    const QFontMetricsF& metrics(const QString& family, double points, bool bold);
    std::map<std::tuple<QString, int, bool>, std::unique_ptr<QFontMetricsF>> metrics_;
};

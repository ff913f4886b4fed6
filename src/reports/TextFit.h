#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <tuple>

// Cuts a text to the width of its field, as the printed field clips it. Fonts are
// sized in twips (their pixel size), so the widths it measures are twips.
class TextFit {
public:
    static QFont font(const QString& family, double points, bool bold);
    static constexpr int Folga = 15; // twips a text may pass its field's width by
    // The longest beginning of text that fits in width twips (plus Folga).
    // advance, when given, receives the width of what is kept; without it a text that surely
    // fits is not measured at all (it is shaped once, when drawn).
    QString cut(const QString& family, double points, bool bold, const QString& text, int width,
                double* advance = nullptr);
    // The font's ascent in twips (where the baseline lies under the field's top).
    double ascent(const QString& family, double points, bool bold);
    double width(const QString& family, double points, bool bold, const QString& text);

private:
    struct Font {
        std::unique_ptr<QFontMetricsF> metrics;
        QHash<char16_t, double> widths; // of single characters, as they are met
    };
    Font& fontOf(const QString& family, double points, bool bold);
    const QFontMetricsF& metrics(const QString& family, double points, bool bold);
    // Whether text certainly fits in width twips: the sum of its characters' own widths, with a
    // margin for what shaping may add, is no wider.
    static bool surelyFits(Font& f, const QString& text, double width);
    std::map<std::tuple<QString, int, bool>, Font> metrics_;
};

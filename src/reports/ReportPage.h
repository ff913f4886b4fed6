#pragma once

#include <QColor>
#include <QGlyphRun>
#include <QList>
#include <QRect>
#include <QString>
#include <vector>

// What lands on one page, in twips from the top left of the page's printable area,
// before the report is fitted to the paper's width.
struct PlacedText {
    QRect rect;
    QString text; // already cut to the field
    QString family;
    double points = 8.25;
    bool bold = false;
    QColor color;
    Qt::Alignment align = Qt::AlignLeft;
    double advance = 0; // width of text, twips
    double ascent = 0;  // baseline below rect.top(), twips
    double scale = 1.0; // horizontal; below 1 when a wider font than the layout's is used
    // text shaped by the layout, from the left end of its baseline; empty: shaped when drawn.
    // Runs in the text's own font hold no font (see ShapedText).
    QList<QGlyphRun> glyphs;
};

struct PlacedShape {
    QRect rect; // a rule has height 0
    QColor color;
    bool box = false;
    QString barcode; // not empty: a Code 128 of this text fills rect
};

struct ReportPage {
    int number = 0; // 1-based
    std::vector<PlacedText> texts;
    std::vector<PlacedShape> shapes;
};

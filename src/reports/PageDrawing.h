#pragma once

#include "reports/ReportPage.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <vector>

class QPainter;

// A laid-out page as the painter draws it: its shapes, then runs of glyphs and texts, in plain
// values. Fonts belong to the thread that made them, so a drawing holds none: a page prepared
// in one thread is painted in another with that thread's own fonts.
struct PageDrawing {
    struct Font {
        QString family;
        double points = 0;
        bool bold = false;
    };
    struct Piece {
        int font = 0; // in fonts
        QColor color;
        bool asText = false; // text shaped where it is painted; otherwise the glyphs
        QList<quint32> glyphs;
        QList<QPointF> positions; // from the page's origin, or from at when scaled
        QString text;
        QPointF at;         // the text's baseline, from its left end
        double scale = 1.0; // horizontal
    };
    std::vector<PlacedShape> shapes;
    std::vector<Font> fonts;
    std::vector<Piece> pieces;

    // A text with letters from a font standing in for its own is drawn as a text.
    static PageDrawing of(const ReportPage& page);
    // The painter's unit is the twip of the printable area.
    void paint(QPainter& painter) const;
};

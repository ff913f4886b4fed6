#pragma once

#include <QColor>
#include <QMarginsF>
#include <QString>
#include <vector>

// One piece of a band. Positions and sizes are in twips from the band's top left.
struct ReportElement {
    enum Kind {
        Label,   // text, where %D, %p and %P are replaced
        Field,   // a field: of the row in the detail band, of the report's values elsewhere
        Rule,    // a horizontal line along the top edge
        Box,     // a rectangle
        Code128, // a bar code of the field's value (or the text), drawn as vectors
    };
    enum Format {
        General, // numbers as typed in Brazil ("12,5"), dates dd/mm/yyyy
        Money,   // "###,###,##0.00"
    };
    Kind kind = Label;
    QString text; // Label: the text; Field: the field's name
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Qt::Alignment align = Qt::AlignLeft;
    QString family = QStringLiteral("Arial");
    double points = 8.25;
    bool bold = false;
    QColor color = Qt::black;
    Format format = General;
};

struct ReportBand {
    int height = 0;
    std::vector<ReportElement> elements;
};

// A banded report: report header (first page), page header (every page), detail
// (once per row), page footer (bottom of every page), report footer (after the last row).
struct ReportDefinition {
    QString name;
    QString title; // the PDF's title
    int width = 0; // twips
    ReportBand reportHeader;
    ReportBand pageHeader;
    ReportBand detail;
    ReportBand pageFooter;
    ReportBand reportFooter;
    // When there is no row, a line of its own in place of the detail band (if not empty).
    QString emptyText;
    // The paper's margins in millimetres (label sheets place their labels exactly).
    QMarginsF margins{10, 10, 10, 10};
};

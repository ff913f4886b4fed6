#pragma once

#include <QRectF>
#include <QString>

class QPainter;

// A Code 128 bar code of the text drawn by libzint as vector bars, filling the height
// of the rectangle and as much of its width as whole module widths allow, centred; the
// quiet zones kept clear. False (nothing drawn) when the text cannot be encoded.
bool Desenha_Code128(QPainter& painter, const QRectF& rect, const QString& texto);

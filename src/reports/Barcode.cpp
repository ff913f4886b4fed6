/*
 * Encodes the text with libzint into a list of vector rectangles and paints them in the target
 * rectangle, scaled separately in each direction. The checks that can fail come before the first
 * painter call, so a false result leaves the painter untouched.
 */
#include "reports/Barcode.h"

#include <QPainter>
#include <memory>
#include <zint.h>

bool Desenha_Code128(QPainter& painter, const QRectF& rect, const QString& texto)
{
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(),
                                                                 ZBarcode_Delete);
    if (!s)
        return false;
    s->symbology = BARCODE_CODE128;
    s->input_mode = UNICODE_MODE;
    s->show_hrt = 0;
    s->whitespace_width = 10; // the quiet zone, in modules
    s->scale = 0.5f;          // one unit of the vector is one module
    s->height = 50.0f;
    const QByteArray dados = texto.toUtf8();
    // Codes below ZINT_ERROR are warnings and still give a symbol to draw. The size test also
    // guards the divisions below.
    if (ZBarcode_Encode_and_Buffer_Vector(s.get(),
                                          reinterpret_cast<const unsigned char*>(dados.constData()),
                                          int(dados.size()), 0) >= ZINT_ERROR ||
        !s->vector || s->vector->width <= 0 || s->vector->height <= 0)
        return false;
    const double sx = rect.width() / double(s->vector->width);
    const double sy = rect.height() / double(s->vector->height);
    painter.save();
    // No outline, as it would widen the bars.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const zint_vector_rect* r = s->vector->rectangles; r; r = r->next)
        painter.drawRect(
            QRectF(rect.left() + r->x * sx, rect.top() + r->y * sy, r->width * sx, r->height * sy));
    painter.restore();
    return true;
}

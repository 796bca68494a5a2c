/*
 * Computes centred frames inside a picture rectangle: one fitted to a ratio, two shrunk by a fixed
 * share.
 */
#include "editor/ui/aspectguides.h"

namespace editor {

namespace {

QRectF inset(const QRectF &r, double share)
{
    const double dx = r.width() * share;
    const double dy = r.height() * share;
    return r.adjusted(dx, dy, -dx, -dy);
}

} // namespace

QRectF guideRect(const QRectF &r, double ratio)
{
    QSizeF size(r.height() * ratio, r.height());
    // In 1600x900 a ratio of 2 asks for width 1800, so 1600x800 results.
    if (size.width() > r.width())
        size = QSizeF(r.width(), r.width() / ratio);
    return QRectF(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2, size.width(), size.height());
}

QRectF actionSafeRect(const QRectF &r)
{
    return inset(r, 0.035);
}

QRectF titleSafeRect(const QRectF &r)
{
    return inset(r, 0.05);
}

} // namespace editor

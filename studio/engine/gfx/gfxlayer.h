#pragma once

#include "studio/engine/gfx/gfxrenderer.h"

#include <QHashFunctions>
#include <QImage>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

// A picture a painter keeps per thread and redraws only when what it shows
// changes (glows, stroked outlines): programme, preview and outputs each draw
// on their own thread, so no lock is needed and no frame allocates.
struct GfxLayer
{
    size_t key = 0;
    QImage image; // premultiplied, in device pixels
    QRectF rect;  // where it is drawn, in the painter's coordinates
};

// Redraws the layer when the key, the rectangle or the scale changed; paint
// draws in the rectangle's own coordinates. Returns the layer.
template <typename Paint>
const GfxLayer &updateGfxLayer(GfxLayer &layer, size_t key, const QRectF &rect, double scale, Paint paint)
{
    const size_t full = qHashMulti(key, rect.x(), rect.y(), rect.width(), rect.height(), scale);
    if (layer.key == full && !layer.image.isNull())
        return layer;
    const QSize size(std::max(1, int(std::ceil(rect.width() * scale))),
                     std::max(1, int(std::ceil(rect.height() * scale))));
    if (layer.image.size() != size)
        layer.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer.image.fill(Qt::transparent);
    QPainter q(&layer.image);
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setRenderHint(QPainter::TextAntialiasing, true);
    q.scale(scale, scale);
    q.translate(-rect.topLeft());
    paint(q);
    q.end();
    layer.key = full;
    layer.rect = rect;
    return layer;
}

// Draws the layer where it belongs.
inline void drawGfxLayer(QPainter &painter, const GfxLayer &layer)
{
    painter.drawImage(layer.rect, layer.image);
}

// Smooth full-picture content (wide gradients, soft glows) drawn every frame
// at a quarter of the device resolution into a per-thread picture, then
// stretched over (0, 0, width, height): a sixteenth of the pixels to shade,
// and gradients this wide change by less than a level across the stretch.
template <typename Paint>
void drawSoftLayer(QPainter &painter, double width, double height, Paint paint)
{
    constexpr double kShrink = 0.25;
    thread_local QImage layer;
    const double k = gfxDeviceScale(painter) * kShrink;
    const QSize size(std::max(1, int(std::ceil(width * k))), std::max(1, int(std::ceil(height * k))));
    if (layer.size() != size)
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter q(&layer);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.scale(size.width() / width, size.height() / height);
        paint(q);
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRectF(0, 0, width, height), layer);
    painter.restore();
}

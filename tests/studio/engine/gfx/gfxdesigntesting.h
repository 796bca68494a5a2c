/*
 * Renders one graphics item onto a plain backdrop, then finds the rectangle that encloses each
 * pixel the item altered. Both steps default to the same pure red, so a test that picks another
 * backdrop must hand it to both.
 */
#pragma once

#include "studio/engine/gfx/gfxrenderer.h"

#include <QImage>
#include <QPainter>
#include <QRect>

// Shared by the category design tests: a frame drawn over a plain backdrop and
// the exact bounds of what changed.
namespace gfxtest {

inline QImage frame(const GfxItem &item, double t, double exitMs = -1, QSize size = QSize(1920, 1080),
                    QColor backdrop = QColor(255, 0, 0), double top = 0.05, double bottom = 0.93)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(backdrop);
    QPainter p(&picture);
    renderGfx(item, p, QRectF(QPointF(0, 0), QSizeF(size)), t, exitMs, top, bottom);
    return picture;
}

// Every pixel that differs from the backdrop.
inline QRect changed(const QImage &picture, QColor backdrop = QColor(255, 0, 0))
{
    const QRgb bg = backdrop.rgba();
    int minX = picture.width(), minY = picture.height(), maxX = -1, maxY = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (row[x] != bg) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    }
    // With nothing drawn maxX is still -1 and the result is a null QRect. The two-point QRect
    // includes both corners, so a single altered pixel gives a 1 by 1 rectangle.
    return maxX < 0 ? QRect() : QRect(QPoint(minX, minY), QPoint(maxX, maxY));
}

// Channels are judged separately and alpha is ignored: by default 100 matches 102 but not 103.
inline bool near(QColor a, QColor b, int tolerance = 2)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace gfxtest

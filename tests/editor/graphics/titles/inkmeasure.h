/*
 * Makes a transparent picture to paint on and measures the result by alpha alone, so colour plays
 * no part. The measures read rows directly as QRgb, which needs a format of 32 bits a pixel such
 * as the one canvas gives.
 */
#pragma once

// Measures of drawn ink shared by the painting tests.
#include <QImage>
#include <QRect>

#include <algorithm>

namespace inkmeasure {

inline QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Pixels whose alpha is above the threshold, optionally inside a rectangle.
inline int count(const QImage &image, int threshold = 40, QRect inside = QRect())
{
    // A null rectangle means the whole picture. One lying outside it intersects to an empty
    // rectangle, the loops do not run and the count is 0.
    const QRect r = inside.isNull() ? image.rect() : inside.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            n += qAlpha(line[x]) > threshold ? 1 : 0;
    }
    return n;
}

// The smallest rectangle around the pixels above the threshold, or a null one when there are none.
inline QRect box(const QImage &image, int threshold = 40)
{
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) > threshold) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // Both corners are inclusive, so a single pixel gives a box of 1x1.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

inline int maxAlpha(const QImage &image)
{
    int best = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, qAlpha(line[x]));
    }
    return best;
}

} // namespace inkmeasure

/*
 * Finds the bounds of the non-zero pixels by scanning each row inwards from both ends, one
 * instance for 32-bit words and one for bytes. Each band gathers its own bounds and joins them to
 * the shared ones under a lock.
 */
#include "common/coveredrect.h"

#include "common/bands.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <mutex>

namespace {

template <typename Place>
QRect coveredIn(const uchar *bits, int w, int h, std::ptrdiff_t stride)
{
    if (w <= 0 || h <= 0)
        return QRect();
    int top = h, bottom = -1, left = w, right = -1;
    std::mutex joining;
    // The smallest and largest places are the same in any order of bands.
    bands::run(h, 0, [&](int y0, int y1) {
        int bTop = h, bBottom = -1, bLeft = w, bRight = -1;
        for (int y = y0; y < y1; ++y) {
            // stride counts bytes, so it is applied before the cast to Place.
            const auto *row = reinterpret_cast<const Place *>(bits + stride * y);
            int x0 = 0;
            while (x0 < w && row[x0] == 0)
                ++x0;
            if (x0 == w)
                continue;
            int x1 = w - 1;
            // Needs no bounds check: the pixel found at x0 stops it at the latest.
            while (row[x1] == 0)
                --x1;
            bTop = std::min(bTop, y);
            bBottom = y;
            bLeft = std::min(bLeft, x0);
            bRight = std::max(bRight, x1);
        }
        const std::lock_guard<std::mutex> lock(joining);
        top = std::min(top, bTop), bottom = std::max(bottom, bBottom);
        left = std::min(left, bLeft), right = std::max(right, bRight);
    });
    // bottom is still -1 when no row had a pixel. Both corners are inclusive, so a lone pixel
    // gives a 1 x 1 rectangle.
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QRect coveredRect(const QImage &picture)
{
    if (picture.depth() != 32)
        return QRect();
    return coveredIn<uint32_t>(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine());
}

QRect coveredRect(const uint8_t *plane, int w, int h, std::ptrdiff_t stride)
{
    return coveredIn<uint8_t>(plane, w, h, stride);
}

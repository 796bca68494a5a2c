#pragma once

// The trackers' moving-block fixture: a textured block moving by kBlockStep
// pixels a frame over a flat background, its size scaled with the width, so
// a test knows where a followed part truly is at every frame.
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include <cmath>

namespace testsupport {

constexpr QPoint kBlockStep(4, 2);
constexpr QPoint kBlockStart(100, 80);

inline QImage movingBlockFrame(int width, int height, int frame)
{
    const double k = width / 640.0;
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(qRgb(40, 40, 40));
    const int bx = int(kBlockStart.x() * k) + kBlockStep.x() * frame,
              by = int(kBlockStart.y() * k) + kBlockStep.y() * frame;
    const int bw = int(240 * k), bh = int(160 * k);
    for (int y = 0; y < bh && by + y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(img.scanLine(by + y));
        for (int x = 0; x < bw && bx + x < width; ++x) {
            const double u = x / k, v = y / k;
            const int g = int(128 + 60 * std::sin(u / 7) * std::cos(v / 9) + 40 * std::sin((u + v) / 13));
            row[bx + x] = qRgb(g, g, g);
        }
    }
    return img;
}

// A part (picture coordinates: origin at the centre) inside the block at frame 0.
inline QRectF movingBlockPart(QSize size)
{
    const double k = size.width() / 640.0;
    const double left = (kBlockStart.x() + 40) * k - size.width() / 2.0,
                 top = (kBlockStart.y() + 30) * k - size.height() / 2.0;
    return {left, top, 120 * k, 80 * k};
}

} // namespace testsupport

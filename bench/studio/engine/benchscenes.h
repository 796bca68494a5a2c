#pragma once

// Pieces the studio picture-path benchmarks build their scenes from.
#include "studio/model/scene.h"

#include <QImage>
#include <QList>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace benchscenes {

inline const QSize kCanvas(1920, 1080);

// Camera-like full-canvas pictures, a little different each, optionally in
// front of a green screen for keying.
inline QList<QImage> cameraFrames(int count, bool greenBack = false)
{
    QList<QImage> frames;
    for (int i = 0; i < count; ++i) {
        QImage f(kCanvas, QImage::Format_RGB32);
        f.fill(greenBack ? QColor(0, 177, 64) : QColor(40 + i * 10, 60, 90));
        QPainter p(&f);
        p.setBrush(QColor(200, 150, 120));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(700 + i * 4, 200, 520, 800));
        p.fillRect(QRect(100, 900, 400, 100), QColor(220, 220, 40));
        p.end();
        frames.append(f);
    }
    return frames;
}

inline Source layer(qint64 id, int kind, const QRectF &rect)
{
    Source s;
    s.id = id;
    s.kind = kind;
    s.rect = rect;
    return s;
}

// How far two pictures are apart: the mean absolute difference per channel
// value, the largest, and the share of values within 3 of each other.
struct Difference
{
    double mean = 0;
    int largest = 0;
    double close = 0;
};

inline Difference difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    Difference d;
    if (x.size() != y.size() || x.isNull())
        return d;
    double sum = 0;
    qint64 near = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int v[3] = {std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))};
            for (int e : v) {
                sum += e;
                d.largest = std::max(d.largest, e);
                near += e <= 3 ? 1 : 0;
            }
        }
    }
    const double values = 3.0 * x.width() * x.height();
    d.mean = sum / values;
    d.close = double(near) / values;
    return d;
}

} // namespace benchscenes

#pragma once

// Pieces the studio picture-path benchmarks build their scenes from.
#include "studio/model/scene.h"

#include <QImage>
#include <QList>
#include <QPainter>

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

} // namespace benchscenes

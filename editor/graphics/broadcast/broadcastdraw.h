#pragma once

#include <QImage>
#include <QRectF>

namespace editor {

struct Clip;

// Paints the broadcast-graphic clip at the sequence frame onto the picture,
// without clearing it first. A scale of 0 or below is derived from the
// width (width / 1920). Safe to call from several threads at once.
void drawBroadcast(QImage &picture, const Clip &clip, double frame, int fps, double scale);

// The centred 4:3 area of the rectangle, its full height, top aligned.
QRectF actionSafeBox43(const QRectF &r);

} // namespace editor

#include "editor/effects/vfx/bandpainter.h"

#include "editor/effects/afx.h"

#include <QPainter>

namespace editor::afx {

void paintInBands(QImage &picture, const std::function<void(QPainter &)> &paint)
{
    uchar *bits = picture.bits();
    if (!bits)
        return;
    if (picture.devicePixelRatio() != 1) {
        QPainter p(&picture);
        paint(p);
        return;
    }
    const int w = picture.width(), h = picture.height();
    const qsizetype stride = picture.bytesPerLine();
    const QImage::Format format = picture.format();
    inBands(h, [&](int y0, int y1) {
        // One image over the same memory for each painter: a picture takes
        // one painter at a time.
        QImage view(bits, w, h, stride, format);
        QPainter p(&view);
        p.setClipRect(QRect(0, y0, w, y1 - y0));
        paint(p);
    });
}

} // namespace editor::afx

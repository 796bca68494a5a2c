#include "editor/ui/strippaint.h"

#include "common/bands.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace editor {

namespace {

// Narrower strips cost more in setting up painters than they save.
constexpr int kMinStrip = 160;

bool wholePixels(double v)
{
    return std::isfinite(v) && v == std::round(v);
}

} // namespace

void paintInStrips(QPainter &painter, int margin, const std::function<void(QPainter &, const QRectF &)> &draw,
                   int count)
{
    const auto once = [&] { draw(painter, QRectF(-1e9, -1e9, 2e9, 2e9)); };
    QPaintEngine *engine = painter.paintEngine();
    const QTransform base = painter.deviceTransform();
    // Translations by whole pixels keep every coordinate the rasterizer sees
    // exact, so a strip shifted to its own origin meets the same pixel edges.
    if (margin < 0 || !engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image || base.type() > QTransform::TxTranslate
        || !wholePixels(base.dx()) || !wholePixels(base.dy()) || painter.hasClipping() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return once();
    auto *image = static_cast<QImage *>(engine->paintDevice());
    QRect area = image->rect();
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return once();
        area &= system.boundingRect();
    }
    const int bytes = image->depth() / 8;
    count = std::min(count > 0 ? count : bands::idealBandCount(), area.width() / kMinStrip);
    if (count < 2 || area.height() <= 0 || image->depth() % 8 != 0 || bytes == 0)
        return once();
    // Text on the canvases takes its size from their resolution.
    const int dpiX = painter.device()->logicalDpiX();
    const int dpiY = painter.device()->logicalDpiY();
    QImage probe(1, 1, image->format());
    probe.setDotsPerMeterX(qRound(dpiX / 0.0254));
    probe.setDotsPerMeterY(qRound(dpiY / 0.0254));
    if (probe.logicalDpiX() != dpiX || probe.logicalDpiY() != dpiY)
        return once();
    uchar *bits = image->bits();
    const qsizetype line = image->bytesPerLine();
    const QTransform toLogical = base.inverted();
    const QPainter::RenderHints hints = painter.renderHints();
    const int top = area.top();
    const int height = area.height();
    // Each strip paints on a copy of its columns widened by the margin, so lines
    // crossing into a neighbour are drawn whole; it keeps only its own columns.
    std::vector<QImage> canvases(static_cast<size_t>(count));
    std::vector<int> origins(static_cast<size_t>(count));
    const auto stripOf = [&](int a, int b, int *x0, int *x1) {
        *x0 = area.left() + a;
        *x1 = area.left() + b;
        return int(std::lround(double(a) * count / area.width()));
    };
    bands::run(area.width(), count, [&](int a, int b) {
        int x0 = 0, x1 = 0;
        const int k = stripOf(a, b, &x0, &x1);
        // Lines are cut where they leave the device, not the clip: the canvas
        // reaches as far down and up as the device does, and only what the
        // clip shows is copied in.
        const int from = std::max(0, x0 - margin);
        const int to = std::min(image->width(), x1 + margin);
        QImage &canvas = canvases[size_t(k)];
        canvas = QImage(to - from, image->height(), image->format());
        canvas.setDotsPerMeterX(probe.dotsPerMeterX());
        canvas.setDotsPerMeterY(probe.dotsPerMeterY());
        const int copyFrom = std::max(area.left(), from);
        const int copyTo = std::min(area.left() + area.width(), to);
        for (int y = top; y < top + height; ++y)
            std::memcpy(canvas.scanLine(y) + (copyFrom - from) * bytes, bits + y * line + copyFrom * bytes,
                        size_t(copyTo - copyFrom) * bytes);
        origins[size_t(k)] = from;
        QPainter p(&canvas);
        p.setRenderHints(hints);
        p.setTransform(base * QTransform::fromTranslate(-from, 0));
        draw(p, toLogical.mapRect(QRectF(x0, top, x1 - x0, height)));
    });
    // Only now: before, a neighbour may still have been copying these columns.
    bands::run(area.width(), count, [&](int a, int b) {
        int x0 = 0, x1 = 0;
        const int k = stripOf(a, b, &x0, &x1);
        const QImage &canvas = canvases[size_t(k)];
        const int skip = x0 - origins[size_t(k)];
        for (int y = top; y < top + height; ++y)
            std::memcpy(bits + y * line + x0 * bytes, canvas.constScanLine(y) + skip * bytes, size_t(x1 - x0) * bytes);
    });
}

} // namespace editor

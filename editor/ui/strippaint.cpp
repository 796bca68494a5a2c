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
    // The engine paints into the data it found at its start; bits() could
    // detach a shared copy away from it.
    uchar *bits = const_cast<uchar *>(image->constBits());
    const qsizetype line = image->bytesPerLine();
    const QTransform toLogical = base.inverted();
    const QPainter::RenderHints hints = painter.renderHints();
    const int top = area.top();
    const int height = area.height();
    // Each strip paints on a canvas of its columns widened by the margin, so
    // lines crossing into a neighbour are drawn whole, and keeps only its own
    // columns. Every pixel is blended on its own, so only those columns need
    // the device's pixels: no strip reads what another one writes. Lines are
    // cut where they leave the device, not the clip, so a canvas reaches as
    // far down and up as the device does.
    std::vector<QImage> canvases(static_cast<size_t>(count));
    std::vector<int> origins(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int a = int(qint64(area.width()) * k / count);
        const int b = int(qint64(area.width()) * (k + 1) / count);
        const int from = std::max(0, area.left() + a - margin);
        const int to = std::min(image->width(), area.left() + b + margin);
        canvases[size_t(k)] = QImage(to - from, image->height(), image->format());
        if (canvases[size_t(k)].isNull())
            return once();
        canvases[size_t(k)].setDotsPerMeterX(probe.dotsPerMeterX());
        canvases[size_t(k)].setDotsPerMeterY(probe.dotsPerMeterY());
        origins[size_t(k)] = from;
    }
    bands::run(area.width(), count, [&](int a, int b) {
        const int x0 = area.left() + a;
        const int x1 = area.left() + b;
        const int k = int(std::lround(double(a) * count / area.width()));
        QImage &canvas = canvases[size_t(k)];
        const int from = origins[size_t(k)];
        const size_t own = size_t(x1 - x0) * bytes;
        const int skip = (x0 - from) * bytes;
        for (int y = top; y < top + height; ++y)
            std::memcpy(canvas.scanLine(y) + skip, bits + y * line + x0 * bytes, own);
        {
            QPainter p(&canvas);
            p.setRenderHints(hints);
            p.setTransform(base * QTransform::fromTranslate(-from, 0));
            draw(p, toLogical.mapRect(QRectF(x0, top, x1 - x0, height)));
        }
        for (int y = top; y < top + height; ++y)
            std::memcpy(bits + y * line + x0 * bytes, canvas.constScanLine(y) + skip, own);
    });
}

} // namespace editor

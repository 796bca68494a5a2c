#include "editor/ui/panels/strippaint.h"

#include "common/bands.h"

#include <QImage>
#include <QMutex>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace editor {

namespace {

using Draw = std::function<void(QPainter &, const QRectF &)>;

// Narrower strips cost more in setting up painters than they save.
constexpr int kMinStrip = 160;
constexpr size_t kKeptCanvases = 48;

bool wholePixels(double v)
{
    return std::isfinite(v) && v == std::round(v);
}

// Runs job(k) for k = 0..n-1 on threads of Qt's pool and waits. On any other
// thread the raster engine hands each shape's spans out to the pool in small
// batches and waits for every batch, which costs far more than the fills; on
// a pool thread it fills them itself, to the same pixels. The caller takes
// part when it is a pool thread, and does everything when no pool thread is
// free.
void onPool(int n, const std::function<void(int)> &job)
{
    if (n <= 0)
        return;
    struct Shared
    {
        std::atomic<int> next{0};
        std::atomic<int> left{0};
        QSemaphore finished;
    };
    const auto shared = std::make_shared<Shared>();
    shared->left.store(n);
    const std::function<void(int)> *work = &job;
    // A helper that finds nothing left touches only the shared counters, which
    // it keeps alive itself; `job` is used only while some k is unfinished.
    const auto drain = [shared, work, n] {
        for (int k = shared->next.fetch_add(1); k < n; k = shared->next.fetch_add(1)) {
            (*work)(k);
            if (shared->left.fetch_sub(1) == 1)
                shared->finished.release();
        }
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const bool inPool = pool->contains(QThread::currentThread());
    int helpers = 0;
    for (int i = inPool ? 1 : 0; i < n && pool->tryStart(drain); ++i)
        ++helpers;
    if (inPool || helpers == 0)
        drain();
    shared->finished.acquire();
}

// Canvases kept from one paint to the next: the pages of a new picture are
// faulted in on first touch, which costs about as much as the copies.
class CanvasStore
{
public:
    QImage take(QSize size, QImage::Format format)
    {
        QMutexLocker locked(&m_lock);
        for (size_t i = 0; i < m_free.size(); ++i) {
            if (m_free[i].size() == size && m_free[i].format() == format) {
                QImage out = std::move(m_free[i]);
                m_free.erase(m_free.begin() + qsizetype(i));
                return out;
            }
        }
        locked.unlock();
        return QImage(size, format);
    }
    void give(std::vector<QImage> &canvases)
    {
        QMutexLocker locked(&m_lock);
        for (QImage &c : canvases) {
            if (!c.isNull())
                m_free.push_back(std::move(c));
        }
        if (m_free.size() > kKeptCanvases)
            m_free.erase(m_free.begin(), m_free.begin() + qsizetype(m_free.size() - kKeptCanvases));
    }

private:
    QMutex m_lock;
    std::vector<QImage> m_free;
};

CanvasStore &canvasStore()
{
    static CanvasStore store;
    return store;
}

void paintParts(QPainter &painter, int margin, const Draw &first, const std::function<void(QPainter &)> *between,
                double from, const Draw *second, int count)
{
    const auto once = [&] {
        const QRectF all(-1e9, -1e9, 2e9, 2e9);
        first(painter, all);
        if (between)
            (*between)(painter);
        if (second)
            (*second)(painter, all);
    };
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

    // The strips' columns; with a step between the parts, a strip edge where
    // that step begins, so that as few columns as may be wait for it.
    std::vector<int> edges;
    for (int k = 0; k <= count; ++k)
        edges.push_back(area.left() + int(qint64(area.width()) * k / count));
    int cut = area.right() + 1;
    if (between) {
        const double x = std::floor(from + base.dx());
        cut =
            int(std::clamp(std::isfinite(x) ? x : double(area.left()), double(area.left()), double(area.right() + 1)));
        if (cut > area.left() && cut <= area.right() && std::find(edges.begin(), edges.end(), cut) == edges.end())
            edges.insert(std::upper_bound(edges.begin(), edges.end(), cut), cut);
    }
    const int n = int(edges.size()) - 1;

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
    std::vector<QImage> canvases(static_cast<size_t>(n));
    std::vector<int> origins(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int a = std::max(0, edges[size_t(k)] - margin);
        const int b = std::min(image->width(), edges[size_t(k) + 1] + margin);
        QImage &canvas = canvases[size_t(k)];
        canvas = canvasStore().take(QSize(b - a, image->height()), image->format());
        if (canvas.isNull()) {
            canvasStore().give(canvases);
            return once();
        }
        canvas.setDotsPerMeterX(probe.dotsPerMeterX());
        canvas.setDotsPerMeterY(probe.dotsPerMeterY());
        origins[size_t(k)] = a;
    }
    const auto paintStrip = [&](int k, const Draw &one, const Draw *two) {
        const int x0 = edges[size_t(k)];
        const int x1 = edges[size_t(k) + 1];
        QImage &canvas = canvases[size_t(k)];
        const int origin = origins[size_t(k)];
        const size_t own = size_t(x1 - x0) * size_t(bytes);
        const int skip = (x0 - origin) * bytes;
        for (int y = top; y < top + height; ++y)
            std::memcpy(canvas.scanLine(y) + skip, bits + y * line + x0 * bytes, own);
        {
            QPainter p(&canvas);
            p.setRenderHints(hints);
            p.setTransform(base * QTransform::fromTranslate(-origin, 0));
            const QRectF strip = toLogical.mapRect(QRectF(x0, top, x1 - x0, height));
            one(p, strip);
            if (two)
                (*two)(p, strip);
        }
        for (int y = top; y < top + height; ++y)
            std::memcpy(bits + y * line + x0 * bytes, canvas.constScanLine(y) + skip, own);
    };
    // Strips left of the step draw both parts in one go.
    std::vector<int> waiting;
    onPool(n, [&](int k) {
        const bool waits = between && edges[size_t(k) + 1] > cut;
        paintStrip(k, first, waits ? nullptr : second);
    });
    if (between) {
        int width = 0;
        for (int k = 0; k < n; ++k) {
            if (edges[size_t(k) + 1] > cut) {
                waiting.push_back(k);
                width += edges[size_t(k) + 1] - edges[size_t(k)];
            }
        }
        (*between)(painter);
        // A few columns cost less here than waking a thread for them.
        const auto rest = [&](int i) { paintStrip(waiting[size_t(i)], *second, nullptr); };
        if (second && width < kMinStrip) {
            for (int i = 0; i < int(waiting.size()); ++i)
                rest(i);
        } else if (second) {
            onPool(int(waiting.size()), rest);
        }
    }
    canvasStore().give(canvases);
}

} // namespace

void paintInStrips(QPainter &painter, int margin, const std::function<void(QPainter &, const QRectF &)> &draw,
                   int count)
{
    paintParts(painter, margin, draw, nullptr, 0, nullptr, count);
}

void paintInStrips(QPainter &painter, int margin, const std::function<void(QPainter &, const QRectF &)> &first,
                   const std::function<void(QPainter &)> &between, double from,
                   const std::function<void(QPainter &, const QRectF &)> &second, int count)
{
    paintParts(painter, margin, first, &between, from, &second, count);
}

} // namespace editor

#include "editor/graphics/titles/columnpaint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace editor {

namespace {

// Bands narrower than this cost more in painters and shared edges than they save.
constexpr double kMinColumns = 96.0;
constexpr double kMinRows = 64.0;
constexpr int kMaxBands = 8;
// Column bands per thread: with narrower bands than threads, taken in turn
// widest first, a thread that joins late or is pre-empted holds the frame up
// by less.
constexpr int kColumnBandsPerThread = 2;
constexpr int kMaxScopes = 8;

struct Scoped
{
    const QPaintDevice *device;
    NeededArea area;
};

struct ScopeStack
{
    Scoped entries[kMaxScopes];
    int size = 0;
};

thread_local ScopeStack t_scopes;
thread_local const void *t_tag = nullptr;
std::atomic<int> g_onePainter{0};

struct Run
{
    std::atomic<int> next{0};
    std::atomic<int> done{0};
    QSemaphore finished;
    int count = 0;
    const std::function<void(int)> *work = nullptr;
    const void *tag = nullptr;

    void drain()
    {
        // Runs the drawings start carry this run's tag, on whichever thread.
        const void *before = t_tag;
        t_tag = tag;
        for (;;) {
            const int k = next.fetch_add(1);
            if (k >= count)
                break;
            (*work)(k);
            if (done.fetch_add(1) + 1 == count)
                finished.release();
        }
        t_tag = before;
    }
};

// Runs whose parts waiting threads may draw (helpPainting).
std::mutex g_helpedMutex;
std::vector<std::shared_ptr<Run>> g_helped;

// Runs work(0..count-1) on threads of Qt's pool and this one. From a pool
// thread the raster engine fills each shape's spans itself rather than handing
// batches to the pool. The jobs are queued when the pool is busy, so threads
// freed meanwhile join in; one that starts after every band is taken returns
// at once. Threads waiting for a helped run may drain it too.
void runOnPool(int count, const std::function<void(int)> &work, bool helped = false)
{
    const auto run = std::make_shared<Run>();
    run->count = count;
    run->work = &work;
    run->tag = t_tag;
    if (helped) {
        const std::lock_guard<std::mutex> lock(g_helpedMutex);
        g_helped.push_back(run);
    }
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int k = 1; k < std::min(count, pool->maxThreadCount() + 1); ++k)
        pool->start([run] { run->drain(); });
    run->drain();
    if (helped) {
        const std::lock_guard<std::mutex> lock(g_helpedMutex);
        g_helped.erase(std::find(g_helped.begin(), g_helped.end(), run));
    }
    run->finished.acquire();
}

// The painter's picture when it may be painted in bands, else null.
QImage *plainPicture(QPainter &painter)
{
    QPaintEngine *engine = painter.paintEngine();
    if (g_onePainter.load(std::memory_order_relaxed) > 0 || !engine || engine->type() != QPaintEngine::Raster
        || !engine->paintDevice() || engine->paintDevice()->devType() != QInternal::Image || painter.hasClipping()
        || painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !engine->systemClip().isEmpty() || painter.worldTransform().type() > QTransform::TxTranslate)
        return nullptr;
    auto *image = static_cast<QImage *>(engine->paintDevice());
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1)
        return nullptr;
    return image;
}

// Painters of other threads on the very pixels of a picture, in the state of its painter.
struct SamePixels
{
    SamePixels(const QPainter &painter, QImage &image)
        : painter(painter),
          // The engine paints into the data it found at its start; bits() could
          // detach a shared copy away from it.
          bits(const_cast<uchar *>(image.constBits())),
          width(image.width()),
          height(image.height()),
          line(image.bytesPerLine()),
          format(image.format()),
          dotsX(image.dotsPerMeterX()),
          dotsY(image.dotsPerMeterY()),
          world(painter.worldTransform())
    {
    }

    // Runs `draw` with a painter of this thread, clipped to `band` when it is valid.
    void paint(const QRect &band, const std::function<void(QPainter &)> &draw) const
    {
        QImage view(bits, width, height, line, format);
        view.setDotsPerMeterX(dotsX);
        view.setDotsPerMeterY(dotsY);
        QPainter p(&view);
        p.setRenderHints(painter.renderHints());
        if (band.isValid())
            p.setClipRect(band);
        p.setTransform(world);
        p.setPen(painter.pen());
        p.setBrush(painter.brush());
        p.setBrushOrigin(painter.brushOrigin());
        p.setFont(painter.font());
        p.setBackground(painter.background());
        p.setBackgroundMode(painter.backgroundMode());
        p.setLayoutDirection(painter.layoutDirection());
        if (!band.isValid()) {
            draw(p);
            return;
        }
        const AreaScope scope(&view,
                              NeededArea{double(band.left()), double(band.left() + band.width()), double(band.top()),
                                         double(band.top() + band.height())});
        draw(p);
    }

    const QPainter &painter;
    uchar *bits;
    int width, height;
    qsizetype line;
    QImage::Format format;
    int dotsX, dotsY;
    QTransform world;
};

// Paints `draw` once per band: band k is columns [edges[k], edges[k + 1]),
// or those rows; the bands with most of the ink [inkFrom, inkTo) first.
void paintBands(QPainter &painter, QImage &image, const std::vector<int> &edges, double inkFrom, double inkTo,
                const std::function<void(QPainter &)> &draw, bool rows, bool helped)
{
    const SamePixels pixels(painter, image);
    std::vector<int> order(edges.size() - 1);
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    // The outer bands' margins beyond the ink cost next to nothing.
    const auto inked = [&](int k) {
        return std::min(double(edges[size_t(k) + 1]), inkTo) - std::max(double(edges[size_t(k)]), inkFrom);
    };
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return inked(x) > inked(y); });
    runOnPool(
        int(order.size()),
        [&](int j) {
            const size_t k = size_t(order[size_t(j)]);
            const int a = edges[k];
            const int b = edges[k + 1];
            if (b <= a)
                return;
            pixels.paint(rows ? QRect(0, a, pixels.width, b - a) : QRect(a, 0, b - a, pixels.height), draw);
        },
        helped);
}

// paintInColumns, or paintInRows (no cuts) with `rows`.
void paintSplit(QPainter &painter, double inkFrom, double inkTo, const std::function<void(QPainter &)> &draw,
                const std::vector<int> *cuts, bool rows, bool helped = false)
{
    QImage *image = plainPicture(painter);
    if (!image || !std::isfinite(inkFrom) || !std::isfinite(inkTo)) {
        draw(painter);
        return;
    }
    const int extent = rows ? image->height() : image->width();
    const double shift = rows ? painter.worldTransform().dy() : painter.worldTransform().dx();
    const double from = std::clamp(std::min(inkFrom, inkTo) + shift, 0.0, double(extent));
    const double to = std::clamp(std::max(inkFrom, inkTo) + shift, 0.0, double(extent));
    const int perThread = rows ? 1 : kColumnBandsPerThread;
    const int wanted = std::min({QThread::idealThreadCount() * perThread, kMaxBands * perThread,
                                 int((to - from) / (rows ? kMinRows : kMinColumns))});
    if (wanted < 2 || (cuts && cuts->empty())) {
        draw(painter);
        return;
    }
    std::vector<int> edges{0};
    for (int k = 1; k < wanted; ++k) {
        int at = int(std::lround(from + (to - from) * k / wanted));
        if (cuts) {
            // The allowed cut nearest the even one.
            int best = cuts->front();
            for (const int c : *cuts) {
                if (std::abs(c - at) < std::abs(best - at))
                    best = c;
            }
            at = best;
        }
        at = std::clamp(at, 0, extent);
        if (at > edges.back())
            edges.push_back(at);
    }
    if (edges.back() < extent)
        edges.push_back(extent);
    if (edges.size() < 3) {
        draw(painter);
        return;
    }
    paintBands(painter, *image, edges, from, to, draw, rows, helped);
}

} // namespace

HelpTag::HelpTag(const void *tag)
    : m_before(t_tag)
{
    t_tag = tag;
}

HelpTag::~HelpTag()
{
    t_tag = m_before;
}

OnePainterScope::OnePainterScope()
{
    ++g_onePainter;
}

OnePainterScope::~OnePainterScope()
{
    --g_onePainter;
}

bool OnePainterScope::active()
{
    return g_onePainter.load(std::memory_order_relaxed) > 0;
}

AreaScope::AreaScope(const QPaintDevice *device, NeededArea area)
{
    ScopeStack &s = t_scopes;
    if (s.size < kMaxScopes)
        s.entries[s.size] = Scoped{device, area};
    ++s.size;
}

AreaScope::~AreaScope()
{
    --t_scopes.size;
}

void paintInRows(QPainter &painter, double inkTop, double inkBottom, const std::function<void(QPainter &)> &draw)
{
    paintSplit(painter, inkTop, inkBottom, draw, nullptr, true);
}

void paintApart(QPainter &painter, int count, const std::function<void(QPainter &, int)> &draw)
{
    QImage *image = plainPicture(painter);
    if (!image || count < 2) {
        for (int k = 0; k < count; ++k)
            draw(painter, k);
        return;
    }
    const SamePixels pixels(painter, *image);
    runOnPool(
        count, [&](int k) { pixels.paint(QRect(), [&](QPainter &p) { draw(p, k); }); }, true);
}

bool helpPainting(const void *tag)
{
    if (!QThreadPool::globalInstance()->contains(QThread::currentThread()))
        return false;
    std::shared_ptr<Run> run;
    {
        const std::lock_guard<std::mutex> lock(g_helpedMutex);
        for (const std::shared_ptr<Run> &r : g_helped) {
            if (r->next.load() < r->count && (!tag || r->tag == tag)) {
                run = r;
                break;
            }
        }
    }
    if (!run)
        return false;
    run->drain();
    return true;
}

std::optional<NeededArea> neededArea(const QPainter &painter)
{
    const ScopeStack &s = t_scopes;
    const QPaintDevice *device = painter.device();
    for (int k = std::min(s.size, kMaxScopes) - 1; k >= 0; --k) {
        if (s.entries[k].device == device)
            return s.entries[k].area;
    }
    return std::nullopt;
}

void paintInColumns(QPainter &painter, double inkLeft, double inkRight, const std::function<void(QPainter &)> &draw,
                    const std::vector<int> *cuts, bool helped)
{
    paintSplit(painter, inkLeft, inkRight, draw, cuts, false, helped);
}

} // namespace editor

// The registered intro styles: one row per style number.
#include "studio/graphics/introstyles.h"
#include "common/poolthread.h"

#include "common/bands.h"

#include <QPaintDevice>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtGui/private/qbezier_p.h>
#include <QtGui/private/qdatabuffer_p.h>
#include <QtGui/private/qpaintengine_raster_p.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>

SoftLayer::SoftLayer(const QRectF &target, QPainter::CompositionMode mode, double scale)
    : m_target(target),
      m_scale(scale),
      m_mode(mode),
      m_picture(std::max(1, int(std::ceil(target.width() * scale))),
                std::max(1, int(std::ceil(target.height() * scale))), QImage::Format_ARGB32_Premultiplied)
{
    m_picture.fill(Qt::transparent);
    m_painter.begin(&m_picture);
    m_painter.setRenderHint(QPainter::Antialiasing);
    m_painter.setCompositionMode(mode);
    m_painter.scale(scale, scale);
    m_painter.translate(-target.topLeft());
}

void SoftLayer::drawOnto(QPainter &p, const std::function<bool(int, int)> &needed)
{
    if (m_painter.isActive())
        m_painter.end();
    blendLayer(p, m_target, m_picture, m_scale, m_mode, needed);
}

namespace {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define INTRO_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define INTRO_ROW_KERNEL
#endif

// Screen onto the frame as the engine blends it, at 16 bits a channel: a + b - ab / 65535 on the channels
// widened by 257, rounded back to 8 bits. Channel by channel in 32-bit steps, so that the compiler runs it
// on whole vectors.
INTRO_ROW_KERNEL void screenRow(const uchar *__restrict src, int channels, uchar *__restrict dest)
{
    for (int i = 0; i < channels; ++i) {
        const quint32 a = quint32(dest[i]) * 257;
        const quint32 b = quint32(src[i]) * 257;
        const quint32 product = a * b;
        const quint32 wide = a + b - ((product + (product >> 16) + 0x8000) >> 16);
        dest[i] = uchar((wide - (wide >> 8) + 0x80) >> 8);
    }
}

// Plus as the engine blends it: each channel added, held at 255.
INTRO_ROW_KERNEL void plusRow(const uchar *__restrict src, int channels, uchar *__restrict dest)
{
    for (int i = 0; i < channels; ++i)
        dest[i] = uchar(std::min(255, dest[i] + src[i]));
}

// Pixels of the layer looked at together for being clear: one row of them is a few vector loads.
constexpr int kClearBlock = 16;

bool clearPixels(const quint32 *src, int pixels)
{
    quint32 any = 0;
    if (pixels == kClearBlock) {
        for (int i = 0; i < kClearBlock; ++i)
            any |= src[i];
    } else {
        for (int i = 0; i < pixels; ++i)
            any |= src[i];
    }
    return any == 0;
}

// A clear layer pixel leaves the frame's bytes as they are in Screen: a = 257d and b = 0 give
// a + 0 - ((0 + 0 + 0x8000) >> 16) = 257d, and (257d - (257d >> 8) + 0x80) >> 8 = (256d + 0x80) >> 8 = d.
// So only the stretches of a row that the layer covers are blended (about half of a burst of rays is
// clear), and a clear row is only looked over.
void screenCovered(const uchar *src, int pixels, uchar *dest)
{
    const auto *layer = reinterpret_cast<const quint32 *>(src);
    for (int x = 0; x < pixels;) {
        int end = x + std::min(kClearBlock, pixels - x);
        if (clearPixels(layer + x, end - x)) {
            x = end;
            continue;
        }
        while (end < pixels) {
            const int n = std::min(kClearBlock, pixels - end);
            if (clearPixels(layer + end, n))
                break;
            end += n;
        }
        screenRow(src + 4 * x, 4 * (end - x), dest + 4 * x);
        x = end;
    }
}

// Plus would leave the bytes too (d + 0), but its kernel costs about what looking the layer over does.
void plusPixels(const uchar *src, int pixels, uchar *dest)
{
    plusRow(src, 4 * pixels, dest);
}

} // namespace

bool wholeDeviceRect(const QPainter &p, const QRectF &target, QRect *area)
{
    const QTransform &t = p.worldTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const QRectF device = target.translated(t.dx(), t.dy());
    const QRect whole(int(std::lround(device.left())), int(std::lround(device.top())), int(std::lround(device.width())),
                      int(std::lround(device.height())));
    constexpr double kExact = 1e-6;
    if (whole.isEmpty() || std::abs(whole.left() - device.left()) > kExact
        || std::abs(whole.top() - device.top()) > kExact || std::abs(whole.width() - device.width()) > kExact
        || std::abs(whole.height() - device.height()) > kExact)
        return false;
    *area = whole;
    return true;
}

namespace {

// Rows of the frame a band of the layer's blend covers at most: the raster engine hands a call's spans out
// to Qt's pool from about 96 rows on, which a band, already one of many threads, should not do.
constexpr int kBandRows = 90;

// Whether the layer is enlarged by a whole power of two, so that a band's pixels, drawn with the band's
// first row moved to the top, sample the layer at the very coordinates the whole picture's pixels do.
bool exactlyEnlarged(double scale)
{
    int exponent = 0;
    return scale > 0 && std::frexp(1 / scale, &exponent) == 0.5 && exponent >= 1;
}

// The frame under p when the layer can be put on it band by band on all cores, and where it lands there.
QImage *bandedFrame(QPainter &p, const QRectF &shown, double scale, QPainter::CompositionMode mode, QRect *area)
{
    const bool engineBlend =
        mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_DestinationIn;
    if (!engineBlend && mode != QPainter::CompositionMode_Screen && mode != QPainter::CompositionMode_Plus)
        return nullptr;
    if (engineBlend && !exactlyEnlarged(scale))
        return nullptr;
    if (!p.device() || p.device()->devType() != QInternal::Image || p.hasClipping()
        || p.deviceTransform() != p.worldTransform())
        return nullptr;
    auto *image = static_cast<QImage *>(p.device());
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1
        || !image->isDetached())
        return nullptr;
    if (mode != QPainter::CompositionMode_SourceOver && p.opacity() < 1)
        return nullptr;
    return wholeDeviceRect(p, shown, area) ? image : nullptr;
}

} // namespace

BandPainters::BandPainters(const QPainter &p, QImage *frame, bool endAtBand)
    : m_bits(frame->bits()),
      m_stride(frame->bytesPerLine()),
      m_width(frame->width()),
      m_height(frame->height()),
      m_format(frame->format()),
      m_endAtBand(endAtBand),
      m_hints(p.renderHints()),
      m_mode(p.compositionMode()),
      m_opacity(p.opacity()),
      m_pen(p.pen()),
      m_brush(p.brush()),
      m_world(p.worldTransform())
{
}

void BandPainters::paint(int first, int end, const std::function<void(QPainter &)> &paint) const
{
    QImage picture(m_bits, m_width, m_endAtBand ? end : m_height, m_stride, m_format);
    QPainter q(&picture);
    q.setClipRect(QRect(0, first, m_width, end - first));
    q.setRenderHints(m_hints);
    q.setCompositionMode(m_mode);
    q.setOpacity(m_opacity);
    q.setPen(m_pen);
    q.setBrush(m_brush);
    q.setWorldTransform(m_world);
    paint(q);
}

void blendLayer(QPainter &p, const QRectF &target, const QImage &picture, double scale, QPainter::CompositionMode mode,
                const std::function<bool(int, int)> &needed, const std::function<void(QPainter &)> &then)
{
    const QRectF shown(target.topLeft(), QSizeF(picture.width() / scale, picture.height() / scale));
    QRect area;
    QImage *frame =
        picture.format() == QImage::Format_ARGB32_Premultiplied ? bandedFrame(p, shown, scale, mode, &area) : nullptr;
    const QRect onFrame = frame ? area & frame->rect() : QRect();
    if (then
        && (!frame || !exactlyEnlarged(scale)
            || (mode != QPainter::CompositionMode_Screen && mode != QPainter::CompositionMode_Plus)
            || onFrame.top() != 0 || onFrame.height() != frame->height())) {
        blendLayer(p, target, picture, scale, mode, needed);
        paintInBands(p, then);
        return;
    }
    if (!frame) {
        p.save();
        p.setCompositionMode(mode);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(shown, picture);
        p.restore();
        return;
    }
    if (onFrame.isEmpty())
        return;
    uchar *const bits = frame->bits();
    const qsizetype stride = frame->bytesPerLine();
    const QTransform world = p.worldTransform();
    const QPainter::RenderHints hints = p.renderHints() | QPainter::SmoothPixmapTransform;
    const double opacity = p.opacity();
    const int count = std::max(bands::idealBandCount(), (onFrame.height() + kBandRows - 1) / kBandRows);
    if (mode == QPainter::CompositionMode_SourceOver || mode == QPainter::CompositionMode_DestinationIn) {
        // The engine's own blend, drawn by each band onto its rows of the frame.
        constexpr int kNeededRows = 24;
        const int bandCount = needed ? std::max(count, (onFrame.height() + kNeededRows - 1) / kNeededRows) : count;
        bands::run(onFrame.height(), bandCount, [&](int first, int end) {
            const int top = onFrame.top() + first;
            if (needed && !needed(top, onFrame.top() + end))
                return;
            QImage rows(bits + top * stride, frame->width(), end - first, stride, frame->format());
            QPainter q(&rows);
            q.setRenderHints(hints);
            q.setCompositionMode(mode);
            q.setOpacity(opacity);
            q.setWorldTransform(world * QTransform::fromTranslate(0, -top));
            q.drawImage(shown, picture);
        });
        return;
    }
    // Screen and Plus: the engine enlarges the layer (as it would sample it for the blend) into pictures kept
    // between frames, and they are blended on by hand.
    const auto row = mode == QPainter::CompositionMode_Screen ? &screenCovered : &plusPixels;
    if (!exactlyEnlarged(scale)) {
        // The bands read this thread's picture: a thread_local named in the lambda would be each band's own.
        thread_local QImage kept;
        if (kept.size() != area.size())
            kept = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
        QImage &enlarged = kept;
        {
            QPainter e(&enlarged);
            e.setCompositionMode(QPainter::CompositionMode_Source);
            e.setRenderHint(QPainter::SmoothPixmapTransform);
            e.drawImage(QRectF(QPointF(0, 0), shown.size()), picture);
        }
        bands::run(onFrame.height(), 0, [&](int first, int end) {
            for (int y = onFrame.top() + first; y < onFrame.top() + end; ++y)
                row(enlarged.constScanLine(y - area.top()) + 4 * (onFrame.left() - area.left()), onFrame.width(),
                    bits + y * stride + 4 * onFrame.left());
        });
        return;
    }
    // Enlarged by a power of two, each band enlarges its own rows into a picture of its thread and blends them
    // while they are fresh in its cache.
    const BandPainters over(p, frame, false);
    bands::run(onFrame.height(), count, [&](int first, int end) {
        thread_local QImage kept;
        if (kept.width() != onFrame.width() || kept.height() < end - first)
            kept = QImage(onFrame.width(), std::max(end - first, kBandRows), QImage::Format_ARGB32_Premultiplied);
        QImage enlarged(kept.bits(), kept.width(), end - first, kept.bytesPerLine(), kept.format());
        {
            QPainter e(&enlarged);
            e.setCompositionMode(QPainter::CompositionMode_Source);
            e.setRenderHint(QPainter::SmoothPixmapTransform);
            e.translate(area.left() - onFrame.left(), area.top() - onFrame.top() - first);
            e.drawImage(QRectF(QPointF(0, 0), shown.size()), picture);
        }
        for (int y = first; y < end; ++y)
            row(enlarged.constScanLine(y - first), onFrame.width(),
                bits + (onFrame.top() + y) * stride + 4 * onFrame.left());
        if (then)
            over.paint(first, end, then);
    });
}

void runOnPoolThread(const std::function<void()> &work)
{
    poolthread::run(work);
}

namespace {

// One run of runOnAllCores: its helpers and the piece of work they take in turn.
struct CoresRun
{
    std::mutex mutex;
    std::condition_variable idle;
    int active = 0;
    bool closed = false;
    std::atomic<int> asked{0};
    int wanted = 0;
    const std::function<bool()> *piece = nullptr;
};

// Asks one more thread of Qt's pool to join the run while fewer than wanted have been; false when none is free.
bool askHelper(const std::shared_ptr<CoresRun> &run)
{
    if (run->asked.fetch_add(1) >= run->wanted) {
        --run->asked;
        return false;
    }
    const bool started = QThreadPool::globalInstance()->tryStart([run] {
        {
            const std::lock_guard lock(run->mutex);
            if (run->closed)
                return;
            ++run->active;
        }
        while ((*run->piece)())
            askHelper(run);
        const std::lock_guard lock(run->mutex);
        if (--run->active == 0)
            run->idle.notify_all();
    });
    if (!started)
        --run->asked;
    return started;
}

// Runs piece (one piece of work a call, false once none is left) on Qt's pool, on as many threads as it has
// cores, and waits for them; meanwhile runs on this thread once the helpers are asked.
void runOnAllCores(const std::function<bool()> &piece, const std::function<void()> &meanwhile)
{
    // Helpers join while there are pieces left. Each piece done asks for one more while fewer than wanted have
    // joined, so that a run started while other work held the pool takes its threads as they come free instead
    // of staying on the few it found. The caller takes pieces too (from a pool thread where one is free) and then
    // waits only for helpers that have joined: a helper that starts late finds the run closed and touches
    // nothing of it.
    const auto run = std::make_shared<CoresRun>();
    run->wanted = bands::idealBandCount() - 1;
    run->piece = &piece;
    while (askHelper(run)) {
    }
    if (meanwhile)
        meanwhile();
    runOnPoolThread([&] {
        while (piece())
            askHelper(run);
    });
    std::unique_lock lock(run->mutex);
    run->closed = true;
    run->idle.wait(lock, [&] { return run->active == 0; });
}

// Calls band(first, end) over the rows of a picture height rows tall on Qt's pool, poolRows at a time on a pool
// thread and otherRows on another, and waits for them; meanwhile runs on this thread once the helpers are asked.
void runInRowBands(int height, int poolRows, int otherRows, const std::function<void(int, int)> &band,
                   const std::function<void()> &meanwhile)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    std::atomic<int> next{0};
    runOnAllCores(
        [&] {
            const int rows = pool->contains(QThread::currentThread()) ? poolRows : otherRows;
            const int first = next.fetch_add(rows);
            if (first >= height)
                return false;
            band(first, std::min(height, first + rows));
            return true;
        },
        meanwhile);
}

// The plain premultiplied picture under p when it can be drawn band by band in p's state, else null.
QImage *bandablePicture(const QPainter &p)
{
    QImage *frame =
        p.device() && p.device()->devType() == QInternal::Image ? static_cast<QImage *>(p.device()) : nullptr;
    if (!frame || frame->format() != QImage::Format_ARGB32_Premultiplied || frame->devicePixelRatio() != 1
        || !frame->isDetached() || p.hasClipping() || p.deviceTransform() != p.worldTransform())
        return nullptr;
    return frame;
}

// Whether a point at device row y lands on the same 1/64 pixel, and the same whole pixel, on a view whose first
// row is the picture's row top as on the whole picture, moved up by top: the view's translation maps it to
// y - top, which the outline mapper rounds again.
bool landsAlike(double y, int top)
{
    const double moved = y + -double(top);
    return qRound(moved * 64) == qRound(y * 64) - 64 * top && qRound(moved) == qRound(y) - top;
}

// The elements from to to of path (one subpath) appended to out.
void appendSubpath(QPainterPath &out, const QPainterPath &path, int from, int to)
{
    for (int i = from; i < to; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            out.moveTo(e);
        } else if (e.isLineTo()) {
            out.lineTo(e);
        } else {
            out.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
            i += 2;
        }
    }
}

// The end of the subpath of path that starts at element from.
int subpathEnd(const QPainterPath &path, int from)
{
    int to = from + 1;
    while (to < path.elementCount() && !path.elementAt(to).isMoveTo())
        ++to;
    return to;
}

} // namespace

QPainterPath subpathsOver(const QPainterPath &path, int first, int end)
{
    QPainterPath over;
    over.setFillRule(path.fillRule());
    for (int from = 0; from < path.elementCount();) {
        const int to = subpathEnd(path, from);
        double low = path.elementAt(from).y, high = low;
        for (int i = from + 1; i < to; ++i) {
            low = std::min(low, path.elementAt(i).y);
            high = std::max(high, path.elementAt(i).y);
        }
        if (high >= first - 1 && low <= end + 1)
            appendSubpath(over, path, from, to);
        from = to;
    }
    return over;
}

// The highest row at or above first at which a view may start for outlines drawn with no vertical move, so that
// each point the engine takes from them lands there as on the whole picture: a point at or below the view's top
// always does; one above it is tried, curves as the outline mapper flattens them (before the move, at a quarter
// pixel for an unscaled painter).
int viewTop(const QList<QPainterPath> &outlines, int first)
{
    QDataBuffer<QPointF> flat(64);
    for (const QPainterPath &outline : outlines)
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element e = outline.elementAt(i);
            if (e.y < first && !landsAlike(e.y, first))
                return 0;
            if (!e.isCurveTo() || i == 0)
                continue;
            flat.reset();
            QBezier::fromPoints(outline.elementAt(i - 1), e, outline.elementAt(i + 1), outline.elementAt(i + 2))
                .addToPolygon(flat, 0.25);
            for (int k = 0; k < flat.size(); ++k)
                if (flat.at(k).y() < first && !landsAlike(flat.at(k).y(), first))
                    return 0;
        }
    return first;
}

namespace {

// paintInBands, where with endAtBand each band's picture ends at the band's last row, over bandRows where given.
void paintBands(QPainter &p, const std::function<void(QPainter &)> &paint, bool endAtBand,
                const QList<std::pair<int, int>> &bandRows = {}, const std::function<void()> &meanwhile = {})
{
    QImage *frame = bandablePicture(p);
    if (!frame) {
        if (meanwhile)
            meanwhile();
        runOnPoolThread([&] { paint(p); });
        return;
    }
    const BandPainters painters(p, frame, endAtBand);
    const int height = frame->height();
    if (height <= kBandRows) {
        // A small picture.
        if (meanwhile)
            meanwhile();
        paint(p);
        return;
    }
    // From a thread outside Qt's pool the engine hands a fill's spans out to the pool, and a gradient is then
    // stepped a little differently: such a thread takes bands short enough to stay below that. A pool thread
    // takes its whole share at once, since every band draws all of the shapes again.
    const int share = std::max(kBandRows, (height + bands::idealBandCount() - 1) / bands::idealBandCount());
    const auto band = [&](int first, int end) { painters.paint(first, end, paint); };
    if (bandRows.isEmpty()) {
        runInRowBands(height, share, kBandRows, band, meanwhile);
        return;
    }
    // A thread outside the pool takes a band in pieces short enough for it.
    QThreadPool *pool = QThreadPool::globalInstance();
    std::atomic<qsizetype> next{0};
    runOnAllCores(
        [&] {
            const qsizetype k = next++;
            if (k >= bandRows.size())
                return false;
            const auto [first, end] = bandRows[k];
            const int pieces = pool->contains(QThread::currentThread()) ? 1 : (end - first + kBandRows - 1) / kBandRows;
            for (int i = 0; i < pieces; ++i)
                band(first + (end - first) * i / pieces, first + (end - first) * (i + 1) / pieces);
            return true;
        },
        meanwhile);
}

} // namespace

QPainterPath rightToLeft(const QPainterPath &path)
{
    std::vector<std::pair<double, std::pair<int, int>>> subpaths;
    for (int from = 0; from < path.elementCount();) {
        const int to = subpathEnd(path, from);
        double left = path.elementAt(from).x;
        for (int i = from + 1; i < to; ++i)
            left = std::min(left, path.elementAt(i).x);
        subpaths.push_back({left, {from, to}});
        from = to;
    }
    if (subpaths.size() < 2)
        return path;
    std::stable_sort(subpaths.begin(), subpaths.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QPainterPath sorted;
    sorted.setFillRule(path.fillRule());
    for (const auto &[left, range] : subpaths)
        appendSubpath(sorted, path, range.first, range.second);
    return sorted;
}

bool drawsInBands(const QPainter &p)
{
    return bandablePicture(p) != nullptr;
}

void paintInBands(QPainter &p, const std::function<void(QPainter &)> &paint)
{
    paintBands(p, paint, false);
}

void paintInBandsDownTo(QPainter &p, const std::function<void(QPainter &)> &paint)
{
    paintBands(p, paint, true);
}

void paintInBandsOf(QPainter &p, const QList<CostlyRows> &costly, const std::function<void(QPainter &)> &paint,
                    const std::function<void()> &meanwhile)
{
    const QImage *frame = bandablePicture(p);
    QList<std::pair<int, int>> bandRows;
    if (frame && frame->height() > kBandRows) {
        // One band a core, cut where the work above reaches an equal share: a row costs one, and a band pays
        // the cost of each costly span it reaches once, also where two bands share it. No cut falls inside a
        // span to be kept whole.
        const int height = frame->height();
        const auto reached = [&](int first, int end) {
            double cost = 0;
            for (const CostlyRows &c : costly)
                if (c.first < end && c.end > first)
                    cost += c.cost;
            return cost;
        };
        const int count = bands::idealBandCount();
        const double share = (height + reached(0, height)) / count;
        for (int first = 0; first < height && bandRows.size() < count - 1;) {
            int end = first + 1;
            while (end < height && end - first + reached(first, end + 1) < share)
                ++end;
            for (const CostlyRows &c : costly)
                if (c.whole && c.first < end && c.end > end)
                    end = c.first > first ? c.first : std::min(c.end, height);
            bandRows.append({first, end});
            first = end;
        }
        bandRows.append({bandRows.isEmpty() ? 0 : bandRows.back().second, height});
        if (bandRows.back().first >= height)
            bandRows.removeLast();
    }
    paintBands(p, paint, false, bandRows, meanwhile);
}

bool paintInRowViews(QPainter &p, const QList<QPainterPath> &outlines, const std::function<bool(int)> &movable,
                     const RowViewPaint &clip, const RowViewPaint &paint, const std::function<void()> &meanwhile)
{
    const QTransform world = p.worldTransform();
    QImage *frame = bandablePicture(p);
    if (!frame || world.type() > QTransform::TxTranslate || world.dy() != 0)
        return false;
    uchar *const bits = frame->bits();
    const qsizetype stride = frame->bytesPerLine();
    const QPainter::RenderHints hints = p.renderHints();
    const QPainter::CompositionMode mode = p.compositionMode();
    const double opacity = p.opacity();
    const int width = frame->width();
    const int height = frame->height();
    // Fills hand no gradient out here, so every thread takes bands of one size; the bands are first all clipped,
    // then all drawn.
    const int rows = (height + bands::idealBandCount() - 1) / bands::idealBandCount();
    const int count = (height + rows - 1) / rows;
    std::vector<QImage> views(static_cast<size_t>(count));
    std::vector<std::unique_ptr<QPainter>> painters(static_cast<size_t>(count));
    // A path keeps what it works out for the engine, unguarded: each band draws paths of its own, made here.
    std::vector<QList<QPainterPath>> own(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        for (const QPainterPath &outline : outlines)
            own[size_t(k)].append(subpathsOver(outline, k * rows, std::min(height, (k + 1) * rows)));
    std::atomic<bool> rectangular{false};
    runInRowBands(
        height, rows, rows,
        [&](int first, int end) {
            const size_t k = size_t(first / rows);
            int top = viewTop(own[k], first);
            if (top > 0 && movable && !movable(top))
                top = 0;
            views[k] = QImage(bits + top * stride, width, end - top, stride, frame->format());
            painters[k] = std::make_unique<QPainter>(&views[k]);
            QPainter &q = *painters[k];
            if (top < first)
                q.setClipRect(QRect(0, first - top, width, end - first));
            q.setRenderHints(hints);
            q.setCompositionMode(mode);
            q.setOpacity(opacity);
            q.setWorldTransform(top > 0 ? world * QTransform::fromTranslate(0, -top) : world);
            if (!clip)
                return;
            if (std::all_of(own[k].cbegin(), own[k].cend(), [](const QPainterPath &o) { return o.isEmpty(); })) {
                // Nothing of the clip reaches these rows.
                painters[k].reset();
                return;
            }
            clip(q, own[k]);
            // The engine takes a clip whose rows all hold one span with the same ends for a rectangle of whole
            // pixels, whatever their coverage: a band's few rows may look so where the whole picture's do not.
            // Where they all let the picture through whole, the rectangle is what those spans would let through.
            const QClipData *c = static_cast<QRasterPaintEngine *>(q.paintEngine())->state()->clip;
            if (c && c->enabled && c->hasRectClip
                && (!c->m_spans || std::any_of(c->m_spans, c->m_spans + c->count, [](const QSpan &s) {
                       return s.coverage != 255;
                   })))
                rectangular = true;
        },
        meanwhile);
    if (!rectangular)
        runInRowBands(height, rows, rows,
                      [&](int first, int) {
                          if (QPainter *q = painters[size_t(first / rows)].get())
                              paint(*q, own[size_t(first / rows)]);
                      },
                      {});
    for (auto &q : painters)
        if (q)
            q->end();
    return !rectangular;
}

namespace {
using M = IntroMoment;
using P = IntroPlay;
} // namespace

const QList<IntroStyle> &introStyles()
{
    // clang-format off
    static const QList<IntroStyle> styles = {
        {0, &paintCurtain},
        {1, &paintBars, true},
        {2, &paintCircle},
        {3, &paintZoom},
        {4, &paintOpeningLines},
        {5, &paintDiagonalSweep},
        {7, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintParticles(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {8, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintLightLeak(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.cover, m.textOpacity); }},
        {9, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintDigitalGlitch(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.textOpacity); }},
        {10, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintShatter(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.textOpacity); }},
        {11, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintInkSpread(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {12, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintEnergyBurst(p, r, i, m.timeMs, m.inProgress, m.outProgress, m.leaving, m.cover, m.textOpacity); }},
        {13, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintVenetianBlinds(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {14, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintCornerSplit(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {15, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintClockWipe(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {16, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintDiamondStar(p, r, i, m.timeMs, m.cover, m.textOpacity, false); }},
        {17, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintCheckerboard(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {18, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintPixelMosaic(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {19, &paintSlideIn},
        {20, &paintFlip},
        {21, &paintCubeTurn},
        {22, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintSpiralTiles(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {23, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintWave(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {24, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintDiamondStar(p, r, i, m.timeMs, m.cover, m.textOpacity, true); }},
        {25, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintFilmCountdown(p, r, i, m.timeMs, m.cover, m.leaving, m.textOpacity); }},
        {26, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintNeonSign(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {27, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintTypewriter(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {28, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintSplitSlide(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {29, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintTileFlip(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {30, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintSunburst(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {31, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintTornPaper(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {32, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintBokeh(p, r, i, m.timeMs, m.cover, m.textOpacity); }},
        {33, [](QPainter &p, const QRectF &r, const P &i, const M &m) { paintBreakingNews(p, r, i, m.timeMs, m.cover, m.leaving, m.textOpacity); }},
    };
    // clang-format on
    return styles;
}

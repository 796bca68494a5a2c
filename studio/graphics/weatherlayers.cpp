#include "studio/graphics/weatherlayers.h"

#include "common/bands.h"

#include <QHash>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace weatherlayers {

namespace {

// Enough for a few full-frame skies and map grounds at 1080p plus the sprites.
constexpr qsizetype kKeptBytes = 96 * 1024 * 1024;

struct Kept
{
    using Pictures = std::list<std::pair<QByteArray, Layer>>;
    std::mutex mutex;
    Pictures pictures; // most recent first
    QHash<QByteArray, Pictures::iterator> byKey;
    qsizetype bytes = 0;
};

Kept &kept()
{
    static Kept k;
    return k;
}

// Bands of 16 rows cut into cells of 64 columns; touching cells that hold
// anything make one run.
QList<QRect> runsOf(const QImage &image)
{
    constexpr int kBand = 16, kCell = 64;
    QList<QRect> runs;
    const int cells = (image.width() + kCell - 1) / kCell;
    std::vector<char> used(size_t(cells), 0);
    for (int y0 = 0; y0 < image.height(); y0 += kBand) {
        std::fill(used.begin(), used.end(), 0);
        const int y1 = std::min(y0 + kBand, image.height());
        for (int y = y0; y < y1; ++y) {
            const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x]))
                    used[size_t(x / kCell)] = 1;
        }
        for (int c = 0; c < cells;) {
            if (!used[size_t(c)]) {
                ++c;
                continue;
            }
            int e = c;
            while (e < cells && used[size_t(e)])
                ++e;
            runs.append(QRect(QPoint(c * kCell, y0), QPoint(std::min(e * kCell, image.width()) - 1, y1 - 1)));
            c = e;
        }
    }
    return runs;
}

bool whole(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

// Pictures of at least this share of the frame's rows are put on the frame by hand on all cores (the sky
// and the still part); waking every core costs more than a sprite's blend.
constexpr double kHandShare = 0.5;

// The board's pass of all its pictures (about a millisecond) waits for its last band: with one band a
// thread, one thread woken late or taken by another process holds up the frame; with smaller bands the
// others take its share. A single picture's pass keeps one band a thread: the map was no steadier with more.
int passBands()
{
    return 4 * bands::idealBandCount();
}

// The frame under the painter when a kept picture can be put on it by hand, pixel for pixel as the
// raster engine draws it: a plain premultiplied picture, no clip, full opacity, source-over.
QImage *plainFrame(QPainter &painter)
{
    if (!painter.device() || painter.device()->devType() != QInternal::Image || painter.opacity() < 1
        || painter.hasClipping() || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    auto *frame = static_cast<QImage *>(painter.device());
    if (frame->format() != QImage::Format_ARGB32_Premultiplied || frame->devicePixelRatio() != 1
        || !frame->isDetached())
        return nullptr;
    return frame;
}

// x times a / 255 on each of the four channels, rounded as the engine does.
inline uint byteMul(uint x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// Source-over of premultiplied pixels as the engine blends them. Four at a time it is the same sum:
// a clear source leaves dest, since dest times 255 / 255 rounds back to dest, and an opaque one
// replaces it.
void overRow(const uint *src, uint *dest, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi32(-1);
    const __m128i redBlue = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff)
            continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dest + i));
        __m128i a = _mm_srli_epi32(_mm_xor_si128(s, all), 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, redBlue), a);
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), a);
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        ag = _mm_andnot_si128(redBlue, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + i), _mm_add_epi32(s, _mm_or_si128(rb, ag)));
    }
#endif
    for (; i < n; ++i) {
        const uint s = src[i];
        if (s >= 0xff000000)
            dest[i] = s;
        else if (s != 0)
            dest[i] = s + byteMul(dest[i], qAlpha(~s));
    }
}

// The frame's pixels, taken once on the calling thread: QImage::bits() is not for several threads at once.
struct FramePixels
{
    uchar *bits;
    qsizetype stride;
    QRect rect;
};

FramePixels pixelsOf(QImage &frame)
{
    return {frame.bits(), frame.bytesPerLine(), frame.rect()};
}

// Puts part (in the layer's pixels) of the layer on the frame with its top-left at devicePoint, inside area.
void putRows(const FramePixels &frame, const QPoint &devicePoint, const QImage &layer, const QRect &part,
             const QRect &area)
{
    // Most parts miss a band: they cost no more than this test.
    if (part.top() + devicePoint.y() > area.bottom() || part.bottom() + devicePoint.y() < area.top())
        return;
    const QRect on = part.translated(devicePoint) & frame.rect & area;
    if (on.isEmpty())
        return;
    const bool opaque = layer.format() == QImage::Format_RGB32; // every pixel's alpha is 255
    for (int y = on.top(); y <= on.bottom(); ++y) {
        const auto *src =
            reinterpret_cast<const uint *>(layer.constScanLine(y - devicePoint.y())) + (on.left() - devicePoint.x());
        auto *dest = reinterpret_cast<uint *>(frame.bits + y * frame.stride) + on.left();
        if (opaque)
            std::memcpy(dest, src, size_t(on.width()) * 4);
        else
            overRow(src, dest, on.width());
    }
}

} // namespace

Layer cached(const QByteArray &key, const QSize &size, const std::function<void(QPainter &)> &draw, bool *drawn)
{
    Kept &k = kept();
    {
        std::lock_guard lock(k.mutex);
        if (const auto hit = k.byKey.constFind(key); hit != k.byKey.constEnd()) {
            k.pictures.splice(k.pictures.begin(), k.pictures, hit.value());
            return hit.value()->second;
        }
    }
    // Drawn without the lock: two threads may draw the same picture once each.
    if (drawn)
        *drawn = true;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        draw(p);
    }
    Layer layer{image, runsOf(image)};
    // A picture without any see-through pixel is copied rather than blended.
    bool opaque = true;
    for (int y = 0; y < image.height() && opaque; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        opaque = std::all_of(row, row + image.width(), [](QRgb c) { return qAlpha(c) == 255; });
    }
    if (opaque)
        layer.image.reinterpretAsFormat(QImage::Format_RGB32);
    std::lock_guard lock(k.mutex);
    if (k.byKey.contains(key))
        return layer;
    k.pictures.emplace_front(key, layer);
    k.byKey.insert(key, k.pictures.begin());
    k.bytes += image.sizeInBytes();
    while (k.bytes > kKeptBytes && k.pictures.size() > 1) {
        k.bytes -= k.pictures.back().second.image.sizeInBytes();
        k.byKey.remove(k.pictures.back().first);
        k.pictures.pop_back();
    }
    return layer;
}

bool onPixels(const QPainter &painter, const QRectF &rect, QPoint *origin)
{
    const QTransform &t = painter.deviceTransform();
    if (t.type() > QTransform::TxTranslate)
        return false;
    const QPointF at = rect.topLeft() + QPointF(t.dx(), t.dy());
    if (!whole(at.x()) || !whole(at.y()) || !whole(rect.width()) || !whole(rect.height()))
        return false;
    if (origin)
        *origin = at.toPoint();
    return true;
}

bool coversDevice(const QPainter &painter, const QRectF &rect)
{
    const QTransform &onDevice = painter.deviceTransform();
    return painter.device() && onDevice.type() <= QTransform::TxTranslate
        && rect.translated(onDevice.dx(), onDevice.dy())
               .contains(QRectF(0, 0, painter.device()->width(), painter.device()->height()));
}

namespace {

bool byHand(const QImage &image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied;
}

void putLayer(const FramePixels &frame, const Placed &picture, const QRect &area)
{
    const QImage &image = picture.layer.image;
    if (!picture.runs) {
        putRows(frame, picture.devicePoint, image, image.rect(), area);
        return;
    }
    for (const QRect &run : picture.layer.runs) {
        if (run.top() + picture.devicePoint.y() > area.bottom())
            break; // the runs come in row order
        putRows(frame, picture.devicePoint, image, run, area);
    }
}

QRect rowsOf(const FramePixels &frame, int first, int end)
{
    return QRect(frame.rect.left(), first, frame.rect.width(), end - first);
}

// Whether the pictures can all be put on the frame by hand in one pass over its rows.
QImage *oneFramePass(QPainter &painter, const std::vector<Placed> &pictures)
{
    QImage *frame = plainFrame(painter);
    const bool oneFrame = frame && !pictures.empty()
        && pictures.front().layer.image.height() >= kHandShare * frame->height()
        && std::all_of(pictures.begin(), pictures.end(), [](const Placed &p) { return byHand(p.layer.image); });
    return oneFrame ? frame : nullptr;
}

} // namespace

void blit(QPainter &painter, const QPoint &devicePoint, const Layer &layer)
{
    const QImage &image = layer.image;
    QImage *frame = plainFrame(painter);
    if (frame && image.height() >= kHandShare * frame->height() && byHand(image)) {
        const FramePixels pixels = pixelsOf(*frame);
        bands::run(frame->height(), 0, [&](int first, int end) {
            putRows(pixels, devicePoint, image, image.rect(), rowsOf(pixels, first, end));
        });
        return;
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(devicePoint, layer.image);
    painter.restore();
}

void blitRuns(QPainter &painter, const QPoint &devicePoint, const Layer &layer)
{
    const QImage &image = layer.image;
    QImage *frame = plainFrame(painter);
    if (frame && image.height() >= kHandShare * frame->height() && byHand(image)) {
        const Placed picture{devicePoint, layer, true};
        const FramePixels pixels = pixelsOf(*frame);
        bands::run(frame->height(), 0,
                   [&](int first, int end) { putLayer(pixels, picture, rowsOf(pixels, first, end)); });
        return;
    }
    painter.save();
    painter.resetTransform();
    for (const QRect &run : layer.runs)
        painter.drawImage(devicePoint + run.topLeft(), layer.image, run);
    painter.restore();
}

void blitAll(QPainter &painter, const std::vector<Placed> &pictures)
{
    if (QImage *frame = oneFramePass(painter, pictures)) {
        const FramePixels pixels = pixelsOf(*frame);
        bands::run(frame->height(), passBands(), [&](int first, int end) {
            for (const Placed &picture : pictures)
                putLayer(pixels, picture, rowsOf(pixels, first, end));
        });
        return;
    }
    for (const Placed &picture : pictures) {
        if (picture.runs)
            blitRuns(painter, picture.devicePoint, picture.layer);
        else
            blit(painter, picture.devicePoint, picture.layer);
    }
}

void blitAllAround(QPainter &painter, const std::vector<Placed> &pictures, const QList<QRect> &holes,
                   const std::function<void()> &meanwhile)
{
    QImage *frame = oneFramePass(painter, pictures);
    if (!frame || holes.isEmpty()) {
        blitAll(painter, pictures);
        meanwhile();
        return;
    }
    const FramePixels pixels = pixelsOf(*frame);
    QRegion inside;
    for (const QRect &hole : holes)
        inside += hole & pixels.rect;
    // Disjoint rectangles in row order, so that no pixel is put on twice.
    const QRegion outside = QRegion(pixels.rect).subtracted(inside);
    const auto putInside = [&](const QRegion &region, const QRect &rows) {
        for (const QRect &r : region) {
            const QRect area = r & rows;
            if (area.isEmpty())
                continue;
            for (const Placed &picture : pictures)
                putLayer(pixels, picture, area);
        }
    };
    // First the pixels under the drawing on all cores; then this thread draws at its first band while the
    // band threads put the pictures on elsewhere.
    bands::run(pixels.rect.height(), passBands(),
               [&](int first, int end) { putInside(inside, rowsOf(pixels, first, end)); });
    const std::thread::id caller = std::this_thread::get_id();
    bool drawn = false;
    bands::run(pixels.rect.height(), passBands(), [&](int first, int end) {
        if (std::this_thread::get_id() == caller && !drawn) {
            drawn = true;
            meanwhile();
        }
        putInside(outside, rowsOf(pixels, first, end));
    });
    if (!drawn)
        meanwhile();
}

} // namespace weatherlayers

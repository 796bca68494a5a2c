// Intro styles that reveal the card through a growing shape, slide it in in pieces or turn it.
#include "studio/graphics/introstyles.h"

#include "common/bands.h"
#include "studio/engine/gfx/easing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace {

// whole, a polygon of level edges, one upright side through corner and one sloping edge, the diagonal from top to
// bottom (corner being the other end of its top edge above the diagonal, of its bottom edge below it), as it clips,
// in pieces where the device allows: cut at rows where the diagonal, as the engine takes it on 1/64 pixels, crosses
// a row's edge on a whole 1/64 pixel, as paintStandingSplit cuts its halves. Each piece keeps whole's turn and each
// edge its direction, so every row's cells sum the same.
QPainterPath inExactRowPieces(const QPainter &p, const QPolygonF &whole, const QPointF &corner, const QPointF &top,
                              const QPointF &bottom);
// polygons (moves and lines only) as they clip or fill, in strips of rows where p allows it: cut at rows that every
// sloping edge across them, as the engine takes it on 1/64 pixels, crosses on a whole 1/64 pixel, so the rasteriser
// walks each strip's piece of an edge in the whole edge's very steps and over the strip's rows only. Each piece keeps
// its edge's direction and the strips' edges along the cut rows add nothing, so every row's cells sum the same.
QPainterPath inExactRowStrips(const QPainter &p, const QPainterPath &polygons);

void fillDiagonalShine(QPainter &p, const QRectF &r, double s)
{
    const double w = r.width();
    const double mid = r.left() - 0.3 * w + 1.6 * w * s;
    QLinearGradient shine(QPointF(mid - 0.12 * w, 0), QPointF(mid + 0.12 * w, 0));
    shine.setColorAt(0, QColor(255, 255, 255, 0));
    shine.setColorAt(0.5, QColor(255, 255, 255, 46));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    // A frame-sized fill from this thread reaches Qt's pool only in a few segments at a time.
    if (!fillUprightGradients(p, r, {&shine}))
        p.fillRect(r, shine);
}

} // namespace

void paintDiagonalSweep(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double w = r.width();
    const double k = 0.15 * w;
    const double x = r.left() + 1.3 * w * m.cover - k;
    QPolygonF region;
    region << QPointF(r.left() - 1, r.top()) << QPointF(x + k, r.top()) << QPointF(x - k, r.bottom())
           << QPointF(r.left() - 1, r.bottom());
    QPainterPath clip;
    clip.addPolygon(region);
    clip.closeSubpath();
    const double s = (m.timeMs - 1250) / 1100;
    const bool shining = s > 0 && s < 1;
    QRect whole;
    // On whole pixels the shared clipped card drops a clip that holds the card and draws a partial one in bands
    // of rows; the shine falls while the card stands whole, where the clip it was drawn under clips nothing.
    const bool holds = clip.contains(r);
    if (wholeDeviceRect(p, r, &whole) && (!shining || holds)) {
        // In pieces of rows, the bands and the text each clip their own.
        paintClippedCard(p, r, play, m.timeMs, m.textOpacity,
                         holds ? clip : inExactRowPieces(p, region, region[0], region[1], region[2]));
        if (shining)
            fillDiagonalShine(p, r, s);
    } else {
        p.save();
        p.setClipPath(clip, Qt::ReplaceClip);
        // A card that stands whole over the picture: the diagonal passes through the far corner, so the clip holds
        // every pixel and the engine takes it for a rectangle, which clips nothing.
        if (clipHoldsPicture(p))
            p.setClipping(false);
        paintIntroBackground(p, r, play, m.timeMs);
        paintIntroText(p, r, play, m.timeMs, m.textOpacity);
        if (shining)
            fillDiagonalShine(p, r, s);
        p.restore();
    }
    if (m.cover < 0.999) {
        QPolygonF band;
        band << QPointF(x + k - 0.02 * w, r.top()) << QPointF(x + k, r.top()) << QPointF(x - k, r.bottom())
             << QPointF(x - k - 0.02 * w, r.bottom());
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(play.accent);
        p.drawPolygon(band);
        p.restore();
    }
}

namespace {

QPen accentPen(const IntroPlay &play, double width)
{
    return QPen(play.accent, width);
}

QPainterPath polygonPath(const QPolygonF &polygon)
{
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// A wide pen's stroke is the fill of its outline, which Qt rasterises over every row of the picture, a tall one
// many times over: filled in bands of rows where p allows it, each band pays for its own rows.
bool strokeInRows(QPainter &p, const QPainterPath &shape, const QPen &pen)
{
    const QPainterPath outline = inExactRowStrips(p, QPainterPathStroker(pen).createStroke(shape));
    const QBrush brush = pen.brush();
    return paintInRowViews(p, {outline}, {}, {},
                           [&](QPainter &rows, const QList<QPainterPath> &own) { rows.fillPath(own[0], brush); });
}

void strokeShape(QPainter &p, const QPainterPath &shape, const QPen &pen)
{
    if (strokeInRows(p, shape, pen))
        return;
    p.save();
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
    p.restore();
}

void fillShape(QPainter &p, const QRectF &rect, const QColor &colour)
{
    p.fillRect(rect, colour);
}

// Tall thin rectangles filled from a pool thread, where the engine fills their rows itself instead of handing
// them out to the pool batch by batch.
void fillShapes(QPainter &p, const QList<QRectF> &rects, const QColor &colour)
{
    if (!rects.isEmpty())
        runOnPoolThread([&] {
            for (const QRectF &rect : rects)
                fillShape(p, rect, colour);
        });
}

// p clipped to the card r. A clip that holds the whole picture is one the engine takes for a rectangle, which clips
// nothing, so it is left off: unclipped, the card's layers are blitted in bands on all cores instead of from one
// pool thread.
void clipToCard(QPainter &p, const QRectF &r)
{
    p.setClipRect(r, Qt::ReplaceClip);
    if (clipHoldsPicture(p))
        p.setClipping(false);
}

// A tile of size s of a grid cell, centred in it and half a pixel larger on every side.
QRectF cellTile(const QRectF &r, int row, int column, double cw, double ch, double s)
{
    const double x = r.left() + (column + 0.5) * cw;
    const double y = r.top() + (row + 0.5) * ch;
    const double w = s * cw + 1;
    const double h = s * ch + 1;
    return QRectF(x - w / 2, y - h / 2, w, h);
}

constexpr int kGridColumns = 16;
constexpr int kGridRows = 9;

} // namespace

void paintCurtain(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double w = r.width();
    const double half = w * m.cover / 2;
    QPainterPath region;
    region.addRect(QRectF(r.left(), r.top(), half, r.height()));
    region.addRect(QRectF(r.right() - half, r.top(), half, r.height()));
    paintClippedCard(p, r, play, m.timeMs, m.textOpacity, region);
    if (m.cover < 0.999) {
        fillShape(p, QRectF(r.left() + half - 0.012 * w, r.top(), 0.012 * w, r.height()), play.accent);
        fillShape(p, QRectF(r.right() - half, r.top(), 0.012 * w, r.height()), play.accent);
    }
}

void paintBars(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double w = r.width();
    const double phase = m.leaving ? m.outProgress : m.inProgress;
    QPainterPath region;
    QList<QRectF> edges;
    for (int i = 0; i < 5; ++i) {
        const double y = r.top() + i * r.height() / 5;
        const double bh = r.height() / 5 + 1;
        const double b = easeInOutCubic(1.48 * phase - 0.12 * i);
        const double fraction = m.leaving ? 1 - b : b;
        const bool right = m.leaving != (i % 2 == 1);
        const double covered = w * fraction;
        region.addRect(right ? QRectF(r.right() - covered, y, covered, bh) : QRectF(r.left(), y, covered, bh));
        if (fraction > 0.001 && fraction < 0.999)
            edges.append(right ? QRectF(r.right() - covered, y, 0.01 * w, bh)
                               : QRectF(r.left() + covered - 0.01 * w, y, 0.01 * w, bh));
    }
    paintClippedCard(p, r, play, m.timeMs, m.textOpacity, region);
    fillShapes(p, edges, play.accent);
}

void paintCircle(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double radius = 0.51 * std::hypot(r.width(), r.height()) * m.cover;
    QPainterPath circle;
    circle.addEllipse(r.center(), radius, radius);
    paintClippedCard(p, r, play, m.timeMs, m.textOpacity, circle);
    if (m.cover < 0.999)
        strokeShape(p, circle, accentPen(play, std::max(2.0, 0.008 * r.height())));
}

void paintZoom(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double s = m.leaving ? 1 - 0.06 * easeInOutCubic(m.outProgress) : 1.12 - 0.12 * easeOutCubic(m.inProgress);
    p.save();
    p.setOpacity(m.cover);
    clipToCard(p, r);
    p.translate(r.center());
    p.scale(s, s);
    p.translate(-r.center());
    if (!paintScaledIntroBackground(p, r, play, m.timeMs)) {
        // Layers of a new size made once here, not by each band blitting them.
        keepIntroBackground(p, r, play);
        paintIntroBackground(p, r, play, m.timeMs);
    }
    paintIntroText(p, r, play, m.timeMs, m.textOpacity);
    p.restore();
}

void paintOpeningLines(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double bandH = r.height() * m.cover;
    const QRectF band(r.left(), r.center().y() - bandH / 2, r.width(), bandH);
    QPainterPath region;
    region.addRect(band);
    paintClippedCard(p, r, play, m.timeMs, m.textOpacity, region);
    if (m.cover < 0.999) {
        const double t = std::max(2.0, 0.006 * r.height());
        const double v = m.leaving ? 1 : easeOutCubic(2.2 * m.inProgress);
        const double length = r.width() * v;
        const double x = r.center().x() - length / 2;
        fillShape(p, QRectF(x, band.top() - t / 2, length, t), play.accent);
        fillShape(p, QRectF(x, band.bottom() - t / 2, length, t), play.accent);
    }
}

void paintSlideIn(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double w = r.width();
    p.save();
    clipToCard(p, r);
    p.translate(m.leaving ? -w * (1 - m.cover) : w * (1 - m.cover), 0);
    if (!paintUprightIntroBackground(p, r, play, m.timeMs))
        paintIntroBackground(p, r, play, m.timeMs);
    paintIntroText(p, r, play, m.timeMs, m.textOpacity);
    if (m.cover < 0.999) {
        const double x = m.leaving ? r.right() - 0.012 * w : r.left();
        fillShape(p, QRectF(x, r.top(), 0.012 * w, r.height()), play.accent);
    }
    p.restore();
}

namespace {

// The device pixels a band's painter q lets through once clipped to r as well: its rows (a clip of whole
// rows) within r as the engine clips to it, on whole pixels. None where q is not so plainly placed.
std::optional<QRect> cardWindow(const QPainter &q, const QRectF &r)
{
    const QTransform &world = q.worldTransform();
    if (world.type() > QTransform::TxTranslate || !q.hasClipping() || !q.device())
        return std::nullopt;
    const QRectF band = world.mapRect(q.clipBoundingRect());
    const QRect rows(QPoint(0, int(std::lround(band.top()))),
                     QPoint(q.device()->width() - 1, int(std::lround(band.bottom())) - 1));
    // As the engine maps a clip rectangle to the device: its corners rounded.
    const QRect clip =
        QRect::span(world.map(r.topLeft()).toPoint(), world.map(r.bottomRight()).toPoint()).adjusted(0, 0, -1, -1);
    return rows & clip;
}

} // namespace

void paintCard3D(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double textOpacity, double angle,
                 const QPointF &pivot, double shade)
{
    // A turn about the vertical axis seen in perspective from the eye's distance: x' = x cos a / w,
    // w = 1 - x sin a / d, with x measured from the pivot.
    const double d = 1.6 * std::max(r.width(), r.height());
    const double a = angle * M_PI / 180;
    const QTransform turn(std::cos(a), 0, -std::sin(a) / d, 0, 1, 0, 0, 0, 1);
    const QTransform t =
        QTransform::fromTranslate(-pivot.x(), -pivot.y()) * turn * QTransform::fromTranslate(pivot.x(), pivot.y());
    // The turned card costs most of the frame: it is filled in bands when the picture allows, each band
    // clipped to the card within its rows. In perspective the card's outline is rasterised row by row
    // whatever the clip, and a span's fetch starts at the same pixel either way. The text is laid out with
    // this thread's fonts (a pool thread that drew other text before lays it out a little differently) and
    // its glyph outlines are filled in the bands as Qt fills text in perspective; a band leaves out what
    // cannot reach its rows, and the bands are cut so that each costs about the same, the text's fills counted.
    const bool banded =
        play.imagePicture.isNull() && (t * p.worldTransform()).type() == QTransform::TxProject && drawsInBands(p);
    const auto turned = [&](QPainter &q, const std::function<void(QPainter &)> &paint) {
        q.save();
        if (&q == &p)
            clipToCard(q, r);
        else
            q.setClipRect(r, Qt::IntersectClip);
        q.setTransform(t, true);
        paint(q);
        q.restore();
    };
    const auto paintShade = [&](QPainter &q, const QRect *window = nullptr) {
        if (shade > 0.01)
            fillRectIn(q, r, QColor(0, 0, 0, std::clamp(int(std::lround(200 * shade)), 0, 255)), window);
    };
    if (!banded) {
        turned(p, [&](QPainter &q) {
            paintIntroCard(q, r, play, timeMs, textOpacity);
            paintShade(q);
        });
        return;
    }
    // The text's outlines are kept on this thread while the bands fill the background; a band waits for them
    // before its text. Its rows come from the layout's rectangles, which keeping the outlines leaves alone.
    IntroTextLayout text = layoutIntroText(p, r, play, timeMs, textOpacity);
    std::mutex mutex;
    std::condition_variable keptNow;
    bool laidOut = false;
    paintInBandsOf(
        p, introTextRows(text, t * p.worldTransform()),
        [&](QPainter &q) {
            const QRect rows = q.worldTransform().mapRect(q.clipBoundingRect()).toAlignedRect();
            const std::optional<QRect> window = cardWindow(q, r);
            const QRect *const in = window ? &*window : nullptr;
            turned(q, [&](QPainter &b) {
                paintIntroBackgroundIn(b, r, play, timeMs, in);
                {
                    std::unique_lock lock(mutex);
                    keptNow.wait(lock, [&] { return laidOut; });
                }
                // Without outlines, the text is drawn after the bands with this thread's fonts.
                if (text.outlinesKept || !text.shown) {
                    drawIntroText(b, play, text, &rows, in);
                    paintShade(b, in);
                }
            });
        },
        [&] {
            keepIntroTextOutlines(p, play, text);
            const std::lock_guard lock(mutex);
            laidOut = true;
            keptNow.notify_all();
        });
    if (text.outlinesKept || !text.shown)
        return;
    turned(p, [&](QPainter &q) { drawIntroText(q, play, text); });
    if (shade > 0.01)
        paintInBands(p, [&](QPainter &q) { turned(q, paintShade); });
}

void paintFlip(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double a = (m.leaving ? -90 : 90) * (1 - m.cover);
    if (std::abs(a) > 89.5)
        return;
    paintCard3D(p, r, play, m.timeMs, m.textOpacity, a, r.center(), 0.6 * (1 - m.cover));
}

void paintCubeTurn(QPainter &p, const QRectF &r, const IntroPlay &play, const IntroMoment &m)
{
    const double u = 1 - m.cover;
    if (u > 0.995)
        return;
    p.save();
    if (m.leaving) {
        p.translate(-r.width() * u, 0);
        paintCard3D(p, r, play, m.timeMs, m.textOpacity, 88 * u, QPointF(r.right(), r.center().y()), 0.7 * u);
    } else {
        p.translate(r.width() * u, 0);
        paintCard3D(p, r, play, m.timeMs, m.textOpacity, -88 * u, QPointF(r.left(), r.center().y()), 0.7 * u);
    }
    p.restore();
}

void paintVenetianBlinds(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                         double textOpacity)
{
    const double w = r.width() / 14;
    // The strips reach every row the words do. Where the card is clipped in bands of rows, they are cut at
    // whole rows just past those the words are clipped over, so that only the pieces there clip the words; a
    // piece covers each of its rows as the whole strip does.
    std::vector<double> cuts;
    if (const QTransform &t = p.worldTransform(); t.type() <= QTransform::TxTranslate && t.dy() == 0) {
        int first = 0, end = 0;
        if (introTextReach(p, play, layoutIntroText(p, r, play, timeMs, textOpacity), &first, &end) && first < end)
            for (const int y : {first - 3, end + 3})
                if (y > r.top() && y < r.bottom())
                    cuts.push_back(y);
    }
    QPainterPath region;
    QList<QRectF> edges;
    for (int i = 0; i < 14; ++i) {
        const double d = easeInOutCubic(clamp01(1.25 * cover - 0.25 * i / 14));
        const QRectF part(r.left() + i * w + (w - d * w) / 2, r.top(), d * w + 0.6, r.height());
        double top = part.top();
        for (const double y : cuts) {
            region.addRect(QRectF(part.left(), top, part.width(), y - top));
            top = y;
        }
        region.addRect(cuts.empty() ? part : QRectF(part.left(), top, part.width(), part.bottom() - top));
        if (d > 0.02 && d < 0.98)
            edges.append(QRectF(part.left(), r.top(), std::max(1.5, 0.04 * w), r.height()));
    }
    paintClippedCard(p, r, play, timeMs, textOpacity, region);
    QColor edge = play.accent;
    edge.setAlpha(200);
    // Every strip's edge reaches every row: each band fills its rows of them all, each row's coverage coming
    // from an edge's sides alone.
    if (!edges.isEmpty())
        paintInBands(p, [&](QPainter &q) {
            for (const QRectF &e : edges)
                fillShape(q, e, edge);
        });
}

namespace {

// The rows of a piece of the standing corner split's halves, at least.
constexpr int kSplitPieceRows = 32;

// Whether the engine takes a clip of these spans for a rectangle (every row one span with the same ends, whatever
// its coverage), which it then lets through whole.
bool rectangleSpans(const std::vector<CoverSpan> &spans)
{
    for (size_t i = 1; i < spans.size(); ++i)
        if (spans[i].y == spans[i - 1].y || spans[i].x != spans[0].x || spans[i].count != spans[0].count)
            return false;
    return true;
}

// blendIntroBackgroundThrough over bands of rows on all cores, each band through a painter of its own on a view of
// the whole picture: a span's pixels depend on that span alone, and no two spans share a pixel.
bool blendBackgroundInBands(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs,
                            const std::vector<CoverSpan> &spans)
{
    const auto above = [](const CoverSpan &s, int y) { return s.y < y; };
    const bool byRows =
        std::is_sorted(spans.begin(), spans.end(), [](const CoverSpan &a, const CoverSpan &b) { return a.y < b.y; });
    if (!byRows)
        return blendIntroBackgroundThrough(p, r, play, timeMs, spans);
    // No spans draw nothing: whether the painter is one it takes at all.
    if (!blendIntroBackgroundThrough(p, r, play, timeMs, {}))
        return false;
    QImage &frame = *static_cast<QImage *>(p.device()); // as blendIntroBackgroundThrough takes it
    uchar *const bits = frame.bits();
    const QTransform world = p.worldTransform();
    const QPainter::RenderHints hints = p.renderHints();
    bands::run(frame.height(), 0, [&](int first, int end) {
        const auto from = std::lower_bound(spans.begin(), spans.end(), first, above);
        const auto to = std::lower_bound(from, spans.end(), end, above);
        if (from == to)
            return;
        const std::vector<CoverSpan> own(from, to);
        QImage view(bits, frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
        QPainter q(&view);
        q.setRenderHints(hints);
        q.setWorldTransform(world);
        blendIntroBackgroundThrough(q, r, play, timeMs, own);
    });
    return true;
}

// The standing card of the corner split: its halves meet on the diagonal, whose pixels each half covers in
// part. Every other pixel lies wholly inside one half and shows the card as drawn unclipped, so the card is
// drawn whole once; then the pixels of a band around the diagonal get back what lay under them and are
// drawn half by half, each half clipped to its side of the band. The band's outer sides run along whole
// pixels, and its diagonal is the halves' own, so each pixel is covered as the whole half covers it.
bool paintStandingSplit(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double textOpacity)
{
    QRect whole;
    const QTransform &t = p.worldTransform();
    if (p.hasClipping() || p.opacity() < 1 || !wholeDeviceRect(p, r, &whole) || t.dx() != std::floor(t.dx())
        || t.dy() != std::floor(t.dy()) || !p.device() || p.device()->devType() != QInternal::Image)
        return false;
    auto *frame = static_cast<QImage *>(p.device());
    if (frame->depth() != 32 || frame->devicePixelRatio() != 1 || !frame->isDetached()
        || !frame->rect().contains(whole))
        return false;
    const int x0 = whole.left(), y0 = whole.top(), w = whole.width(), h = whole.height();
    // Per row, the columns within two pixels of where the diagonal crosses it.
    std::vector<std::pair<int, int>> band(static_cast<size_t>(h));
    size_t pixels = 0;
    for (int row = 0; row < h; ++row) {
        const double right = x0 + w - double(row) * w / h;
        const double left = x0 + w - double(row + 1) * w / h;
        band[size_t(row)] = {std::max(x0, int(std::floor(left)) - 2), std::min(x0 + w, int(std::ceil(right)) + 2)};
        pixels += size_t(band[size_t(row)].second - band[size_t(row)].first);
    }
    std::vector<quint32> under(pixels);
    uchar *const bits = frame->bits();
    const qsizetype stride = frame->bytesPerLine();
    const auto pixelsOf = [&](int row) {
        return reinterpret_cast<quint32 *>(bits + (y0 + row) * stride) + band[size_t(row)].first;
    };
    size_t at = 0;
    for (int row = 0; row < h; ++row) {
        const int n = band[size_t(row)].second - band[size_t(row)].first;
        std::copy_n(pixelsOf(row), n, under.data() + at);
        at += size_t(n);
    }
    paintIntroCard(p, r, play, timeMs, textOpacity);
    at = 0;
    for (int row = 0; row < h; ++row) {
        const int n = band[size_t(row)].second - band[size_t(row)].first;
        std::copy_n(under.data() + at, n, pixelsOf(row));
        at += size_t(n);
    }
    // In the painter's coordinates; the corners and the diagonal run as in the whole halves. The engine walks
    // every row of a sloping edge each time it rasterises a few rows of a tall outline, so the halves are cut
    // into pieces of rows where the diagonal crosses a row's edge on a whole 1/64 pixel: a piece of it from such
    // a point is walked with the very steps of the whole diagonal (its rows' crossings are the whole one's moved
    // by whole 1/64 pixels), and the cut's level edges add nothing to any pixel.
    const double dx = t.dx(), dy = t.dy();
    const int exact = h / std::gcd(h, 64 * w);
    const int rows = exact * std::max(1, (kSplitPieceRows + exact - 1) / exact);
    const auto diagonal = [&](int row) { return QPointF(x0 + w - double(row) * w / h - dx, y0 + row - dy); };
    QPainterPath upper, lower;
    for (int first = 0; first < h; first += rows) {
        const int end = std::min(h, first + rows);
        QPolygonF up;
        up << QPointF(band[size_t(first)].first - dx, y0 + first - dy) << diagonal(first) << diagonal(end);
        for (int row = end - 1; row >= first; --row)
            up << QPointF(band[size_t(row)].first - dx, y0 + row + 1 - dy)
               << QPointF(band[size_t(row)].first - dx, y0 + row - dy);
        upper.addPolygon(up);
        upper.closeSubpath();
        QPolygonF down;
        down << diagonal(first);
        for (int row = first; row < end; ++row)
            down << QPointF(band[size_t(row)].second - dx, y0 + row - dy)
                 << QPointF(band[size_t(row)].second - dx, y0 + row + 1 - dy);
        down << diagonal(end);
        lower.addPolygon(down);
        lower.closeSubpath();
    }
    // Each half's clip is worked out here from its outline as the engine rasterises it, and the background's
    // layers are blended through its spans; only the text is clipped by a painter, over its own rows.
    const IntroTextLayout text = layoutIntroText(p, r, play, timeMs, textOpacity);
    const QPainterPath *halves[] = {&upper, &lower};
    std::vector<CoverSpan> spans[2];
    bool byHand[2];
    for (int i = 0; i < 2; ++i)
        byHand[i] = engineClipSpans(p, *halves[i], spans[i]) && !rectangleSpans(spans[i]);
    // Where the text goes through views of its rows, both halves' text clips are made on pool threads while
    // the layers are blended (making a clip touches no pixel); else each clips this painter in turn.
    int first = 0, end = 0;
    const bool ahead = text.shown && drawsInBands(p) && introTextReach(p, play, text, &first, &end);
    IntroTextThrough through[2];
    for (int i = 0; i < 2 && ahead; ++i)
        if (byHand[i])
            through[i].clip(p, play, text, *halves[i]);
    for (int i = 0; i < 2; ++i) {
        p.save();
        if (!byHand[i] || !blendBackgroundInBands(p, r, play, timeMs, spans[i])) {
            p.setClipPath(*halves[i], Qt::ReplaceClip);
            paintIntroCard(p, r, play, timeMs, textOpacity);
        } else if (text.shown) {
            if (!ahead)
                through[i].clip(p, play, text, *halves[i]);
            through[i].draw(p, play, text);
        }
        p.restore();
    }
    return true;
}

QPainterPath inExactRowPieces(const QPainter &p, const QPolygonF &whole, const QPointF &corner, const QPointF &top,
                              const QPointF &bottom)
{
    // Above the diagonal, the corner being its top edge's other end; else below it, at its bottom edge's.
    const bool upper = corner.y() == top.y();
    const QTransform &t = p.worldTransform();
    if (t.type() > QTransform::TxTranslate || !p.testRenderHint(QPainter::Antialiasing) || p.hasClipping()
        || !p.device())
        return polygonPath(whole);
    // As the engine's outline takes a device point.
    const auto fixed = [](double v) { return qint64(qRound(v * 64)); };
    const QPointF from = t.map(top), to = t.map(bottom);
    const qint64 x1 = fixed(from.x()), y1 = fixed(from.y()), dx = fixed(to.x()) - x1, dy = fixed(to.y()) - y1;
    if (dy <= 0)
        return polygonPath(whole);
    // The diagonal's points at the cut rows, top and bottom included.
    QList<QPointF> cuts{top};
    int last = int(std::ceil(from.y()));
    const int end = std::min(int(std::floor(to.y())), p.device()->height());
    for (int k = std::max(last + kSplitPieceRows, 0); k < end - kSplitPieceRows / 2; ++k) {
        const qint64 along = (64 * qint64(k) - y1) * dx;
        if (k - last < kSplitPieceRows || along % dy != 0)
            continue;
        const qint64 x = x1 + along / dy;
        const QPointF at(double(x) / 64 - t.dx(), k - t.dy()), side(corner.x(), at.y());
        const QPointF mapped = t.map(at);
        if (mapped.x() * 64 != double(x) || mapped.y() != k || t.map(side).y() != k)
            continue;
        cuts.append(at);
        last = k;
    }
    if (cuts.size() == 1)
        return polygonPath(whole);
    cuts.append(bottom);
    QPainterPath pieces;
    for (qsizetype i = 0; i + 1 < cuts.size(); ++i) {
        const QPointF a = cuts[i], b = cuts[i + 1];
        const QPointF sideA(corner.x(), a.y()), sideB(corner.x(), b.y());
        QPolygonF piece;
        if (upper) {
            // Along the top, down the diagonal, back along the bottom and up the side.
            piece << sideA << a << b;
            if (sideB != b)
                piece << sideB;
        } else {
            // Along the top, down the side, back along the bottom and up the diagonal.
            if (sideA != a)
                piece << a;
            piece << sideA << sideB << b;
        }
        pieces.addPolygon(piece);
        pieces.closeSubpath();
    }
    return pieces;
}

QPainterPath inExactRowStrips(const QPainter &p, const QPainterPath &polygons)
{
    const QTransform &t = p.worldTransform();
    if (t.type() > QTransform::TxTranslate || !p.testRenderHint(QPainter::Antialiasing) || p.hasClipping()
        || !p.device())
        return polygons;
    // Each point beside its device position as the engine's outline takes it.
    struct Point
    {
        QPointF at;
        qint64 x, y;
    };
    const auto fixed = [](double v) { return qint64(qRound(v * 64)); };
    const auto point = [&](const QPointF &at) {
        const QPointF d = t.map(at);
        return Point{at, fixed(d.x()), fixed(d.y())};
    };
    std::vector<std::vector<Point>> rings;
    for (int i = 0; i < polygons.elementCount(); ++i) {
        const QPainterPath::Element e = polygons.elementAt(i);
        if (e.isMoveTo())
            rings.emplace_back();
        else if (!e.isLineTo())
            return polygons;
        rings.back().push_back(point(QPointF(e.x, e.y)));
    }
    const auto across = [](const Point &a, const Point &b, int k) {
        return std::min(a.y, b.y) < 64 * qint64(k) && 64 * qint64(k) < std::max(a.y, b.y);
    };
    // Where edge a-b, across device row k, crosses it: nothing where that is not a whole 1/64 pixel.
    const auto crossing = [&](const Point &a, const Point &b, int k) -> std::optional<Point> {
        const qint64 dy = b.y - a.y, along = (64 * qint64(k) - a.y) * (b.x - a.x);
        if (along % dy != 0)
            return std::nullopt;
        const qint64 x = a.x + along / dy;
        const Point at = point(QPointF(double(x) / 64 - t.dx(), k - t.dy()));
        if (at.x != x || at.y != 64 * qint64(k) || t.map(at.at) != QPointF(double(x) / 64, k))
            return std::nullopt;
        return at;
    };
    const int height = p.device()->height();
    std::vector<int> cuts;
    for (int k = 0; k <= height; ++k) {
        if (!cuts.empty() && k - cuts.back() < kSplitPieceRows && k != height)
            continue;
        bool exact = true;
        for (const auto &ring : rings)
            for (size_t i = 0; exact && i < ring.size(); ++i) {
                const Point &a = ring[i], &b = ring[(i + 1) % ring.size()];
                exact = !across(a, b, k) || crossing(a, b, k);
            }
        if (exact)
            cuts.push_back(k);
    }
    if (cuts.empty())
        return polygons;
    QPainterPath strips;
    strips.setFillRule(polygons.fillRule());
    for (const auto &ring : rings) {
        // The ring with its points on the cut rows, so that no edge crosses one.
        std::vector<Point> cut;
        for (size_t i = 0; i < ring.size(); ++i) {
            const Point &a = ring[i], &b = ring[(i + 1) % ring.size()];
            cut.push_back(a);
            std::vector<Point> on;
            for (const int k : cuts)
                if (across(a, b, k))
                    on.push_back(*crossing(a, b, k));
            if (b.y < a.y)
                std::reverse(on.begin(), on.end());
            cut.insert(cut.end(), on.begin(), on.end());
        }
        // A strip is the ring's points within its rows, those on the cut rows included, joined along a cut row
        // by a level edge.
        for (size_t s = 0; s <= cuts.size(); ++s) {
            const qint64 top = s == 0 ? std::numeric_limits<qint64>::min() : 64 * qint64(cuts[s - 1]);
            const qint64 bottom = s == cuts.size() ? std::numeric_limits<qint64>::max() : 64 * qint64(cuts[s]);
            QPolygonF piece;
            qint64 low = bottom, high = top;
            for (const Point &q : cut)
                if (q.y >= top && q.y <= bottom && (piece.isEmpty() || piece.constLast() != q.at)) {
                    piece << q.at;
                    low = std::min(low, q.y);
                    high = std::max(high, q.y);
                }
            if (piece.size() > 2 && low < high) {
                strips.addPolygon(piece);
                strips.closeSubpath();
            }
        }
    }
    return strips;
}

} // namespace

void paintCornerSplit(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity)
{
    if (cover >= 1 && paintStandingSplit(p, r, play, timeMs, textOpacity))
        return;
    const QPointF o(r.width() * (1 - cover), r.height() * (1 - cover));
    const QPolygonF upper({r.topLeft(), r.topRight(), r.bottomLeft()});
    const QPolygonF lower({r.topRight(), r.bottomRight(), r.bottomLeft()});
    std::vector<CoverSpan> spans;
    for (const bool isUpper : {true, false}) {
        const QPointF offset = isUpper ? -o : o;
        const QPolygonF moved = (isUpper ? upper : lower).translated(offset);
        // The upper half's corner is its first point, the lower half's its second.
        const QPainterPath clip = isUpper ? inExactRowPieces(p, moved, moved[0], moved[1], moved[2])
                                          : inExactRowPieces(p, moved, moved[1], moved[0], moved[2]);
        // The half's clip worked out here, and the background put on through its spans off this thread; only
        // the text is clipped by the painter.
        bool byHand = engineClipSpans(p, clip, spans) && !rectangleSpans(spans);
        if (byHand) {
            p.save();
            p.translate(offset);
            byHand = blendIntroBackgroundThrough(p, r, play, timeMs, spans)
                || fillIntroBackgroundThrough(p, r, play, timeMs, spans);
            p.restore();
        }
        p.save();
        if (byHand) {
            // The text is laid out on the moved painter; its clip is set before the move, as the whole one.
            p.save();
            p.translate(offset);
            const IntroTextLayout text = layoutIntroText(p, r, play, timeMs, textOpacity);
            p.restore();
            if (text.shown) {
                clipIntroText(p, play, text, clip, offset);
                p.translate(offset);
                drawIntroText(p, play, text);
            }
        } else {
            p.setClipPath(clip, Qt::ReplaceClip);
            p.translate(offset);
            paintIntroCard(p, r, play, timeMs, textOpacity);
        }
        p.restore();
    }
    if (cover < 0.999) {
        p.save();
        p.setPen(accentPen(play, std::max(2.0, 0.006 * r.height())));
        p.drawLine(QLineF(r.topRight() - o, r.bottomLeft() - o));
        p.drawLine(QLineF(r.topRight() + o, r.bottomLeft() + o));
        p.restore();
    }
}

void paintClockWipe(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity)
{
    const double radius = std::hypot(r.width(), r.height());
    const QPointF c = r.center();
    QPainterPath pie(c);
    pie.arcTo(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), 90, -360 * cover);
    pie.closeSubpath();
    paintClippedCard(p, r, play, timeMs, textOpacity, pie);
    if (cover > 0.001 && cover < 0.999) {
        const double theta = (90 - 360 * cover) * M_PI / 180;
        QPen pen = accentPen(play, std::max(2.0, 0.007 * r.height()));
        pen.setCapStyle(Qt::RoundCap);
        const QLineF hand(c, c + radius * QPointF(std::cos(theta), -std::sin(theta)));
        QPainterPath line(hand.p1());
        line.lineTo(hand.p2());
        if (strokeInRows(p, line, pen))
            return;
        p.save();
        p.setPen(pen);
        p.drawLine(hand);
        p.restore();
    }
}

QPainterPath starPath(const QPointF &centre, double outer, double inner, int points, double rotation)
{
    QPolygonF polygon;
    for (int k = 0; k < 2 * points; ++k) {
        const double angle = k * M_PI / points + rotation - M_PI / 2;
        const double radius = k % 2 == 0 ? outer : inner;
        polygon << centre + radius * QPointF(std::cos(angle), std::sin(angle));
    }
    return polygonPath(polygon);
}

void paintDiamondStar(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity, bool star)
{
    const double d = std::hypot(r.width(), r.height()) * cover;
    const QPointF c = r.center();
    const QPainterPath shape = star
        ? starPath(c, 1.25 * d, 0.62 * d, 5, 0.4 * M_PI * cover)
        : polygonPath(QPolygonF({QPointF(c.x(), c.y() - 0.75 * d), QPointF(c.x() + 0.75 * d, c.y()),
                                 QPointF(c.x(), c.y() + 0.75 * d), QPointF(c.x() - 0.75 * d, c.y())}));
    // A shape that holds the whole card clips nothing (paintClippedCard leaves it off); else in strips.
    paintClippedCard(p, r, play, timeMs, textOpacity, shape.contains(r) ? shape : inExactRowStrips(p, shape));
    if (cover < 0.999)
        strokeShape(p, shape, accentPen(play, std::max(2.0, 0.007 * r.height())));
}

void paintCheckerboard(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                       double textOpacity)
{
    const double cw = r.width() / kGridColumns;
    const double ch = r.height() / kGridRows;
    QPainterPath region;
    for (int i = 0; i < kGridRows; ++i)
        for (int j = 0; j < kGridColumns; ++j) {
            const double delay = 0.3 * introHash(j + kGridColumns * i, 588523370) + ((i + j) % 2 == 1 ? 0.35 : 0);
            const double s = 1 - std::pow(1 - clamp01((cover - delay) / 0.35), 3);
            if (s > 0)
                region.addRect(cellTile(r, i, j, cw, ch, s));
        }
    paintClippedCard(p, r, play, timeMs, textOpacity, region);
}

QList<QPoint> spiralCells(int columns, int rows)
{
    QList<QPoint> cells;
    int top = 0, bottom = rows - 1, left = 0, right = columns - 1;
    while (top <= bottom && left <= right) {
        for (int c = left; c <= right; ++c)
            cells.append(QPoint(c, top));
        for (int r = top + 1; r <= bottom; ++r)
            cells.append(QPoint(right, r));
        if (top < bottom)
            for (int c = right - 1; c >= left; --c)
                cells.append(QPoint(c, bottom));
        if (left < right)
            for (int r = bottom - 1; r > top; --r)
                cells.append(QPoint(left, r));
        ++top, --bottom, ++left, --right;
    }
    return cells;
}

void paintSpiralTiles(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity)
{
    static const QList<QPoint> order = spiralCells(kGridColumns, kGridRows);
    const double cw = r.width() / kGridColumns;
    const double ch = r.height() / kGridRows;
    const double progress = order.size() * cover;
    QPainterPath region;
    for (int k = 0; k < order.size() && k < progress + 1; ++k)
        region.addRect(cellTile(r, order[k].y(), order[k].x(), cw, ch, clamp01(progress - k)));
    paintClippedCard(p, r, play, timeMs, textOpacity, region);
}

void paintWave(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity)
{
    const double w = r.width();
    QPolygonF edge;
    for (int k = 0; k <= 48; ++k)
        edge << QPointF(r.left() - 0.12 * w + 1.24 * w * cover + 0.045 * w * std::sin(3 * M_PI * k / 48 + timeMs / 180),
                        r.top() + k * r.height() / 48);
    QPolygonF region;
    region << QPointF(r.left() - 2, r.top()) << edge << QPointF(r.left() - 2, r.bottom());
    paintClippedCard(p, r, play, timeMs, textOpacity, polygonPath(region));
    if (cover < 0.999) {
        p.save();
        p.setBrush(Qt::NoBrush);
        QColor accent = play.accent;
        accent.setAlpha(230);
        p.setPen(QPen(accent, std::max(2.0, 0.008 * r.height())));
        p.drawPolyline(edge);
        p.setPen(QPen(QColor(255, 255, 255, 90), std::max(1.0, 0.003 * r.height())));
        p.drawPolyline(edge.translated(-0.012 * w, 0));
        p.restore();
    }
}

void paintSplitSlide(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                     double textOpacity)
{
    const double o = r.width() * (1 - cover);
    const QRectF upper(r.left(), r.top(), r.width(), r.height() / 2);
    const QRectF lower(r.left(), r.center().y(), r.width(), r.height() / 2);
    QRect rows;
    if (o == 0 && wholeDeviceRect(p, upper, &rows) && wholeDeviceRect(p, lower, &rows)) {
        // Closed, halves that meet between two rows of pixels leave each pixel to one of them as drawn unclipped:
        // the card once.
        p.save();
        clipToCard(p, r);
        paintIntroCard(p, r, play, timeMs, textOpacity);
        p.restore();
        return;
    }
    for (const auto &[half, offset] : {std::pair{upper, -o}, std::pair{lower, o}}) {
        p.save();
        p.setClipRect(half.translated(offset, 0) & r, Qt::ReplaceClip);
        p.translate(offset, 0);
        paintIntroCard(p, r, play, timeMs, textOpacity);
        p.restore();
    }
    if (cover < 0.999) {
        const double t = std::max(2.0, 0.006 * r.height());
        fillShape(p, QRectF(r.left() - o, r.center().y() - t / 2, r.width(), t), play.accent);
        fillShape(p, QRectF(r.left() + o, r.center().y() - t / 2, r.width(), t), play.accent);
    }
}

void paintTileFlip(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity)
{
    const double cw = r.width() / 8;
    const double ch = r.height() / 5;
    QPainterPath fronts;
    const QColor back = play.accent.darker(150);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 8; ++j) {
            const double q = clamp01((cover - 0.6 * (i + j) / 11) / 0.4);
            if (q <= 0)
                continue;
            const double a = std::cos(M_PI * (1 - q));
            const double tw = std::abs(a) * cw;
            const QRectF tile(r.left() + (j + 0.5) * cw - tw / 2, r.top() + i * ch, tw, ch);
            if (a > 0)
                fronts.addRect(tile.adjusted(-0.5, -0.5, 0.5, 0.5));
            else
                p.fillRect(tile, back);
        }
    if (!fronts.isEmpty())
        paintClippedCard(p, r, play, timeMs, textOpacity, fronts);
}

void paintTornPaper(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity)
{
    const double w = r.width();
    QPolygonF tear;
    for (int k = 0; k <= 60; ++k)
        tear << QPointF(r.left() - 0.06 * w + 1.12 * w * cover + 0.03 * w * (introHash(k, -562883172) - 0.5),
                        r.top() + k * r.height() / 60);
    QPolygonF region;
    region << QPointF(r.left() - 2, r.top()) << tear << QPointF(r.left() - 2, r.bottom());
    paintClippedCard(p, r, play, timeMs, textOpacity, polygonPath(region));
    if (cover < 0.999) {
        QPolygonF strip = tear;
        for (int k = 60; k >= 0; --k)
            strip << tear[k] + QPointF(w * (0.008 + 0.006 * introHash(k, -1966514015)), 0);
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawPolygon(strip.translated(0.01 * w, 0));
        p.setBrush(QColor(245, 242, 235));
        p.drawPolygon(strip);
        p.restore();
    }
}

// Intro styles built from light, particles and broken pictures of the card.
#include "studio/graphics/introstyles.h"

#include "common/bands.h"
#include "common/poolthread.h"
#include "common/onepassfill.h"
#include "studio/engine/gfx/easing.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace {

int alphaOf(double a)
{
    return std::clamp(int(std::lround(a)), 0, 255);
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlpha(alphaOf(alpha));
    return c;
}

// x modulo m, taken in [0, m).
double wrap(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// A radial gradient that ends transparent, filled only where it can show.
void fillGlow(QPainter &p, const QRectF &target, const QRadialGradient &g)
{
    const double radius = g.radius();
    const QRectF box(g.center().x() - radius, g.center().y() - radius, 2 * radius, 2 * radius);
    const QRectF area = box & target;
    if (!area.isEmpty())
        p.fillRect(area, g);
}

QRadialGradient glow(const QPointF &centre, double radius, const QColor &inner, const QColor &outer)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, inner);
    g.setColorAt(1, outer);
    return g;
}

// A frame-sized picture of this thread kept between frames for one use (its slot), so that no frame
// allocates it and touches its pages for the first time.
QImage &keptPicture(int slot, const QSize &size)
{
    thread_local QImage kept[4];
    QImage &picture = kept[slot];
    if (picture.size() != size || !picture.isDetached())
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// The size of the card's picture for the target r.
QSize cardSize(const QRectF &r)
{
    return QSize(std::max(1, int(std::ceil(r.width()))), std::max(1, int(std::ceil(r.height()))));
}

// The card rendered into the picture of slot 0. An opaque card draws every pixel afresh: the frame-sized
// clearing before it is left out.
QImage &keptCard(const QRectF &r, const IntroPlay &play, double timeMs, double textOpacity)
{
    QImage &card = keptPicture(0, cardSize(r));
    if (!introCardIsOpaque(r, play)) {
        renderIntroCardInto(card, r, play, timeMs, textOpacity);
        return card;
    }
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-r.topLeft());
    keepIntroBackground(painter, r, play);
    paintIntroCard(painter, r, play, timeMs, textOpacity);
    return card;
}

// Rows first to end of a premultiplied picture of the card's size at bits, as a picture of their own.
QImage rowsOf(uchar *bits, const QImage &card, int first, int end)
{
    return QImage(bits + first * card.bytesPerLine(), card.width(), end - first, card.bytesPerLine(), card.format());
}

// One channel set of rows first to end of the card kept, the others cleared, into the same rows at out.
void channels(const QImage &card, quint32 mask, uchar *out, int first, int end)
{
    for (int y = first; y < end; ++y) {
        const auto *in = reinterpret_cast<const quint32 *>(card.constScanLine(y));
        auto *line = reinterpret_cast<quint32 *>(out + y * card.bytesPerLine());
        for (int x = 0; x < card.width(); ++x)
            line[x] = in[x] & mask;
    }
}

using Discs = QList<std::pair<QPointF, double>>;

// The rows of the device a band's painter q (of paintInBands or paintInBandsDownTo) draws on; all for p itself.
QRectF bandArea(const QPainter &q, const QPainter &p)
{
    constexpr double kAll = 1e9;
    return &q != &p ? q.worldTransform().mapRect(q.clipBoundingRect()) : QRectF(-kAll, -kAll, 2 * kAll, 2 * kAll);
}

// Whether an antialiased shape within bounds, grown by margin, under q's transform can touch a pixel of area
// on the device: a band leaves out the shapes that cannot.
bool reaches(const QPainter &q, const QRectF &bounds, double margin, const QRectF &area)
{
    const QRectF logical = bounds.adjusted(-margin, -margin, margin, margin);
    return q.worldTransform().mapRect(logical).adjusted(-2, -2, 2, 2).intersects(area);
}

// The device rows a band's painter q is clipped to, as whole pixels, for one-walk fills kept to them: the
// engine walks an antialiased shape's rows above the band too. None for p itself or a turned painter.
std::optional<QRect> bandWindow(const QPainter &q, const QPainter &p)
{
    if (&q == &p || q.worldTransform().type() > QTransform::TxScale)
        return std::nullopt;
    const QRectF rows = bandArea(q, p);
    return QRect(QPoint(qRound(rows.left()), qRound(rows.top())),
                 QPoint(qRound(rows.right()) - 1, qRound(rows.bottom()) - 1));
}

// Draws the polygon with q's pen and brush, in one walk over the window's rows with q's clip off where that
// gives the engine's pixels.
void drawPolygonIn(QPainter &q, const std::optional<QRect> &window, const QPolygonF &polygon)
{
    if (window) {
        q.save();
        q.setClipping(false);
        if (editor::drawsPolygonOnePass(q, polygon)) {
            const editor::OnePassWindow kept(*window);
            editor::drawPolygonOnePass(q, polygon);
            q.restore();
            return;
        }
        q.restore();
    }
    q.drawPolygon(polygon);
}

// A disc's bounds with room for the curves that draw it, which bulge a little past the circle.
QRectF discBounds(const QPointF &centre, double radius)
{
    const double r = 1.01 * radius + 1;
    return QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
}

// Draws the discs grown by factor with q's brush and no pen, leaving out those outside the band of p that q
// draws (a solid fill in one walk over the band's rows alone).
void drawDiscs(QPainter &q, const QPainter &p, const Discs &discs, double factor)
{
    const QRectF band = bandArea(q, p);
    const std::optional<QRect> window = bandWindow(q, p);
    q.save();
    q.setClipping(false);
    const bool oneWalk = window && editor::drawsEllipseOnePass(q, 1, 1);
    q.restore();
    q.save();
    std::optional<editor::OnePassWindow> kept;
    if (oneWalk) {
        q.setClipping(false);
        kept.emplace(*window);
    }
    for (const auto &[centre, radius] : discs)
        if (reaches(q, discBounds(centre, factor * radius), 0, band)) {
            if (oneWalk)
                editor::drawEllipseOnePass(q, centre, factor * radius, factor * radius);
            else
                q.drawEllipse(centre, factor * radius, factor * radius);
        }
    kept.reset();
    q.restore();
}

// Whether every pixel of a picture width x height lies wholly inside one of the discs (in its pixels), a margin
// in from the circle: each is then filled at full coverage (from the curves' bulge and the rasteriser's flattening
// of them, both far under the margin), and their union is opaque over the whole picture.
bool discsHoldEveryPixel(const Discs &discs, int width, int height)
{
    constexpr double kMargin = 1;
    std::vector<std::pair<double, double>> spans;
    spans.reserve(size_t(discs.size()));
    for (int y = 0; y < height; ++y) {
        spans.clear();
        for (const auto &[centre, radius] : discs) {
            const double inner = radius - kMargin;
            const double dy = std::max(std::abs(y - centre.y()), std::abs(y + 1 - centre.y()));
            if (inner <= 0 || dy >= inner)
                continue;
            // The pixels x whose corners x and x + 1 are both inside at the row's farther edge.
            const double half = std::sqrt(inner * inner - dy * dy);
            spans.emplace_back(centre.x() - half, centre.x() + half - 1);
        }
        std::sort(spans.begin(), spans.end());
        double reached = 0; // the first pixel not yet held
        for (const auto &[from, to] : spans) {
            if (from > reached)
                break;
            reached = std::max(reached, std::floor(to) + 1);
        }
        if (reached < width)
            return false;
    }
    return true;
}

// Whether every pixel of rows [first, end) of picture is opaque.
bool opaqueRows(const QImage &picture, int first, int end)
{
    for (int y = first; y < end; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(picture.constScanLine(y));
        quint32 all = 0xFF000000u;
        for (int x = 0; x < picture.width(); ++x)
            all &= line[x];
        if (all < 0xFF000000u)
            return false;
    }
    return true;
}

// Whether every pixel of rows [first, end) of picture is clear.
bool clearRows(const QImage &picture, int first, int end)
{
    for (int y = first; y < end; ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(picture.constScanLine(y));
        quint32 any = 0;
        for (int x = 0; x < picture.width(); ++x)
            any |= line[x];
        if (any != 0)
            return false;
    }
    return true;
}

// The rows [top, end) of a half-size picture that rows [first, end) of the picture enlarged from it with smooth
// sampling sample, with a row's margin on each side: row y samples it at (y + 0.5) / 2 - 0.5 and the next row.
std::pair<int, int> sampledRows(const QImage &half, int first, int end)
{
    return {std::max(0, int(std::floor((first + 0.5) / 2 - 0.5)) - 1),
            std::min(half.height(), int(std::floor((end - 0.5) / 2 - 0.5)) + 3)};
}

using Rows = std::function<bool(int, int)>;

// Whether rows [first, end) of a picture twice the size of mask, enlarged from it, sample a mask pixel that is not
// opaque.
bool unheldRows(const QImage &mask, int first, int end)
{
    const auto [top, bottom] = sampledRows(mask, first, end);
    return !opaqueRows(mask, top, bottom);
}

// The card shown through many discs. Few or small discs: the card drawn once and each disc filled with
// it (a clip to the union of a hundred discs costs up to hundreds of milliseconds a frame). Once the discs
// add up to more than the picture, their overlaps would be painted many times over, so their union is
// gathered on a half-size coverage mask instead and the card is drawn once through it; where the mask is
// opaque all over (the discs hold every one of its pixels, or the mask drawn says so) it would leave the card as
// it is, and it is laid on only over the rows where it is not. aside runs on this thread before the card is made
// (to start other work beside it); under runs once the card is made, before anything is drawn on p (from a pool
// thread while the mask is laid on the card, where it is). Both are told whether the card is shown whole; under
// also which of the card's rows it is not shown whole in (all of them when not through the mask, none when whole).
// No discs draw nothing and call neither.
void paintCardInDiscs(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double textOpacity,
                      const Discs &discs, const std::function<void(bool, const Rows &)> &under = {},
                      const std::function<void(bool)> &aside = {})
{
    const auto beneath = [&](bool whole, const Rows &unheld) {
        if (under)
            under(whole, unheld);
    };
    const auto besides = [&](bool whole) {
        if (aside)
            aside(whole);
    };
    if (discs.isEmpty())
        return;
    double area = 0;
    for (const auto &disc : discs)
        area += M_PI * disc.second * disc.second;
    if (area <= r.width() * r.height()) {
        besides(false);
        QImage &card = keptCard(r, play, timeMs, textOpacity);
        beneath(false, [](int, int) { return true; });
        QBrush brush(card);
        brush.setTransform(QTransform::fromTranslate(r.left(), r.top()));
        // Large discs of the card: their fill is the frame's cost, so it is shared out in bands.
        paintInBandsDownTo(p, [&](QPainter &q) {
            q.save();
            q.setPen(Qt::NoPen);
            q.setBrush(brush);
            drawDiscs(q, p, discs, 1);
            q.restore();
        });
        return;
    }
    constexpr double kMaskScale = 0.5;
    const QSize size = cardSize(r);
    const QSize maskSize(std::max(1, int(std::ceil(size.width() * kMaskScale))),
                         std::max(1, int(std::ceil(size.height() * kMaskScale))));
    Discs onMask;
    onMask.reserve(discs.size());
    for (const auto &[centre, radius] : discs)
        onMask.append({(centre - r.topLeft()) * kMaskScale, radius * kMaskScale});
    const bool held = discsHoldEveryPixel(onMask, maskSize.width(), maskSize.height());
    bool opaque = false;
    std::optional<poolthread::Job> masking;
    QImage *mask = nullptr;
    if (!held) {
        mask = &keptPicture(1, maskSize);
        // The mask does not depend on the card: it is drawn from a pool thread while this thread renders the card.
        // Each band clears its own rows, draws the discs over them and looks at them for opacity while they
        // are fresh in its cache, with no pass over the whole mask on one thread before or after.
        masking.emplace([&] {
            uchar *const bits = mask->bits();
            std::atomic<bool> everyRow{true};
            QPainter m(mask);
            m.setRenderHint(QPainter::Antialiasing);
            m.scale(kMaskScale, kMaskScale);
            m.translate(-r.topLeft());
            m.setPen(Qt::NoPen);
            m.setBrush(Qt::white);
            paintInBandsDownTo(m, [&](QPainter &q) {
                const QRectF rows = bandArea(q, m);
                const int first = std::max(0, int(std::lround(rows.top())));
                const int end = std::min(mask->height(), int(std::lround(rows.bottom())));
                if (end <= first)
                    return;
                std::memset(bits + first * mask->bytesPerLine(), 0, size_t(end - first) * mask->bytesPerLine());
                drawDiscs(q, m, discs, 1);
                if (!opaqueRows(*mask, first, end))
                    everyRow = false;
            });
            opaque = everyRow;
        });
    }
    besides(held);
    QImage &card = keptCard(r, play, timeMs, textOpacity);
    const Rows unheld = [&](int first, int end) { return !held && !opaque && unheldRows(*mask, first, end); };
    std::optional<poolthread::Job> laying;
    if (masking) {
        masking->wait();
        if (!opaque) {
            // What goes under the card is drawn on p from a pool thread while the mask is laid on the card: the
            // two touch different pictures and only read the mask.
            if (under)
                laying.emplace([&] { under(false, unheld); });
            QPainter c(&card);
            blendLayer(c, QRectF(), *mask, kMaskScale, QPainter::CompositionMode_DestinationIn, unheld);
        }
    }
    if (laying)
        laying->wait();
    else
        beneath(held || opaque, unheld);
    paintInBands(p, [&](QPainter &q) { q.drawImage(r.topLeft(), card); });
}

} // namespace

void paintParticles(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity)
{
    const double w = r.width();
    const double h = r.height();
    const double big = std::max(w, h);
    struct Disc
    {
        QPointF centre;
        double progress;
    };
    QList<Disc> discs;
    discs.reserve(170);
    Discs region;
    for (int i = 0; i < 170; ++i) {
        const double progress = clamp01((cover - 0.45 * introHash(i, 84074768)) / 0.55);
        const double radius = (1 - std::pow(1 - progress, 3)) * 0.17 * big;
        const QPointF centre(r.left() + introHash(i, -1403630842) * w, r.top() + introHash(i, 1487705611) * h);
        discs.append({centre, progress});
        if (radius > 0.5)
            region.append({centre, radius});
    }
    if (cover >= 0.999)
        paintIntroCard(p, r, play, timeMs, textOpacity);
    else
        paintCardInDiscs(p, r, play, timeMs, textOpacity, region);

    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    const QColor spark = play.accent.lighter(140);
    for (int i = 0; i < discs.size(); ++i) {
        const double progress = discs[i].progress;
        if (progress <= 0 || progress >= 1)
            continue;
        const QPointF centre = discs[i].centre;
        const double a = 2 * M_PI * introHash(i, -1319556075);
        const double d = (0.4 + 0.5 * introHash(i, 1571780378)) * big;
        const QPointF start = centre + d * QPointF(std::cos(a), std::sin(a));
        const QPointF at = start + (centre - start) * (1 - std::pow(1 - progress, 3));
        const double radius = (0.003 + 0.004 * introHash(i, 168149535)) * h;
        p.setBrush(withAlpha(i % 3 == 0 ? QColor(Qt::white) : spark, 255 * (1 - progress)));
        p.drawEllipse(at, radius, radius);
        p.setBrush(withAlpha(spark, 90 * (1 - progress)));
        p.drawEllipse(at + (start - centre) * 0.04, 0.7 * radius, 0.7 * radius);
    }
    if (cover > 0.5)
        for (int j = 0; j < 46; ++j) {
            const double rise =
                wrap((0.02 + 0.05 * introHash(j, 1655855145)) * h / 1000 * timeMs + introHash(j, 252224302) * h, h);
            const QPointF at(r.left() + introHash(j, -1151406541) * w + 0.01 * w * std::sin(j + timeMs / 900),
                             r.bottom() - rise);
            const double radius = (0.002 + 0.003 * introHash(j, 1739929912)) * h;
            p.setBrush(
                withAlpha(spark,
                          (0.5 + 0.5 * std::sin(1.7 * j + timeMs / 260)) * 150 * textOpacity * 2 * (cover - 0.5)));
            p.drawEllipse(at, radius, radius);
        }
    p.restore();
}

void paintLightLeak(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                    double outProgress, bool leaving, double cover, double textOpacity)
{
    const double w = r.width();
    const double h = r.height();
    const QPointF c = r.center();
    const double q = leaving ? outProgress : inProgress;
    const double pk = std::exp(-std::pow((q - 0.45) / 0.17, 2));
    const int leakAlpha = alphaOf(255 * std::min(1.0, 0.22 * cover + 0.6 * pk));
    // Screen is associative, so the three frame-wide leaks (smooth glows) are screened together on a small
    // picture and screened onto the card once. The picture owes nothing to the card: a pool thread fills it band
    // by band while this thread draws the card.
    constexpr double kLeakScale = 0.25;
    QImage leaks(std::max(1, int(std::ceil(w * kLeakScale))), std::max(1, int(std::ceil(h * kLeakScale))),
                 QImage::Format_ARGB32_Premultiplied);
    poolthread::Job leaksFilled([&] {
        leaks.fill(Qt::transparent);
        QPainter l(&leaks);
        l.setCompositionMode(QPainter::CompositionMode_Screen);
        l.scale(kLeakScale, kLeakScale);
        const QRectF local(QPointF(0, 0), r.size());
        paintInBands(l, [&](QPainter &band) {
            for (int i = 0; i < 3; ++i) {
                const QColor colour = i == 1 ? play.accent : QColor(255, 140, 40);
                const double t = wrap((0.05 + 0.03 * i) * timeMs / 1000 + 0.15 + 0.4 * i, 1.3);
                const double y = i == 1 ? 0.85 : 0.1 + 0.2 * i;
                fillGlow(band, local,
                         glow(QPointF(t * w - 0.15 * w, y * h), (0.6 + 0.2 * i) * h, withAlpha(colour, leakAlpha),
                              withAlpha(colour, 0)));
            }
        });
    });
    p.save();
    p.setOpacity(cover);
    paintIntroCard(p, r, play, timeMs, textOpacity);
    p.restore();
    leaksFilled.wait();

    // The light is filled band by band from pool threads, where the engine keeps each fill's spans to itself.
    runOnPoolThread([&] {
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_Screen);
        double x, b;
        if (leaving) {
            x = r.left() + (0.62 + 0.5 * outProgress) * w;
            b = 1 - outProgress;
        } else {
            x = r.left() - 0.2 * w + 0.82 * w * easeInOutCubic(inProgress);
            b = 0.55 + 0.135 * std::sin(timeMs / 700) + pk;
        }
        const double y = r.top() + 0.4 * h;
        const double m = std::min(1.0, b * cover + pk);
        QLinearGradient streak(QPointF(x - 0.6 * w, 0), QPointF(x + 0.6 * w, 0));
        streak.setColorAt(0, QColor(120, 180, 255, 0));
        streak.setColorAt(0.5, QColor(220, 240, 255, alphaOf(230 * m)));
        streak.setColorAt(1, QColor(120, 180, 255, 0));
        QRadialGradient core(QPointF(x, y), 0.12 * h);
        core.setColorAt(0, QColor(255, 255, 255, alphaOf(220 * m)));
        core.setColorAt(0.25, QColor(255, 220, 170, alphaOf(120 * m)));
        core.setColorAt(1, QColor(255, 200, 120, 0));
        // The streak goes on each band of the blend's rows as soon as they are blended.
        blendLayer(p, r, leaks, kLeakScale, QPainter::CompositionMode_Screen, {}, [&](QPainter &band) {
            band.fillRect(QRectF(x - 0.6 * w, y - 0.004 * h, 1.2 * w, 0.008 * h), streak);
            fillGlow(band, r, core);
            for (int k = 1; k <= 3; ++k) {
                const QColor colour = k == 2 ? play.accent : QColor(140, 200, 255);
                fillGlow(band, r,
                         glow(c + (c - QPointF(x, y)) * 0.35 * k, (0.03 + 0.025 * k) * h, withAlpha(colour, 70 * m),
                              QColor(140, 200, 255, 0)));
            }
            band.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (pk > 0.01)
                band.fillRect(r, QColor(255, 250, 240, alphaOf(235 * pk)));
        });
        p.restore();
    });
}

void paintDigitalGlitch(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                        double outProgress, bool leaving, double textOpacity)
{
    const double w = r.width();
    const double h = r.height();
    const std::int64_t slot = std::int64_t(std::floor(timeMs / 45));
    double v = 1, g = 0;
    if (leaving) {
        v = 1 - outProgress;
        g = outProgress;
    } else if (inProgress < 1) {
        v = inProgress;
        g = 1 - inProgress;
    } else {
        const double t = wrap(timeMs - 900, 2600);
        g = t > 2350 ? 0.55 * std::sin(M_PI * (t - 2350) / 250) : 0;
    }
    if (v < 0.85 && introHash(slot, -705392510) > v + 0.15)
        return;
    if (g < 0.02) {
        paintIntroCard(p, r, play, timeMs, textOpacity);
        return;
    }
    QImage &card = keptCard(r, play, timeMs, textOpacity);
    QImage &red = keptPicture(1, card.size());
    QImage &cyan = keptPicture(2, card.size());
    QImage &split = keptPicture(3, card.size());
    // The channels are only moved sideways, so each band of rows is split from the same rows of the card, on
    // all cores. Bands of at most 90 rows, which the engine blends on the band's own thread.
    const int height = card.height();
    uchar *const redBits = red.bits(), *const cyanBits = cyan.bits(), *const splitBits = split.bits();
    bands::run(height, std::max(bands::idealBandCount(), (height + 89) / 90), [&](int first, int end) {
        channels(card, 0xFFFF0000u, redBits, first, end);
        channels(card, 0xFF00FFFFu, cyanBits, first, end);
        QImage rows = rowsOf(splitBits, card, first, end);
        rows.fill(Qt::black);
        QPainter q(&rows);
        q.setCompositionMode(QPainter::CompositionMode_Plus);
        q.drawImage(QPointF(-0.012 * w * g, 0), rowsOf(redBits, card, first, end));
        q.drawImage(QPointF(0.012 * w * g, 0), rowsOf(cyanBits, card, first, end));
    });
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
    p.fillRect(r, Qt::black);
    const std::int64_t slices = slot * 1706852075;
    double y = 0;
    for (int k = 0; y < split.height(); ++k) {
        const double sh = split.height() * (0.02 + 0.09 * introHash(k, slices - 1403630842));
        const double shift =
            introHash(k, slices + 1487705611) > 0.55 ? (introHash(k, slices + 84074768) - 0.5) * 0.16 * w * g : 0;
        p.drawImage(QRectF(r.left() + shift, r.top() + y, split.width(), sh), split, QRectF(0, y, split.width(), sh));
        y += sh;
    }
    p.setPen(Qt::NoPen);
    const std::int64_t blocks = slot * 939607539;
    for (int i = 0; i < int(10 * g); ++i) {
        const QRectF block(r.left() + introHash(i, blocks + 168149535) * w,
                           r.top() + introHash(i, blocks - 1235481308) * h,
                           (0.03 + 0.12 * introHash(i, blocks - 1319556075)) * w,
                           (0.005 + 0.025 * introHash(i, blocks + 1571780378)) * h);
        p.fillRect(block, withAlpha(i % 2 == 1 ? play.accent : QColor(Qt::white), 200 * g));
    }
    const double step = std::max(3.0, h / 270);
    const QColor line(0, 0, 0, alphaOf(70 * g));
    for (double ly = r.top(); ly < r.bottom(); ly += step)
        p.fillRect(QRectF(r.left(), ly, w, step / 3), line);
    p.restore();
}

void paintShatter(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                  double outProgress, bool leaving, double textOpacity)
{
    if (!leaving && inProgress >= 1) {
        paintIntroCard(p, r, play, timeMs, textOpacity);
        return;
    }
    const double w = r.width();
    const double h = r.height();
    const QImage &card = keptCard(r, play, timeMs, textOpacity);
    QPointF mesh[9][6];
    for (int c = 0; c <= 8; ++c)
        for (int row = 0; row <= 5; ++row) {
            const double jx = c > 0 && c < 8 ? 0.7 * (introHash(row, 1898663209ll * c - 1403630842) - 0.5) : 0;
            const double jy = row > 0 && row < 5 ? 0.7 * (introHash(row, 1898663209ll * c + 1487705611) - 0.5) : 0;
            mesh[c][row] = QPointF(r.left() + (c + jx) * w / 8, r.top() + (row + jy) * h / 5);
        }
    const QPointF centre = r.center();
    const double base = p.opacity();
    const QColor edge = play.accent.lighter(130);
    const double penWidth = std::max(1.0, 0.002 * h);
    // The edges are at least 0.6 of the pen's width on the device: wider than a pixel, they are outlined and
    // filled row by row, so the bands' pictures may end at their rows.
    const bool wideEdges = p.worldTransform().type() <= QTransform::TxTranslate && 0.6 * penWidth > 1.05;
    const auto shards = [&](QPainter &q) {
        const bool banded = &q != &p;
        // A shard wholly outside the band's rows draws nothing there.
        const QRectF band = bandArea(q, p);
        const std::optional<QRect> window = bandWindow(q, p);
        q.save();
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int row = 0; row < 5; ++row)
            for (int c = 0; c < 8; ++c) {
                const int cell = 2 * (8 * row + c);
                const QPointF tl = mesh[c][row], tr = mesh[c + 1][row], bl = mesh[c][row + 1],
                              br = mesh[c + 1][row + 1];
                QPolygonF pair[2];
                if (introHash(cell, 252224302) <= 0.5) {
                    pair[0] = QPolygonF({tl, tr, bl});
                    pair[1] = QPolygonF({tr, br, bl});
                } else {
                    pair[0] = QPolygonF({tl, tr, br});
                    pair[1] = QPolygonF({tl, br, bl});
                }
                for (int n = 0; n < 2; ++n) {
                    const int k = cell + n;
                    const double delay = 0.4 * introHash(k, 84074768);
                    const double home = leaving ? 1 - easeInOutCubic(clamp01((outProgress - 0.6 * delay) / 0.6))
                                                : 1 - std::pow(1 - clamp01((inProgress - delay) / 0.6), 3);
                    if (home <= 0.001)
                        continue;
                    const double a = 1 - home;
                    const QPolygonF &tri = pair[n];
                    const QPointF mid = (tri[0] + tri[1] + tri[2]) / 3;
                    QPointF u = mid - centre;
                    const double length = std::hypot(u.x(), u.y());
                    u = length < 1 ? QPointF(0, -1) : u / length;
                    const double distance = (0.35 + 0.6 * introHash(k, -571759670)) * std::max(w, h);
                    const double gravity = leaving ? 1 : -0.3;
                    q.save();
                    q.setOpacity(base * clamp01(1.6 * home));
                    q.translate(mid + u * distance * a + QPointF(0, 0.2 * h * a * gravity));
                    q.rotate((introHash(k, -1975390513) - 0.5) * 300 * a);
                    const double s = 0.6 + 0.4 * home;
                    q.scale(s, s);
                    q.translate(-mid);
                    // A miter reaches at most twice the pen's width past a corner.
                    if (!reaches(q, tri.boundingRect(), 4 * penWidth, band)) {
                        q.restore();
                        continue;
                    }
                    QPainterPath clip;
                    clip.addPolygon(tri);
                    clip.closeSubpath();
                    // Aliased, so that neighbouring shards tile without seams of the picture behind.
                    // A band keeps its rows; the painter itself (when it cannot be banded) takes the shard alone.
                    q.setRenderHint(QPainter::Antialiasing, false);
                    if (banded) {
                        q.save();
                        q.setClipPath(clip, Qt::IntersectClip);
                        q.drawImage(r.topLeft(), card);
                        q.restore();
                    } else {
                        q.setClipPath(clip, Qt::ReplaceClip);
                        q.drawImage(r.topLeft(), card);
                        q.setClipping(false);
                    }
                    q.setRenderHint(QPainter::Antialiasing, true);
                    if (home < 0.999) {
                        q.setPen(QPen(withAlpha(edge, 220 * a), penWidth));
                        q.setBrush(Qt::NoBrush);
                        drawPolygonIn(q, window, tri);
                    }
                    q.restore();
                }
            }
        q.restore();
    };
    // Every band draws the shards over its own rows: a turned card's smooth sampling is costly. Thinner edges
    // the engine strokes a little differently under a band's clip, and a shard's rim through a band's aliased
    // clip may gain or lose a pixel: those are drawn by the painter alone.
    if (wideEdges)
        paintInBandsDownTo(p, shards);
    else
        runOnPoolThread([&] { shards(p); });
}

void paintInkSpread(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                    double textOpacity)
{
    if (cover >= 0.999) {
        paintIntroCard(p, r, play, timeMs, textOpacity);
        return;
    }
    const double w = r.width();
    const double h = r.height();
    const QPointF origin(r.left() + 0.18 * w, r.bottom() - 0.2 * h);
    const double d = std::hypot(w, h);
    Discs core;
    for (int i = 0; i < 60; ++i) {
        const QPointF c(r.left() + 1.1 * w * introHash(i, -1403630842) - 0.05 * w,
                        r.top() + 1.1 * h * introHash(i, 1487705611) - 0.05 * h);
        const QPointF off = c - origin;
        const double progress =
            clamp01((1.5 * cover - 0.9 * std::hypot(off.x(), off.y()) / d - 0.15 * introHash(i, 84074768)) / 0.6);
        if (progress <= 0)
            continue;
        const double radius = (1 - std::pow(1 - progress, 3)) * d * (0.12 + 0.08 * introHash(i, -1319556075))
            * (1 + 0.08 * std::sin(i + timeMs / 300));
        core.append({c, radius});
    }
    // The rims' union in one colour at alpha 235: opaque discs gathered on a half-size layer (overlaps
    // add nothing) and laid on at 235/255, instead of filling a union path of up to sixty large circles.
    // The layer is drawn from a pool thread while this thread renders the card. Under a card shown whole that
    // is opaque over the layer's every pixel, at full opacity, nothing of it would show: it is not drawn.
    constexpr double kRimScale = 0.5;
    QRect device;
    const bool hides = introCardIsOpaque(r, play) && wholeDeviceRect(p, r, &device) && device.width() % 2 == 0
        && device.height() % 2 == 0 && p.opacity() == 1 && p.compositionMode() == QPainter::CompositionMode_SourceOver;
    std::optional<SoftLayer> rims;
    std::optional<poolthread::Job> rimming;
    const auto startRims = [&](bool whole) {
        if (whole && hides)
            return;
        rimming.emplace([&] {
            rims.emplace(r, QPainter::CompositionMode_SourceOver, kRimScale);
            QPainter &l = rims->painter();
            l.setPen(Qt::NoPen);
            l.setBrush(play.accent.darker(140));
            paintInBandsDownTo(l, [&](QPainter &q) { drawDiscs(q, l, core, 1.18); });
        });
    };
    // Under a card that hides them, only the rows where the card is not shown whole and the layer is not clear.
    const auto layRims = [&](bool whole, const Rows &unheld) {
        if (!rimming)
            return;
        rimming->wait();
        if (whole && hides)
            return;
        p.save();
        p.setOpacity(p.opacity() * 235 / 255);
        if (hides)
            rims->drawOnto(p, [&](int first, int end) {
                // Clear rows of the layer add nothing either.
                const auto [top, bottom] = sampledRows(rims->picture(), first - device.top(), end - device.top());
                return !clearRows(rims->picture(), top, bottom) && unheld(first - device.top(), end - device.top());
            });
        else
            rims->drawOnto(p);
        p.restore();
    };
    paintCardInDiscs(p, r, play, timeMs, textOpacity, core, layRims, startRims);
}

void paintEnergyBurst(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double inProgress,
                      double outProgress, bool leaving, double cover, double textOpacity)
{
    const double h = r.height();
    const double big = 0.525 * std::hypot(r.width(), h);
    const QPointF c = r.center();
    // The light does not depend on the card: it is gathered on a pool thread while this thread paints the card.
    std::optional<SoftLayer> light;
    poolthread::Job gather([&] {
        light.emplace(r, QPainter::CompositionMode_Screen);
        QPainter &l = light->painter();
        l.setPen(Qt::NoPen);
        const double intensity =
            leaving ? 1 - outProgress : (inProgress < 1 ? std::sin(M_PI * inProgress) + 0.18 * inProgress : 0.18);
        const double reach = leaving ? 1 : 1 - std::pow(1 - clamp01(1.4 * inProgress), 3);
        const double spin = 6 * timeMs / 1000;
        l.setBrush(glow(c, big, withAlpha(play.accent.lighter(150), 200 * std::min(1.0, intensity)),
                        withAlpha(play.accent, 0)));
        for (int i = 0; i < 28; ++i) {
            const double half = (1.2 + 2.2 * introHash(i, 1487705611)) * M_PI / 180;
            const double dir = (i * 360.0 / 28 + 6 * introHash(i, -1403630842) + spin) * M_PI / 180;
            const double length = (0.5 + 0.5 * introHash(i, 84074768)) * big * reach;
            l.drawPolygon(QPolygonF({c, c + length * QPointF(std::cos(dir - half), std::sin(dir - half)),
                                     c + length * QPointF(std::cos(dir + half), std::sin(dir + half))}));
        }
        if (cover > 0.001 && cover < 0.999) {
            const double t = (1 - 0.6 * cover) * 0.05 * h;
            const double outer = big * cover + t;
            QRadialGradient ring(c, outer);
            const double inner = std::max(0.0, (big * cover - t) / outer);
            ring.setColorAt(inner, withAlpha(play.accent, 0));
            ring.setColorAt((inner + 1) / 2, QColor(255, 255, 255, 230));
            ring.setColorAt(1, withAlpha(play.accent, 0));
            l.setBrush(ring);
            // Inside its first stop the ring is transparent: only the band is filled.
            QPainterPath band;
            band.addEllipse(c, outer, outer);
            if (inner > 0)
                band.addEllipse(c, inner * outer, inner * outer);
            l.drawPath(band);
        }
        if (!leaving) {
            const double e = std::exp(-std::pow(inProgress / 0.18, 2));
            if (e > 0.01) {
                l.setBrush(glow(c, 0.5 * h, QColor(255, 255, 255, alphaOf(255 * e)), QColor(255, 255, 255, 0)));
                l.drawEllipse(c, 0.5 * h, 0.5 * h);
            }
        }
    });
    QPainterPath reveal;
    reveal.addEllipse(c, big * cover, big * cover);
    paintClippedCard(p, r, play, timeMs, textOpacity, reveal);
    gather.wait();
    runOnPoolThread([&] { light->drawOnto(p); });
}

void paintPixelMosaic(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                      double textOpacity)
{
    const QImage &card = keptCard(r, play, timeMs, textOpacity);
    const double block = std::max(1.0, r.height() * (1 - cover) / 10);
    QImage blocks;
    if (block > 1.5) {
        const QImage small = card.scaled(std::max(1, int(std::lround(card.width() / block))),
                                         std::max(1, int(std::lround(card.height() / block))), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
        blocks = small.scaled(card.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    p.save();
    p.setOpacity(p.opacity() * clamp01(2.5 * cover));
    p.drawImage(r.topLeft(), blocks.isNull() ? card : blocks);
    p.restore();
}

void paintBokeh(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity)
{
    const double w = r.width();
    const double h = r.height();
    p.save();
    p.setOpacity(p.opacity() * easeInOutCubic(cover));
    paintIntroCard(p, r, play, timeMs, textOpacity);
    p.restore();

    runOnPoolThread([&] {
        SoftLayer light(r, QPainter::CompositionMode_Plus);
        QPainter &l = light.painter();
        l.setPen(Qt::NoPen);
        const double s = 0.25 + 0.75 * std::sin(M_PI * clamp01(cover));
        for (int i = 0; i < 34; ++i) {
            const double radius = (0.03 + 0.09 * introHash(i, -1714289714)) * h;
            const double x = r.left() - radius
                + wrap((1 + 3 * introHash(i, -226584104)) * timeMs * w * 0.00002 + introHash(i, 1177046739) * w,
                       w + 2 * radius);
            const double y = r.top() + introHash(i, -1630214947) * h + 0.02 * h * std::sin(i + timeMs / 1400);
            const double strength = s * (i % 3 == 0 ? 0.9 : 0.55) * (0.4 + 0.6 * textOpacity);
            const QColor colour =
                i % 4 == 0 ? QColor(255, 240, 220) : play.accent.lighter(120 + int(40 * introHash(i, 1261121506)));
            QRadialGradient g(QPointF(x, y), radius);
            g.setColorAt(0, withAlpha(colour, 70 * strength));
            g.setColorAt(0.75, withAlpha(colour, 55 * strength));
            g.setColorAt(1, withAlpha(colour, 0));
            l.setBrush(g);
            l.drawEllipse(QPointF(x, y), radius, radius);
        }
        light.drawOnto(p);
    });
}

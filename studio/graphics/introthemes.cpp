// Intro styles that dress the card in a theme: film leader, neon tubes, typewriter, sunburst.
#include "studio/graphics/introstyles.h"

#include "common/bands.h"
#include "common/bytemul.h"
#include "common/poolthread.h"
#include "common/radialfill.h"
#include "common/onepassfill.h"
#include "studio/engine/gfx/easing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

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

constexpr double kLeaderMs = 1800;
constexpr double kCountMs = 600;

void paintLeader(QPainter &p, const QRectF &r, double timeMs)
{
    const double w = r.width();
    const double h = r.height();
    const QPointF c = r.center();
    p.save();
    p.setOpacity(p.opacity() * clamp01(timeMs / 150));
    // While it fades in, a leader over the whole picture has nothing to clip, and its solid fills and wide pens
    // then go band by band on all cores (a band's rows come out as the whole picture's; opaque, they are filled
    // faster by one painter); the text stays on this thread.
    QRect whole;
    const QPaintDevice *device = p.device();
    const bool covers = p.opacity() < 1 && !p.hasClipping() && device && wholeDeviceRect(p, r, &whole)
        && whole.contains(QRect(0, 0, device->width(), device->height()));
    if (!covers)
        p.setClipRect(r, Qt::IntersectClip);
    const auto shapes = [&](QPainter &q) {
        q.fillRect(r, QColor(28, 26, 24));
        QPainterPath sweep(c);
        sweep.arcTo(QRectF(c.x() - w, c.y() - w, 2 * w, 2 * w), 90, -360 * (std::fmod(timeMs, kCountMs) / kCountMs));
        sweep.closeSubpath();
        q.fillPath(sweep, QColor(70, 66, 60));
        q.setPen(QPen(QColor(235, 230, 220), std::max(2.0, 0.006 * h)));
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(c, 0.36 * h, 0.36 * h);
        q.drawEllipse(c, 0.86 * 0.36 * h, 0.86 * 0.36 * h);
        q.drawLine(QLineF(r.left(), c.y(), r.right(), c.y()));
        q.drawLine(QLineF(c.x(), r.top(), c.x(), r.bottom()));
    };
    if (covers && drawsInBands(p))
        paintInBandsDownTo(p, shapes);
    else
        shapes(p);
    QFont font = p.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(8, int(std::lround(0.42 * h))));
    p.setFont(font);
    p.setPen(QColor(245, 240, 230));
    drawTextLine(p, r, Qt::AlignCenter, QString::number(std::max(1, 3 - int(timeMs / kCountMs))));
    const std::int64_t step = std::int64_t(timeMs / 40);
    const std::int64_t base = -1403630843ll * step;
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    for (int k = 0; k < 26; ++k)
        p.drawPoint(QPointF(r.left() + introHash(k, base + 1) * w, r.top() + introHash(k, base - 1235481308) * h));
    const double x = r.left() + introHash(step / 3, 1571780378) * w;
    p.drawLine(QLineF(x, r.top(), x + 0.01 * w, r.bottom()));
    p.restore();
}

// Squared distances along one line (Felzenszwalb and Huttenlocher's lower envelope of parabolas).
void distanceLine(const float *f, float *d, int n, int *v, float *z)
{
    int k = 0;
    v[0] = 0;
    z[0] = -1e20f;
    z[1] = 1e20f;
    for (int q = 1; q < n; ++q) {
        float s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0f * (q - v[k]));
        while (s <= z[k]) {
            --k;
            s = ((f[q] + q * q) - (f[v[k]] + v[k] * v[k])) / (2.0f * (q - v[k]));
        }
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = 1e20f;
    }
    k = 0;
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q)
            ++k;
        d[q] = (q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

// The neon halo on a picture of scale times the target's size: six stacked layers of colour, layer n
// covering the points within n x step (target pixels) of the outline.
// The smallest rectangle holding every pixel that is not fully transparent.
QRect litBounds(const QImage &picture)
{
    int top = picture.height(), bottom = -1, left = picture.width(), right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const quint32 *>(picture.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x])) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// How many of the halo's layers cover each pixel of the small picture.
QImage neonLayerCounts(const QPainterPath &outline, const QRectF &r, double scale, double step)
{
    const int gw = std::max(1, int(std::ceil(r.width() * scale)));
    const int gh = std::max(1, int(std::ceil(r.height() * scale)));
    QImage seed(gw, gh, QImage::Format_Alpha8);
    seed.fill(0);
    {
        QPainter s(&seed);
        s.scale(scale, scale);
        s.translate(-r.topLeft());
        s.setPen(QPen(Qt::black, 1 / scale));
        s.setBrush(Qt::NoBrush);
        s.drawPath(outline);
    }
    constexpr float kFar = 1e12f;
    const int n = std::max(gw, gh);
    std::vector<float> field(size_t(gw) * gh), f(n), d(n), z(n + 1);
    std::vector<int> v(n);
    for (int y = 0; y < gh; ++y) {
        const uchar *line = seed.constScanLine(y);
        for (int x = 0; x < gw; ++x)
            field[size_t(y) * gw + x] = line[x] ? 0 : kFar;
    }
    for (int x = 0; x < gw; ++x) {
        for (int y = 0; y < gh; ++y)
            f[y] = field[size_t(y) * gw + x];
        distanceLine(f.data(), d.data(), gh, v.data(), z.data());
        for (int y = 0; y < gh; ++y)
            field[size_t(y) * gw + x] = d[y];
    }
    for (int y = 0; y < gh; ++y) {
        float *row = &field[size_t(y) * gw];
        std::copy(row, row + gw, f.begin());
        distanceLine(f.data(), row, gw, v.data(), z.data());
    }
    QImage count(gw, gh, QImage::Format_Grayscale8);
    const double unit = step * scale; // a layer's reach in the small picture's pixels
    for (int y = 0; y < gh; ++y) {
        uchar *out = count.scanLine(y);
        const float *row = &field[size_t(y) * gw];
        for (int x = 0; x < gw; ++x) {
            const double q = std::sqrt(double(row[x])) / unit;
            out[x] = uchar(std::clamp(7 - int(std::ceil(q)), 0, 6));
        }
    }
    return count;
}

// The halo in colour from its layer counts.
QImage neonGlow(const QImage &count, const QColor &colour)
{
    // Alpha of k stacked layers, premultiplied, k = 0..6.
    quint32 layers[7];
    const double a = colour.alphaF();
    for (int k = 0; k <= 6; ++k) {
        const double total = 1 - std::pow(1 - a, k);
        layers[k] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alphaOf(255 * total)));
    }
    QImage glow(count.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < count.height(); ++y) {
        auto *out = reinterpret_cast<quint32 *>(glow.scanLine(y));
        const uchar *in = count.constScanLine(y);
        for (int x = 0; x < count.width(); ++x)
            out[x] = layers[in[x]];
    }
    return glow;
}

// A wide stroke of text outlines costs milliseconds a frame, and the tube's colour and the painter's
// opacity change while the sign flickers and fades, so what is kept is the stroke's coverage: the engine
// blends a solid pen's premultiplied colour c over each pixel of its spans with coverage a as
// c' = c x a / 255, d = c' + d x (255 - alpha(c')) / 255, and a stroke in opaque white on transparent
// pixels leaves exactly a in every channel. The outline is filled as one path, each pixel in one span, and
// moving the painter by whole pixels moves the spans, so blending the kept coverage at any colour and
// opacity gives the stroke's bytes wherever the painter only moves by whole pixels and is unclipped.
struct TubeCoverage
{
    QImage picture; // alpha = coverage
    QPointF at;     // its top-left in the painter's coordinates
};

bool wholeShift(const QPainter &p)
{
    const QTransform &t = p.worldTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy())
        && p.compositionMode() == QPainter::CompositionMode_SourceOver;
}

// The tube's coverage for a painter in p's state, null where it cannot stand in for the stroke.
TubeCoverage tubeCoverage(const QPainter &p, QPainter::RenderHints hints, const QPainterPath &tube, double width,
                          const QPen &pen)
{
    if (!wholeShift(p) || p.hasClipping())
        return {};
    const QTransform &t = p.worldTransform();
    const double margin = width + 2;
    const QRect box =
        tube.boundingRect().adjusted(-margin, -margin, margin, margin).translated(t.dx(), t.dy()).toAlignedRect();
    struct Kept
    {
        QPainterPath tube;
        double width = 0;
        QPainter::RenderHints hints;
        QRect box;
        QImage picture;
    };
    thread_local Kept kept;
    if (kept.picture.isNull() || kept.box != box || kept.width != width || kept.hints != hints || kept.tube != tube) {
        QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter q(&picture);
            q.setRenderHints(hints);
            q.translate(t.dx() - box.left(), t.dy() - box.top());
            QPen white = pen;
            white.setColor(Qt::white);
            q.strokePath(tube, white);
        }
        kept = {tube, width, hints, box, picture};
    }
    return {kept.picture, QPointF(box.topLeft()) - QPointF(t.dx(), t.dy())};
}

using bytemul::byteMul;

// The stroke in colour at q's opacity, from its coverage; false where q's picture does not allow it. A
// clip to one rectangle (a band's rows) only cuts the spans.
bool blendTube(QPainter &q, const TubeCoverage &tube, const QColor &colour)
{
    QPaintDevice *device = q.device();
    if (tube.picture.isNull() || !wholeShift(q) || !device || device->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1.0)
        return false;
    const QPoint shift(int(q.worldTransform().dx()), int(q.worldTransform().dy()));
    QRect clip = image->rect();
    if (q.hasClipping()) {
        const QRegion region = q.clipRegion().translated(shift);
        if (region.rectCount() != 1)
            return false;
        clip &= region.boundingRect();
    }
    // The engine's premultiplied colour at this opacity, read back from a one-pixel fill.
    QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter one(&probe);
        one.setOpacity(q.opacity());
        one.fillRect(QRect(0, 0, 1, 1), colour);
    }
    const quint32 c = reinterpret_cast<const quint32 *>(probe.constScanLine(0))[0];
    if (c == 0)
        return true;
    const QPoint at = tube.at.toPoint() + shift;
    const QRect area = QRect(at, tube.picture.size()) & clip;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *cover = reinterpret_cast<const quint32 *>(tube.picture.constScanLine(y - at.y())) - at.x();
        auto *line = reinterpret_cast<quint32 *>(image->scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const quint32 a = cover[x] >> 24;
            if (a == 0)
                continue;
            if ((a & (c >> 24)) == 255) {
                line[x] = c;
                continue;
            }
            const quint32 s = a != 255 ? byteMul(c, a) : c;
            line[x] = s + byteMul(line[x], 255 - (s >> 24));
        }
    }
    return true;
}

// A radial gradient filled over box on p's picture as p.fillRect(box, gradient) would, band by band on all
// cores, where that gives the very bytes: p plain and unclipped on a premultiplied picture, in SourceOver, and
// box on whole pixels, so every row is one span of full coverage from the box's left edge. False, with nothing
// drawn, elsewhere.
bool fillRadialInBands(QPainter &p, const QRadialGradient &gradient, const QRectF &box)
{
    QPaintDevice *device = p.device();
    if (!device || device->devType() != QInternal::Image || p.hasClipping() || !p.deviceTransform().isIdentity()
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto *image = static_cast<QImage *>(device);
    const QRect whole = box.toRect();
    if (image->format() != QImage::Format_ARGB32_Premultiplied || image->devicePixelRatio() != 1.0
        || !image->isDetached() || QRectF(whole) != box)
        return false;
    const RadialFill fill(gradient, p.opacity());
    if (!fill.exact())
        return false;
    const QRect rows = whole & image->rect();
    bands::run(rows.height(), 0, [&](int first, int end) {
        fill.blend(*image, QRect(rows.left(), rows.top() + first, rows.width(), end - first),
                   RadialFill::Mode::SourceOver);
    });
    return true;
}

// The halo's layers are the same from frame to frame and its colour changes only while the sign flickers
// and fades: the last counts and the last halo are kept.
QImage cachedNeonGlow(const QPainterPath &outline, const QRectF &r, double scale, double step, const QColor &colour)
{
    struct Kept
    {
        QPainterPath outline;
        QRectF r;
        double scale = 0;
        double step = 0;
        QImage count;
        QRgb colour = 0;
        QImage glow;
    };
    thread_local Kept kept;
    if (kept.count.isNull() || kept.r != r || kept.scale != scale || kept.step != step || kept.outline != outline) {
        kept = {outline, r, scale, step, neonLayerCounts(outline, r, scale, step), 0, QImage()};
    }
    if (kept.glow.isNull() || kept.colour != colour.rgba()) {
        kept.colour = colour.rgba();
        kept.glow = neonGlow(kept.count, colour);
    }
    return kept.glow;
}

} // namespace

void paintFilmCountdown(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, bool leaving,
                        double textOpacity)
{
    if (!leaving && timeMs < kLeaderMs) {
        paintLeader(p, r, timeMs);
        return;
    }
    const double cardTime = leaving ? timeMs : timeMs - kLeaderMs + 405;
    p.save();
    if (leaving)
        p.setOpacity(p.opacity() * cover);
    paintIntroBackground(p, r, play, cardTime);
    paintIntroText(p, r, play, cardTime, textOpacity);
    p.restore();
    // The flash is one solid fill: its rows come out the same band by band.
    if (!leaving && timeMs - kLeaderMs < 260) {
        const QColor flash(255, 255, 255, alphaOf(220 * (1 - (timeMs - kLeaderMs) / 260)));
        paintInBands(p, [&](QPainter &q) { q.fillRect(r, flash); });
    }
}

void paintNeonSign(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity)
{
    const double w = r.width();
    const double h = r.height();
    const double cx = r.center().x();
    p.save();
    p.setOpacity(p.opacity() * cover);
    const double t = timeMs - 250;
    double c = (t <= 0 || (t > 120 && t < 200) || (t > 330 && t < 380)) ? 0.15 : 1;
    c *= textOpacity;

    // The tube's outline is laid out here, with this thread's fonts; the light is filled from a pool thread.
    QFont font = p.font();
    font.setWeight(QFont::Bold);
    font.setPixelSize(std::max(1, int(std::lround(0.12 * h))));
    double s = 0.12 * h;
    double advance = QFontMetricsF(font).horizontalAdvance(play.title);
    while (s > 8 && advance > 0.84 * w) {
        s *= 0.94;
        font.setPixelSize(std::max(1, int(std::lround(s))));
        advance = QFontMetricsF(font).horizontalAdvance(play.title);
    }
    QPainterPath tube;
    if (!play.title.isEmpty())
        tube.addText(QPointF(cx - advance / 2, r.top() + 0.47 * h), font, play.title);
    const QColor glowColour = play.accent.lighter(130);
    // Six stacked strokes with round caps and joins, width 0.0096 H n: a pixel lies under stroke n exactly
    // when its distance from the outline is at most half that width. Wide strokes of text outlines cost tens
    // of milliseconds a frame, so the halo is built from the outline's distance field on a quarter-size
    // picture and enlarged (it is soft).
    constexpr double kGlowScale = 0.25;
    const QImage glow = play.title.isEmpty()
        ? QImage()
        : cachedNeonGlow(tube, r, kGlowScale, 0.0048 * h, withAlpha(glowColour, 28 * c));
    // Only the band around the letters holds light; enlarging the whole picture would blend a frame of
    // transparent pixels. A pixel of margin keeps the edge samples as they were.
    const QRect lit = glow.isNull() ? QRect() : litBounds(glow).adjusted(-1, -1, 1, 1) & glow.rect();
    const QPen tubePen(QColor(255, 255, 255, alphaOf(255 * c)), std::max(1.5, 0.004 * h), Qt::SolidLine, Qt::RoundCap,
                       Qt::RoundJoin);
    const TubeCoverage tubeCover = play.title.isEmpty()
        ? TubeCoverage()
        : tubeCoverage(p, p.renderHints() | QPainter::Antialiasing, tube, tubePen.widthF(), tubePen);
    const auto ground = [&](QPainter &q) {
        paintIntroBackground(q, r, play, timeMs);
        q.fillRect(r, QColor(0, 0, 0, 150));
    };
    const auto shine = [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        q.setBrush(Qt::NoBrush);
        if (!play.title.isEmpty()) {
            q.save();
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            if (!lit.isEmpty())
                q.drawImage(QRectF(r.topLeft() + QPointF(lit.topLeft()) / kGlowScale, QSizeF(lit.size()) / kGlowScale),
                            glow, lit);
            q.restore();
            if (!blendTube(q, tubeCover, tubePen.color()))
                q.strokePath(tube, tubePen);
        }
    };
    QRadialGradient halo(QPointF(cx, r.top() + 0.44 * h), 0.45 * w);
    halo.setColorAt(0, withAlpha(glowColour, 60 * c));
    halo.setColorAt(1, withAlpha(glowColour, 0));
    // Transparent beyond its radius: only the square around it is filled.
    const QRectF haloBox =
        QRectF(halo.center() - QPointF(halo.radius(), halo.radius()), QSizeF(2 * halo.radius(), 2 * halo.radius())) & r;
    const auto haloFill = [&](QPainter &q) {
        q.setRenderHint(QPainter::Antialiasing);
        if (!haloBox.isEmpty())
            q.fillRect(haloBox, halo);
    };
    const auto light = [&](QPainter &q) {
        ground(q);
        shine(q);
        haloFill(q);
    };
    // The ground and the light are filled band by band on all cores, but the tube is stroked on one thread
    // where its coverage cannot be kept (the engine cuts a wide stroke of text outlines to a band's rows at a
    // great cost), and while the card fades the round halo goes on last, worked out in bands where its rows
    // are whole spans, else on one thread: the engine's gradient at an opacity does not come out the same in
    // its bands.
    if (play.title.isEmpty() || (!tubeCover.picture.isNull() && p.opacity() >= 1)) {
        paintInBands(p, light);
    } else if (!tubeCover.picture.isNull()) {
        paintInBands(p, [&](QPainter &q) {
            ground(q);
            shine(q);
        });
        if (!haloBox.isEmpty() && !fillRadialInBands(p, halo, haloBox))
            runOnPoolThread([&] { haloFill(p); });
    } else {
        runOnPoolThread([&] { light(p); });
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    if (!play.subtitle.trimmed().isEmpty()) {
        QFont sub = p.font();
        sub.setPixelSize(std::max(6, int(std::lround(0.042 * h))));
        sub.setLetterSpacing(QFont::PercentageSpacing, 118);
        p.setFont(sub);
        p.setPen(withAlpha(play.text, 230 * textOpacity * clamp01((timeMs - 850) / 500)));
        p.drawText(QRectF(r.left(), r.top() + 0.56 * h, w, 0.08 * h), Qt::AlignCenter, play.subtitle);
    }
    if (!play.logoPicture.isNull()) {
        const QSizeF size = QSizeF(play.logoPicture.size()).scaled(0.3 * w, 0.16 * h, Qt::KeepAspectRatio);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity(p.opacity() * c);
        p.drawImage(QRectF(QPointF(cx - size.width() / 2, r.top() + 0.14 * h), size), play.logoPicture);
    }
    p.restore();
}

void paintTypewriter(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover,
                     double textOpacity)
{
    const int length = int(play.title.size());
    const int shown = std::max(0, std::min(length, int(std::trunc((timeMs - 450) / 70))));
    IntroPlay typed = play;
    if (shown < length) {
        typed.title = play.title.left(shown) + QLatin1Char('|');
        if (!play.subtitle.isEmpty())
            typed.subtitle = QString(QChar(0x200B));
    }
    p.save();
    p.setOpacity(p.opacity() * cover);
    paintIntroBackground(p, r, play, timeMs);
    paintIntroText(p, r, typed, 100000, textOpacity);
    p.restore();
}

namespace {

// The card's logo drawn onto the turned frame as drawIntroText draws it, but on all cores: it goes first, under
// the words. False, with nothing drawn, where drawTurnedImage does not take it.
bool drawTurnedLogo(QPainter &p, const QRect &clip, const IntroPlay &play, const IntroTextLayout &l)
{
    if (!l.shown || !l.hasLogo)
        return false;
    p.save();
    p.setOpacity(p.opacity() * l.opacity);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setOpacity(p.opacity() * l.logoFade);
    // Not yet faded in, it leaves every pixel as it was.
    const bool drawn = p.opacity() == 0 || drawTurnedImage(p, clip, l.logoBox, play.logoPicture);
    p.restore();
    return drawn;
}

} // namespace

void paintSunburst(QPainter &p, const QRectF &r, const IntroPlay &play, double timeMs, double cover, double textOpacity)
{
    const QPointF c = r.center();
    const double d = std::hypot(r.width(), r.height());
    p.save();
    p.setOpacity(p.opacity() * clamp01(1.6 * cover));
    const double scale = 0.35 + 0.65 * easeOutBack(cover);
    // Standing, the frame is not turned at all: left plain, the words' kept pictures are blitted, and nothing
    // reaches past the card to be clipped, so the rays' layer goes onto the frame on all cores.
    const bool standing = scale == 1 && cover == 1;
    // Turned, the card's clip is a plain rectangle of device pixels where the painter had none before.
    QRect clip;
    const bool rectClip = !p.hasClipping() && wholeDeviceRect(p, r, &clip);
    if (!standing) {
        p.setClipRect(r, Qt::IntersectClip);
        p.translate(c);
        p.scale(scale, scale);
        p.rotate(-25 * (1 - cover));
        p.translate(-c);
    }
    // The rays reach past the card while it is small: their layer covers what the target shows of the frame.
    const QRectF shown = p.transform().inverted().mapRect(r);
    {
        // The rays are filled on a pool thread while the background goes on, the layer drawn onto the frame
        // here: the engine samples a turned picture a little differently when one thread fills all of its spans.
        SoftLayer rays(shown, QPainter::CompositionMode_SourceOver, 0.25 * scale);
        poolthread::Job filled([&] {
            QPainter &l = rays.painter();
            l.translate(c);
            l.rotate(timeMs / 60);
            l.setPen(Qt::NoPen);
            l.setBrush(withAlpha(play.accent, 46));
            {
                // Each ray in one walk, all blended row by row together: the painter's bytes.
                const editor::OnePassBatch batch;
                for (int k = 0; k < 36; k += 2) {
                    const double a = k * 10 * M_PI / 180;
                    const double b = a + 10 * M_PI / 180;
                    editor::drawPolygonOnePass(l,
                                               QPolygonF({QPointF(0, 0), d * QPointF(std::cos(a), std::sin(a)),
                                                          d * QPointF(std::cos(b), std::sin(b))}));
                }
            }
            l.end();
        });
        if (standing || !rectClip || !paintTurnedIntroBackground(p, clip, r, play, timeMs))
            paintIntroBackground(p, r, play, timeMs);
        filled.wait();
        // Turned, the words are laid out first: the layer goes onto their rows, then the logo, and the words are
        // drawn on a pool thread while the layer goes onto the other rows on the rest of the cores.
        IntroTextLayout text;
        std::pair<int, int> wordRows{0, 0};
        QRect within;
        if (!standing && rectClip) {
            text = layoutIntroText(p, r, play, timeMs, textOpacity);
            for (const CostlyRows &rows : introTextRows(text, p.worldTransform()))
                wordRows = wordRows.first == wordRows.second
                    ? std::pair(rows.first, rows.end)
                    : std::pair(std::min(wordRows.first, rows.first), std::max(wordRows.second, rows.end));
            // A line's ink reaches a line's height past its box, and edges a pixel or two more.
            const int reach = int(std::ceil(QFontMetricsF(text.subFont).height() * scale)) + 4;
            wordRows = {wordRows.first - reach, wordRows.second + reach};
            p.save();
            p.resetTransform();
            within = p.clipBoundingRect().toAlignedRect();
            p.restore();
        }
        std::unique_ptr<poolthread::Job> words;
        const auto drawWords = [&] {
            if (drawTurnedLogo(p, clip, play, text))
                text.hasLogo = false;
            // The whole picture under a painter of its own in p's state, kept to the words' rows and the card.
            const BandPainters painters(p, static_cast<QImage *>(p.device()), false);
            words = std::make_unique<poolthread::Job>([&, painters] {
                painters.paint(wordRows.first, wordRows.second, [&](QPainter &q) {
                    const QTransform turned = q.worldTransform();
                    q.resetTransform();
                    q.setClipRect(clip, Qt::IntersectClip);
                    q.setWorldTransform(turned);
                    drawIntroText(q, play, text, &within);
                });
            });
        };
        // Turned, the layer is enlarged onto the frame's rows on all cores with the engine's own samples.
        const auto drawTurned = [&] {
            const QImage &layer = rays.picture();
            const double enlarged = 0.25 * scale;
            const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            const bool drawn =
                drawTurnedImage(p, clip,
                                QRectF(shown.topLeft(), QSizeF(layer.width() / enlarged, layer.height() / enlarged)),
                                layer, wordRows.first, wordRows.second, [&] {
                                    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
                                    drawWords();
                                });
            p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
            return drawn;
        };
        if (standing || !rectClip || !drawTurned())
            rays.drawOnto(p);
        if (words) {
            words->wait();
            p.restore();
            return;
        }
    }
    if (standing || !rectClip) {
        paintIntroText(p, r, play, timeMs, textOpacity);
        p.restore();
        return;
    }
    // Turned, each band draws the text itself with its own fonts, through the card's clip and its own rows: a
    // glyph is cached or filled as a path by font, size and transform alone, and either gives a pixel the same
    // value whatever rows the clip leaves out.
    IntroTextLayout text = layoutIntroText(p, r, play, timeMs, textOpacity);
    if (drawTurnedLogo(p, clip, play, text))
        text.hasLogo = false;
    const QTransform turned = p.worldTransform();
    paintInBandsOf(p, introTextRows(text, turned), [&](QPainter &q) {
        q.resetTransform();
        const QRect rows = q.clipBoundingRect().toAlignedRect();
        q.setClipRect(clip, Qt::IntersectClip);
        q.setWorldTransform(turned);
        drawIntroText(q, play, text, &rows);
    });
    p.restore();
}

// Full-picture video effects of the basic catalogue. Every particle follows
// from its index, gfxRandom and the time alone; nothing is kept across frames.
#include "studio/engine/gfx/gfxbasicpainters.h"

#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A channel stands for one property of the particle within a painter. Where a size is computed
// once for the sprite and again for the position, both places must use the same channel and
// formula, or the picture and its placement drift apart.
double rnd(int i, int channel)
{
    return gfxRandom(i, channel);
}

// One radial gradient per thread, its stops rewritten for each particle, so a
// frame allocates no gradient of its own.
QRadialGradient &radial(const QPointF &centre, double radius)
{
    // The reference returned is the same object on every call in a thread. It must be filled with,
    // or copied into a brush, before the next call moves it.
    thread_local QRadialGradient g;
    g.setCenter(centre);
    // The focal point does not follow setCenter, so it is moved as well; left at an earlier
    // particle's place it would skew the gradient.
    g.setFocalPoint(centre);
    g.setRadius(radius);
    return g;
}

// Colour a also fills everything before the first stop, so from = 0.55 keeps the inner 55 % of a
// radial gradient flat and fades only beyond it.
void setStops2(QGradient &g, const QColor &a, const QColor &b, double from = 0)
{
    thread_local QGradientStops stops(2);
    stops[0] = {from, a};
    stops[1] = {1.0, b};
    g.setStops(stops);
}

void setStops3(QGradient &g, double p0, const QColor &a, double p1, const QColor &b, double p2, const QColor &c)
{
    thread_local QGradientStops stops(3);
    stops[0] = {p0, a};
    stops[1] = {p1, b};
    stops[2] = {p2, c};
    g.setStops(stops);
}

// A soft disc drawn once per thread and copied at each particle: a copy at
// an opacity costs a fraction of a radial gradient fill. Discs are made at
// the painter's device scale, so a 1080p frame copies them pixel for pixel;
// a disc larger than maxSide pixels (4K, zoomed previews) is kept at that
// side and scaled as it is copied, so a thread's discs stay a few MB.
QImage softDisc(double radius, double k, const QColor &inner, double mid, const QColor &middle, const QColor &outer,
                int maxSide = 256)
{
    // Radius 10 at scale 1.5 gives 30 pixels. The lower bound of 2 keeps a tiny or zero radius
    // from asking for an empty image.
    const int side = std::clamp(int(std::ceil(2 * radius * k)), 2, maxSide);
    QImage disc(side, side, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    QPainter q(&disc);
    q.setRenderHint(QPainter::Antialiasing, true);
    q.setPen(Qt::NoPen);
    const QPointF c(side / 2.0, side / 2.0);
    QRadialGradient g(c, side / 2.0);
    g.setColorAt(0, inner);
    // A mid of zero or less leaves a plain fade from inner to outer, and middle is then ignored.
    if (mid > 0)
        g.setColorAt(mid, middle);
    g.setColorAt(1, outer);
    q.setBrush(g);
    q.drawEllipse(c, side / 2.0, side / 2.0);
    // The painter lets go of the image before its pixel ratio is changed and it is returned.
    q.end();
    // The ratio makes the logical width 2 * radius whatever the clamp did: radius 200 at scale 1
    // is cut from 400 to 256 pixels, the ratio becomes 0.64, and 256 / 0.64 is 400 again. A zero
    // radius would give a division by zero, hence the fallback to k.
    disc.setDevicePixelRatio(radius > 0 ? side / (2 * radius) : k);
    return disc;
}

// Wide, soft glows (a fog bank is hundreds of pixels across) drawn at a
// quarter of the resolution into a per-thread picture and copied up without
// filtering: their alpha changes by less than one step across four pixels,
// and the copy costs far less than filling millions of gradient pixels.
// Source-over and Screen give the same result drawn in one layer first.
template <typename Paint>
void paintSoftLayer(QPainter &p, double W, double H, QPainter::CompositionMode mode, Paint paint)
{
    constexpr double kShare = 0.25;
    const double k = gfxDeviceScale(p) * kShare;
    // A 1280 x 720 picture at scale 1 needs a layer of 320 x 180. Rounding up covers a partial
    // last column or row, and the minimum of 1 keeps the image valid for an empty picture.
    const QSize size(std::max(1, int(std::ceil(W * k))), std::max(1, int(std::ceil(H * k))));
    thread_local QImage layer;
    if (layer.size() != size)
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    // The layer is kept from frame to frame, so the last frame's shapes must be cleared before new
    // ones are drawn.
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is read by drawImage below.
        QPainter q(&layer);
        q.setRenderHint(QPainter::Antialiasing, true);
        q.scale(k, k);
        q.setCompositionMode(mode);
        paint(q);
    }
    p.save();
    p.setCompositionMode(mode);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The target comes from the rounded layer size, not from W and H, so that the scale stays
    // exact: a width of 1281 gives 321 columns, drawn 1284 wide, and the surplus falls off the
    // edge.
    p.drawImage(QRectF(0, 0, size.width() / k, size.height() / k), layer);
    p.restore();
}

// The pictures of one design for one picture height, accent and device scale.
struct SpriteSet
{
    // No real picture has this height, so the first matches() fails and the sprites get made.
    double height = -1;
    QRgb accent = 0;
    double scale = 0;
    std::vector<QImage> sprites;

    // Exact comparison of doubles is enough here, because the stored values are copies of earlier
    // arguments and not results of arithmetic.
    bool matches(double h, const QColor &a, double k) const { return height == h && accent == a.rgba() && scale == k; }
    // Stores the new key and drops the old pictures. The caller must push the whole set straight
    // afterwards, since matches() looks only at the key and the painters index sprites without a
    // check.
    void reset(double h, const QColor &a, double k)
    {
        height = h;
        accent = a.rgba();
        scale = k;
        sprites.clear();
    }
};

// Drawn at its own size (no scaling pass); a sub-pixel offset does not show on a soft disc.
void drawDisc(QPainter &p, const QImage &disc, const QPointF &centre, double opacity)
{
    if (opacity <= 0)
        return;
    // Pixels divided by the ratio give logical units, so this is the disc's radius even when its
    // side was limited.
    const double half = disc.width() / disc.devicePixelRatio() / 2;
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setOpacity(opacity);
    p.drawImage(QPointF(centre.x() - half, centre.y() - half), disc);
}

} // namespace

void paintGfxSnow(QPainter &p, const GfxBasicFrame &f)
{
    // Sizes and speeds are written for a 720-line picture and scaled by u. A flake falling at 30
    // units a second moves 45 a second at 1080 lines, the same share of the height.
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope, u = H / 720;
    const double L = H + 20 * u;
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 160; ++i) {
        // The path wraps over the height plus 20 u and is shifted up by 10 u, so the jump from
        // bottom to top happens outside the picture. The random offset spreads the flakes over the
        // whole path from the first frame.
        const double y = std::fmod((75 * rnd(i, 2) + 30) * u * T + rnd(i, 4) * L, L) - 10 * u;
        // Adding the index to the phase keeps neighbouring flakes from swaying in step.
        const double x = rnd(i, 3) * W + 22 * u * std::sin((rnd(i, 5) + 0.5) * T + i);
        const double r = (3.6 * rnd(i, 1) + 1.2) * u;
        p.setBrush(QColor(255, 255, 255, gfxAlpha((140 * rnd(i, 6) + 110) * A)));
        p.drawEllipse(QPointF(x, y), r, r);
    }
}

void paintGfxRain(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope, u = H / 720;
    constexpr int kDrops = 200;
    constexpr int kMaxDropSide = 128;
    p.fillRect(QRectF(0, 0, W, H), QColor(10, 18, 30, gfxAlpha(45 * A)));
    // A drop drifts left by 0.22 H while it falls through the picture. The start positions run 0.3
    // H past the right edge, 216 against a drift of 158 at 720 lines, so the lower right corner
    // gets rain too.
    const double Wp = W + 0.3 * H;
    const double pw = std::max(1.0, 1.3 * u);
    const double k = gfxDeviceScale(p);
    // Each drop's length, slant and alpha follow from its index: its stroke is
    // drawn once per thread and copied, the fade being the copy's opacity.
    thread_local SpriteSet set;
    // Rain takes no colour from the item, so an empty colour stands in the key and a change of
    // accent does not remake the drops.
    if (!set.matches(H, QColor(), k)) {
        set.reset(H, QColor(), k);
        for (int i = 0; i < kDrops; ++i) {
            const double m = (22 * rnd(i, 1) + 16) * u;
            // The stroke leans 0.22 of its length sideways. A pen width is added on every side so
            // that the square caps are not cut off.
            const QSizeF size(0.22 * m + 2 * pw, m + 2 * pw);
            // Limits the sprite's height to kMaxDropSide pixels. The same s becomes the pixel
            // ratio below, so a limited drop is still copied at its full logical size.
            const double s = std::min(k, kMaxDropSide / size.height());
            QImage drop(std::max(1, int(std::ceil(size.width() * s))), std::max(1, int(std::ceil(size.height() * s))),
                        QImage::Format_ARGB32_Premultiplied);
            drop.fill(Qt::transparent);
            QPainter q(&drop);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.scale(s, s);
            q.setPen(QPen(QColor(205, 220, 240, gfxAlpha(90 * rnd(i, 5) + 60)), pw, Qt::SolidLine, Qt::SquareCap,
                          Qt::BevelJoin));
            q.drawLine(QPointF(0.22 * m + pw, pw), QPointF(pw, m + pw));
            q.end();
            drop.setDevicePixelRatio(s);
            set.sprites.push_back(drop);
        }
    }
    if (A <= 0)
        return;
    // The painter may arrive with an opacity of its own, so the fade is multiplied onto it and the
    // old value is set again at the end.
    const double base = p.opacity();
    p.setOpacity(base * A);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (int i = 0; i < kDrops; ++i) {
        const double m = (22 * rnd(i, 1) + 16) * u;
        const double span = 2 * m + H;
        // The top of a drop travels from -m to H + m, which puts it a full length outside the
        // picture at both ends of its path.
        const double y = std::fmod((450 * rnd(i, 2) + 650) * u * T + rnd(i, 3) * span, span) - m;
        // Moving left by 0.22 for each unit of fall makes the path run parallel to the drawn
        // stroke. A negative value keeps its sign in fmod, so a drop that leaves on the left
        // slides out instead of jumping to the right.
        const double x = std::fmod(rnd(i, 4) * Wp - 0.22 * y, Wp);
        // The stroke's upper end sits at (0.22 m + pw, pw) inside the sprite; taking that off
        // places it exactly at (x, y).
        p.drawImage(QPointF(x - 0.22 * m - pw, y - pw), set.sprites[std::size_t(i)]);
    }
    p.setOpacity(base);
}

void paintGfxConfetti(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope, u = H / 720;
    const auto &palette = confettiPalette();
    p.setPen(Qt::NoPen);
    const QTransform base = p.transform();
    // The corners below are mapped through base by hand, so the painter must hold the identity or
    // the transform would be applied twice. It gets base back after the loop.
    p.setTransform(QTransform());
    for (int i = 0; i < 140; ++i) {
        const double w = (9 * rnd(i, 1) + 11) * u;
        const double h = (5 * rnd(i, 2) + 5) * u;
        const double span = 30 * u + H;
        // The margin of 15 u above and below exceeds the half-diagonal of a 20 u by 10 u piece,
        // about 11.2 u, so a turned piece is out of sight when it wraps.
        const double y = std::fmod((120 * rnd(i, 3) + 70) * u * T + rnd(i, 4) * span, span) - 15 * u;
        const double x = rnd(i, 5) * W + 30 * u * std::sin((rnd(i, 6) + 0.8) * T + i);
        double angle = (240 * rnd(i, 7) + 120) * T;
        if (rnd(i, 8) < 0.5)
            angle = -angle;
        QTransform t = base;
        t.translate(x, y);
        t.rotate(angle);
        // Narrowing the width by a cosine makes the flat piece seem to tumble: at 0 it is seen
        // edge-on, and negative values show it mirrored. It applies before the rotation and the
        // move, because Qt runs the last added step first.
        t.scale(std::cos((3 * rnd(i, 9) + 2) * T + i), 1);
        // Pieces 6, 13, 20 and so on wear the accent; the others cycle through the first six
        // palette colours.
        const QColor c = i % 7 == 6 ? f.item->accent : palette[std::size_t(i % 6)];
        // The turned piece as one convex polygon: cheaper than a filled rectangle under a turned transform.
        const QPointF piece[4] = {t.map(QPointF(-w / 2, -h / 2)), t.map(QPointF(w / 2, -h / 2)),
                                  t.map(QPointF(w / 2, h / 2)), t.map(QPointF(-w / 2, h / 2))};
        p.setBrush(gfxWithAlpha(c, 235 * A));
        p.drawConvexPolygon(piece, 4);
    }
    p.setTransform(base);
}

void paintGfxRisingSparkles(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope, u = H / 720;
    constexpr int kSparkles = 90;
    // Plus adds the sparkles to the picture as light. The mode is still set on return; only the
    // opacity is put back.
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    const double L = H + 40 * u;
    const QColor warm = f.item->accent.lighter(140);
    const double k = gfxDeviceScale(p);
    thread_local SpriteSet set;
    // A sparkle's size and colour follow from its index; its twinkle is the copy's opacity.
    if (!set.matches(H, f.item->accent, k)) {
        set.reset(H, f.item->accent, k);
        for (int i = 0; i < kSparkles; ++i) {
            const double s = (7 * rnd(i, 5) + 3) * u;
            const QColor c = i % 3 != 0 ? warm : QColor(255, 250, 235);
            set.sprites.push_back(
                softDisc(2.2 * s, k, gfxWithAlpha(c, 230), 0.25, gfxWithAlpha(c, 110), gfxWithAlpha(c, 0), 128));
        }
    }
    const double base = p.opacity();
    QPen cross(warm, std::max(u, 1.0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    for (int i = 0; i < kSparkles; ++i) {
        const double o = std::fmod((60 * rnd(i, 1) + 25) * u * T + rnd(i, 2) * L, L);
        // o is the distance risen, so y runs from 20 u below the picture to 20 u above it before
        // wrapping.
        const double y = H + 20 * u - o;
        const double x = rnd(i, 3) * W + 15 * u * std::sin(i + 0.7 * T);
        // The twinkle swings between 0 and 1, at a speed and phase of the sparkle's own.
        const double v = 0.5 * std::sin((3 * rnd(i, 4) + 2) * T + 1.7 * i) + 0.5;
        const double s = (7 * rnd(i, 5) + 3) * u;
        drawDisc(p, set.sprites[std::size_t(i)], QPointF(x, y), base * v * A);
        if (i % 5 == 0) {
            const QColor c = i % 3 != 0 ? warm : QColor(255, 250, 235);
            // drawDisc has left the twinkle in the painter's opacity, and the pen's alpha carries
            // it as well. Going back to base keeps the cross from being dimmed twice.
            p.setOpacity(base);
            cross.setColor(gfxWithAlpha(c, 150 * v * A));
            p.setPen(cross);
            p.drawLine(QPointF(x - 3 * s, y), QPointF(x + 3 * s, y));
            p.drawLine(QPointF(x, y - 3 * s), QPointF(x, y + 3 * s));
            p.setPen(Qt::NoPen);
        }
    }
    p.setOpacity(base);
}

void paintGfxLightLeaks(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope;
    const QColor colours[3] = {f.item->accent, QColor(255, 120, 40), QColor(255, 60, 130)};
    paintSoftLayer(p, W, H, QPainter::CompositionMode_Screen, [&](QPainter &q) {
        for (int k = 0; k < 3; ++k) {
            // The sines carry the centres up to 0.12 W and 0.05 H past the edges, so a leak can
            // come in from outside the picture.
            const QPointF c((0.62 * std::sin(2.1 * k + 0.13 * T) + 0.5) * W,
                            (0.55 * std::cos(1.3 * k + 0.1 * T) + 0.5) * H);
            const double r = (0.3 * std::sin(k + 0.2 * T) + 0.6) * H;
            QRadialGradient &g = radial(c, r);
            setStops3(g, 0, gfxWithAlpha(colours[k], 120 * A), 0.5, gfxWithAlpha(colours[k], 45 * A), 1,
                      gfxWithAlpha(colours[k], 0));
            // Outside its radius the gradient is clear, and Screen leaves the picture as it is there.
            const QRectF lit = QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).intersected(QRectF(0, 0, W, H));
            if (!lit.isEmpty())
                q.fillRect(lit, g);
        }
    });
}

void paintGfxOldFilm(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope, u = H / 720;
    // Counts film frames at 24 a second. The random draws take this number instead of the time, so
    // grain and flicker change at film speed whatever the output rate, and a given time paints the
    // same picture again.
    const int fr = int(std::floor(24 * T));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    p.setOpacity(A);
    p.fillRect(QRectF(0, 0, W, H), QColor(255, 222, 175));
    p.restore();
    p.fillRect(QRectF(0, 0, W, H), QColor(0, 0, 0, gfxAlpha(35 * A * gfxRandom(fr, 1))));
    p.setPen(Qt::NoPen);
    const QColor light(255, 255, 255, gfxAlpha(55 * A));
    const QColor dark(0, 0, 0, gfxAlpha(65 * A));
    for (int i = 0; i < 450; ++i) {
        p.setBrush(gfxRandom(i, 3 * fr + 1) < 0.5 ? light : dark);
        const double r = (1.2 * gfxRandom(i, 3 * fr + 2) + 0.6) * u;
        p.drawEllipse(QPointF(gfxRandom(i, 7 * fr) * W, gfxRandom(i, 7 * fr + 5) * H), r, r);
    }
    // Whole division holds the scratches for five film frames, about 208 ms. Each of the two is
    // left out when its draw is below 0.35.
    const int q = fr / 5;
    p.setPen(QPen(QColor(240, 235, 225, gfxAlpha(90 * A)), std::max(1.2 * u, 1.0), Qt::SolidLine, Qt::SquareCap,
                  Qt::BevelJoin));
    for (int k = 0; k < 2; ++k) {
        if (gfxRandom(q, 40 + k) < 0.35)
            continue;
        const double x = gfxRandom(q, 50 + k) * W;
        p.drawLine(QPointF(x, 0), QPointF(x + 20 * u * (gfxRandom(q, 60 + k) - 0.5), H));
    }
    // The blotch stays for three film frames, 125 ms, and shows only when the draw is above 0.8.
    const int q3 = fr / 3;
    if (gfxRandom(q3, 70) > 0.8) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(20, 15, 10, gfxAlpha(150 * A)));
        p.drawEllipse(QPointF(gfxRandom(q3, 71) * W, gfxRandom(q3, 72) * H), (6 * gfxRandom(q3, 73) + 3) * u,
                      (4 * gfxRandom(q3, 74) + 2) * u);
    }
    // At 1280 x 720 the radius is about 808. The corners lie 734 from the middle, 0.91 of the way
    // out, so they darken strongly without reaching the last stop.
    const double reach = 0.55 * std::sqrt(W * W + H * H);
    QRadialGradient &g = radial(QPointF(W / 2, H / 2), reach);
    setStops2(g, QColor(0, 0, 0, 0), QColor(0, 0, 0, gfxAlpha(190 * A)), 0.55);
    // The vignette is clear inside 55 % of its radius: only the ring beyond is filled.
    thread_local QPainterPath ring;
    thread_local QSizeF ringSize;
    if (ringSize != QSizeF(W, H)) {
        ring = QPainterPath();
        // With odd-even filling the ellipse cuts a hole in the rectangle. Parts of the ellipse
        // beyond the top or bottom edge count as filled, but the gradient is clear there.
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRect(QRectF(0, 0, W, H));
        // One unit less than the clear radius, so the ring's inner edge lies where the gradient is
        // still transparent and cannot be seen.
        const double clear = 0.55 * reach - 1;
        ring.addEllipse(QPointF(W / 2, H / 2), clear, clear);
        ringSize = QSizeF(W, H);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(ring);
}

void paintGfxLensFlare(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope;
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    // The source swings between 0.15 and 0.85 of the width and 0.11 and 0.21 of the height.
    const QPointF S((0.7 * (0.5 * std::sin(0.22 * T) + 0.5) + 0.15) * W, (0.05 * std::sin(0.31 * T) + 0.16) * H);
    QRadialGradient &glow = radial(S, 0.4 * H);
    setStops3(glow, 0, QColor(255, 244, 220, gfxAlpha(200 * A)), 0.08, QColor(255, 225, 170, gfxAlpha(120 * A)), 1,
              QColor(255, 200, 120, 0));
    // The fill has to happen here, because glow is the thread's shared gradient and the loop below
    // rewrites it.
    p.fillRect(QRectF(0, 0, W, H), glow);

    thread_local QLinearGradient streak;
    streak.setStart(0, 0);
    streak.setFinalStop(W, 0);
    setStops3(streak, 0, QColor(150, 190, 255, 0), std::clamp(S.x() / W, 0.0, 1.0),
              QColor(200, 220, 255, gfxAlpha(140 * A)), 1, QColor(150, 190, 255, 0));
    p.fillRect(QRectF(0, S.y() - 0.003 * H, W, 0.006 * H), streak);

    const QPointF C(W / 2, H / 2);
    const QColor colours[5] = {f.item->accent, QColor(80, 200, 255), QColor(120, 255, 160), QColor(255, 120, 200),
                               f.item->accent.lighter(130)};
    for (int k = 0; k < 5; ++k) {
        // The spots lie on the line from the source through the picture's middle. The factors are
        // 0.5, 0.92, 1.34, 1.76 and 2.18, where 1 is the middle, so they swing to the other side
        // as the source moves.
        const QPointF at = S + (C - S) * (0.42 * k + 0.5);
        const double r = (0.06 * gfxRandom(k, 9) + 0.025) * H;
        QRadialGradient &g = radial(at, r);
        // The alpha is higher at 0.8 of the radius than at the centre, which gives each spot a
        // bright rim.
        setStops3(g, 0, gfxWithAlpha(colours[k], 30 * A), 0.8, gfxWithAlpha(colours[k], 55 * A), 1,
                  gfxWithAlpha(colours[k], 0));
        p.setBrush(g);
        p.drawEllipse(at, r, r);
    }
}

void paintGfxFog(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope;
    p.fillRect(QRectF(0, 0, W, H), QColor(220, 225, 230, gfxAlpha(22 * A)));
    paintSoftLayer(p, W, H, QPainter::CompositionMode_SourceOver, [&](QPainter &q) {
        q.setPen(Qt::NoPen);
        for (int i = 0; i < 12; ++i) {
            const double R = (0.3 * rnd(i, 1) + 0.35) * H;
            const double span = 2 * R + W;
            // A bank's centre runs from -R to W + R, so it is wholly outside when it jumps back to
            // the left.
            const double x = std::fmod(H * T * (0.04 * rnd(i, 3) + 0.02) + rnd(i, 2) * span, span) - R;
            // Centres stay in the lower part of the picture, from 0.4 H down.
            const double y = (0.6 * rnd(i, 4) + 0.4) * H;
            QRadialGradient &g = radial(QPointF(x, y), R);
            setStops2(g, QColor(235, 238, 242, gfxAlpha(60 * A)), QColor(235, 238, 242, 0));
            q.setBrush(g);
            q.drawEllipse(QPointF(x, y), R, R);
        }
    });
}

void paintGfxBokehLights(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope;
    constexpr int kLights = 34;
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    const double k = gfxDeviceScale(p);
    thread_local SpriteSet set;
    // Each light's size and colour depend on its index alone; its pulse is the copy's opacity.
    if (!set.matches(H, f.item->accent, k)) {
        set.reset(H, f.item->accent, k);
        for (int i = 0; i < kLights; ++i) {
            const double R = (0.08 * rnd(i, 1) + 0.03) * H;
            const QColor c = i % 4 == 0 ? QColor(255, 238, 215) : f.item->accent.lighter(110 + int(50 * rnd(i, 6)));
            set.sprites.push_back(softDisc(R, k, gfxWithAlpha(c, 45), 0.8, gfxWithAlpha(c, 55), gfxWithAlpha(c, 0)));
        }
    }
    const double base = p.opacity();
    for (int i = 0; i < kLights; ++i) {
        // Repeats the radius the sprite was made with; the wrap below needs it to hide the light
        // before it jumps.
        const double R = (0.08 * rnd(i, 1) + 0.03) * H;
        const double span = 2 * R + W;
        const double x = std::fmod(rnd(i, 2) * span + 0.02 * H * T * (2 * rnd(i, 3) + 1), span) - R;
        const double y = rnd(i, 4) * H + 0.02 * H * std::sin(i + 0.7 * T);
        // Swings between 0.2 and 1, so a light dims but does not go out while the envelope is
        // full.
        const double pulse = 0.4 * std::sin((rnd(i, 5) + 0.6) * T + i) + 0.6;
        drawDisc(p, set.sprites[std::size_t(i)], QPointF(x, y), base * pulse * A);
    }
    p.setOpacity(base);
}

void paintGfxFireworks(QPainter &p, const GfxBasicFrame &f)
{
    const double W = f.width, H = f.height, T = f.seconds, A = f.envelope, u = H / 720;
    constexpr double kCycle = 1.7;
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.setPen(Qt::NoPen);
    const auto &palette = confettiPalette();
    const double k = gfxDeviceScale(p);
    thread_local SpriteSet sparks;
    if (!sparks.matches(H, f.item->accent, k)) {
        sparks.reset(H, f.item->accent, k);
        for (int v = 0; v < 7; ++v) {
            const QColor colour = v == 6 ? f.item->accent : palette[std::size_t(v)];
            // Sprites 0 to 5 are the palette and 6 is the accent. The mid of -1 asks for a
            // two-stop disc, so the empty colour is not used.
            sparks.sprites.push_back(softDisc(7 * u, k, colour.lighter(150), -1, QColor(), gfxWithAlpha(colour, 0)));
        }
    }
    for (int b = 0; b < 3; ++b) {
        const double e = T + kCycle * b / 3;
        const double fr = std::fmod(e, kCycle) / kCycle;
        // Gives each burst a number of its own across cycles, which picks its place, colour and
        // angle. With T = 2 and b = 1, e is 2.57, one cycle is complete, and g is 4 with fr at
        // 0.51.
        const int g = b + 3 * int(std::floor(e / kCycle));
        const QPointF C((0.7 * gfxRandom(g, 1) + 0.15) * W, (0.35 * gfxRandom(g, 2) + 0.12) * H);
        const int v = int(7 * gfxRandom(g, 3));
        const QColor colour = v == 6 ? f.item->accent : palette[std::size_t(std::clamp(v, 0, 5))];
        const double F = std::pow(1 - fr, 1.4) * A;
        // Grows with the square of the time like a fall, reaching 0.12 H at the end of the cycle.
        const double drop = 0.12 * H * fr * fr;
        const double s1 = 1 - std::min(1.4 * fr, 1.0);
        // A cubic ease-out that is complete at fr = 1 / 1.4, about 1.2 s into the cycle; from then
        // on the sparks only sink and fade.
        const double spread = 1 - s1 * s1 * s1;
        const double a0 = gfxRandom(g, 4);
        // One spark picture per colour (the six of the palette and the accent); the fade is its opacity.
        const QImage &spark = sparks.sprites[std::size_t(v == 6 ? 6 : std::clamp(v, 0, 5))];
        const double base = p.opacity();
        for (int s = 0; s < 52; ++s) {
            const double angle = a0 + 2 * kPi * s / 52;
            // The length depends on both spark and burst, so the outline is ragged and differs
            // from burst to burst.
            const double d = spread * (0.35 * gfxRandom(s, g) + 0.65) * 0.3 * H;
            const QPointF at(C.x() + d * std::cos(angle), C.y() + d * std::sin(angle) + drop);
            drawDisc(p, spark, at, base * std::min(F, 1.0));
        }
        // Put back before the flash, which carries its own fade in its alpha and must not inherit
        // the sparks' opacity.
        p.setOpacity(base);
        // The flash lasts 12 % of the cycle, about 204 ms, and fades evenly to nothing.
        if (fr < 0.12) {
            QRadialGradient &flash = radial(C, 0.12 * H);
            setStops2(flash, QColor(255, 250, 230, gfxAlpha(200 * A * (1 - fr / 0.12))), QColor(255, 250, 230, 0));
            p.setBrush(flash);
            p.drawEllipse(C, 0.12 * H, 0.12 * H);
        }
    }
}

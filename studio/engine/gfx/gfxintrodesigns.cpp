/*
 * Draws seven title cards from an item's two texts, two colours and style number. paintIntroDesign
 * picks a function by design number, and that function works out the whole frame from timeMs and
 * exitProgress; only the iris disc is kept between frames. Shapes are painted first and texts over
 * them, under an opacity multiplied into what the painter already has. Sizes are fractions of the
 * picture's width and height, so a card scales with the output. The lowered opacity, and in iris
 * the clip, are still set on return, so later drawing with the same painter inherits them unless
 * the caller restores its state.
 */
#include "studio/engine/gfx/gfxrenderer.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxdrawing.h"
#include "studio/engine/gfx/gfxlayer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <array>
#include <cmath>

// Full-picture title cards: an entrance of about a second, then a gentle
// motion or stillness until the exit runs every reveal back.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCentre = Qt::AlignCenter | Qt::TextSingleLine;

QColor withAlpha(QColor c, int alpha)
{
    // Clamped first because QColor takes only 0 to 255, while callers may pass a computed value.
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

QColor towardWhite(const QColor &c, double f)
{
    // The white end takes the alpha of c, so a translucent colour is not pulled toward opaque.
    return mixColor(c, QColor(255, 255, 255, c.alpha()), f);
}

// The exit factor every reveal carries.
double exitFactor(const GfxPaintContext &c)
{
    // Cubed so that the exit starts slowly and speeds up: halfway through, at 0.5, the factor is
    // only 0.125.
    const double x = clamp01(c.exitProgress);
    return x * x * x;
}

void shutter(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &panel = c.item->color2;
    // The band is 0.30, 0.33 or 0.36 H high, by style modulo 3.
    const double g = (0.3 + 0.03 * (c.style % 3)) * H;
    const double y1 = H / 2 - g / 2;
    // The part of the way still to go: 1 puts both halves outside the picture, 0 brings them
    // together as one band.
    const double o = 1 - c.reveal(0, 650);
    const QColor light = towardWhite(panel, 0.08);
    // Odd styles close from the sides: at o = 1 the left half spans -W/2 to 0 and the right half
    // starts at W. Even styles close from above and below: the upper half then starts at -g/2,
    // just above the picture.
    if (c.style % 2) {
        p.fillRect(QRectF(-W / 2 * o, y1, W / 2, g), panel);
        p.fillRect(QRectF(W / 2 + W / 2 * o, y1, W / 2, g), light);
    } else {
        p.fillRect(QRectF(0, y1 - (g / 2 + y1) * o, W, g / 2), panel);
        p.fillRect(QRectF(0, y1 + g / 2 + (H - y1) * o, W, g / 2), light);
    }
    const double v = c.reveal(550, 500);
    // The accent line grows both ways from the middle: at v = 0.5 it runs from W/4 to 3W/4. It
    // starts at 550 ms, before the halves have met at 650.
    p.fillRect(QRectF(W / 2 - W / 2 * v, H / 2 - 0.003 * H, v * W, 0.006 * H), c.item->accent);
    const double w = c.reveal(650, 450);
    p.setOpacity(p.opacity() * w);
    const QString &title = c.item->text1;
    p.save();
    // The title starts 0.3 g too low and the clip ends at the middle line, so it seems to rise
    // from behind that line. Intersecting keeps a clip the caller has set.
    p.setClipRect(QRectF(0, y1, W, g / 2), Qt::IntersectClip);
    drawTextIn(p, QRectF(0, y1 + 0.04 * g + (1 - w) * 0.3 * g, W, g / 2), kCentre, title,
               fitFontToWidth(gfxFont(0.34 * g, 4, true), title, 0.8 * W), Qt::white);
    p.restore();
    const QString &subtitle = c.item->text2;
    drawTextIn(p, QRectF(0, H / 2 + 0.04 * g, W, 0.4 * g), kCentre, subtitle,
               fitFontToWidth(gfxFont(0.13 * g, 0, false), subtitle, 0.7 * W), c.item->accent);
}

void burst(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    // A ray needs half the diagonal to reach a corner; 0.6 of it goes a fifth beyond, so corners
    // stay covered while the rays turn.
    const double L = 0.6 * std::hypot(W, H) * c.reveal(0, 600);
    // Even for any whole style number, so the two alternating colours also differ where the last
    // ray meets the first.
    const int n = 4 * c.style + 14;
    p.save();
    p.translate(W / 2, H / 2);
    // 0.018 degrees per millisecond is a full turn in 20 seconds; odd styles turn the other way.
    p.rotate((c.style % 2 ? -0.018 : 0.018) * c.timeMs);
    p.setPen(Qt::NoPen);
    // Antialiasing long soft-edged rays costs ten times their plain fill and shows nothing at alpha 200 fading out.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (L > 0) {
        const QColor light = towardWhite(A, 0.4);
        for (int i = 0; i < n; ++i) {
            const QColor ray = i % 2 ? A : light;
            QRadialGradient g(QPointF(0, 0), L);
            g.setColorAt(0, withAlpha(ray, 200));
            g.setColorAt(1, withAlpha(ray, 0));
            p.setBrush(g);
            const double a0 = 2 * kPi * i / n;
            // A ray fills half of its step and leaves the other half open. With 14 rays the step
            // is about 25.7 degrees and the ray about 12.9.
            const double a1 = 2 * kPi * (i + 0.5) / n;
            const QPointF tri[3] = {QPointF(0, 0), L * QPointF(std::cos(a0), std::sin(a0)),
                                    L * QPointF(std::cos(a1), std::sin(a1))};
            p.drawConvexPolygon(tri, 3);
        }
    }
    // Ends the rotation and brings back the caller's antialiasing, which the disc's edge and the
    // text need.
    p.restore();
    // Disc, ring and title share one scale about the picture's centre. It runs from 150 to 700 ms,
    // swings a little past full size and settles; the exit factor shrinks it again.
    const double k = easeOutBack((c.timeMs - 150) / 550) * (1 - exitFactor(c));
    const double m = 0.2 * H;
    p.save();
    p.translate(W / 2, H / 2);
    p.scale(k, k);
    p.setPen(Qt::NoPen);
    p.setBrush(c.item->color2);
    p.drawEllipse(QPointF(0, 0), m, m);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(A, 0.008 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.drawEllipse(QPointF(0, 0), 0.93 * m, 0.93 * m);
    p.setPen(Qt::NoPen);
    const QString &title = c.item->text1;
    // The fit is to the picture and not to the disc: at 16:9, 0.62 W is about 1.1 H while the disc
    // is 0.4 H across. A long title therefore runs over the rays, where the shadow keeps it
    // readable.
    drawShadowedText(p, QRectF(-W / 2, -m, W, 2 * m), kCentre, title,
                     fitFontToWidth(gfxFont(0.11 * H, 4, true), title, 0.62 * W), Qt::white, 0.004 * H);
    p.restore();
    const QString &subtitle = c.item->text2;
    // Without this an empty subtitle would still draw a pill, made of its padding alone.
    if (subtitle.isEmpty())
        return;
    const double u = c.reveal(600, 400);
    const QFont font = fitFontToWidth(gfxFont(0.034 * H, 0, true), subtitle, 0.6 * W);
    // Measured with the fitted font, so the fit must come first. The padding adds 0.03 H at either
    // end.
    const double pw = QFontMetricsF(font).horizontalAdvance(subtitle) + 0.06 * H;
    QRectF box(W / 2 - pw / 2, H / 2 + m + 0.03 * H, pw, 0.058 * H);
    p.setOpacity(p.opacity() * u);
    // The pill rises 0.03 H into place as it fades in; the text follows because it is drawn in the
    // same box.
    box.translate(0, (1 - u) * 0.03 * H);
    p.setPen(Qt::NoPen);
    p.setBrush(A);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    drawTextIn(p, box, kCentre, subtitle, font, gfxTextOn(A));
}

void slice(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const double lambda = c.style % 2 ? -1 : 1;
    const double m = 0.08 * H;
    // A bar is wider than the picture by m at both ends. The slant u is only half of m, which
    // keeps the sloping ends out of sight at rest.
    const double o = W + 2 * m;
    const double u = 0.5 * m * lambda;
    const double X = exitFactor(c);
    struct Bar
    {
        double top, height, delay;
        QColor color;
    };
    const QColor third = towardWhite(A, c.style >= 3 ? 0.5 : 0.15);
    const std::array<Bar, 3> bars = {
        {{0.36 * H, 0.03 * H, 0, A}, {0.395 * H, 0.15 * H, 90, c.item->color2}, {0.55 * H, 0.07 * H, 180, third}}};
    p.setPen(Qt::NoPen);
    for (const Bar &bar : bars) {
        const double q = clamp01((c.timeMs - bar.delay) / 520);
        const double a = (1 - q) * (1 - q) * (1 - q);
        // Bars cross in one direction. With lambda 1, a = 1 puts the bar's right end at -m, left
        // of the picture; at rest x is -m; X = 1 moves it to W + m, past the right edge. Lambda -1
        // mirrors this.
        const double x = (X - a) * o * lambda - m;
        p.setBrush(bar.color);
        p.drawPolygon(slantedRect(QRectF(x, bar.top, o, bar.height), u));
    }
    const double v = c.reveal(380, 420);
    p.setOpacity(p.opacity() * v);
    // Title and subtitle take opposite signs of b, so they slide in from two sides, meet at b = 0
    // and part again on exit.
    const double b = X * 0.3 * W * lambda + (1 - v) * 0.05 * W * lambda;
    const QString &title = c.item->text1;
    drawTextIn(p, QRectF(b, 0.395 * H, W, 0.15 * H), kCentre, title,
               fitFontToWidth(gfxFont(0.1 * H, c.style == 2 ? 1 : 4, true), title, 0.8 * W), Qt::white);
    const QString &subtitle = c.item->text2;
    // This text lies on the third bar, whose lightness depends on the style, so its colour is
    // chosen from that bar and not from the accent.
    drawTextIn(p, QRectF(-b, 0.55 * H, W, 0.07 * H), kCentre, subtitle,
               fitFontToWidth(gfxFont(0.036 * H, 0, true), subtitle, 0.7 * W), gfxTextOn(third));
}

void iris(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QColor &A = c.item->accent;
    const double X = exitFactor(c);
    // The radius rests at 0.3 H. The opening overshoots it slightly, and the exit brings it to
    // zero.
    const double l = (1 - X) * easeOutBack(c.timeMs / 650) * 0.3 * H;
    if (l <= 0)
        return; // shrunk to nothing: no dot of the outline either
    const QPointF centre(W / 2, H / 2);
    p.setBrush(Qt::NoBrush);
    const double fadeIn = easeOutCubic(c.timeMs / 600);
    for (int i = 0; i < 3; ++i) {
        // Three ripples a third of a cycle apart, each lasting 1600 ms. For i = 0 at 800 ms phi is
        // 0.5: the radius is 1.45 l and, with the fade-in complete, alpha is 75.
        const double phi = std::fmod(i / 3.0 + c.timeMs / 1600, 1.0);
        // Two exit terms make the ripples fade sooner than the disc shrinks: at exitProgress 0.5
        // they keep 0.875 * 0.5, about 44 percent, while the radius keeps 87.5.
        const int alpha = int(std::lround(fadeIn * (1 - X) * (1 - phi) * 150 * (1 - clamp01(c.exitProgress))));
        p.setPen(QPen(withAlpha(A, alpha), 0.004 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawEllipse(centre, (1 + 0.9 * phi) * l, (1 + 0.9 * phi) * l);
    }
    // The disc holds still once it has opened: kept per thread while its radius stays.
    thread_local GfxLayer discLayer;
    // Half of the 0.01 H outline lies outside the radius; two more units leave room for its soft
    // edge, which the layer's bounds would otherwise cut.
    const double rim = 0.005 * H + 2;
    updateGfxLayer(discLayer, qHashMulti(0, l, H, A.rgba(), c.item->color2.rgba()),
                   QRectF(centre.x() - l - rim, centre.y() - l - rim, 2 * (l + rim), 2 * (l + rim)), gfxDeviceScale(p),
                   [&](QPainter &q) {
                       // Keeps the gradient's radius at one or more while the disc is tiny.
                       QRadialGradient disc(centre, std::max(l, 1.0));
                       disc.setColorAt(0, towardWhite(c.item->color2, 0.12));
                       disc.setColorAt(1, c.item->color2);
                       q.setBrush(disc);
                       q.setPen(QPen(A, 0.01 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
                       q.drawEllipse(centre, l, l);
                   });
    drawGfxLayer(p, discLayer);
    if (l < 0.05 * H)
        return;
    // The texts fit inside 0.29 H of the centre: a wider disc cannot cut them, and a path clip
    // would send every glyph through a mask.
    if (l < 0.29 * H) {
        // At rest l is 0.3 H, so the clip works only during opening and closing; on exit it
        // returns once exitProgress passes about 0.32.
        QPainterPath clip;
        clip.addEllipse(centre, l, l);
        p.setClipPath(clip, Qt::IntersectClip);
    }
    p.setOpacity(p.opacity() * c.reveal(400, 450));
    const QString &title = c.item->text1;
    // Fitted to a share of H, not W, because the disc's size follows the height.
    drawTextIn(p, QRectF(0, H / 2 - 0.1 * H, W, 0.13 * H), kCentre, title,
               fitFontToWidth(gfxFont(0.085 * H, c.style % 2 ? 1 : 4, true), title, 0.54 * H), Qt::white);
    const QString &subtitle = c.item->text2;
    drawTextIn(p, QRectF(0, H / 2 + 0.03 * H, W, 0.07 * H), kCentre, subtitle,
               fitFontToWidth(gfxFont(0.032 * H, 0, false), subtitle, 0.48 * H), A);
}

void tiles(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const QRectF A(0.08 * W, 0.32 * H, 0.84 * W, 0.36 * H);
    const double tw = A.width() / 10;
    const double th = A.height() / 4;
    const bool both = c.style >= 3;
    for (int j = 0; j < 4; ++j)
        for (int col = 0; col < 10; ++col) {
            // Start order along diagonals, 0 to 12, from the top left or, in odd styles, the top
            // right. The last tile starts at 420 ms and is full at 800.
            const int q = c.style % 2 ? j + 9 - col : j + col;
            const double grow = clamp01((c.timeMs - 35 * q) / 380);
            // The exit order does not use q: tiles leave from the top left in all styles.
            const double z = clamp01(1.4 * c.exitProgress - 0.04 * (j + col));
            const double h = (1 - std::pow(1 - grow, 3)) * (1 - z * z * z);
            if (h <= 0)
                continue;
            // Every fifth diagonal is mostly accent. The other tiles vary by a value keyed on tile
            // and style, not on time; j + 7 * col differs for all 40 tiles.
            const double shade = (j + col) % 5 == 0 ? 0.85 : 0.25 * gfxRandom(j + 7 * col, c.style) + 0.15;
            const double cx = A.x() + (col + 0.5) * tw;
            const double cy = A.y() + (j + 0.5) * th;
            const double w = both ? tw * h : tw;
            // The extra half unit overlaps the neighbouring tile, so fractional edges leave no
            // thin gaps.
            p.fillRect(QRectF(cx - w / 2, cy - th * h / 2, w + 0.5, th * h + 0.5),
                       mixColor(c.item->color2, c.item->accent, shade));
        }
    p.setOpacity(p.opacity() * c.reveal(500, 400));
    const QString &title = c.item->text1;
    drawShadowedText(p, QRectF(A.x(), A.y(), A.width(), 0.7 * A.height()), kCentre, title,
                     fitFontToWidth(gfxFont(0.12 * H, 4, true), title, 0.9 * A.width()), Qt::white, 0.005 * H);
    const QString &subtitle = c.item->text2;
    drawTextIn(p, QRectF(A.x(), A.y() + 0.62 * A.height(), A.width(), 0.3 * A.height()), kCentre, subtitle,
               fitFontToWidth(gfxFont(0.036 * H, 0, true), subtitle, 0.8 * A.width()),
               towardWhite(c.item->accent, 0.3));
}

void typewriter(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double band = 0.24 * H;
    const double y1 = H / 2 - band / 2;
    const double d = c.reveal(0, 450);
    p.fillRect(QRectF(W / 2 - W / 2 * d, y1, W * d, band), withAlpha(c.item->color2, 232));
    const QString &title = c.item->text1;
    const QFont font = fitFontToWidth(gfxFont(0.42 * band, c.style % 2 ? 1 : 4, true), title, 0.82 * W);
    const QFontMetricsF metrics(font);
    const double e = metrics.horizontalAdvance(title);
    const double x0 = W / 2 - e / 2;
    // Centres the capitals, not the full line height, slightly above the band's middle, which
    // leaves its lower part to the subtitle.
    const double yb = metrics.capHeight() / 2 + y1 + band / 2 - 0.05 * band;
    const double X = exitFactor(c);
    p.setFont(font);
    double x = x0;
    const int n = int(title.size());
    for (int i = 0; i < n; ++i) {
        const QString ch(title.at(i));
        // Letters start 60 ms apart from 250 ms on, and each drops for 380 ms.
        const double q = clamp01((c.timeMs - (250 + 60 * i)) / 380);
        // Doubling q makes a letter opaque halfway through its drop.
        const int alpha = std::clamp(int(std::lround((1 - X) * clamp01(2 * q) * 255)), 0, 255);
        if (alpha > 0) {
            p.setPen(QColor(255, 255, 255, alpha));
            p.drawText(QPointF(x, yb - 0.08 * H * (1 - easeOutBack(q))), ch);
        }
        // Advances for invisible letters too, so a letter lands at its final place whatever has
        // appeared before it.
        x += metrics.horizontalAdvance(ch);
    }
    // Timed by the title's length: ten letters give 900 ms, 110 ms after the last letter has
    // started at 790.
    const double u = c.reveal(60.0 * (n + 5), 450);
    p.fillRect(QRectF(x0, yb + metrics.descent() + 0.008 * H, u * e, 0.008 * H), c.item->accent);
    p.setOpacity(p.opacity() * u);
    const QString &subtitle = c.item->text2;
    drawTextIn(p, QRectF(0, y1 + 0.78 * band, W, 0.2 * band), kCentre, subtitle,
               fitFontToWidth(gfxFont(0.13 * band, 0, false), subtitle, 0.7 * W), QColor(220, 224, 232));
}

void wave(const GfxPaintContext &c)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const std::array<QColor, 3> layers = {withAlpha(c.item->accent, 150),
                                          withAlpha(towardWhite(c.item->color2, 0.15), 220),
                                          withAlpha(c.item->color2, 245)};
    const double a = 0.025 * H;
    const double X = exitFactor(c);
    const double direction = c.style % 2 ? -1 : 1;
    const int halfWaves = c.style % 3 + 2;
    p.setPen(Qt::NoPen);
    // Painted back to front. The resting levels are 0.52, 0.60 and 0.68 H, so each later, more
    // opaque layer leaves a strip of the one behind it visible.
    for (int k = 0; k < 3; ++k) {
        const double rho = easeOutCubic((c.timeMs - 120 * k) / 650) * (1 - X);
        // Deeper layers move more slowly and start k radians apart, so the crests do not run in
        // step.
        const double phi = c.timeMs / (700 + 250 * k) * direction + k;
        QPainterPath path(QPointF(0, H));
        // 48 segments for at most four half waves: 12 or more for each, enough to look smooth. The
        // path starts and ends on the bottom edge, so closing it fills the water below.
        for (int i = 0; i <= 48; ++i) {
            const double x = i * W / 48;
            path.lineTo(x,
                        (1 + 0.3 * k) * a * std::sin(kPi * halfWaves * x / W + phi)
                            + (1.02 - rho * (0.5 - 0.08 * k)) * H);
        }
        path.lineTo(W, H);
        path.closeSubpath();
        p.fillPath(path, layers[std::size_t(k)]);
    }
    const double f = c.reveal(550, 450);
    p.setOpacity(p.opacity() * f);
    const QString &title = c.item->text1;
    drawShadowedText(p, QRectF(0, 0.6 * H + (1 - f) * 0.04 * H, W, 0.14 * H), kCentre, title,
                     fitFontToWidth(gfxFont(0.1 * H, 4, true), title, 0.8 * W), Qt::white, 0.004 * H);
    const QString &subtitle = c.item->text2;
    drawTextIn(p, QRectF(0, 0.74 * H, W, 0.07 * H), kCentre, subtitle,
               fitFontToWidth(gfxFont(0.036 * H, 0, false), subtitle, 0.7 * W), towardWhite(c.item->accent, 0.35));
}

using Intro = void (*)(const GfxPaintContext &);
// The position is the design number: inserting or reordering entries changes which card an
// existing number draws.
constexpr std::array<Intro, 7> kIntros = {shutter, burst, slice, iris, tiles, typewriter, wave};

} // namespace

void GfxPaintContext::paintIntroDesign() const
{
    // An out-of-range design falls back to the nearest entry: -1 draws shutter, 9 draws wave.
    kIntros[std::size_t(std::clamp(design, 0, int(kIntros.size()) - 1))](*this);
}

/*
 * Lays tints, gradients, noise, bars and text over a finished picture. Four entry points at the
 * end each turn the context's style into an index in a table of functions with one signature, and
 * call that function with the envelope E. The overlay is computed afresh from the context's time,
 * size and accent colour, and the noise takes its arguments from numbered time steps, so there is
 * no animation state to advance between frames. The one thing kept between calls is the per-thread
 * glow image of neonBorder. E scales the strength of the effects, except in cinemaBars, which
 * moves by time and exit progress instead.
 */
#include "studio/engine/gfx/gfxeffects.h"
#include "studio/engine/gfx/gfxlayer.h"

#include "studio/engine/gfx/easing.h"
#include "studio/engine/gfx/gfxrenderer.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <array>

// Colour looks, screen artefacts, frames and lens effects over the whole picture.

using namespace gfxfx;

namespace {

// The screen effects divide the time by this, so their noise arguments change 20 times a second
// and the pattern holds still in between.
constexpr double kScreenStepMs = 50;
constexpr double kNoirGrainMs = 42;
constexpr double kFilmGrainMs = 40;
constexpr double kBurstPeriodMs = 1700;
constexpr double kBurstMs = 320;
constexpr double kCinemaAspect = 2.39;

QRectF picture(const GfxPaintContext &c)
{
    return QRectF(0, 0, c.width, c.height);
}

// Two is the least width, not a limit: 7 gives 07 and 123 stays 123.
QString twoDigits(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

void warmSunset(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, QColor(255, 140, 40, alphaInt(90 * E)));
    sky.setColorAt(0.5, QColor(255, 120, 60, alphaInt(25 * E)));
    sky.setColorAt(1, QColor(120, 40, 80, alphaInt(70 * E)));
    p.fillRect(picture(c), sky);
    // The centre drifts between 0.72 and 0.78 of the width, one swing in about 21 seconds. Past
    // the radius the last stop carries on at alpha 0, so filling the whole picture leaves the rest
    // untouched.
    QRadialGradient sun(QPointF((0.03 * std::sin(0.3 * T) + 0.75) * W, 0.15 * H), 0.6 * H);
    sun.setColorAt(0, QColor(255, 210, 140, alphaInt(90 * E)));
    sun.setColorAt(1, QColor(255, 210, 140, 0));
    p.fillRect(picture(c), sun);
}

void tealOrange(const GfxPaintContext &c, double E)
{
    QLinearGradient g(0, 0, c.width, c.height);
    g.setColorAt(0, QColor(0, 140, 150, alphaInt(70 * E)));
    // Qt blends gradient stops premultiplied by default, so a transparent black middle fades the
    // two tints out without darkening them.
    g.setColorAt(0.5, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(255, 140, 50, alphaInt(70 * E)));
    c.painter->fillRect(picture(c), g);
}

void dreamHaze(const GfxPaintContext &c, double E)
{
    const double T = c.timeMs / 1000;
    QRadialGradient g(QPointF(c.width / 2, c.height / 2), 0.7 * c.width);
    // The centre breathes while the rim stays fixed: the sine factor runs from 0.6 to 1, which at
    // full envelope gives an alpha of 33 to 55 against a steady 90 at the edge.
    g.setColorAt(0, QColor(255, 255, 255, alphaInt((0.2 * std::sin(0.9 * T) + 0.8) * 55 * E)));
    g.setColorAt(0.5, QColor(255, 240, 250, alphaInt(10 * E)));
    g.setColorAt(1, QColor(255, 230, 245, alphaInt(90 * E)));
    c.painter->fillRect(picture(c), g);
}

void noir(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    p.fillRect(picture(c), QColor(30, 30, 34, alphaInt(70 * E)));
    QRadialGradient v(QPointF(W / 2, H / 2), 0.65 * W);
    // No darkening up to 0.45 of the radius, about 0.29 of the width from the centre; from there
    // it deepens to the outer stop.
    v.setColorAt(0.45, QColor(0, 0, 0, 0));
    v.setColorAt(1, QColor(0, 0, 0, alphaInt(230 * E)));
    p.fillRect(picture(c), v);
    const int N = int(c.timeMs / kNoirGrainMs);
    const double side = 0.002 * H;
    for (int i = 0; i < 260; ++i)
        p.fillRect(QRectF(r(i, N) * W, r(i, N + 1) * H, side, side),
                   QColor(255, 255, 255, alphaInt(r(i, N + 9) * 28 * E)));
}

void accentGlow(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const double pulse = 0.35 * std::sin(1.4 * T) + 0.65;
    const double g = 0.22 * H;
    // The pulse runs from 0.3 to 1, so the alpha at the border swings between 36 and 120 at full
    // envelope. The accent's own alpha is replaced, not multiplied.
    const QColor edge = withAlpha(c.item->accent, alphaRound(120 * pulse * E));
    const QColor clear = withAlpha(c.item->accent, 0);
    // Fades from the border at the first point to nothing at the second. The bands overlap in the
    // corners, which therefore glow more strongly than the sides.
    auto band = [&](const QPointF &from, const QPointF &to, const QRectF &rect) {
        QLinearGradient lg(from, to);
        lg.setColorAt(0, edge);
        lg.setColorAt(1, clear);
        p.fillRect(rect, lg);
    };
    band(QPointF(0, 0), QPointF(0, g), QRectF(0, 0, W, g));
    band(QPointF(0, H), QPointF(0, H - g), QRectF(0, H - g, W, g));
    band(QPointF(0, 0), QPointF(g, 0), QRectF(0, 0, g, H));
    band(QPointF(W, 0), QPointF(W - g, 0), QRectF(W - g, 0, g, H));
}

void scanlines(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    // Line spacing follows the height, 4 units at 1080, and stops shrinking at 3 so that the dark
    // 40 percent of a line does not get too thin in small pictures.
    const double l = std::max(H / 270, 3.0);
    const QColor line(0, 0, 0, alphaInt(55 * E));
    for (double y = 0; y < H; y += l)
        p.fillRect(QRectF(0, y, W, 0.4 * l), line);
    const double h = 0.06 * H;
    // The centre of the bright band runs from 0.1 H above the picture to 0.1 H below it in 4.8
    // seconds. With a half height of 0.06 H it is out of sight when it jumps back.
    const double k = std::fmod(0.25 * T, 1.2) * H - 0.1 * H;
    QLinearGradient band(0, k - h, 0, k + h);
    band.setColorAt(0, QColor(255, 255, 255, 0));
    band.setColorAt(0.5, QColor(255, 255, 255, alphaInt(28 * E)));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, k - h, W, 0.12 * H), band);
}

void tapeTracking(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const int e = int(c.timeMs / kScreenStepMs);
    const double h = 0.06 * H;
    // The noise band climbs from the bottom edge to 0.3 H above the top in about 7.2 seconds, so
    // the picture is free of it for a moment before the next pass.
    const double y0 = H - std::fmod(0.18 * T, 1.3) * H;
    for (int i = 0; i < 70; ++i)
        p.fillRect(QRectF(0.6 * W * r(i, e + 3), y0 + (r(i, e) - 0.5) * 0.08 * H, (0.5 * r(i, e + 4) + 0.1) * W,
                          0.003 * H),
                   QColor(255, 255, 255, alphaInt(r(i, e + 5) * 110 * E)));
    p.fillRect(QRectF(0, y0 - 0.02 * H, W, 0.04 * H), QColor(255, 255, 255, alphaInt(18 * E)));
    // The text ink is opaque, so it fades through the painter's opacity. This has to follow the
    // fills above, whose alpha already contains E; set earlier, it would apply E to them twice.
    // The opacity is not put back here.
    p.setOpacity(p.opacity() * E);
    const QFont font = gfxFont(0.04 * H, 3, true);
    const QColor ink(240, 240, 240);
    const int left = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    const int right = Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine;
    drawTextIn(p, QRectF(0.05 * W, h, 0.4 * W, h), left, QStringLiteral("\u25B6 PLAY"), font, ink);
    const qint64 s = qint64(c.timeMs / 1000);
    // Hours are not padded: 3725 seconds read 1:02:05.
    drawTextIn(p, QRectF(0.55 * W, 0.86 * H, 0.4 * W, h), right,
               QStringLiteral("%1:%2:%3").arg(s / 3600).arg(twoDigits(s / 60 % 60), twoDigits(s % 60)), font, ink);
}

// Bursts of displaced slices or blocks, 320 ms of every 1700 ms.
void glitch(const GfxPaintContext &c, double E, bool blocks)
{
    // A period opens with its burst, so the effect shows at time 0 and is then silent for 1380 ms.
    if (std::fmod(c.timeMs, kBurstPeriodMs) > kBurstMs)
        return;
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const int e = int(c.timeMs / kScreenStepMs);
    // The number of the burst goes into the noise arguments beside the 50 ms step, which varies
    // the layout from one burst to the next.
    const int b = int(c.timeMs / kBurstPeriodMs);
    const std::array<QColor, 3> colours = {QColor(255, 0, 90), QColor(0, 230, 255), c.item->accent};
    const int alpha = alphaRound((blocks ? 150 : 70) * E);
    const int count = blocks ? 26 : 9;
    for (int i = 0; i < count; ++i) {
        // Blocks are 0.02 to 0.07 H high and one to four times as wide as high. Slices span the
        // full width and shift by up to 3 percent of it to either side, leaving a narrow gap at
        // one edge. Both are plain coloured rectangles; the picture beneath is neither read nor
        // moved.
        double bh, x, w;
        if (blocks) {
            bh = (0.05 * r(i, e) + 0.02) * H;
            x = r(i, e + 3) * W;
            w = (3 * r(i, e + 2) + 1) * bh;
        } else {
            bh = (0.05 * r(i, e + b) + 0.01) * H;
            x = (r(i, e + 1) - 0.5) * 0.06 * W;
            w = W;
        }
        p.fillRect(QRectF(x, r(i, e + 7 * b) * H, w, bh), withAlpha(colours[std::size_t(i % 3)], alpha));
    }
}

void colourGlitch(const GfxPaintContext &c, double E)
{
    glitch(c, E, false);
}

void digitalBlocks(const GfxPaintContext &c, double E)
{
    glitch(c, E, true);
}

void interlaceFlicker(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double T = c.timeMs / 1000;
    const int e = int(c.timeMs / kScreenStepMs);
    const double f = std::max(H / 360, 2.0);
    const QColor row(0, 0, 0, alphaInt(38 * E));
    // Odd steps start one row lower, so the dark rows and the free rows change places every 50 ms.
    // At a height of 1080 a row is 3 units.
    for (double y = e % 2 ? f : 0; y < H; y += 2 * f)
        p.fillRect(QRectF(0, y, W, f), row);
    p.fillRect(QRectF(0, std::fmod(0.5 * T, 1.0) * H, W, 0.05 * H), QColor(0, 0, 0, alphaInt(40 * E)));
    p.fillRect(picture(c), QColor(255, 255, 255, e % 2 ? alphaInt(8 * E) : 0));
}

void viewfinder(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double m = 0.06 * H;
    const double g = 0.05 * H;
    const double k = 0.025 * H;
    const double arm = 0.08 * H;
    p.setPen(QPen(QColor(255, 255, 255, alphaRound(220 * E)), 0.004 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The order matters: the loop takes odd indices as the right side and the first two as the
    // top, and from that picks the signs that point the arms inward.
    const std::array<QPointF, 4> corners = {QPointF(m, m), QPointF(W - m, m), QPointF(m, H - m), QPointF(W - m, H - m)};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const double sx = i % 2 ? -1 : 1;
        const double sy = i < 2 ? 1 : -1;
        p.drawLine(corners[i], corners[i] + QPointF(sx * arm, 0));
        p.drawLine(corners[i], corners[i] + QPointF(0, sy * arm));
    }
    p.drawLine(QPointF(W / 2 - 0.02 * H, H / 2), QPointF(W / 2 + 0.02 * H, H / 2));
    p.drawLine(QPointF(W / 2, H / 2 - 0.02 * H), QPointF(W / 2, H / 2 + 0.02 * H));
    // Without this the dot would be outlined with the white pen of the corner marks.
    p.setPen(Qt::NoPen);
    // The dot is bright for the first 600 ms of each second and dim for the other 400.
    p.setBrush(QColor(230, 30, 40, alphaInt((std::fmod(c.timeMs, 1000.0) < 600 ? 255 : 60) * E)));
    p.drawEllipse(QPointF(m + 0.04 * H, m + g), 0.014 * H, 0.014 * H);
    p.setOpacity(p.opacity() * E);
    const QFont font = gfxFont(0.032 * H, 3, true);
    drawTextIn(p, QRectF(m + 0.07 * H, m + k, 0.2 * W, g), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QStringLiteral("REC"), font, Qt::white);
    const qint64 s = qint64(c.timeMs / 1000);
    // The last field counts 40 ms frames from 0 to 24. A time of 3725480 ms gives 01:02:05:12, as
    // the remaining 480 ms are 12 frames.
    const QString code =
        QStringLiteral("%1:%2:%3:%4")
            .arg(twoDigits(s / 3600), twoDigits(s / 60 % 60), twoDigits(s % 60), twoDigits(qint64(c.timeMs / 40) % 25));
    drawTextIn(p, QRectF(W / 2, m + k, W / 2 - m - 0.04 * H, g), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               code, font, Qt::white);
}

void neonBorder(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double o = std::sin(2.2 * c.timeMs / 1000);
    const double k = 0.025 * H;
    const QRectF R(k, k, W - 0.05 * H, H - 0.05 * H);
    // The six wide strokes stay put while the pulse changes their strength: drawn once per thread at full
    // strength, then laid over with the pulse as opacity, only along the edges where they lie.
    thread_local GfxLayer glow;
    const double scale = gfxDeviceScale(p);
    // The key holds the size and the accent, which the drawing depends on. Time and E stay out
    // because they are applied as opacity below; anything new that the lambda draws from belongs
    // in the key, or a stale image could be reused.
    updateGfxLayer(glow, qHashMulti(0, W, H, c.item->accent.rgba()), QRectF(0, 0, W, H), scale, [&](QPainter &q) {
        q.setBrush(Qt::NoBrush);
        // Widest and faintest first: n = 5 is 0.023 H wide with alpha 12, n = 1 is 0.007 H wide
        // with alpha 60, and the thin whitened core comes last so that it lies on top.
        for (int n = 5; n >= 0; --n) {
            const QColor color = n > 0 ? withAlpha(c.item->accent, 60 / n) : towardWhite(c.item->accent, 0.4);
            q.setPen(QPen(color, n * 0.004 * H + 0.003 * H, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            q.drawRoundedRect(R, 0.03 * H, 0.03 * H);
        }
    });
    p.setOpacity(p.opacity() * std::clamp((0.3 * o + 0.7) * E, 0.0, 1.0));
    // The strips must cover the strokes: the frame sits 0.025 H in, and half the widest stroke
    // adds 0.0115 H. The rounded corners reach about 0.042 H inward, so 0.046 H plus 2 holds them
    // too. The limit of H / 2 keeps the top and bottom strips apart.
    const double b = std::min(0.046 * H + 2, H / 2);
    // The side strips start below the top one and end above the bottom one. An overlap would lay
    // the half-transparent glow down twice and brighten the corners.
    const QRectF strips[4] = {QRectF(0, 0, W, b), QRectF(0, H - b, W, b), QRectF(0, b, b, H - 2 * b),
                              QRectF(W - b, b, b, H - 2 * b)};
    // Targets are in painter units, but source rectangles count the image's own pixels, hence the
    // scale.
    for (const QRectF &strip : strips)
        p.drawImage(strip, glow.image,
                    QRectF(strip.x() * scale, strip.y() * scale, strip.width() * scale, strip.height() * scale));
}

void filmEdges(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const double o = 0.045 * W;
    const double q = 0.42 * o;
    const double u = 1.6 * q;
    // The offset runs from minus one hole spacing up to 0. Jumping back by exactly one spacing
    // looks the same, so the scroll seems endless, and starting above the top leaves no gap there.
    const double y0 = std::fmod(0.25 * H * c.timeMs / 1000, u) - u;
    p.setPen(Qt::NoPen);
    for (const double x : {0.0, W - o}) {
        p.fillRect(QRectF(x, 0, o, H), QColor(8, 8, 8, alphaInt(235 * E)));
        p.setBrush(QColor(235, 230, 215, alphaInt(200 * E)));
        for (double y = y0; y < H; y += u)
            p.drawRoundedRect(QRectF((o - q) / 2 + x, y, q, 0.75 * q), 0.15 * q, 0.15 * q);
    }
}

void cinemaBars(const GfxPaintContext &c, double)
{
    const double W = c.width;
    const double H = c.height;
    const double a = easeOutCubic(c.timeMs / 900) * (1 - easeInOutCubic(c.exitProgress));
    // A 1920 by 1080 picture gets bars of about 138, since 1920 / 2.39 is 803. Pictures already as
    // wide as that aspect, or wider, give 0 and nothing is drawn.
    const double hb = a * std::max((H - W / kCinemaAspect) / 2, 0.0);
    if (hb <= 0)
        return;
    c.painter->fillRect(QRectF(0, 0, W, hb), Qt::black);
    c.painter->fillRect(QRectF(0, H - hb, W, hb), Qt::black);
}

void edgeGlow(const GfxPaintContext &c, double E)
{
    const double o = std::sin(1.1 * c.timeMs / 1000);
    QRadialGradient g(QPointF(c.width / 2, c.height / 2), 0.62 * c.width);
    g.setColorAt(0.55, withAlpha(c.item->accent, 0));
    // The alpha swings between 30 and 150 at full envelope.
    g.setColorAt(1, withAlpha(towardWhite(c.item->accent, 0.3), alphaRound((0.4 * o + 0.6) * 150 * E)));
    c.painter->fillRect(picture(c), g);
}

void vignette(const GfxPaintContext &c, double E)
{
    // The radius is a little more than half the diagonal, so the corners lie at 0.91 of it and
    // reach an alpha of about 167, not the full 200.
    QRadialGradient g(QPointF(c.width / 2, c.height / 2), 0.55 * std::hypot(c.width, c.height));
    g.setColorAt(0.45, QColor(0, 0, 0, 0));
    g.setColorAt(1, QColor(0, 0, 0, alphaInt(200 * E)));
    c.painter->fillRect(picture(c), g);
}

void filmGrain(const GfxPaintContext &c, double E)
{
    QPainter &p = *c.painter;
    const double W = c.width;
    const double H = c.height;
    const int G = int(c.timeMs / kFilmGrainMs);
    const double z = std::max(0.0022 * H, 1.0);
    const QColor light(255, 255, 255, alphaInt(55 * E));
    const QColor dark(0, 0, 0, alphaInt(70 * E));
    // Doubling G gives a step its own pair of position numbers, so the heights of one step do not
    // return as the horizontal places of the next.
    for (int i = 0; i < 900; ++i)
        p.fillRect(QRectF(r(i, 2 * G) * W, r(i, 2 * G + 1) * H, z, z), r(i, G + 7) > 0.5 ? light : dark);
    p.fillRect(picture(c), QColor(255, 240, 220, alphaInt((6 * r(G, 3) + 6) * E)));
}

void lightSweep(const GfxPaintContext &c, double E)
{
    const double W = c.width;
    // The sweep takes 1.4 of every 3.5 seconds; k passes 1 for the rest and nothing is drawn.
    const double k = std::fmod(c.timeMs / 1000, 3.5) / 1.4;
    if (k >= 1)
        return;
    const double x0 = 1.8 * W * k - 0.4 * W;
    // The end point lies lower than the start, which makes the stripe lean instead of standing
    // upright.
    QLinearGradient g(x0 - 0.12 * W, 0, x0 + 0.12 * W, 0.25 * c.height);
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, QColor(255, 255, 255, alphaInt(85 * E)));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    c.painter->fillRect(picture(c), g);
}

void rainbowPrism(const GfxPaintContext &c, double E)
{
    const double hs = std::fmod(20 * c.timeMs / 1000, 360.0);
    QLinearGradient g(0, 0, 0.6 * c.width, 0.8 * c.height);
    // Seven hues 50 degrees apart fill the first three quarters of the gradient, weakening from
    // alpha 75 to 18, then fade to clear. The remainder keeps the hue within 0 to 359 while it
    // drifts round once in 18 seconds.
    for (int m = 0; m <= 6; ++m)
        g.setColorAt(0.75 * m / 6,
                     QColor::fromHsv(int(50 * m + hs) % 360, 190, 255, alphaInt((1 - 0.125 * m) * 75 * E)));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    c.painter->fillRect(picture(c), g);
}

void heartbeat(const GfxPaintContext &c, double E)
{
    const double k = std::fmod(c.timeMs / 1000, 1.1);
    // Two bell curves make the double beat: the strong one peaks 0.05 s into the cycle, the weaker
    // at 0.3 s. At full envelope the rim rests at alpha 60 and rises to 200 and about 158.
    const double p1 = std::exp(-std::pow((k - 0.3) / 0.07, 2));
    const double p2 = std::exp(-std::pow((k - 0.05) / 0.07, 2));
    QRadialGradient g(QPointF(c.width / 2, c.height / 2), 0.55 * std::hypot(c.width, c.height));
    g.setColorAt(0.5, withAlpha(c.item->accent, 0));
    g.setColorAt(1, withAlpha(c.item->accent, alphaRound(((0.7 * p1 + p2) * 140 + 60) * E)));
    c.painter->fillRect(picture(c), g);
}

using Effect = void (*)(const GfxPaintContext &, double);
// The position in these tables is the style number, so reordering entries changes what an existing
// style paints. Numbers past the end give the last entry and negative ones the first: style 7 here
// paints accentGlow.
constexpr std::array<Effect, 5> kLooks = {warmSunset, tealOrange, dreamHaze, noir, accentGlow};
constexpr std::array<Effect, 5> kScreen = {scanlines, tapeTracking, colourGlitch, digitalBlocks, interlaceFlicker};
constexpr std::array<Effect, 5> kFrames = {viewfinder, neonBorder, filmEdges, cinemaBars, edgeGlow};
constexpr std::array<Effect, 5> kLens = {vignette, filmGrain, lightSweep, rainbowPrism, heartbeat};

} // namespace

void paintEffectLooks(const GfxPaintContext &c, double E)
{
    kLooks[pick(kLooks, c.style)](c, E);
}

void paintEffectScreen(const GfxPaintContext &c, double E)
{
    c.painter->setPen(Qt::NoPen);
    kScreen[pick(kScreen, c.style)](c, E);
}

// No pen is set here, unlike for the screen and lens families; the frame functions that draw
// outlines or shapes choose their own.
void paintEffectFrames(const GfxPaintContext &c, double E)
{
    kFrames[pick(kFrames, c.style)](c, E);
}

void paintEffectLens(const GfxPaintContext &c, double E)
{
    c.painter->setPen(Qt::NoPen);
    kLens[pick(kLens, c.style)](c, E);
}

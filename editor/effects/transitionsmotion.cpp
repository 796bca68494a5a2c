// Slides, pushes, zooms, spins, morph, blur, glitch and light leaks: the
// kinds that move or soften whole pictures on a canvas.

#include "editor/effects/transitionrenderer.h"

#include "editor/effects/afx.h"

#include <QRadialGradient>

#include <cmath>

namespace editor::transitions {

namespace {

// Makes the in-between picture of a transition by moving, turning, scaling, blurring or disturbing
// pictures a and b of a Frame. The style functions work out offsets, scales or radii from the
// Frame and return a new picture, keeping no state between calls. Where both are used, f.e drives
// position, size and angle, while f.c drives blur and the timing of the blend. Inside onCanvas the
// order of drawing decides which picture covers the other. motionStyles hands the functions out by
// kind name.
QTransform shifted(double x, double y)
{
    return QTransform::fromTranslate(x, y);
}

QTransform scaled(const Frame &f, double k, double angle = 0)
{
    return centredTransform(QSizeF(f.w, f.h), k, angle, QPointF());
}

// A canvas with the pictures drawn by draw.
QImage onCanvas(const Frame &f, const std::function<void(Canvas &)> &draw)
{
    QImage out = blankPicture(f.size);
    paintBands(out, draw);
    return out;
}

QImage slide(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double o = f.w * dx, n = f.h * dy;
    return onCanvas(f, [&](Canvas &c) {
        if (!f.clearA)
            drawWithOpacity(c, f.a, QTransform(), f.fadeOut);
        // B starts one full frame away and lands at zero when e is 1. With dx 1, a width of 1920
        // and e 0.25 it sits at -1440.
        drawWithOpacity(c, f.b, shifted(-o * (1 - f.e), -n * (1 - f.e)), 1);
    });
}

QImage push(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double o = f.w * dx, n = f.h * dy;
    return onCanvas(f, [&](Canvas &c) {
        // The two offsets differ by exactly (o, n) at any e, so the pictures stay edge to edge.
        // With o 1920 and e 0.25, A is at 480 and B at -1440.
        drawWithOpacity(c, f.a, shifted(o * f.e, n * f.e), 1);
        drawWithOpacity(c, f.b, shifted(-o * (1 - f.e), -n * (1 - f.e)), 1);
    });
}

QImage uncover(const Frame &f)
{
    double dx, dy;
    direction(f.d, dx, dy);
    const double o = f.w * dx, n = f.h * dy;
    return onCanvas(f, [&](Canvas &c) {
        // B goes down first so that A slides away on top of it.
        drawWithOpacity(c, f.b, QTransform(), f.fadeIn);
        drawWithOpacity(c, f.a, shifted(o * f.e, n * f.e), 1);
    });
}

QImage split(const Frame &f)
{
    const int w = f.size.width(), h = f.size.height();
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.b, QTransform(), f.fadeIn);
        // The halves are placed in plain frame coordinates, so they must not depend on a transform
        // left from drawing B.
        c.resetTransform();
        if (f.d % 2 == 1) {
            // The second half takes h - half, so an odd height loses no row: 1081 splits into 540
            // and 541.
            const int half = h / 2;
            c.painter.drawImage(QPointF(0, -f.e * h / 2), f.a, QRectF(0, 0, w, half));
            c.painter.drawImage(QPointF(0, half + f.e * h / 2), f.a, QRectF(0, half, w, h - half));
        } else {
            const int half = w / 2;
            c.painter.drawImage(QPointF(-f.e * w / 2, 0), f.a, QRectF(0, 0, half, h));
            c.painter.drawImage(QPointF(half + f.e * w / 2, 0), f.a, QRectF(half, 0, w - half, h));
        }
    });
}

QImage zoomIn(const Frame &f)
{
    // A clear A blurs to nothing and draws nothing.
    const QImage blurred = f.clearA ? QImage() : blurPicture(f.a, f.w * f.c * 0.02);
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.b, scaled(f, 0.6 + 0.4 * f.e), f.c);
        if (!blurred.isNull())
            drawWithOpacity(c, blurred, scaled(f, 1 + 2 * f.e), 1 - f.c);
    });
}

QImage zoomOut(const Frame &f)
{
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.b, scaled(f, 1.6 - 0.6 * f.e), f.c);
        // The scale is 0.2 at e 1; the floor only matters if e runs past 1.2375, where it stops
        // the picture from collapsing or flipping.
        drawWithOpacity(c, f.a, scaled(f, std::max(1 - 0.8 * f.e, 0.01)), 1 - f.c);
    });
}

QImage crossZoom(const Frame &f)
{
    // The blur is strongest at c 0.5 and fades to nothing at both ends, so the transition starts
    // and finishes sharp.
    const double r = f.w * std::sin(f.c * M_PI) * 0.03;
    return crossfadeMade(
        [&] { return blurPicture(onCanvas(f, [&](Canvas &c) { drawWithOpacity(c, f.a, scaled(f, 1 + 0.6 * f.e), 1); }), r); },
        [&] { return blurPicture(onCanvas(f, [&](Canvas &c) { drawWithOpacity(c, f.b, scaled(f, 1.6 - 0.6 * f.e), 1); }), r); },
        smoothstep(clamp01((f.c - 0.35) / 0.3)));
}

QImage spin(const Frame &f)
{
    const double k = f.d % 2 == 0 ? 1 : -1;
    return onCanvas(f, [&](Canvas &c) {
        // A and B stay half a turn apart and rotate the same way: at e 0.25 with k 1, A is at 45
        // degrees and B at -135. The floors keep either scale from reaching zero.
        drawWithOpacity(c, f.a, scaled(f, std::max(1 - f.e, 0.01), f.e * k * 180), 1 - f.c);
        drawWithOpacity(c, f.b, scaled(f, std::max(f.e, 0.01), -(1 - f.e) * k * 180), f.fadeIn);
    });
}

QImage spinZoom(const Frame &f)
{
    const double k = f.d % 2 == 0 ? 1 : -1;
    const QImage blurred = blurPicture(f.a, f.w * f.c * 0.02);
    return onCanvas(f, [&](Canvas &c) {
        drawWithOpacity(c, f.b, QTransform(), f.c);
        drawWithOpacity(c, blurred, scaled(f, 1 + 1.5 * f.e, f.e * k * 90), 1 - f.c);
    });
}

QImage morph(const Frame &f)
{
    const double r = f.w * std::sin(f.c * M_PI) * 0.02;
    return crossfadeMade(
        [&] { return blurPicture(onCanvas(f, [&](Canvas &c) { drawWithOpacity(c, f.a, scaled(f, 1 + 0.05 * f.e), 1); }), r); },
        [&] { return blurPicture(onCanvas(f, [&](Canvas &c) { drawWithOpacity(c, f.b, scaled(f, 1.05 - 0.05 * f.e), 1); }), r); },
        smoothstep(clamp01((f.c - 0.2) / 0.6)));
}

QImage blur(const Frame &f)
{
    // A reaches full blur at c 0.5, and B holds full blur until then before sharpening. The blend
    // runs from 0.4 to 0.6, so the swap happens while both are heavily blurred.
    const double ra = f.w * 0.05 * smoothstep(clamp01(2 * f.c));
    const double rb = f.w * 0.05 * (1 - smoothstep(clamp01(2 * f.c - 1)));
    return crossfadeMade([&] { return blurPicture(f.a, ra); }, [&] { return blurPicture(f.b, rb); },
                         smoothstep(clamp01((f.c - 0.4) / 0.2)));
}

// Caps a colour channel at its alpha, as premultiplied pixels require.
uint32_t limitTo(uint32_t v, uint32_t a)
{
    return v > a ? a : v;
}

// All variation comes from hashes of an index and the seed, so equal inputs give equal pictures.
// Pixels are read as 32-bit values with alpha in the top byte.
QImage glitchPicture(const QImage &picture, double x, uint32_t seed)
{
    if (x <= 0.01)
        return picture.copy();
    const int w = picture.width(), h = picture.height();
    QImage out = blankPicture(picture.size());
    const int offset = int(std::lround(x * 0.012 * w));
    // Each row's shift, from the bands that cover it.
    std::vector<int> shifts(size_t(h), 0);
    for (int y = 0, band = 0; y < h; ++band) {
        // Heights ignore x, so bands hold their place as the strength changes. A hash of 0.5 at
        // height 1080 gives 43 rows; the minimum of 2 keeps the loop advancing.
        const int hb = std::max(int((keyedHash(0xD5ADC449u, uint32_t(band), seed) * 0.06 + 0.01) * h), 2);
        int shift = 0;
        // A band with hash 0.3 starts to shift once x passes 0.5, so more bands join as x grows.
        if (x * 0.6 > keyedHash(0xAA82B94Cu, uint32_t(band), seed))
            shift = int((keyedHash(0x121F255Cu, uint32_t(band), seed) - 0.5) * x * 0.16 * w);
        for (int r = y; r < std::min(y + hb, h); ++r)
            shifts[size_t(r)] = shift;
        y += hb;
    }
    // bits() may detach the image, so it is called once here rather than inside the bands.
    uchar *bits = out.bits();
    const qsizetype stride = out.bytesPerLine();
    afx::inBands(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto *src = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
            auto *dst = reinterpret_cast<uint32_t *>(bits + stride * y);
            const int shift = shifts[size_t(y)];
            for (int j = 0; j < w; ++j) {
                // Red is read from the left and blue from the right, which splits the colours
                // sideways. Clamping repeats the edge pixel where the source column falls outside
                // the row.
                const uint32_t pr = src[std::clamp(j - offset - shift, 0, w - 1)];
                const uint32_t pg = src[std::clamp(j - shift, 0, w - 1)];
                const uint32_t pb = src[std::clamp(j + offset - shift, 0, w - 1)];
                // The three channels come from different pixels, so the largest alpha is taken; a
                // smaller one would cut the channel of a more opaque pixel.
                const uint32_t a = std::max({pr >> 24, pg >> 24, pb >> 24});
                dst[j] = (a << 24) | (limitTo((pr >> 16) & 255, a) << 16) | (limitTo((pg >> 8) & 255, a) << 8)
                    | limitTo(pb & 255, a);
            }
        }
    });
    const int bars = int(x * 6);
    static const QColor kBarColors[3] = {QColor(0, 255, 230, 150), QColor(255, 0, 140, 150), QColor(255, 255, 255, 120)};
    paintBands(
        out,
        [&](Canvas &c) {
            for (int i = 0; i < bars; ++i) {
                const QRectF r(keyedHash(0xA7259DB1u, uint32_t(i), seed) * w, keyedHash(0x85E2E2D7u, uint32_t(i), seed) * h,
                               (keyedHash(0xB536F8EEu, uint32_t(i), seed) * 0.25 + 0.05) * w,
                               (keyedHash(0x10EEF4ABu, uint32_t(i), seed) * 0.03 + 0.005) * h);
                c.painter.fillRect(r, kBarColors[i % 3]);
            }
        },
        false);
    return out;
}

QImage glitch(const Frame &f)
{
    // The pictures swap between c 0.45 and 0.55, around the peak of the disturbance, which helps
    // hide the change.
    const QImage base = crossfade(f.a, f.b, smoothstep(clamp01((f.c - 0.45) / 0.1)));
    return glitchPicture(base, std::pow(std::sin(f.c * M_PI), 0.7), f.seed);
}

QImage lightLeak(const Frame &f)
{
    QImage out = crossfade(f.a, f.b, smoothstep(clamp01((f.c - 0.3) / 0.4)));
    const double bump = std::sin(f.c * M_PI);
    paintBands(out, [&](Canvas &c) {
        c.painter.setCompositionMode(QPainter::CompositionMode_Plus);
        for (int i = 0; i < 3; ++i) {
            QRadialGradient g(QPointF(f.w * (1.8 * f.c - 0.4 + 0.25 * i), f.h * (0.2 + 0.3 * i)), f.w * (0.45 - 0.08 * i));
            QColor inner = i == 1 ? f.t.color.lighter(150) : f.t.color;
            // The outer stop keeps the same colour at zero alpha, so only the opacity falls off.
            QColor outer = inner;
            inner.setAlphaF(float(clamp01(bump * (i == 1 ? 0.9 : 0.75))));
            outer.setAlphaF(0);
            g.setColorAt(0, inner);
            g.setColorAt(1, outer);
            c.painter.fillRect(QRectF(0, 0, f.w, f.h), g);
        }
        c.painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The sixth power keeps the white flash near the middle: alpha 120 at c 0.5 but only about
        // 15 at 0.25.
        c.painter.fillRect(QRectF(0, 0, f.w, f.h), QColor(255, 255, 255, int(std::pow(bump, 6) * 120)));
    });
    return out;
}

} // namespace

// The style functions are local to this file, so a kind is reachable only through its entry here.
std::vector<Style> motionStyles()
{
    return {{"slide", slide},         {"push", push},   {"uncover", uncover}, {"split", split},
            {"zoomIn", zoomIn},       {"zoomOut", zoomOut}, {"crossZoom", crossZoom}, {"spin", spin},
            {"spinZoom", spinZoom},   {"morph", morph}, {"blur", blur},       {"glitch", glitch},
            {"lightLeak", lightLeak}};
}

} // namespace editor::transitions

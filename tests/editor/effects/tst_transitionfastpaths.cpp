// The fast forms of the film dissolve, the hyperspace jump, the portal, the
// turned pictures of the space kinds and the echo bands against the
// straightforward code they replaced, kept here as reference.
#include "editor/effects/transitionrenderer.h"
#include "editor/effects/transitionsmattes.h"
#include "editor/model/keyframe.h"
#include "editor/render/layerblend.h"

#include <QtTest>

#include <array>
#include <cmath>

using namespace editor;

// The picture tests demand equality to the byte, not a tolerance: QImage's comparison fails on one
// differing pixel and also on a differing format. A change of rounding or of the order of
// operations in either form therefore shows up here.
class TestTransitionFastPaths : public QObject
{
    Q_OBJECT

private slots:
    void filmDissolveAsBefore_data();
    void filmDissolveAsBefore();
    void opaqueDissolveAsBefore_data();
    void opaqueDissolveAsBefore();
    void kosmosWarpAsBefore_data();
    void kosmosWarpAsBefore();
    void portalAsBefore_data();
    void portalAsBefore();
    void turnedPictureAsBefore_data();
    void turnedPictureAsBefore();
    void fieldJoinAsBefore_data();
    void fieldJoinAsBefore();
    void patternFieldAsBefore_data();
    void patternFieldAsBefore();
    void rowKindsAsBefore_data();
    void rowKindsAsBefore();
    void rowKindsOverACanvas_data();
    void rowKindsOverACanvas();
    void otherKindsNotDrawnOver();
    void missingSideAsAClearOne_data();
    void missingSideAsAClearOne();
};

namespace {

// Premultiplied pixels of every kind: opaque, clear and translucent.
QImage noisePicture(QSize size, uint32_t seed)
{
    // The image starts with undefined contents, so the loops below have to write each pixel.
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // A linear congruential step that wraps at 32 bits. The picture depends on size and
            // seed alone, so a failing case can be repeated exactly.
            seed = seed * 1664525u + 1013904223u;
            const uint32_t kind = (seed >> 28) & 3;
            // Two high bits choose the sort of pixel: 0 is clear, 1 gets a random alpha, and 2 and
            // 3 are opaque, so about half the picture is opaque.
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? (seed >> 20) & 255 : 255;
            uint32_t p = alpha << 24;
            for (int s = 0; s < 24; s += 8) {
                seed = seed * 1664525u + 1013904223u;
                // The remainder keeps each colour byte at or below alpha, as premultiplied pixels
                // require: with alpha 100 the channels run from 0 to 100, with alpha 0 they are
                // all 0.
                p |= (alpha ? (seed >> 16) % (alpha + 1) : 0) << s;
            }
            row[x] = p;
        }
    }
    return out;
}

QImage formerFilmDissolve(const QImage &a, const QImage &b, double progress)
{
    // Turns a byte into linear light with a 2.2 power curve. Being static, the table is computed
    // once, on the first call.
    static const std::array<float, 256> linear = [] {
        std::array<float, 256> t {};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = float(std::pow(i / 255.0, 2.2));
        return t;
    }();
    // The way back from linear light, in 4096 steps: index 0 gives 0 and index 4095 gives 255.
    static const std::array<uint8_t, 4096> bytes = [] {
        std::array<uint8_t, 4096> t {};
        for (int i = 0; i < 4096; ++i)
            t[size_t(i)] = uint8_t(std::lround(std::pow(i / 4095.0, 1 / 2.2) * 255));
        return t;
    }();
    const float c = float(transitions::clamp01(ease(0, progress))), ic = 1 - c;
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t pixelA = pa[x], pixelB = pb[x];
            // Alpha is mixed evenly and never goes through the tables; only the colour channels
            // are mixed as light.
            const uint32_t alpha = uint32_t(std::lround(float(pixelA >> 24) * ic + float(pixelB >> 24) * c));
            uint32_t o = alpha << 24;
            for (int s = 0; s < 24; s += 8) {
                const float v = linear[(pixelA >> s) & 255] * ic + linear[(pixelB >> s) & 255] * c;
                // The curve can lift a channel above alpha, which would break premultiplication.
                // Half way from a clear pixel to opaque white, the light is 0.5 and the table
                // gives 186, but alpha is only 128, so 128 is stored.
                o |= std::min<uint32_t>(bytes[size_t(std::lround(v * 4095))], alpha) << s;
            }
            dst[x] = o;
        }
    }
    return out;
}

// The hyperspace jump as it was: ten zoomed copies sampled pixel by pixel,
// star lines on a picture of their own, both added by the painter.
QImage formerZoomStreaks(const QImage &source, const double (&zooms)[10])
{
    // Where one output row or column reads the source: two neighbouring positions, the weight of
    // the second in 256ths, and whether the point lies on the picture at all.
    struct Tap
    {
        int i0 = 0, i1 = 0;
        uint32_t f = 0;
        bool inside = false;
    };
    auto tap = [](double centre, int at, double zoom, int size) {
        // Goes back from an output pixel's centre to the source, zooming about the middle. With
        // size 100, zoom 1.5 and pixel 74 this is 50 + 24.5 / 1.5 - 0.5 = 65.83, so positions 65
        // and 66 are read with a weight of 213.
        const double s = centre + (at + 0.5 - centre) / zoom - 0.5;
        Tap t;
        // Half a pixel beyond the edge still counts as inside. The clamp below then keeps the
        // positions read within the picture.
        t.inside = !(s < -0.5 || s > size - 0.5);
        const double c = std::clamp(s, 0.0, double(size - 1));
        t.i0 = int(c);
        t.i1 = std::min(t.i0 + 1, size - 1);
        t.f = uint32_t((c - t.i0) * 256);
        return t;
    };
    const int w = source.width(), h = source.height();
    QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *dst = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Each variable sums two channels in 16-bit halves. Ten copies reach at most 2550, so
            // no carry runs from one half into the other.
            uint32_t rb = 0, ag = 0;
            for (int i = 0; i < 10; ++i) {
                const Tap r = tap(h / 2.0, y, zooms[i], h), c = tap(w / 2.0, x, zooms[i], w);
                if (!r.inside || !c.inside)
                    continue;
                const auto *r0 = reinterpret_cast<const uint32_t *>(source.constScanLine(r.i0));
                const auto *r1 = reinterpret_cast<const uint32_t *>(source.constScanLine(r.i1));
                const uint32_t p = transitions::bilinear(r0[c.i0], r0[c.i1], r1[c.i0], r1[c.i1], c.f, r.f);
                rb += p & 0xFF00FFu;
                ag += (p >> 8) & 0xFF00FFu;
            }
            // In the order of the pixel's bytes from the lowest: blue, green, red, alpha. The loop
            // below relies on it for its shifts.
            const uint32_t sum[4] = {rb & 0xFFFFu, ag & 0xFFFFu, rb >> 16, ag >> 16};
            uint32_t o = 0;
            // Adding 5 rounds the division. The divisor stays 10 even where copies fell outside,
            // so shrunken copies fade towards the edges: seven opaque hits of 255 give 1785, which
            // becomes 179.
            for (int k = 0; k < 4; ++k)
                o |= std::min<uint32_t>((sum[k] + 5) / 10, 255) << (8 * k);
            dst[x] = o;
        }
    }
    return out;
}

double unitHash(uint32_t i, uint32_t key)
{
    // The key selects a separate series for the same index, so one line can draw several unrelated
    // numbers. The low 24 bits are scaled to 0 to 1, both ends included.
    return double(transitions::hashStep((i * 73856093u) ^ key) & 0xFFFFFFu) / 16777215.0;
}

QImage formerKosmosWarp(const QImage &a, const QImage &b, int d, double progress, const QColor &tint)
{
    using namespace transitions;
    const double c = clamp01(ease(0, progress)), W = a.width(), H = a.height();
    // The strength climbs from 0 to 1 in the first half and falls back to 0 in the second, so the
    // effect joins the untouched pictures at both ends.
    const double k = c < 0.5 ? smoothstep(clamp01(2 * c)) : 1 - smoothstep(clamp01(2 * c - 1));
    // The picture changes over at the middle, where the strength is 1 and the streaks hide the
    // cut.
    const QImage &source = c < 0.5 ? a : b;
    // At practically no strength the plain picture is returned, without lines or flash.
    if (k < 0.0001)
        return source.copy();
    const QColor colour = tint.isValid() ? tint : QColor(Qt::white);
    // R is half the diagonal, the distance from the middle to a corner. Line lengths are scaled by
    // Lk, so they shrink to nothing together with the strength.
    const double R = std::hypot(W, H) / 2, Lk = R * k;
    double zooms[10];
    // Copy 0 is not zoomed. At full strength copy 9 reaches 1.495 for even directions and 0.685
    // for odd ones.
    for (int i = 0; i < 10; ++i)
        zooms[i] = d % 2 == 0 ? 1 + k * 0.55 * i / 10 : 1 - k * 0.35 * i / 10;
    QImage out = formerZoomStreaks(source, zooms);
    QImage lines = blankPicture(a.size());
    {
        // The inner block ends this painter before the lines are used as a source picture further
        // down.
        QPainter painter(&lines);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        // Lines are never thinner than one pixel: a width of 1280 gives about 1.42, a width of 333
        // gives 1.
        const double width = std::max(W / 900, 1.0);
        for (uint32_t i = 0; i < 140; ++i) {
            const double phi = unitHash(i, 0x1629DC39u) * 2 * M_PI;
            QColor line = colour;
            // Each line has its own brightness between 0.4 and 1, which is then scaled by the
            // strength.
            line.setAlphaF(float(clamp01((unitHash(i, 0x2B3E3726u) * 0.6 + 0.4) * k)));
            // Lines start between 0.08 and 0.98 of the way to a corner and run outwards for 0.15
            // to 0.65 of Lk along the same angle.
            const double s0 = (unitHash(i, 0xF5743B6Du) * 0.9 + 0.08) * R;
            const double s1 = s0 + (unitHash(i, 0xAEA438EDu) * 0.5 + 0.15) * Lk;
            painter.setPen(QPen(QBrush(line), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawLine(QPointF(W / 2 + std::cos(phi) * s0, H / 2 + std::sin(phi) * s0),
                             QPointF(W / 2 + std::cos(phi) * s1, H / 2 + std::sin(phi) * s1));
        }
    }
    QColor flash = colour;
    // The eighth power keeps the flash close to the middle: full at c = 0.5, but only 1/16 at c =
    // 0.25.
    flash.setAlphaF(float(clamp01(std::pow(std::sin(c * M_PI), 8))));
    QPainter painter(&out);
    // Adding saturates at full brightness, so lines and flash can only lighten the picture.
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    painter.drawImage(0, 0, lines);
    painter.fillRect(QRectF(0, 0, W, H), flash);
    return out;
}

// The portal as it was: every pass a frame-sized picture of its own.
namespace former {

using namespace transitions;

// Scales a picture by the matte's alpha, or by what is left of 255 when the outside is wanted.
// Only the matte's alpha is read; 0 and 255 are handled without a multiplication, so those pixels
// come out exactly clear or unchanged.
QImage keptBy(const QImage &picture, const QImage &matte, bool outside)
{
    QImage out(picture.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *p = reinterpret_cast<const uint32_t *>(picture.constScanLine(y));
        const auto *m = reinterpret_cast<const uint32_t *>(matte.constScanLine(y));
        auto *o = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const uint32_t a = outside ? 255 - (m[x] >> 24) : m[x] >> 24;
            o[x] = a == 0 ? 0 : a == 255 ? p[x] : byteMul(p[x], a);
        }
    }
    return out;
}

// Colours a band along the inner side of the window's edge. Deep inside, the blurred outer matte
// is opaque and cancels the colour; outside, the inner matte is clear.
QImage rimOf(QSize size, const QColor &colour, const QImage &inner, const QImage &outer)
{
    const uint32_t c = filledPicture(QSize(1, 1), colour).pixel(0, 0);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const auto *m1 = reinterpret_cast<const uint32_t *>(inner.constScanLine(y));
        const auto *m2 = reinterpret_cast<const uint32_t *>(outer.constScanLine(y));
        auto *o = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint32_t a2 = 255 - (m2[x] >> 24), v = byteMul(c, m1[x] >> 24);
            // Multiplying twice by the outer matte's remainder makes the band fall off faster:
            // where the blurred alpha is 128, the colour keeps about a quarter of its strength.
            o[x] = a2 == 0 || v == 0 ? 0 : a2 == 255 ? v : byteMul(byteMul(v, a2), a2);
        }
    }
    return out;
}

QImage windowShape(QSize size, double blur)
{
    // An upright rounded rectangle in the middle, 52% of the frame's height tall and 1.56 units of
    // r wide. In a frame of 333 by 187 that is about 76 by 97 pixels.
    QImage out = blankPicture(size);
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const double W = size.width(), H = size.height(), r = 0.26 * H;
        painter.drawRoundedRect(QRectF(W / 2 - 0.78 * r, H / 2 - r, 1.56 * r, 2 * r), 0.7 * r, 0.7 * r);
    }
    // The painter above has ended with its block, so the finished shape can be read by the blur.
    return blur > 0 ? blurPicture(out, blur) : out;
}

QImage canvasOf(const Frame &f, const std::function<void(Canvas &)> &draw)
{
    QImage out = blankPicture(f.size);
    paintBands(out, draw);
    return out;
}

QImage zoomThrough(const Frame &f, const QImage &picture, double y, double angle)
{
    // The picture starts enlarged to 1.35 and settles at its true size as y goes from 0 to 1. At y
    // = 1 with no angle it fits the frame exactly.
    return canvasOf(f, [&](Canvas &c) {
        drawWithOpacity(c, picture, centredTransform(QSizeF(f.w, f.h), 1 + 0.35 * (1 - y), angle, QPointF()), 1);
    });
}

// Shows one picture through a window in another while the camera flies towards it. The window's
// place and extent are measured from its alpha, so a shape of the user's own works like the
// built-in one. The layers are laid from the back: inside picture, glowing rim, then the outer
// picture with its hole and trail. x is the position of the flight, 0 far and 1 through.
QImage portalComposite(const Frame &f, const QImage &outer, const QImage &inside, const QImage &window, double x,
                       double tilt, const QColor &colour, double glow)
{
    const int W = f.size.width(), H = f.size.height();
    // Large frames are measured on a coarser grid: every second pixel at a width of 1280, each one
    // at 333.
    const int k = std::max(W / 480, 1);
    double sum = 0, sx = 0, sy = 0;
    int minX = W, maxX = -1, minY = H, maxY = -1;
    for (int y = 0; y < H; y += k) {
        const auto *row = reinterpret_cast<const uint32_t *>(window.constScanLine(y));
        for (int xx = 0; xx < W; xx += k) {
            const uint32_t a = row[xx] >> 24;
            // Faint pixels are ignored, so a soft halo does not widen the measured window.
            if (a < 24)
                continue;
            // Alpha serves as the weight, which places the centre by the window's visible mass and
            // not by its bounding box.
            sum += a;
            sx += double(a) * xx;
            sy += double(a) * y;
            minX = std::min(minX, xx);
            maxX = std::max(maxX, xx);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // Without a measurable area, an empty matte or one reduced to a single row or column, there is
    // nothing to fly through. The pictures are then simply cut at the middle, which also keeps the
    // division below away from zero.
    if (sum <= 0 || minX >= maxX || minY >= maxY)
        return x < 0.5 ? outer.copy() : inside.copy();
    const double ex = sx / sum, ey = sy / sum;
    // One grid step is added because the last sample stands for k pixels, not for a point.
    const double bw = k + maxX - minX, bh = k + maxY - minY;
    const double sw = 2 * std::max(k + maxX - ex, ex - minX), sh = 2 * std::max(k + maxY - ey, ey - minY);
    // The final zoom makes the window outgrow the frame, with more to spare when the camera turns.
    // The 5 by 4.5 square of the tests is measured as 6 by 5 pixels; 333 / 6 = 55.5 and 187 / 5 =
    // 37.4, so without tilt the zoom is 1.3 * 55.5, about 72.
    const double Z = (tilt == 0 ? 1.3 : 1.6)
        * std::max({f.w / std::max(std::min(sw, bw), 1.0), f.h / std::max(std::min(sh, bh), 1.0), 1.2});
    // Transform calls act in reverse order on a point: the window's centre goes to the origin, is
    // scaled and turned, and is then placed. At y = 0 the result is the identity, so the flight
    // starts from the unmoved picture.
    auto camera = [&](double y) {
        // The centre has reached the middle of the frame at 70% of the way, while the zoom goes on
        // to the end.
        const double q = clamp01(y), m = smoothstep(clamp01(q / 0.7));
        QTransform t;
        t.translate(ex + (f.w / 2 - ex) * m, ey + (f.h / 2 - ey) * m);
        t.rotate(q * tilt);
        // Raising Z to the power q makes the zoom grow by equal factors in equal steps, so the
        // approach looks even.
        t.scale(std::pow(Z, q), std::pow(Z, q));
        t.translate(-ex, -ey);
        return t;
    };
    const QImage hole = keptBy(outer, window, true);
    QImage out = inside.copy();
    // A rim too weak to see, or without a valid colour, is left out together with its blur.
    if (glow > 0.01 && colour.isValid()) {
        const QImage g1 = canvasOf(f, [&](Canvas &c) { drawWithOpacity(c, window, camera(x), 1); });
        const QImage g2 = blurPicture(g1, 0.03 * f.h);
        const QImage rim = rimOf(f.size, colour, g1, g2);
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        painter.setOpacity(clamp01(glow));
        // Drawn twice in adding mode, which doubles the glow up to saturation, beyond what an
        // opacity of 1 could give.
        painter.drawImage(0, 0, rim);
        painter.drawImage(0, 0, rim);
    }
    // The trail is longest in mid-flight and vanishes at both ends, so the first and last frames
    // are sharp.
    const double beta = std::sin(clamp01(x) * M_PI), K = 0.07 * beta;
    // Seven copies are spread over the distance K. L is one less than their number, so the last
    // copy lies exactly K behind the first; for a single copy L has no effect.
    const int n = K > 0.01 ? 7 : 1;
    const double L = K > 0.01 ? 6 : 1;
    // Copy i is laid with opacity 1 / (i + 1), which gives a running average: where the copies are
    // opaque, three of them would count a third each. The order and the opacities belong together.
    const QImage trail = canvasOf(f, [&](Canvas &c) {
        for (int i = 0; i < n; ++i)
            drawWithOpacity(c, hole, camera(x - K * i / L), 1.0 / (i + 1));
    });
    QPainter painter(&out);
    painter.drawImage(0, 0, trail);
    return out;
}

QImage portal(const Frame &f)
{
    // The end of the transition is the plain second picture, not the last step of the flight.
    if (f.p >= 1)
        return f.b.copy();
    const double soften = f.t.softness > 0 ? f.s * 0.04 * f.h : 0;
    // The built-in shape is softened as it is drawn; a window given by the user is fitted to the
    // frame first and blurred in the next step.
    QImage window = f.window.isNull() ? windowShape(f.size, soften) : fitPicture(f.window, f.size);
    if (!f.window.isNull() && soften > 0)
        window = blurPicture(window, soften);
    // Even directions fly straight. Direction 1 turns by 28 degrees and the other odd ones by the
    // same amount the other way.
    const double tilt = f.d % 2 == 0 ? 0 : f.d == 1 ? 28 : -28;
    // Black means no glow, as an invalid colour does.
    const bool glow = f.t.color.isValid() && f.t.color != QColor(0, 0, 0);
    if (f.d <= 1) {
        // During the first 18% the view through the window changes from the first picture to the
        // second, so the window does not appear all at once.
        const QImage inside = crossfadeMade([&] { return f.a; },
                                            [&] { return zoomThrough(f, f.b, f.c, -tilt * 0.3 * (1 - f.c)); },
                                            smoothstep(clamp01(f.p / 0.18)));
        // The rim is at full strength up to c = 0.55 and gone at 0.95, before the window's edge
        // has left the view for good.
        const double g = glow ? 1 - smoothstep(clamp01((f.c - 0.55) / 0.4)) : 0;
        return portalComposite(f, f.a, inside, window, f.c, tilt, f.t.color, g);
    }
    // The way out is the same flight run backwards: the second picture is the outer one and the
    // position is 1 - c. The inside changes to the second picture from p = 0.62 on, so both layers
    // agree at the end.
    const QImage inside = crossfadeMade([&] { return zoomThrough(f, f.a, 1 - f.c, tilt * 0.3 * f.c); }, [&] { return f.b; },
                                        smoothstep(clamp01((f.p - 0.62) / 0.38)));
    // The rim rises between c = 0.05 and 0.45 and dies away over the last 30% of p.
    const double g = glow ? (1 - smoothstep(clamp01((f.p - 0.7) / 0.3))) * smoothstep(clamp01((f.c - 0.05) / 0.4)) : 0;
    return portalComposite(f, f.b, inside, window, 1 - f.c, tilt, f.t.color, g);
}

// The renderer's working values, as it makes them.
QImage render(const Transition &t, const QImage &a, const QImage &b, double progress, const QImage &window)
{
    const QSize size = b.size();
    return portal(frameOf(t, fitPicture(a, size), fitPicture(b, size), size, progress, 0, window));
}

} // namespace former

// A turned or projected picture as drawTurned drew it, one pixel at a time.
void formerTurned(QImage &target, const QImage &picture, const QTransform &transform, double opacity)
{
    bool invertible = false;
    const QTransform inverse = transform.inverted(&invertible);
    // A picture seen exactly edge on has no inverse mapping and no area, so nothing is drawn.
    if (!invertible)
        return;
    const int W = target.width(), H = target.height(), sw = picture.width(), sh = picture.height();
    const float o = float(transitions::clamp01(opacity));
    const QRectF reach = transform.mapRect(QRectF(0, 0, sw, sh));
    // Only the pixels around the picture's bounding box are visited, with a margin for the soft
    // edge, clipped to the target.
    const int ya = std::max(0, int(std::floor(reach.top())) - 1), yb = std::min(H, int(std::ceil(reach.bottom())) + 2);
    const int xa = std::max(0, int(std::floor(reach.left())) - 1), xb = std::min(W, int(std::ceil(reach.right())) + 2);
    // The two kinds of mapping use different arithmetic below. Both must keep their order of
    // operations, as even a last-bit difference could change a byte.
    const bool projective = transform.type() == QTransform::TxProject;
    const bool divides = inverse.type() == QTransform::TxProject;
    const double fsw = sw, fsh = sh;
    for (int y = ya; y < yb; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(target.scanLine(y));
        const QPointF start = inverse.map(QPointF(0.5, y + 0.5));
        const double fy = y + 0.5;
        for (int x = xa; x < xb; ++x) {
            double sx, sy;
            if (projective) {
                const double fx = x + 0.5;
                double w = 1;
                if (divides) {
                    w = inverse.m13() * fx + inverse.m23() * fy + inverse.m33();
                    // Keeps the divisor positive: points at or beyond the horizon would otherwise
                    // divide by zero or turn up mirrored.
                    if (w < 0.000001)
                        w = 0.000001;
                    w = 1. / w;
                }
                sx = (inverse.m11() * fx + inverse.m21() * fy + inverse.dx()) * w;
                sy = (inverse.m12() * fx + inverse.m22() * fy + inverse.dy()) * w;
            } else {
                // The row's start already holds the centre of pixel 0, so whole steps of x are
                // enough here.
                sx = start.x() + inverse.m11() * x;
                sy = start.y() + inverse.m12() * x;
            }
            if (sx < -0.5 || sy < -0.5 || sx > fsw + 0.5 || sy > fsh + 0.5)
                continue;
            // Gives each edge a ramp one pixel wide. At sx = 0 the left edge covers half, at 0.25
            // three quarters, and from 0.5 on all of the pixel.
            const double cover = transitions::clamp01(sx + 0.5) * transitions::clamp01(fsw - sx + 0.5)
                * transitions::clamp01(sy + 0.5) * transitions::clamp01(fsh - sy + 0.5);
            if (cover <= 0)
                continue;
            // Coverage and opacity become one weight in 256ths, rounded: full cover at opacity 0.6
            // gives 154.
            const uint32_t weight = uint32_t(cover * o * 256 + 0.5);
            if (weight == 0)
                continue;
            // Pixel centres lie at halves, hence the shift. The clamp makes the soft edge repeat
            // the outermost pixels instead of reading past them.
            const double fxs = std::clamp(sx - 0.5, 0.0, fsw - 1), fys = std::clamp(sy - 0.5, 0.0, fsh - 1);
            const int ix = int(fxs), iy = int(fys);
            const int ix1 = std::min(ix + 1, sw - 1), iy1 = std::min(iy + 1, sh - 1);
            const auto *r0 = reinterpret_cast<const uint32_t *>(picture.constScanLine(iy));
            const auto *r1 = reinterpret_cast<const uint32_t *>(picture.constScanLine(iy1));
            const uint32_t p00 = r0[ix], p10 = r0[ix1], p01 = r1[ix], p11 = r1[ix1];
            if ((p00 | p10 | p01 | p11) == 0)
                continue;
            uint32_t src = transitions::bilinear(p00, p10, p01, p11, uint32_t((fxs - ix) * 256), uint32_t((fys - iy) * 256));
            // A weight of 256 leaves the pixel exactly as sampled; below that all four channels
            // are scaled, two at a time.
            if (weight < 256)
                src = ((((src & 0xff00ffu) * weight) >> 8) & 0xff00ffu) | ((((src >> 8) & 0xff00ffu) * weight) & 0xff00ff00u);
            const uint32_t alpha = src >> 24;
            // Source over for premultiplied pixels. An opaque source replaces the target without a
            // multiplication.
            row[x] = alpha == 255 ? src : src + transitions::byteMul(row[x], 255 - alpha);
        }
    }
}

// The field join as it was: each pixel's matte from its four field taps.
QImage formerComposeWithField(const QImage &a, const QImage &b, const QColor &colour, const transitions::Field &field,
                              QSize fieldSize, double x, double softness)
{
    using namespace transitions;
    // The threshold runs to 1 + w, not 1, so that the soft band has passed the highest field value
    // at the end. With w = 0.02 and x = 0.5 it is 0.51, and a field value of 0.5 is half open. The
    // lower bound on w prevents a division by zero for a sharp edge.
    const double w = std::max(softness, 0.004), t = (w + 1) * x;
    const int fw = fieldSize.width(), fh = fieldSize.height();
    // Starting at 255 makes the join complete for x of 1 and above, whatever the field holds.
    std::vector<uint8_t> grey8(size_t(fw) * size_t(fh), 255);
    if (x < 1) {
        for (size_t i = 0; i < grey8.size(); ++i)
            grey8[i] = uint8_t(roundedHalfUp(clamp01((t - field[i]) / w) * 255));
    }
    const int W = a.width(), H = a.height();
    // Stands in for the second picture when that one is null; it must be premultiplied like the
    // pixels it is joined with.
    const uint32_t solid = qPremultiply(colour.rgba());
    const bool same = a.size() == fieldSize;
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y) {
        const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *pb = b.isNull() ? nullptr : reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        auto *po = reinterpret_cast<uint32_t *>(out.scanLine(y));
        // Matches pixel centres of the frame with those of the field. In the first and last rows
        // the position can fall outside the field, and the clamp then repeats its edge.
        const double sy = std::clamp((y + 0.5) * fh / H - 0.5, 0.0, double(fh - 1));
        const int iy = int(sy), iy1 = std::min(iy + 1, fh - 1);
        const uint32_t fy = uint32_t(std::lround((sy - iy) * 256));
        const uint8_t *g0 = grey8.data() + size_t(iy) * size_t(fw), *g1 = grey8.data() + size_t(iy1) * size_t(fw);
        for (int j = 0; j < W; ++j) {
            uint32_t m;
            if (same) {
                m = grey8[size_t(y) * size_t(fw) + size_t(j)];
            } else {
                const double sx = std::clamp((j + 0.5) * fw / W - 0.5, 0.0, double(fw - 1));
                const size_t i0 = size_t(sx), i1 = size_t(std::min(int(sx) + 1, fw - 1));
                const uint32_t fx = uint32_t(std::lround((sx - int(sx)) * 256));
                const uint32_t top = g0[i0] * (256 - fx) + g0[i1] * fx;
                const uint32_t bottom = g1[i0] * (256 - fx) + g1[i1] * fx;
                // The weights of the four taps add up to 65536; half of that is added for rounding
                // before the shift. Rounding once, after both directions, keeps the matte exact.
                m = (top * (256 - fy) + bottom * fy + 32768) >> 16;
            }
            po[j] = joined(pa[j], pb ? pb[j] : solid, m);
        }
    }
    return out;
}

// A pattern field as it was made: point by point, its range found in one pass.
transitions::Field formerPatternField(const QString &kind, int d, QSize ws)
{
    using namespace transitions;
    const int w = ws.width(), h = ws.height();
    Field field(size_t(w) * size_t(h));
    const double a = double(w) / h;
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            field[size_t(i) * size_t(w) + size_t(j)] = float(patternField(kind, d, (j + 0.5) / w, (i + 0.5) / h, a));
    float lo = field[0], hi = field[0];
    for (float v : field) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    const bool shape = isShapeKind(kind);
    // A shape is measured from 0 to its highest corner instead of by its own extremes, so it has
    // just covered the frame's corners when the transition ends.
    if (shape) {
        lo = 0;
        const size_t last = size_t(h - 1) * size_t(w);
        hi = std::max({field[0], field[size_t(w - 1)], field[last], field[last + size_t(w - 1)]});
    }
    // A field of one single value would have no range; the small minimum avoids dividing by zero.
    const double range = std::max(double(hi) - lo, 1e-6);
    const bool reverse = reversesWithDirection(kind, d);
    for (float &f : field) {
        // The clamp matters for shapes, whose values may lie outside the range taken from the
        // corners.
        double v = clamp01((f - lo) / range);
        if (shape)
            v = std::pow(v, 1.4);
        if (reverse)
            v = 1 - v;
        f = float(v);
    }
    return field;
}

// The dissolve's former mix, one pixel at a time.
QImage formerCrossfade(const QImage &a, const QImage &b, double t)
{
    // Weights are whole 256ths that add up to 256, so t = 0 and t = 1 return the first or the
    // second picture unchanged.
    const uint32_t w = uint32_t(std::lround(transitions::clamp01(t) * 256)), iw = 256 - w;
    QImage out(a.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const uint32_t *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const uint32_t *>(b.constScanLine(y));
        auto *po = reinterpret_cast<uint32_t *>(out.scanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const uint32_t p = pa[x], q = pb[x];
            // Two channels are mixed in one multiplication; 255 * 256 = 65280 still fits in 16
            // bits, so they do not run into each other. The fraction is cut off, not rounded.
            const uint32_t rb = (((p & 0xFF00FFu) * iw + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
            // Alpha and green are moved down for the multiplication and land in their own bytes
            // again, so no shift back is needed.
            const uint32_t ag = ((((p >> 8) & 0xFF00FFu) * iw + ((q >> 8) & 0xFF00FFu) * w)) & 0xFF00FF00u;
            po[x] = rb | ag;
        }
    }
    return out;
}

// The former dissolve and wipe: whole pictures (a blank one for a side
// that is missing) and, for the wipe, the whole painted matte. The drawn
// mattes' kinds still join whole pictures where the rows cannot read them
// (here straight ARGB, of opaque pictures, which converts to the same bytes).
QImage formerRowKind(const Transition &t, const QImage &a, const QImage &b, double progress)
{
    const QSize size = b.isNull() ? a.size() : b.size();
    const QImage fa = transitions::fitPicture(a, size), fb = transitions::fitPicture(b, size);
    // Straight ARGB is a format the row code does not take, so the same renderer falls back to
    // joining whole pictures and can serve as the reference.
    if (t.kind != QLatin1String("dissolve") && t.kind != QLatin1String("wipe"))
        return transitionRenderer(t, fa.convertToFormat(QImage::Format_ARGB32),
                                  fb.convertToFormat(QImage::Format_ARGB32), progress, 1);
    const double c = transitions::clamp01(ease(t.ease, transitions::clamp01(progress)));
    if (t.kind == QLatin1String("dissolve"))
        return formerCrossfade(fa, fb, c);
    double dx, dy;
    transitions::direction(t.direction, dx, dy);
    // Softness is a percentage and counts by half: 30 gives a band of 0.15.
    return transitions::composeWithMatte(fa, fb, transitions::wipeMatte(size, dx, dy, c, t.softness / 100.0 * 0.5));
}

// A plain transition to start from. Easing 0 matches the references that call ease(0, progress)
// themselves; a test that wants another curve sets it afterwards.
Transition record(const QString &kind, int direction)
{
    Transition t;
    t.kind = kind;
    t.length = 25;
    t.direction = direction;
    t.ease = 0;
    return t;
}

} // namespace

void TestTransitionFastPaths::filmDissolveAsBefore_data()
{
    QTest::addColumn<double>("progress");
    for (double p : {0.013, 0.25, 0.5, 0.61, 0.777, 0.999})
        QTest::newRow(qPrintable(QString::number(p))) << p;
}

void TestTransitionFastPaths::filmDissolveAsBefore()
{
    QFETCH(double, progress);
    // Both sides are odd, so loops that handle pixels in groups are left with a remainder in each
    // row. Different seeds keep the two pictures from agreeing by chance.
    const QSize size(333, 187);
    const QImage a = noisePicture(size, 7), b = noisePicture(size, 99);
    const QImage fast = transitionRenderer(record("filmDissolve", 0), a, b, progress, 1);
    const QImage former = formerFilmDissolve(a, b, progress);
    QCOMPARE(fast.size(), size);
    QVERIFY(fast == former);
}

void TestTransitionFastPaths::opaqueDissolveAsBefore_data()
{
    QTest::addColumn<double>("progress");
    QTest::addColumn<int>("ease");
    for (double p : {0.0, 0.02, 0.5, 0.777, 1.0})
        QTest::newRow(qPrintable(QString::number(p))) << p << 0;
    // The other rows run with easing 0; this one makes sure that the opaque form applies the curve
    // as well.
    QTest::newRow("eased") << 0.3 << 3;
}

// Two opaque pictures mix as they stand, to the byte of their premultiplied copies' mix.
void TestTransitionFastPaths::opaqueDissolveAsBefore()
{
    QFETCH(double, progress);
    QFETCH(int, ease);
    const QSize size(333, 187);
    const QImage a = noisePicture(size, 7).convertToFormat(QImage::Format_RGB32);
    const QImage b = noisePicture(size, 99).convertToFormat(QImage::Format_RGB32);
    Transition t = record("dissolve", 0);
    t.ease = ease;
    QImage fast = transitionRenderer(t, a, b, progress, 1);
    const QImage former = transitionRenderer(t, a.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                                             b.convertToFormat(QImage::Format_ARGB32_Premultiplied), progress, 1);
    // Pins the two paths: opaque pictures stay in the format without alpha, while their
    // premultiplied copies take the general path. Without this check, both renders might use the
    // same code.
    QCOMPARE(fast.format(), QImage::Format_RGB32);
    QCOMPARE(former.format(), QImage::Format_ARGB32_Premultiplied);
    // Relabels the bytes without converting them. After that the comparison covers the alpha byte
    // too, which it ignores for RGB32.
    QVERIFY(fast.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied));
    QVERIFY(fast == former);
}

void TestTransitionFastPaths::kosmosWarpAsBefore_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("size");
    // The two widths differ in the star lines as well: the smaller one draws them at the minimum
    // of 1 pixel, the wide one at about 1.42.
    const QSize odd(333, 187), wide(1280, 720);
    QTest::newRow("growing early") << 0 << 0.15 << QColor() << odd;
    QTest::newRow("growing mid") << 0 << 0.49 << QColor(232, 170, 60) << odd;
    // Direction 2 grows like 0, and 3 below shrinks like 1, as only even or odd counts.
    QTest::newRow("growing late") << 2 << 0.7 << QColor(20, 200, 255) << odd;
    QTest::newRow("shrinking early") << 1 << 0.2 << QColor(232, 170, 60) << odd;
    QTest::newRow("shrinking mid") << 3 << 0.5 << QColor() << odd;
    QTest::newRow("wide mid") << 0 << 0.45 << QColor(232, 170, 60) << wide;
    QTest::newRow("wide shrinking") << 1 << 0.6 << QColor(232, 170, 60) << wide;
}

void TestTransitionFastPaths::kosmosWarpAsBefore()
{
    QFETCH(int, direction);
    QFETCH(double, progress);
    QFETCH(QColor, colour);
    QFETCH(QSize, size);
    const QImage a = noisePicture(size, 3), b = noisePicture(size, 4);
    Transition t = record("kosmosWarp", direction);
    t.color = colour;
    // Twice: the second frame finds the first one's kept pictures.
    for (int run = 0; run < 2; ++run) {
        // The first run lies 0.1 earlier than the second: a row with progress 0.15 is drawn at
        // 0.05 and then at 0.15. Anything kept from the first must not leak into the second.
        const QImage fast = transitionRenderer(t, a, b, progress - 0.1 * (1 - run), 1);
        QVERIFY2(fast == formerKosmosWarp(a, b, direction, progress - 0.1 * (1 - run), colour),
                 qPrintable(QStringLiteral("run %1").arg(run)));
    }
}

void TestTransitionFastPaths::portalAsBefore_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("softness");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("ownWindow"); // 0 none, 1 an ellipse, 2 a tiny square
    const QColor amber(232, 170, 60);
    QTest::newRow("flight, glow") << 0 << 0 << amber << 0;
    QTest::newRow("flight tilted, glow") << 1 << 0 << amber << 0;
    QTest::newRow("back out, glow") << 2 << 0 << amber << 0;
    // Direction 3 is the only row that turns the other way, by -28 degrees, and it has the
    // strongest softness in the table.
    QTest::newRow("back out tilted, soft") << 3 << 40 << QColor(40, 220, 255) << 0;
    // An invalid colour switches the rim off, so this row checks the composition alone.
    QTest::newRow("flight, no glow") << 0 << 20 << QColor() << 0;
    QTest::newRow("own window, glow") << 0 << 30 << amber << 1;
    QTest::newRow("own window back out") << 2 << 0 << amber << 1;
    // A window of a few pixels: the camera enlarges it some seventy times.
    QTest::newRow("tiny window") << 0 << 0 << amber << 2;
    QTest::newRow("tiny window tilted") << 1 << 0 << amber << 2;
}

void TestTransitionFastPaths::portalAsBefore()
{
    QFETCH(int, direction);
    QFETCH(int, softness);
    QFETCH(QColor, colour);
    QFETCH(int, ownWindow);
    const QSize size(333, 187);
    const QImage a = noisePicture(size, 5), b = noisePicture(size, 6);
    // A null window asks for the built-in shape.
    QImage window;
    if (ownWindow > 0) {
        window = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new image has undefined contents, and the alpha around the shape would be measured as
        // part of the window.
        window.fill(Qt::transparent);
        QPainter painter(&window);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        if (ownWindow == 1)
            painter.drawEllipse(QRectF(40.5, 30.25, 90, 70));
        else
            painter.drawRect(QRectF(200.5, 60, 5, 4.5));
    }
    Transition t = record("portal", direction);
    t.softness = softness;
    t.color = colour;
    // The same pictures frame after frame, as a still or a paused clip gives them.
    for (double p : {0.05, 0.2, 0.45, 0.62, 0.8, 0.97}) {
        const QImage fast = transitionRenderer(t, a, b, p, 1, window);
        QVERIFY2(fast == former::render(t, a, b, p, window), qPrintable(QStringLiteral("progress %1").arg(p)));
    }
}

void TestTransitionFastPaths::turnedPictureAsBefore_data()
{
    QTest::addColumn<QPolygonF>("quad"); // where the picture's corners land
    QTest::addColumn<double>("opacity");
    QTest::addColumn<bool>("part"); // a part of a larger picture, as the tiles are
    const auto quad = [](std::initializer_list<QPointF> points) { return QPolygonF(points); };
    // A face turned about the vertical, nearer on the left, past the edges.
    QTest::newRow("turned, past the edges") << quad({{-20, -8}, {300, 20}, {300, 170}, {-20, 196}}) << 1.0 << false;
    QTest::newRow("turned, translucent") << quad({{30.5, 10}, {250, 30}, {250.25, 150}, {30.5, 170}}) << 0.6 << false;
    // Only 12 pixels wide, so nearly the whole picture is squeezed into a few columns.
    QTest::newRow("edge on") << quad({{160, -4}, {172, 6}, {172, 180}, {160, 190}}) << 1.0 << false;
    QTest::newRow("far side smaller") << quad({{5, 5}, {320, 40}, {320, 150}, {5, 182}}) << 0.85 << true;
    // An enlarged corner: many pixels read the picture's last column and row.
    QTest::newRow("enlarged corner") << quad({{-900, -500}, {330, -40}, {330, 190}, {-900, 700}}) << 1.0 << true;
    // Opposite sides are equal and parallel here, so the mapping needs no perspective; the other
    // rows do.
    QTest::newRow("rotated") << quad({{60, -20}, {330, 40}, {280, 210}, {10, 150}}) << 1.0 << false;
    QTest::newRow("small tile") << quad({{100, 50}, {141, 52}, {141, 83}, {100, 85}}) << 1.0 << true;
}

void TestTransitionFastPaths::turnedPictureAsBefore()
{
    QFETCH(QPolygonF, quad);
    QFETCH(double, opacity);
    QFETCH(bool, part);
    const QImage whole = noisePicture(QSize(333, 187), 11);
    // A part shares the whole picture's rows: its stride is not its width.
    const QImage picture = part ? QImage(whole.constScanLine(9) + 4 * 17, 41, 33, whole.bytesPerLine(),
                                         QImage::Format_ARGB32_Premultiplied)
                                : whole;
    const double w = picture.width(), h = picture.height();
    QTransform t;
    // The corners go clockwise from the top left, in the same order as in the table. No mapping
    // exists for a degenerate quad, and the test then stops here.
    QVERIFY(QTransform::quadToQuad(QPolygonF({{0, 0}, {w, 0}, {w, h}, {0, h}}), quad, t));
    // The target is noise as well, so blending over clear, translucent and opaque pixels is
    // covered. Both forms start from equal copies, and a size unlike the picture's exposes
    // mixed-up widths.
    QImage fast = noisePicture(QSize(331, 189), 12);
    QImage former = fast.copy();
    {
        QPainter painter(&fast);
        // The canvas spans all rows of the target in one piece.
        transitions::Canvas canvas {painter, 0, fast.height()};
        transitions::drawWithOpacity(canvas, picture, t, opacity);
    }
    formerTurned(former, picture, t, opacity);
    QVERIFY(fast == former);
}

void TestTransitionFastPaths::fieldJoinAsBefore_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("fieldSize");
    QTest::addColumn<double>("softness");
    // The working field spread over a larger frame, at the frame's own size,
    // and a small field (every tap shared by several pixels, the last ones clamped).
    QTest::newRow("spread, sharp") << QSize(1283, 721) << transitions::workingSize(QSize(1283, 721)) << 0.006;
    QTest::newRow("spread, soft") << QSize(1283, 721) << transitions::workingSize(QSize(1283, 721)) << 0.06;
    // With equal sizes each pixel has its own field value, so the join needs no interpolation.
    QTest::newRow("own size") << QSize(333, 187) << QSize(333, 187) << 0.02;
    QTest::newRow("small field") << QSize(333, 187) << QSize(37, 11) << 0.3;
}

void TestTransitionFastPaths::fieldJoinAsBefore()
{
    QFETCH(QSize, size);
    QFETCH(QSize, fieldSize);
    QFETCH(double, softness);
    const QImage a = noisePicture(size, 31), b = noisePicture(size, 32);
    // A smooth ramp with noise on it: clear, opaque and soft mattes side by side.
    transitions::Field field(size_t(fieldSize.width()) * size_t(fieldSize.height()));
    uint32_t seed = 5;
    for (int i = 0; i < fieldSize.height(); ++i)
        for (int j = 0; j < fieldSize.width(); ++j) {
            seed = seed * 1664525u + 1013904223u;
            // The ramp rises from left to right and the noise adds at most 255 / 2550 = 0.1. The
            // clamp keeps the field within 0 to 1, the range on which the threshold's end points
            // rely.
            field[size_t(i) * size_t(fieldSize.width()) + size_t(j)] =
                float(std::clamp(double(j) / fieldSize.width() + double(seed >> 24) / 2550.0, 0.0, 1.0));
        }
    // The ends are included because 0 must give the first picture alone and 1 the second alone.
    for (double x : {0.0, 0.31, 0.5, 0.93, 1.0}) {
        QVERIFY2(transitions::composeWithField(a, b, QColor(), field, fieldSize, x, softness)
                     == formerComposeWithField(a, b, QColor(), field, fieldSize, x, softness),
                 qPrintable(QString::number(x)));
        // A translucent colour in place of the second picture checks that it is premultiplied
        // before the join.
        const QColor colour(20, 200, 255, 128);
        QVERIFY2(transitions::composeWithField(a, QImage(), colour, field, fieldSize, x, softness)
                     == formerComposeWithField(a, QImage(), colour, field, fieldSize, x, softness),
                 qPrintable(QString::number(x)));
    }
}

void TestTransitionFastPaths::patternFieldAsBefore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QSize>("size");
    QTest::newRow("bands") << "kosmosBands" << 1 << QSize(333, 187);
    QTest::newRow("nebula") << "kosmosNebula" << 0 << QSize(960, 540);
    QTest::newRow("eclipse, reversed") << "kosmosEclipse" << 1 << QSize(331, 189);
    QTest::newRow("heart, a shape") << "heart" << 0 << QSize(333, 187);
    QTest::newRow("ink") << "ink" << 2 << QSize(101, 57);
    // With a height of 1 the first and last rows are the same, and the aspect ratio is extreme.
    QTest::newRow("one row") << "stripes" << 0 << QSize(97, 1);
}

void TestTransitionFastPaths::patternFieldAsBefore()
{
    QFETCH(QString, kind);
    QFETCH(int, direction);
    QFETCH(QSize, size);
    // Compares the size and each value exactly, so the range and the curve must be computed in the
    // same precision as in the reference.
    QVERIFY(*transitions::patternFieldCached(kind, direction, size) == formerPatternField(kind, direction, size));
}

namespace {

// Dissolves and wipes of every direction and some softnesses, from and to
// nothing or between two pictures, opaque or not, narrower and wider than
// the rows' buffer; the drawn mattes from nothing and between two pictures.
void rowKindRows()
{
    // Both row tests use this one table, so a case added here is checked as a picture of its own
    // and as a drawing over a canvas.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("softness");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QSize>("size");
    // The values are bits, 1 for A and 2 for B, which is how rowKindCase() reads them.
    QTest::addColumn<int>("sides"); // 1 A only, 2 B only, 3 both
    QTest::addColumn<bool>("opaque");
    const QSize small(333, 187), wide(1283, 61);
    for (double p : {0.0, 0.013, 0.41, 0.5, 0.93, 1.0})
        for (int sides : {1, 2, 3})
            QTest::addRow("dissolve %.3f sides %d", p, sides)
                << "dissolve" << 0 << 0 << p << (sides == 3 ? wide : small) << sides << (sides == 3 && p > 0.9);
    // Direction also picks the sides, by its remainder: 0, 3 and 6 have A only, 1, 4 and 7 have B
    // only, and 2, 5 and 8 have both. The wide size goes with the first of these.
    for (int d = 0; d <= 8; ++d)
        for (int soft : {0, 30, 100})
            for (double p : {0.0, 0.37, 0.81, 1.0})
                QTest::addRow("wipe %d soft %d %.2f", d, soft, p)
                    << "wipe" << d << soft << p << (d % 3 == 0 ? wide : small) << (d % 3 + 1) << (soft == 30);
    // The mattes drawn by a painter, against their whole-picture join of opaque pictures.
    for (const char *kind : {"iris", "diamond", "clock", "barn", "blinds", "checker", "blocks"})
        for (int d : {0, 1})
            for (double p : {0.3, 0.77, 1.0})
                for (int sides : {2, 3})
                    QTest::addRow("%s %d %.2f sides %d", kind, d, p, sides)
                        << kind << d << (d == 0 ? 10 : 40) << p << (sides == 3 ? wide : small) << sides << true;
}

// One row of the table made ready for rendering. A picture left null is a missing side.
struct RowKindCase
{
    Transition t;
    QImage a, b;
    double progress = 0;
};

RowKindCase rowKindCase()
{
    // The columns are fetched from the row Qt Test is running, so this may be called only from a
    // test whose data came from rowKindRows().
    QFETCH(QString, kind);
    QFETCH(int, direction);
    QFETCH(int, softness);
    QFETCH(double, progress);
    QFETCH(QSize, size);
    QFETCH(int, sides);
    QFETCH(bool, opaque);
    RowKindCase c;
    c.t = record(kind, direction);
    c.t.softness = softness;
    const auto picture = [&](uint32_t seed) {
        QImage p = noisePicture(size, seed);
        // The opaque form changes the format as well as the pixels, which is what lets the
        // renderer choose its path for pictures without alpha.
        return opaque ? p.convertToFormat(QImage::Format_RGB32) : p;
    };
    if (sides & 1)
        c.a = picture(7);
    if (sides & 2)
        c.b = picture(99);
    c.progress = progress;
    return c;
}

} // namespace

void TestTransitionFastPaths::rowKindsAsBefore_data()
{
    rowKindRows();
}

// Drawn row by row, the pictures are the bytes of the whole-picture forms.
void TestTransitionFastPaths::rowKindsAsBefore()
{
    const RowKindCase c = rowKindCase();
    QImage fast = transitionRenderer(c.t, c.a, c.b, c.progress, 1);
    const QImage former = formerRowKind(c.t, c.a, c.b, c.progress);
    QCOMPARE(fast.size(), former.size());
    // The result has no alpha channel in some opaque cases. Relabelling it makes the formats
    // equal, without which the comparison would fail on identical bytes.
    if (fast.format() == QImage::Format_RGB32)
        QVERIFY(fast.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied));
    QVERIFY(fast == former);
}

void TestTransitionFastPaths::rowKindsOverACanvas_data()
{
    rowKindRows();
}

// Drawn straight over a canvas, the bytes of the picture blended over it.
void TestTransitionFastPaths::rowKindsOverACanvas()
{
    const RowKindCase c = rowKindCase();
    // The second picture sets the frame size, and the first one only when the second is missing.
    const QSize size = c.b.isNull() ? c.a.size() : c.b.size();
    const QImage under = noisePicture(size, 5);
    QImage expected = under.copy();
    // The expected bytes come from two steps, rendering a picture and then blending it, which the
    // direct form has to match including their rounding.
    QVERIFY(blendLayerOver(expected, transitionRenderer(c.t, c.a, c.b, c.progress, 1)));
    QImage canvas = under.copy();
    // The return value matters as much as the pixels: false would mean that nothing was drawn and
    // the caller has to make a picture instead.
    QVERIFY(transitionOver(canvas, c.t, c.a, c.b, c.progress, 1));
    QVERIFY(canvas == expected);
}

// Kinds that only make pictures, and pictures the rows cannot read, leave the canvas alone.
void TestTransitionFastPaths::otherKindsNotDrawnOver()
{
    const QSize size(120, 68);
    const QImage a = noisePicture(size, 7), b = noisePicture(size, 99), under = noisePicture(size, 5);
    QImage canvas = under.copy();
    QVERIFY(!transitionOver(canvas, record("slide", 0), a, b, 0.5, 1));
    // Here the kind is one that can be drawn by rows, but the first picture is smaller than the
    // second and would have to be fitted first.
    QVERIFY(!transitionOver(canvas, record("dissolve", 0), a.scaled(60, 34), b, 0.5, 1));
    // Straight ARGB has the same pixel size but colours that are not premultiplied, so the rows
    // must refuse it.
    QVERIFY(!transitionOver(canvas, record("wipe", 0), a, b.convertToFormat(QImage::Format_ARGB32), 0.5, 1));
    QImage other = under.scaled(60, 34);
    // The pictures match each other but not the canvas, which is enough to refuse.
    QVERIFY(!transitionOver(other, record("wipe", 0), a, b, 0.5, 1));
    // One check after the refusals on this canvas: a call that drew something before giving up
    // would be caught here.
    QVERIFY(canvas == under);
}

void TestTransitionFastPaths::missingSideAsAClearOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("missingA");
    QTest::addColumn<double>("progress");
    // Mixes kinds that only make pictures, such as "slide", with ones drawn by rows, such as
    // "wipe", and takes away each side in turn.
    for (const char *kind : {"zoomIn", "slide", "pixelate", "dissolve", "wipe", "iris"})
        for (bool missingA : {true, false})
            for (double p : {0.1, 0.45, 0.9})
                QTest::addRow("%s, %s missing, %.2f", kind, missingA ? "A" : "B", p) << kind << missingA << p;
}

// Work left out for a missing side draws what a clear picture in its place draws.
void TestTransitionFastPaths::missingSideAsAClearOne()
{
    QFETCH(QString, kind);
    QFETCH(bool, missingA);
    QFETCH(double, progress);
    const QSize size(333, 187);
    // The clear picture has the full size and transparent pixels, while the missing one is a null
    // image without a size. The renderer must treat them alike.
    const QImage shown = noisePicture(size, 99), clear = transitions::blankPicture(size);
    const Transition t = record(kind, 0);
    const QImage missing = missingA ? transitionRenderer(t, QImage(), shown, progress, 1)
                                    : transitionRenderer(t, shown, QImage(), progress, 1);
    const QImage cleared =
        missingA ? transitionRenderer(t, clear, shown, progress, 1) : transitionRenderer(t, shown, clear, progress, 1);
    QVERIFY(missing == cleared);
}

// No display is needed, as the painting here goes to images only.
QTEST_GUILESS_MAIN(TestTransitionFastPaths)
#include "tst_transitionfastpaths.moc"

/*
 * Five picture operations: an elliptical cut-out, hazed copies behind the subject, skin smoothing,
 * timed warps, and the tint that the copies use. The four effects read their settings by position
 * from ctx.tool->v, mostly as percentages, and change ctx.img in place. Where a result depends on
 * pixels other than its own, the code first takes a copy or a blurred version, so that it never
 * reads what it has already overwritten.
 */
#include "editor/effects/vfx/mattes.h"
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor::afx {

namespace {

constexpr float kPi = 3.14159265f;
// The skin hue every tone is drawn towards, in degrees.
constexpr float kSkinHue = 22.f;
const QColor kHazeColour(150, 165, 185);

// In the order of the stored setting, which morphing casts straight to this type.
enum class Morph { Melt, Twirl, Bulge, Pinch, Ripple, Stretch };
enum class Direction { Into, OutOf, IntoAndBack };

// Eases from 0 at a to 1 at b and stays flat outside. Needs a < b, as equal edges would divide by
// zero.
float smooth(float x, float a, float b)
{
    const float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

float lumaOf(float r, float g, float b)
{
    return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

} // namespace

QImage tinted(const QImage &picture, const QColor &colour, float amount)
{
    QImage out = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The conversion may return pixels still shared with picture when the format already matches;
    // detaching gives out its own before they are changed.
    out.detach();
    const float k[3] = {colour.redF(), colour.greenF(), colour.blueF()};
    eachLevel(out, [&](int channel, float c) { return c + (k[channel] - c) * amount; });
    return out;
}

void faceReplace(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int W = picture.width(), H = picture.height();
    const float cx = (float(v[0]) / 100 + 0.5f) * float(W), cy = (float(v[1]) / 100 + 0.5f) * float(H);
    const float rx = float(W) * float(v[2]) / 200, ry = float(H) * float(v[3]) / 200;
    // c is the width of the soft edge as a share of the radius, from 0.02 at setting 0 to 0.52 at
    // 100. It never reaches 0 in that range, which smooth needs.
    const float theta = float(v[4]) * kPi / 180, c = (float(v[5]) / 100) * 0.5f + 0.02f;
    const float ct = std::cos(theta), st = std::sin(theta);
    Matte alpha = alphaOf(picture);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            // Turns the offset into the ellipse's own axes and divides by its radii, so the
            // distance is 1 on the edge whatever the size or angle. Alpha is kept inside 1 - c and
            // is 0 from 1 outward.
            const float u = (dx * ct + dy * st) / rx, w = (dy * ct - dx * st) / ry;
            alpha[size_t(y) * size_t(W) + size_t(x)] *= 1 - smooth(std::sqrt(u * u + w * w), 1 - c, 1);
        }
    setAlpha(picture, alpha);
}

void digitalDouble(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const double W = picture.width(), H = picture.height();
    const int N = std::clamp(int(std::lround(v[0])), 1, 12);
    const double sx = W * v[1] / 100, sy = H * v[2] / 100, q = v[3] / 100, haze = v[4] / 100;
    const bool mirror = std::lround(v[5]) == 1;
    const QImage copy = picture.copy();
    const QRectF bounds = opaqueBounds(copy);
    // The bottom centre of the visible part, where the subject stands. Scaling about it keeps the
    // feet of each double on its own ground point.
    const double ax = bounds.center().x(), ay = bounds.top() + bounds.height();
    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Paints only behind what is already there, so the original stays in front and nearer doubles,
    // drawn first, cover farther ones.
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    // Both doubles of a step share one haze.
    QImage source;
    int tintedFor = 0;
    for (int i = 1; i <= N; ++i) {
        // Doubles come in pairs, one to each side: i = 1, 2 give step 1 and i = 3, 4 give step 2.
        // Size shrinks by a power of the step, so q = 0.8 gives 0.8, then 0.64.
        const int k = (i + 1) / 2;
        const double side = i % 2 == 1 ? 1 : -1;
        const double g = std::pow(q, k);
        if (tintedFor != k) {
            // Haze deepens evenly to half its setting at the last step: with N = 5 and haze 1 the
            // three steps get 1/6, 1/3 and 1/2.
            source = haze > 0
                ? tinted(copy, kHazeColour, float(std::min(haze * 0.5 * k / std::max(1, (N + 1) / 2), 0.85)))
                : copy;
            tintedFor = k;
        }
        p.save();
        p.translate(ax + side * sx * k, ay + sy * k);
        p.scale(mirror && i % 2 == 1 ? -g : g, g);
        p.translate(-ax, -ay);
        p.drawImage(0, 0, source);
        p.restore();
    }
}

void deAging(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const float s = float(v[0]) / 100, k = float(v[1]) / 100, glow = float(v[2]) / 100, e = float(v[3]) / 100;
    const bool whole = std::lround(v[4]) == 1, show = std::lround(v[5]) == 1;
    const QImage B = blurred(picture, std::max(2, int(ctx.scale * 5 + 1)));
    const uchar *blurBits = B.constBits();
    const qsizetype blurStride = B.bytesPerLine();
    eachPixel(picture, [&](int x, int y, float &r, float &g, float &b) {
        float w = 1;
        if (!whole) {
            float hue, sat, val;
            rgbToHsv(clamp01(r), clamp01(g), clamp01(b), hue, sat, val);
            // Full weight needs a hue near kSkinHue, saturation from 0.20 to 0.60 and value of at
            // least 0.32. The factors multiply, so failing any one rules the pixel out.
            w = hueWeight(hue, kSkinHue, 16, 18) * smooth(sat, 0.08f, 0.20f) * (1 - smooth(sat, 0.60f, 0.85f))
                * smooth(val, 0.18f, 0.32f);
            // The texture weight below only scales w down, so a pixel out of
            // the skin range stays untouched without reading the blur.
            if (!show && w <= 0)
                return;
        }
        const uint32_t bp = reinterpret_cast<const uint32_t *>(blurBits + blurStride * y)[x];
        // The blur is premultiplied, so dividing by its alpha gives straight colour from 0 to 1:
        // 64 under alpha 128 is 0.5. The floor of 1 avoids dividing by zero.
        const float ba = float(std::max<uint32_t>(bp >> 24, 1));
        const float br = float((bp >> 16) & 255) / ba, bg = float((bp >> 8) & 255) / ba, bb = float(bp & 255) / ba;
        // Where brightness differs from the blur by 0.14 or more the weight is 0, so strong edges
        // stay sharp; up to 0.05 counts as smooth skin.
        w *= 1 - smooth(std::fabs(lumaOf(r, g, b) - lumaOf(br, bg, bb)), 0.05f, 0.14f);
        if (show) {
            r = g = b = w;
            return;
        }
        if (w <= 0)
            return;
        // k gives texture back: at 1 only 30% of the smoothing remains.
        const float a = (1 - 0.7f * k) * w * s;
        r += (br - r) * a;
        g += (bg - g) * a;
        b += (bb - b) * a;
        // Evens the tone of the already smoothed colour and leaves its value alone. With w and e
        // at 1, hue 40 moves to 40 + 0.6 * (22 - 40) = 29.2.
        if (e > 0) {
            float hue, sat, val;
            rgbToHsv(clamp01(r), clamp01(g), clamp01(b), hue, sat, val);
            hue += w * e * 0.6f * (kSkinHue - hue);
            sat += w * e * 0.4f * (0.36f - sat);
            hsvToRgb(hue, sat, val, r, g, b);
        }
        const float z = w * glow * 0.08f;
        r += z, g += z, b += 0.8f * z;
    });
}

void morphing(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int shapeValue = int(std::lround(v[0]));
    const Morph shape = shapeValue >= 0 && shapeValue <= 5 ? Morph(shapeValue) : Morph::Stretch;
    const float amount = float(v[1]) / 100;
    // Progress through the morph, held at 0 before the start and 1 after the end. Start 2 and
    // length 4 give 0.25 at time 3, which eases to about 0.16.
    const float p = clamp01(float((ctx.t - v[2]) / std::max(v[3], 0.1)));
    const float t = p * p * (3 - 2 * p);
    const int directionValue = int(std::lround(v[4]));
    const Direction direction = directionValue == 0 ? Direction::Into
        : directionValue == 1                       ? Direction::OutOf
                                                    : Direction::IntoAndBack;
    // OutOf is fully warped until its start time. IntoAndBack uses the plain progress and peaks
    // halfway.
    const float strength = direction == Direction::Into ? t : direction == Direction::OutOf ? 1 - t : std::sin(kPi * p);
    const float m = strength * amount;
    if (m <= 0.0001f)
        return;
    const QImage copy = picture.copy();
    const int width = picture.width();
    const float W = float(width), H = float(picture.height());
    const float cx = W * 0.5f, cy = H * 0.5f;
    const float R = std::max(std::min(W, H) * float(v[5]) / 100 * 0.75f, 1.f);
    const float scale = float(ctx.scale), seconds = float(ctx.t);
    // The melt's noise depends on the column alone.
    std::vector<float> melt;
    if (shape == Morph::Melt) {
        melt.resize(size_t(width));
        for (int x = 0; x < width; ++x)
            melt[size_t(x)] = fbm(float(x) * 0.012f / scale, 3.3f, 3);
    }
    const PictureTaps taps(copy);
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            for (int x = 0; x < width; ++x) {
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                // l falls from 1 in the middle to 0 at R, so the shapes that use it leave
                // everything beyond R in place. Melt and Stretch ignore it.
                const float dist = std::sqrt(dx * dx + dy * dy), l = clamp01(1 - dist / R);
                // sx, sy is the place to read from, not to move to, so reading closer to the
                // middle enlarges.
                float sx = float(x) + 0.5f, sy = float(y) + 0.5f;
                switch (shape) {
                case Morph::Melt: {
                    const float n = melt[size_t(x)];
                    // Reads from higher up the further down the row is, so the picture runs
                    // downward while its top row stays.
                    sy = float(y) + 0.5f - H * m * 0.55f * n * (float(y) / H);
                    break;
                }
                case Morph::Twirl: {
                    const float phi = m * 4 * l * l;
                    sx = cx + std::cos(phi) * dx - std::sin(phi) * dy;
                    sy = cy + std::sin(phi) * dx + std::cos(phi) * dy;
                    break;
                }
                case Morph::Bulge: {
                    // At full strength the middle reads at 0.4 of its offset, an enlargement of
                    // 2.5 times.
                    const float f = 1 - m * 0.6f * l * l;
                    sx = cx + f * dx, sy = cy + f * dy;
                    break;
                }
                case Morph::Pinch: {
                    const float f = 1 + m * 0.9f * l * l;
                    sx = cx + f * dx, sy = cy + f * dy;
                    break;
                }
                case Morph::Ripple: {
                    float o = std::sin(dist * 0.05f / scale - seconds * 6);
                    // The direction dx / dist has no meaning in the very middle, so that point is
                    // not shifted.
                    if (dist > 0.001f) {
                        o *= m * 18 * scale * l;
                        sx += o * dx / dist, sy += o * dy / dist;
                    }
                    break;
                }
                case Morph::Stretch:
                    // At m = 1 the picture becomes 2.5 times as wide and 0.8 times as high.
                    sx = cx + dx / (1 + 1.5f * m);
                    sy = cy + (1 + 0.25f * m) * dy;
                    break;
                }
                row[x] = sampleBilinear(taps, sx, sy);
            }
        }
    });
}

} // namespace editor::afx

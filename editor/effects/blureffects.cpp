// Blur and sharpen: radial, box, lens and channel blur, sharpen, unsharp mask.

#include "editor/effects/builtinrows.h"

#include <array>
#include <vector>

namespace editor::vfx {

namespace {

constexpr int kRadialSamples = 32;
constexpr int kLensTaps = 48;
constexpr double kGoldenAngle = 2.39996323;

void radialBlur(EffectCtx &c)
{
    const double a = c.v[0] / 100;
    if (!(a > 0))
        return;
    const QPointF centre = c.point(2, 3);
    const double cx = centre.x(), cy = centre.y();
    if (choice(c.v[1]) == 0) {
        std::array<double, kRadialSamples> cs, sn;
        for (int j = 0; j < kRadialSamples; ++j) {
            const double th = (double(j) / (kRadialSamples - 1) - 0.5) * a * 0.7;
            cs[size_t(j)] = std::cos(th), sn[size_t(j)] = std::sin(th);
        }
        gather(*c.img, kRadialSamples, [&](double x, double y, int j, double &sx, double &sy) {
            const double dx = x - cx, dy = y - cy;
            sx = cs[size_t(j)] * dx - sn[size_t(j)] * dy + cx;
            sy = sn[size_t(j)] * dx + cs[size_t(j)] * dy + cy;
        });
    } else {
        gather(*c.img, kRadialSamples, [&](double x, double y, int j, double &sx, double &sy) {
            const double k = 1 - double(j) / (kRadialSamples - 1) * a * 0.4;
            sx = k * (x - cx) + cx, sy = k * (y - cy) + cy;
        });
    }
}

void boxBlurEffect(EffectCtx &c)
{
    const int r = clampedRound(c.scale * c.v[0], 0, 1000000);
    if (r <= 0)
        return;
    *c.img = boxBlur(*c.img, r, r, clampedRound(c.v[1], 1, 5));
}

void lensBlur(EffectCtx &c)
{
    const double R = c.scale * c.v[0];
    if (!(R >= 0.7))
        return;
    const float bloom = float(c.v[1] / 100);
    std::array<int, kLensTaps> kdx, kdy;
    for (int i = 0; i < kLensTaps; ++i) {
        const double rho = std::sqrt((i + 0.5) / kLensTaps) * R, th = i * kGoldenAngle;
        kdx[size_t(i)] = clampedRound(rho * std::cos(th), -1000000, 1000000);
        kdy[size_t(i)] = clampedRound(rho * std::sin(th), -1000000, 1000000);
    }
    const QImage source = c.img->copy();
    const int W = c.img->width(), H = c.img->height();
    if (W <= 0 || H <= 0)
        return;
    // A tap's weight depends only on its source pixel: one table for all taps.
    std::vector<float> weights(size_t(W) * size_t(H));
    afx::inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint32_t *in = rowOf(source, y);
            float *w = weights.data() + qsizetype(y) * W;
            for (int x = 0; x < W; ++x) {
                const uint32_t p = in[x];
                const float l = (0.2126f * ((p >> 16) & 255) + 0.7152f * ((p >> 8) & 255) + 0.0722f * (p & 255))
                                / 255.f;
                w[x] = 1 + bloom * 8 * std::pow(l, 6.f);
            }
        }
    });
    c.img->bits();
    afx::inBands(H, [&](int y0, int y1) {
        std::array<int, kLensTaps> xs;
        for (int y = y0; y < y1; ++y) {
            uint32_t *out = rowOf(*c.img, y);
            std::array<const uint32_t *, kLensTaps> rows;
            std::array<const float *, kLensTaps> wrows;
            for (int i = 0; i < kLensTaps; ++i) {
                const int yi = std::clamp(y + kdy[size_t(i)], 0, H - 1);
                rows[size_t(i)] = rowOf(source, yi);
                wrows[size_t(i)] = weights.data() + qsizetype(yi) * W;
            }
            for (int x = 0; x < W; ++x) {
                double s[4] = {0, 0, 0, 0}, sw = 0;
                for (int i = 0; i < kLensTaps; ++i)
                    xs[size_t(i)] = std::clamp(x + kdx[size_t(i)], 0, W - 1);
                for (int i = 0; i < kLensTaps; ++i) {
                    const int xi = xs[size_t(i)];
                    const uint32_t p = rows[size_t(i)][xi];
                    const double w = wrows[size_t(i)][xi];
                    s[0] += w * (p >> 24), s[1] += w * ((p >> 16) & 255), s[2] += w * ((p >> 8) & 255),
                        s[3] += w * (p & 255);
                    sw += w;
                }
                const uint32_t a = std::min(255u, uint32_t(s[0] / sw + 0.5));
                auto ch = [&](double v) { return std::min(a, uint32_t(v / sw + 0.5)); };
                out[x] = (a << 24) | (ch(s[1]) << 16) | (ch(s[2]) << 8) | ch(s[3]);
            }
        }
    });
}

void channelBlur(EffectCtx &c)
{
    const QImage source = c.img->copy();
    constexpr int kShift[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i) {
        const double s = c.scale * c.v[size_t(i)] * 0.5;
        if (!(s >= 0.3))
            continue;
        const QImage b = gaussBlur(source, s, s);
        const uint32_t mask = 255u << kShift[i];
        combine(*c.img, b, [mask](uint32_t p, uint32_t q, int, int) { return (p & ~mask) | (q & mask); });
    }
    const int W = c.img->width();
    c.img->bits();
    afx::inBands(c.img->height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            uint32_t *row = rowOf(*c.img, y);
            for (int x = 0; x < W; ++x) {
                const uint32_t p = row[x], a = p >> 24;
                row[x] = (a << 24) | (std::min(a, (p >> 16) & 255) << 16) | (std::min(a, (p >> 8) & 255) << 8)
                         | std::min(a, p & 255);
            }
        }
    });
}

// c' = (c - blurred) k + c per colour byte, limited to 0..alpha; with a
// threshold only differences above it change.
uint32_t sharpenPixel(uint32_t p, uint32_t q, float k, int threshold)
{
    const int a = int(p >> 24);
    uint32_t out = uint32_t(a) << 24;
    for (int sh = 0; sh <= 16; sh += 8) {
        const int cc = int((p >> sh) & 255), d = cc - int((q >> sh) & 255);
        int v = cc;
        if (threshold < 0 || std::abs(d) > threshold)
            v = std::clamp(int(float(d) * k + float(cc) + 0.5f), 0, a);
        out |= uint32_t(v) << sh;
    }
    return out;
}

void sharpen(EffectCtx &c)
{
    const float k = float(c.v[0] / 100);
    if (!(k > 0))
        return;
    const QImage b = boxBlur(*c.img, 1, 1, 1);
    combine(*c.img, b, [k](uint32_t p, uint32_t q, int, int) { return sharpenPixel(p, q, k, -1); });
}

void unsharpMask(EffectCtx &c)
{
    const float k = float(c.v[0] / 100);
    if (!(k > 0))
        return;
    const double s = c.scale * c.v[1];
    const QImage b = gaussBlur(*c.img, s, s);
    const int T = clampedRound(c.v[2], 0, 255);
    combine(*c.img, b, [k, T](uint32_t p, uint32_t q, int, int) { return sharpenPixel(p, q, k, T); });
}

} // namespace

QList<E> blurEffects()
{
    constexpr int kGroup = 0;
    return {
        row("radialBlur", kGroup, "Radial blur", "Turns the picture round a point or rushes it towards it",
            {param("Amount", 0, 100, 20), choiceParam("Kind", "Spin|Zoom", 1), param("Centre X", -50, 50, 0, 0, " %"),
             param("Centre Y", -50, 50, 0, 0, " %")},
            radialBlur),
        row("boxBlur", kGroup, "Box blur", "Fast blur of square steps",
            {param("Radius", 0, 200, 8, 0, " px"), param("Passes", 1, 5, 3)}, boxBlurEffect),
        row("lensBlur", kGroup, "Camera lens blur", "Out-of-focus blur in which bright spots open into discs",
            {param("Radius", 0, 100, 12, 0, " px"), param("Highlight bloom", 0, 100, 40, 0, " %")}, lensBlur),
        row("channelBlur", kGroup, "Channel blur", "Blurs red, green, blue and alpha each by its own amount",
            {param("Red", 0, 200, 0, 0, " px"), param("Green", 0, 200, 0, 0, " px"), param("Blue", 0, 200, 10, 0, " px"),
             param("Alpha", 0, 200, 0, 0, " px")},
            channelBlur),
        row("sharpen", kGroup, "Sharpen", "Crisper edges", {param("Amount", 0, 500, 40, 0, " %")}, sharpen),
        row("unsharpMask", kGroup, "Unsharp mask", "Sharpens differences above a threshold",
            {param("Amount", 0, 500, 80, 0, " %"), param("Radius", 0.5, 50, 2, 1, " px"), param("Threshold", 0, 255, 0)},
            unsharpMask),
    };
}

} // namespace editor::vfx

// Noise and grain: add noise, film grain, median, dust and scratches.

#include "editor/effects/builtinrows.h"

#include <vector>

namespace editor::vfx {

namespace {

// afx::hash01, inlined for the per-pixel loop.
inline float hashUnit(uint32_t u)
{
    u ^= u >> 16;
    u *= 0x7feb352du;
    u ^= u >> 15;
    u *= 0x846ca68bu;
    u ^= u >> 16;
    return float(u & 0xFFFFFFu) * (1.f / 16777216.f);
}

void addNoise(EffectCtx &c)
{
    const float amount = float(c.v[0] / 100);
    const bool color = choice(c.v[1]) == 1;
    const uint32_t step = choice(c.v[2]) == 1 ? uint32_t(clampedRound(c.t * 30, 0, 2000000000)) : 0u;
    const uint32_t s = uint32_t(c.seed) * 7919u + step * 104729u;
    const uint32_t W = uint32_t(c.img->width());
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const uint32_t n = uint32_t(x) * 3u + uint32_t(y) * W * 3u + s;
        const float nr = hashUnit(n) - 0.5f;
        const float ng = color ? hashUnit(n + 1) - 0.5f : nr, nb = color ? hashUnit(n + 2) - 0.5f : nr;
        r += nr * amount, g += ng * amount, b += nb * amount;
    });
}

// What afx::valueNoise derives from one coordinate: its cell's hash term and
// the smoothed fraction. Film grain's x depends on the column only and its y
// on the row only, so these are found once per column and row.
struct NoiseAxis {
    uint32_t cell = 0;
    float smooth = 0;
};

NoiseAxis noiseAxis(float v, uint32_t prime)
{
    const float fl = std::floor(v);
    const int i = std::isfinite(fl) && std::fabs(fl) < 2e9f ? int(fl) : 0;
    const float f = std::isfinite(v) ? v - fl : 0.f;
    return {uint32_t(i) * prime, f * f * (3.f - 2.f * f)};
}

// afx::valueNoise(x, y) from the axes of x and y.
inline float valueNoiseAt(const NoiseAxis &x, const NoiseAxis &y)
{
    constexpr uint32_t P = 73856093u, Q = 19349663u;
    const uint32_t A = x.cell, B = y.cell;
    const float c00 = hashUnit(A ^ B), c10 = hashUnit((A + P) ^ B);
    const float c01 = hashUnit(A ^ (B + Q)), c11 = hashUnit((A + P) ^ (B + Q));
    const float top = c00 + (c10 - c00) * x.smooth;
    const float bottom = c01 + (c11 - c01) * x.smooth;
    return top + (bottom - top) * y.smooth;
}

void filmGrain(EffectCtx &c)
{
    const float strength = float(c.v[0] / 100) * 0.35f;
    const float size = float(std::max(c.scale * c.v[1], 0.5));
    const float o = float(std::floor(std::min(c.t, 1e7) * 24) * 17.31);
    std::vector<NoiseAxis> cols(static_cast<size_t>(std::max(c.img->width(), 0)));
    std::vector<NoiseAxis> rows(static_cast<size_t>(std::max(c.img->height(), 0)));
    for (size_t x = 0; x < cols.size(); ++x)
        cols[x] = noiseAxis(float(x) / size + o, 73856093u);
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = noiseAxis(float(y) / size - o * 0.6f, 19349663u);
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const float n = valueNoiseAt(cols[size_t(x)], rows[size_t(y)]);
        const float Y = afx::luma(r, g, b);
        const float d = (4 * Y * (1 - Y) + 0.35f) * (n - 0.5f) * strength;
        r += d, g += d, b += d;
    });
}

void medianEffect(EffectCtx &c)
{
    median(*c.img, clampedRound(c.scale * c.v[0], 1, 10));
}

void dustScratches(EffectCtx &c)
{
    QImage filtered = c.img->copy();
    median(filtered, clampedRound(c.scale * c.v[0], 1, 10));
    const int T = clampedRound(c.v[1], 0, 255);
    combine(*c.img, filtered, [T](uint32_t p, uint32_t q, int, int) {
        int d = 0;
        for (int sh = 0; sh <= 16; sh += 8)
            d += std::abs(int((p >> sh) & 255) - int((q >> sh) & 255));
        return d > 3 * T ? q : p;
    });
}

} // namespace

QList<E> noiseEffects()
{
    constexpr int kGroup = 4;
    return {
        row("addNoise", kGroup, "Add noise", "Random speckles over the picture",
            {param("Amount", 0, 100, 15, 0, " %"), onOff("Colour noise", 1), onOff("Moving", 1)}, addNoise),
        row("filmGrain", kGroup, "Film grain", "Soft moving grain",
            {param("Amount", 0, 100, 30, 0, " %"), param("Size", 0.5, 10, 1.5, 1, " px")}, filmGrain),
        row("median", kGroup, "Median", "Takes noise out and keeps edges", {param("Radius", 1, 10, 2)}, medianEffect),
        row("dustScratches", kGroup, "Dust and scratches", "Replaces pixels that differ clearly from their median",
            {param("Radius", 1, 10, 2), param("Threshold", 0, 255, 24)}, dustScratches),
    };
}

} // namespace editor::vfx

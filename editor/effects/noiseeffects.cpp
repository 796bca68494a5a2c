// Noise and grain: add noise, film grain, median, dust and scratches.

#include "editor/effects/builtinrows.h"

namespace editor::vfx {

namespace {

void addNoise(EffectCtx &c)
{
    const float amount = float(c.v[0] / 100);
    const bool color = choice(c.v[1]) == 1;
    const uint32_t step = choice(c.v[2]) == 1 ? uint32_t(clampedRound(c.t * 30, 0, 2000000000)) : 0u;
    const uint32_t s = uint32_t(c.seed) * 7919u + step * 104729u;
    const uint32_t W = uint32_t(c.img->width());
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const uint32_t n = uint32_t(x) * 3u + uint32_t(y) * W * 3u + s;
        const float nr = afx::hash01(n) - 0.5f;
        const float ng = color ? afx::hash01(n + 1) - 0.5f : nr, nb = color ? afx::hash01(n + 2) - 0.5f : nr;
        r += nr * amount, g += ng * amount, b += nb * amount;
    });
}

void filmGrain(EffectCtx &c)
{
    const float strength = float(c.v[0] / 100) * 0.35f;
    const float size = float(std::max(c.scale * c.v[1], 0.5));
    const float o = float(std::floor(std::min(c.t, 1e7) * 24) * 17.31);
    afx::eachPixel(*c.img, [&](int x, int y, float &r, float &g, float &b) {
        const float n = afx::valueNoise(float(x) / size + o, float(y) / size - o * 0.6f);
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

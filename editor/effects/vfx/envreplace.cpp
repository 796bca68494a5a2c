#include "editor/effects/vfx/mattepainting.h"
#include "editor/effects/vfx/mattes.h"
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"
#include "editor/effects/colourops.h"
#include "editor/effects/lanetypes.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace editor::afx {

namespace {

// Scores above this join the sky when connected to the top row.
constexpr float kSkyScore = 0.2f;
// Scores of 1 / 1.3 and more replace fully.
constexpr float kFullSky = 1.3f;
constexpr int kTransparentSky = 5;
constexpr int kSkyVariation = 3;

// For e0 < e1. Rounding keeps x - e0 in order, so at or past either edge the
// quotient clamps to the same end and the division can be left out.
float smoothstep(float e0, float e1, float x)
{
    if (!(x > e0))
        return 0.f;
    if (x >= e1)
        return 1.f;
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Each coefficient times a channel over 255, as the texture test of an
// opaque blurred pixel works it out, so it takes no division there.
struct OpaqueLuma
{
    float r[256], g[256], b[256];
    OpaqueLuma()
    {
        for (int c = 0; c < 256; ++c) {
            r[c] = 0.2126f * float(c) / 255.f;
            g[c] = 0.7152f * float(c) / 255.f;
            b[c] = 0.0722f * float(c) / 255.f;
        }
    }
};
const OpaqueLuma kOpaqueLuma;

#define SKY_WIDE __attribute__((target("avx2")))

// What every pixel of a row shares in skyWeight.
struct SkyRow
{
    float yf, gateLow, gateHigh, warmFade, keep;
};

SkyRow skyRow(int y, const SkyPass &pass)
{
    SkyRow row;
    row.yf = float(y) / float(pass.height);
    row.gateLow = 0.6f * pass.threshold - 0.2f;
    row.gateHigh = 0.6f * pass.threshold + 0.05f;
    row.warmFade = 1 - 0.5f * row.yf / std::max(pass.horizon, 0.05f);
    row.keep = 1 - smoothstep(pass.horizon - 0.08f, pass.horizon, row.yf);
    return row;
}

// The sky's vectors pass only between functions inlined into its row loop.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef float SkyF4 __attribute__((vector_size(16)));
typedef int32_t SkyI4 __attribute__((vector_size(16)));
typedef float SkyF8 __attribute__((vector_size(32)));
typedef int32_t SkyI8 __attribute__((vector_size(32)));

// The lanes (bits) of a comparison that hold.
inline int laneBits(SkyI4 m)
{
    return _mm_movemask_ps(__m128(m));
}
SKY_WIDE inline int laneBits(SkyI8 m)
{
    return _mm256_movemask_ps(__m256(m));
}

using vfx::fast::greaterOf;
using vfx::fast::lesserOf;
using vfx::fast::unitOf;

template <typename F>
[[gnu::always_inline]] inline F magnitudeOf(F v)
{
    using I = decltype(v < v);
    return F(I(v) & 0x7fffffff);
}

// The lanes of smoothstep and of clamp01 for values that are not NaN.
template <typename F>
[[gnu::always_inline]] inline F smoothLanes(float e0, float e1, F x)
{
    const F t = unitOf((x - e0) / (e1 - e0));
    const F curve = t * t * (3.f - 2.f * t);
    return x > e0 ? (x >= e1 ? F{} + 1.f : curve) : F{};
}

// modulo(x, y) for x in [0, 3 y): the first steps of its loop. Lanes outside
// that range set a bit in *outside.
template <typename F>
[[gnu::always_inline]] inline F moduloLanes(F x, float y, int *outside)
{
    *outside |= laneBits((x < 0.f) | (x >= 3.f * y));
    return x < y ? x : x < 2.f * y ? x - y : x - 2.f * y;
}

template <typename F>
[[gnu::always_inline]] inline F hueLanes(F hue, float centre, float range, float softness, int *outside)
{
    const F shifted = hue - centre + 540.f;
    const F d = magnitudeOf(moduloLanes(shifted, 360.f, outside) - 180.f);
    const F t = unitOf((d - range) / softness);
    const F fall = 1.f - t * t * (3.f - 2.f * t);
    return d <= range ? F{} + 1.f : fall;
}

template <typename F, typename I>
[[gnu::always_inline]] inline F levelLanes(I words, int shift)
{
    return __builtin_convertvector((words >> shift) & 255, F);
}

// skyWeight on a vector of visible, well-formed pixels of a row at once, each
// lane taking the same float steps, into out (0 where skyWeight writes
// nothing). False, with out untouched, where a lane falls outside the ranges
// the lanes' steps cover.
template <typename F>
[[gnu::always_inline]] inline bool skyWeights(const uint32_t *words, const uint32_t *soft, const SkyRow &row,
                                              float *out)
{
    using I = decltype(F{} < F{});
    const F zero = F{}, one = zero + 1.f;
    I p;
    std::memcpy(&p, words, sizeof p);
    const F a = levelLanes<F>(p, 24);
    // Opaque lanes take 1 / 255 as the plain form does, with no division where all are.
    constexpr int kAllLanes = (1 << int(sizeof(F) / sizeof(float))) - 1;
    const I opaque = a >= 255.f;
    const F inv = laneBits(opaque) == kAllLanes ? zero + 0.003921569f : opaque ? zero + 0.003921569f : 1.f / a;
    const F r = levelLanes<F>(p, 16) * inv, g = levelLanes<F>(p, 8) * inv, b = levelLanes<F>(p, 0) * inv;
    const F l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const F gate = smoothLanes(row.gateLow, row.gateHigh, l);
    const I gateOpen = gate > 0.12f;
    if (laneBits(gateOpen) == 0) {
        std::memcpy(out, &zero, sizeof zero);
        return true;
    }
    I q;
    std::memcpy(&q, soft, sizeof q);
    const F qa = greaterOf(levelLanes<F>(q, 24), one);
    const F lumaB =
        0.7152f * levelLanes<F>(q, 8) / qa + 0.2126f * levelLanes<F>(q, 16) / qa + 0.0722f * levelLanes<F>(q, 0) / qa;
    const F texture = smoothLanes(0.02f, 0.08f, magnitudeOf(l - lumaB));
    const F open = gate * (1.f - texture);
    const I scored = gateOpen & (open > 0.12f);
    if (laneBits(scored) == 0) {
        std::memcpy(out, &zero, sizeof zero);
        return true;
    }
    // rgbToHsv on the clamped colour.
    const F cr = unitOf(r), cg = unitOf(g), cb = unitOf(b);
    const F mx = greaterOf(greaterOf(cr, cg), cb), mn = lesserOf(lesserOf(cr, cg), cb);
    const F d = mx - mn;
    const F sat = mx > 1e-6f ? d / mx : zero;
    int outside = 0;
    const I grey = d < 1e-6f;
    const I redTop = mx == cr, greenTop = mx == cg;
    // Each lane divides only the difference its branch of rgbToHsv takes.
    const F part = (redTop ? cg - cb : greenTop ? cb - cr : cr - cg) / d;
    const F fromRed = 60.f * moduloLanes(part + 6.f, 6.f, &outside);
    const F fromGreen = 60.f * (part + 2.f);
    const F fromBlue = 60.f * (part + 4.f);
    // Only lanes that take the red branch count against its range.
    outside &= laneBits(~grey & redTop & scored);
    const F hue = grey ? zero : redTop ? fromRed : greenTop ? fromGreen : fromBlue;
    int hueOutside = 0;
    const F pale = smoothLanes(0.5f, 0.75f, l) * (1.f - smoothLanes(0.1f, 0.3f, sat));
    const F blue = hueLanes(hue, 225.f, 55.f, 40.f, &hueOutside) * smoothLanes(0.08f, 0.2f, sat);
    const F warm = 0.9f * hueLanes(hue, 30.f, 25.f, 20.f, &hueOutside) * smoothLanes(0.5f, 0.72f, l) * row.warmFade;
    outside |= hueOutside & laneBits(scored);
    if (outside)
        return false;
    const F L = smoothLanes(0.12f, 0.4f, open * greaterOf(greaterOf(pale, blue), warm));
    const F weight = scored ? row.keep * L : zero;
    std::memcpy(out, &weight, sizeof weight);
    return true;
}

SKY_WIDE bool skyWeights8(const uint32_t *words, const uint32_t *soft, const SkyRow &row, float *out)
{
    return skyWeights<SkyF8>(words, soft, row, out);
}

bool skyWeights4(const uint32_t *words, const uint32_t *soft, const SkyRow &row, float *out)
{
    return skyWeights<SkyF4>(words, soft, row, out);
}

struct NewSky
{
    SkyPalette palette;
    float cover = 0;
    bool stars = false;
};

NewSky newSky(int sky)
{
    switch (sky) {
    case 1:
        return {skyPalette(1, false), 0.45f, false};
    case 2:
        return {{QColor(50, 55, 70), QColor(110, 115, 125), QColor(200, 200, 210), false}, 0.9f, false};
    case 3:
        return {skyPalette(3, false), 0.3f, true};
    case 4:
        return {{QColor(150, 155, 165), QColor(205, 208, 212), QColor(240, 240, 240), false}, 0.95f, false};
    default:
        // "Clear blue", and any value a hand-edited file may hold.
        return {skyPalette(0, false), 0.3f, false};
    }
}

} // namespace

void skyWeight(float r, float g, float b, int x, int y, const SkyPass &pass)
{
    const float yf = float(y) / float(pass.height);
    if (yf > pass.horizon)
        return;
    const float l = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float gate = smoothstep(0.6f * pass.threshold - 0.2f, 0.6f * pass.threshold + 0.05f, l);
    // The texture only lowers the gate, so a closed gate needs no texture.
    if (gate <= 0.12f)
        return;
    const uint32_t p =
        reinterpret_cast<const uint32_t *>(pass.blurred->constBits() + pass.blurred->bytesPerLine() * y)[x];
    float lumaB;
    if ((p >> 24) == 255) {
        lumaB = kOpaqueLuma.g[(p >> 8) & 255] + kOpaqueLuma.r[(p >> 16) & 255] + kOpaqueLuma.b[p & 255];
    } else {
        const float a = float(std::max<uint32_t>(p >> 24, 1));
        lumaB =
            0.7152f * float((p >> 8) & 255) / a + 0.2126f * float((p >> 16) & 255) / a + 0.0722f * float(p & 255) / a;
    }
    const float texture = smoothstep(0.02f, 0.08f, std::fabs(l - lumaB));
    // Every colour score is at most 1, so at or under the score's lower edge
    // the pixel stays out of the sky whatever its hue.
    const float open = gate * (1 - texture);
    if (open <= 0.12f)
        return;
    float hue, sat, val;
    rgbToHsv(clamp01(r), clamp01(g), clamp01(b), hue, sat, val);
    const float pale = smoothstep(0.5f, 0.75f, l) * (1 - smoothstep(0.1f, 0.3f, sat));
    const float blue = hueWeight(hue, 225, 55, 40) * smoothstep(0.08f, 0.2f, sat);
    const float warm = 0.9f * hueWeight(hue, 30, 25, 20) * smoothstep(0.5f, 0.72f, l)
        * (1 - 0.5f * yf / std::max(pass.horizon, 0.05f));
    const float L = smoothstep(0.12f, 0.4f, open * std::max({pale, blue, warm}));
    const float O = smoothstep(pass.horizon - 0.08f, pass.horizon, yf);
    (*pass.matte)[size_t(y) * size_t(pass.width) + size_t(x)] = (1 - O) * L;
}

void envReplace(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int W = picture.width(), H = picture.height();
    const int sky = int(std::lround(v[0]));
    const float threshold = float(v[1]) / 100.f, soft = float(v[2]) / 100.f, horizon = float(v[3]) / 100.f;
    const float relight = float(v[4]) / 100.f, drift = float(v[5]) / 100.f;

    // Only rows down to the horizon read the soft picture, and each of the
    // blur's three box passes reaches less than its radius, so the rows more
    // than three radii below are left out of it.
    const int radius = std::max(2, int(ctx.scale * 4));
    int skyRows = 0;
    while (skyRows < H && !(float(skyRows) / float(H) > horizon))
        ++skyRows;
    const int softRows = std::min(H, skyRows + 3 * radius + 2);
    // The blurred rows and the matte below are kept by the calling thread
    // between frames, so their pages are not mapped afresh for each.
    thread_local QImage keptSoften;
    QImage &soften = keptSoften;
    blurredInto(softRows == H ? picture
                              : QImage(picture.constBits(), W, softRows, picture.bytesPerLine(), picture.format()),
                radius, soften);
    // No pixel below the horizon scores, the spread only shrinks the sky and
    // each box pass of the blur reaches less than its radius: rows further
    // below are 0 all the way, so the matte holds only the rows above them
    // (its last rows 0 throughout, as every row below them would be).
    const int spreadRadius = std::max(1, int(ctx.scale * 2));
    const int blurRadius = std::max(1, int((soft * 14 + 2) * float(ctx.scale)));
    const int held = std::min(H, skyRows + 2 * spreadRadius + 3 * blurRadius + 2);
    thread_local Matte keptMatte;
    Matte &S = keptMatte;
    S.resize(size_t(W) * size_t(held));
    SkyPass pass{W, H, horizon, threshold, &soften, &S};
    // Which places of the rows that can score join the fill below, made as
    // each row is scored (kept between frames like the matte).
    constexpr uchar kClosed = 0, kOpen = 1, kFilled = 2;
    thread_local std::vector<uchar> keptMarks;
    std::vector<uchar> &marked = keptMarks;
    marked.resize(size_t(W) * size_t(skyRows));
    // As eachPixel: only rows above the horizon cost anything, so they are
    // shared out in fine bands of their own, and the rest in bands after them.
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const bool wide = vfx::fast::detail::wideRows();
    const int lanes = wide ? 8 : 4;
    const auto scoreRows = [&](int y0, int y1) {
        // The matte starts at 0: skyWeight writes only where a pixel scores.
        if (y0 < held)
            std::fill(S.begin() + ptrdiff_t(y0) * W, S.begin() + ptrdiff_t(std::min(y1, held)) * W, 0.f);
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            // Below the horizon no pixel scores, and going to straight colour
            // and back leaves a well-formed premultiplied pixel as it was, so
            // only the others are written back.
            const bool below = float(y) / float(H) > horizon;
            const auto one = [&](int x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    return;
                const bool wellFormed = ((p >> 16) & 255) <= a && ((p >> 8) & 255) <= a && (p & 255) <= a;
                if (below && wellFormed)
                    return;
                float r, g, b;
                unpremultiply(p, r, g, b);
                skyWeight(r, g, b, x, y, pass);
                if (!wellFormed)
                    row[x] = packStraight(a, r, g, b);
            };
            int x = 0;
            if (!below) {
                // Eight (four) visible, well-formed pixels at a time: their
                // colour is written back as it was.
                const SkyRow shared = skyRow(y, pass);
                const auto *softRow = reinterpret_cast<const uint32_t *>(soften.constScanLine(y));
                float *matteRow = S.data() + size_t(y) * size_t(W);
                for (; x + lanes <= W; x += lanes) {
                    bool plain = true;
                    for (int k = 0; k < lanes && plain; ++k) {
                        const uint32_t p = row[x + k], a = p >> 24;
                        plain = a != 0 && ((p >> 16) & 255) <= a && ((p >> 8) & 255) <= a && (p & 255) <= a;
                    }
                    if (plain && (wide ? skyWeights8 : skyWeights4)(row + x, softRow + x, shared, matteRow + x))
                        continue;
                    for (int k = x; k < x + lanes; ++k)
                        one(k);
                }
            }
            for (; x < W; ++x)
                one(x);
            if (y < skyRows)
                for (size_t i = size_t(y) * size_t(W); i < size_t(y + 1) * size_t(W); ++i)
                    marked[i] = S[i] > kSkyScore ? kOpen : kClosed;
        }
    };
    inFineBands(skyRows, scoreRows);
    inBands(H - skyRows, [&](int y0, int y1) { scoreRows(skyRows + y0, skyRows + y1); });

    // Only sky that reaches the top edge counts: a fill along runs of rows
    // from the top row's sky, within the rows that can score. It reads one
    // byte a place and passes over eight at a time where none is left to fill.
    constexpr uint64_t kOpenBits = 0x0101010101010101ull;
    const auto open = [&](int x, int y) { return marked[size_t(y) * size_t(W) + size_t(x)] == kOpen; };
    std::vector<std::pair<int, int>> seeds;
    const auto seedRuns = [&](int x0, int x1, int y) {
        const uchar *row = marked.data() + size_t(y) * size_t(W);
        for (int x = x0; x <= x1; ++x) {
            uint64_t word;
            while (x + 8 <= x1 + 1 && (std::memcpy(&word, row + x, 8), (word & kOpenBits) == 0))
                x += 8;
            if (x > x1)
                break;
            if (row[x] == kOpen && (x == x0 || row[x - 1] != kOpen))
                seeds.emplace_back(x, y);
        }
    };
    if (skyRows > 0)
        seedRuns(0, W - 1, 0);
    while (!seeds.empty()) {
        const auto [x, y] = seeds.back();
        seeds.pop_back();
        if (!open(x, y))
            continue;
        int x0 = x, x1 = x;
        while (x0 > 0 && open(x0 - 1, y))
            --x0;
        while (x1 < W - 1 && open(x1 + 1, y))
            ++x1;
        std::fill(marked.begin() + ptrdiff_t(size_t(y) * size_t(W) + size_t(x0)),
                  marked.begin() + ptrdiff_t(size_t(y) * size_t(W) + size_t(x1) + 1), kFilled);
        if (y > 0)
            seedRuns(x0, x1, y - 1);
        if (y + 1 < skyRows)
            seedRuns(x0, x1, y + 1);
    }
    inBands(skyRows, [&](int y0, int y1) {
        for (size_t i = size_t(y0) * size_t(W); i < size_t(y1) * size_t(W); ++i)
            if (marked[i] != kFilled)
                S[i] = 0;
    });
    spread(S, W, held, spreadRadius, false);
    blurMatte(S, W, held, blurRadius);

    if (sky == kTransparentSky) {
        Matte A = alphaOf(picture);
        // Rows below the matte keep their alpha: times 1 - 0.
        for (size_t i = 0; i < S.size(); ++i)
            A[i] *= 1 - clamp01(S[i] * kFullSky);
        setAlpha(picture, A);
        return;
    }
    const NewSky chosen = newSky(sky);
    const QImage painted =
        paintSky(picture.size(), chosen.palette, chosen.cover, drift, kSkyVariation, ctx.t, chosen.stars, held);
    const QColor &h = chosen.palette.horizon;
    const float k[3] = {(h.redF() / 0.75f - 1) * (relight * 0.35f) + 1,
                        (h.greenF() / 0.75f - 1) * (relight * 0.35f) + 1,
                        (h.blueF() / 0.75f - 1) * (relight * 0.35f) + 1};
    const uchar *paintedBits = painted.constBits();
    const qsizetype paintedStride = painted.bytesPerLine();
    // Outside the sky an opaque pixel's bytes fix its result: c k, packed.
    uint32_t relit[3][256];
    for (uint32_t c = 0; c < 256; ++c) {
        float r, g, b;
        unpremultiply(0xff000000u | (c << 16) | (c << 8) | c, r, g, b);
        const uint32_t word = packStraight(255, r * k[0], g * k[1], b * k[2]);
        relit[0][c] = word & 0x00ff0000u, relit[1][c] = word & 0x0000ff00u, relit[2][c] = word & 0x000000ffu;
    }
    // As eachPixel.
    inBands(H, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const float *sky = y < held ? S.data() + size_t(y) * size_t(W) : nullptr;
            const auto *paintedRow = reinterpret_cast<const uint32_t *>(paintedBits + paintedStride * y);
            for (int x = 0; x < W; ++x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    continue;
                const float m = sky ? clamp01(sky[x] * kFullSky) : 0.f;
                if (m == 0 && a == 255) {
                    row[x] = 0xff000000u | relit[0][(p >> 16) & 255] | relit[1][(p >> 8) & 255] | relit[2][p & 255];
                    continue;
                }
                float r, g, b;
                unpremultiply(p, r, g, b);
                if (m == 0) {
                    // Adding (s - c k) times 0 leaves c k.
                    r *= k[0], g *= k[1], b *= k[2];
                } else {
                    const uint32_t s = paintedRow[x];
                    const float sr = float((s >> 16) & 255) / 255.f, sg = float((s >> 8) & 255) / 255.f,
                                sb = float(s & 255) / 255.f;
                    r = r * k[0] + (sr - r * k[0]) * m;
                    g = g * k[1] + (sg - g * k[1]) * m;
                    b = b * k[2] + (sb - b * k[2]) * m;
                }
                row[x] = packStraight(a, r, g, b);
            }
        }
    });
}

} // namespace editor::afx

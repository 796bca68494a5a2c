/*
 * Colours pictures for the grading tools: tone mapping between dynamic ranges, highlight and
 * shadow repair, film looks and day/night changes. Each tool reads its sliders from ctx.tool->v,
 * builds a per-pixel function and edits ctx.img in place, row bands at a time. Several tools carry
 * a vector form that takes runs of opaque pixels; it repeats the scalar function, so the two must
 * be changed together. Where its powers are approximate, lanes near a byte rounding edge are
 * handed back to the scalar function. Level tables and blurred copies must outlive the walk, as
 * the vector forms point into them.
 */
#include "editor/effects/gradekernels.h"

#include "editor/effects/colourops.h"
#include "editor/effects/fastmath.h"
#include "editor/effects/gradewide.h"
#include "editor/effects/gradewidest.h"
#include "editor/effects/lanetypes.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

// The forms on `V` lanes take vector arguments without a target of their own:
// they are always inlined into the wide row loops (a call would change the ABI).
#pragma GCC diagnostic ignored "-Wpsabi"
#define GRADE_LANES __attribute__((always_inline)) inline

namespace editor::afx {

namespace {

inline float frac(double v)
{
    return float(v / 100);
}

// One stop doubles the light: 2 gives 4, 0 gives 1, -1 gives 0.5.
inline float gainOfStops(double stops)
{
    return float(std::pow(2.0, stops));
}

inline float mixTo(float x, float target, float w)
{
    return x + (target - x) * w;
}

// Tints are added per channel, the shadow one weighted by (1 - Y)^2 and the highlight one by Y^2,
// Y being the pixel's luma. Contrast and fade are added to what the sliders ask for, while
// saturation is used as it stands.
struct CineLook
{
    std::array<float, 3> shadow, highlight;
    float saturation, contrast, fade;
};

// Indexed by the tool's first choice, which cineGrade clamps to 0..6; a longer table needs that
// clamp widened too. The sixth look has saturation 0, which cineGrade also takes as the sign to
// switch skin protection off.
constexpr std::array<CineLook, 7> kCineLooks{{
    {{0.02f, 0.f, -0.03f}, {0.06f, 0.02f, -0.05f}, 0.95f, 0.05f, 0.f},
    {{-0.04f, 0.02f, 0.06f}, {-0.02f, 0.03f, 0.05f}, 0.8f, 0.1f, 0.f},
    {{0.04f, 0.01f, -0.04f}, {0.1f, 0.05f, -0.08f}, 1.1f, 0.05f, 0.f},
    {{-0.05f, -0.01f, 0.08f}, {-0.04f, 0.f, 0.07f}, 0.6f, 0.05f, 0.f},
    {{0.05f, 0.04f, 0.06f}, {0.03f, 0.f, 0.04f}, 0.7f, -0.1f, 0.08f},
    {{0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 0.f, 0.3f, 0.f},
    {{-0.02f, 0.04f, 0.f}, {0.05f, 0.04f, -0.06f}, 0.75f, 0.05f, 0.04f},
}};

struct Print
{
    std::array<float, 3> multiplier;
    float fade;
};

// The position matters beyond the values: filmPrint gives print 3 a lower saturation than the
// others, and printCurve clamps its index to 0..3.
constexpr std::array<Print, 4> kPrints{{
    {{1.00f, 0.98f, 0.94f}, 0.03f},
    {{1.05f, 0.98f, 0.86f}, 0.04f},
    {{0.93f, 0.99f, 1.06f}, 0.03f},
    {{1.04f, 0.95f, 0.82f}, 0.08f},
}};

// Light is divided by this before tone mapping, so 1.0 means diffuse white: 1000 nits become about
// 4.93.
constexpr float kDiffuseWhiteNits = 203.f;

// Mean of three channels through f.
template <typename F>
void perChannel(float &r, float &g, float &b, F f)
{
    // The channels are replaced one after another, so an f that read r, g or b by reference would
    // see values already changed. Callers therefore take the luma, or a copy of the input, before
    // the call.
    r = f(r, 0);
    g = f(g, 1);
    b = f(b, 2);
}

// The vignette of afx::addVignette on one straight colour.
struct Vignette
{
    // k is one over the half diagonal, so the scaled distance runs from 0 at the centre to about 1
    // in the corners; its floor keeps a picture of size zero from dividing by zero.
    float amount, cx, cy, k;

    Vignette(const QImage &picture, float a)
        : amount(a),
          cx(picture.width() * 0.5f),
          cy(picture.height() * 0.5f),
          k(1.f / std::max(std::sqrt(cx * cx + cy * cy), 1e-6f))
    {
    }
    void operator()(int x, int y, float &r, float &g, float &b) const
    {
        const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) * k;
        // The darkening starts at 0.35 of the half diagonal and would be full at about 1.05, just
        // past the corners. At d = 1, t is 0.93, the smooth step 0.985, and an amount of 0.5
        // leaves a factor of 0.51.
        const float t = clamp01((d - 0.35f) / 0.69999993f);
        const float f = 1.f - t * t * (3.f - 2.f * t) * amount;
        r *= f, g *= f, b *= f;
    }
};

// No eight-wide form: every pixel takes the scalar one.
struct NoWide
{};

// A row with runs of opaque pixels (as many as the word vector I holds)
// through the wide form (and the vignette); other pixels through one.
template <typename I, typename W, typename One>
GRADE_LANES void laneRuns(uint32_t *row, int w, int y, const W &form, bool vignetted, const Vignette &vignette,
                          const One &one)
{
    using V = typename vfx::fast::LaneTypes<I>::F;
    constexpr int n = int(sizeof(I) / 4);
    // A copy of its own, which the row's stores cannot reach, so its settings stay in registers.
    const W wideForm = form;
    const Vignette v = vignette;
    int x = 0;
    for (; x + n <= w; x += n) {
        uint32_t *px = row + x;
        // One pixel that is not opaque sends its whole group to the scalar form, since the wide
        // arithmetic divides by no alpha and stores full alpha.
        if (!wide::allOpaque(wide::loadWords<I>(px))) {
            for (int i = 0; i < n; ++i)
                one(x + i);
            continue;
        }
        V r, g, b;
        wide::levels(wide::loadWords<I>(px), r, g, b);
        wideForm(r, g, b);
        if (vignetted) {
            // The vignette starts from the bytes of the first step.
            r = wide::requantized(r), g = wide::requantized(g), b = wide::requantized(b);
            wide::vignette(x, y, v.amount, v.cx, v.cy, v.k, r, g, b);
        }
        wide::storeOpaque(px, r, g, b);
    }
    for (; x < w; ++x)
        one(x);
}

// laneRuns carries no target of its own; being inlined here is what compiles it with the
// eight-lane instructions, so this may only be called after the processor check in
// eachPixelVignetted.
template <typename W, typename One>
GRADE_WIDE void wideRow(uint32_t *row, int w, int y, const W &wideForm, bool vignetted, const Vignette &v,
                        const One &one)
{
    laneRuns<wide::I8>(row, w, y, wideForm, vignetted, v, one);
}

template <typename W, typename One>
GRADE_WIDEST __attribute__((flatten)) void widestRow(uint32_t *row, int w, int y, const W &wideForm, bool vignetted,
                                                     const Vignette &v, const One &one)
{
    laneRuns<wide::I16>(row, w, y, wideForm, vignetted, v, one);
}

// The baseline form: four lanes.
template <typename W, typename One>
__attribute__((flatten)) void fourRow(uint32_t *row, int w, int y, const W &wideForm, bool vignetted, const Vignette &v,
                                      const One &one)
{
    laneRuns<wide::I4>(row, w, y, wideForm, vignetted, v, one);
}

// Whether a wide form also takes sixteen lanes, and four.
template <typename W>
constexpr bool kSixteen = requires(const W &form, wide::F16 &c)
{
    // Satisfied only by a form callable with three sixteen-lane vectors. CineWide is; BleachWide
    // and NightWide stop at eight lanes and take the narrower rows even where sixteen are
    // available.
    form(c, c, c);
};
template <typename W>
constexpr bool kFour = requires(const W &form, wide::F4 &c)
{
    form(c, c, c);
};

// eachPixel followed by a vignette pass (when its amount is above 0) in one
// walk over the picture: the second step starts from the first one's bytes,
// so the result is that of the two passes. With a wide form, runs of opaque
// pixels take it, as many at a time as this thread's vectors allow.
template <typename F, typename W = NoWide>
void eachPixelVignetted(QImage &picture, F pixel, float amount, const W &wideForm = {})
{
    const int w = picture.width();
    // bits() detaches a shared picture and returns null for a null one. It is called once, before
    // the bands start, so that they all write to the same buffer.
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    const bool vignetted = amount > 0;
    const Vignette vignette(picture, amount);
    constexpr bool hasWide = !std::is_same_v<W, NoWide>;
    const bool eight = hasWide && vfx::fast::detail::wideRows();
    const bool sixteen = kSixteen<W> && vfx::fast::detail::widestRows();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto one = [&](int x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    return;
                float r, g, b;
                unpremultiply(p, r, g, b);
                pixel(x, y, r, g, b);
                // Packing to bytes before the vignette is what makes this equal to two passes;
                // carrying the floats over would change some results by a level.
                uint32_t out = packStraight(a, r, g, b);
                if (vignetted) {
                    unpremultiply(out, r, g, b);
                    vignette(x, y, r, g, b);
                    out = packStraight(a, r, g, b);
                }
                row[x] = out;
            };
            // Widest first: sixteen lanes, then eight, then the baseline four. The scalar loop at
            // the end is reached only with NoWide.
            if constexpr (kSixteen<W>) {
                if (sixteen) {
                    widestRow(row, w, y, wideForm, vignetted, vignette, one);
                    continue;
                }
            }
            if constexpr (hasWide) {
                if (eight) {
                    wideRow(row, w, y, wideForm, vignetted, vignette, one);
                    continue;
                }
            }
            if constexpr (kFour<W>) {
                fourRow(row, w, y, wideForm, vignetted, vignette, one);
                continue;
            }
            for (int x = 0; x < w; ++x)
                one(x);
        }
    });
}

// cineGrade's look on four, eight or sixteen opaque pixels.
struct CineWide
{
    CineLook look; // a copy: the stores of a row would otherwise reload it
    float strength, k, clampedK, fade, protect;

    GRADE_LANES void operator()(wide::F4 &r, wide::F4 &g, wide::F4 &b) const { apply(r, g, b); }
    GRADE_WIDE __attribute__((flatten)) void operator()(wide::F8 &r, wide::F8 &g, wide::F8 &b) const { apply(r, g, b); }
    GRADE_WIDEST __attribute__((flatten)) void operator()(wide::F16 &r, wide::F16 &g, wide::F16 &b) const
    {
        apply(r, g, b);
    }
    template <typename V>
    GRADE_LANES void apply(V &r, V &g, V &b) const
    {
        // The untouched input is needed twice at the end, for the skin weight and as the colour
        // that strength blends away from.
        const V ir = r, ig = g, ib = b;
        const V Y = wide::luma(r, g, b);
        const V sh = (1 - Y) * (1 - Y), hi = Y * Y;
        r = r + sh * look.shadow[0] + hi * look.highlight[0];
        g = g + sh * look.shadow[1] + hi * look.highlight[1];
        b = b + sh * look.shadow[2] + hi * look.highlight[2];
        wide::saturate(r, g, b, look.saturation);
        r = curve(r), g = curve(g), b = curve(b);
        const V p = wide::skinWeight(ir, ig, ib) * protect;
        r = back(r, ir, p), g = back(g, ig, p), b = back(b, ib, p);
    }
    template <typename V>
    GRADE_LANES V curve(V c) const
    {
        // The fade lifts black and leaves white: with fade 0.14 a level of 0 becomes 0.14 and 1
        // stays 1.
        return wide::contrastCurveOf(c, k, clampedK) * (1 - fade) + fade;
    }
    template <typename V>
    GRADE_LANES V back(V c, V in, V p) const
    {
        // Full protection on a full skin weight takes back 60 % of the change: in = 0.5 and c =
        // 0.7 give 0.58. Strength then blends between the input and that value, so 0 returns the
        // input.
        const V kept = c - 0.6f * p * (c - in);
        return in + (kept - in) * strength;
    }
};

// bleachBypass's look on four or eight opaque pixels.
struct BleachWide
{
    float strength, contrast, clampedContrast, silver, crush;

    GRADE_LANES void operator()(wide::F4 &r, wide::F4 &g, wide::F4 &b) const { apply(r, g, b); }
    GRADE_WIDE void operator()(wide::F8 &r, wide::F8 &g, wide::F8 &b) const { apply(r, g, b); }
    template <typename V>
    GRADE_LANES void apply(V &r, V &g, V &b) const
    {
        const V ir = r, ig = g, ib = b;
        const V Y = wide::luma(r, g, b);
        // The luma picks the branch for all three channels of a pixel. Below 0.5 the level is
        // multiplied, m = 0.4 and Y = 0.25 giving 0.2; above, it is screened, m = 0.8 and Y = 0.75
        // giving 0.9. At Y = 0.5 both give m, so there is no step.
        const auto dark = Y < 0.5f;
        r = blend(r, Y, dark), g = blend(g, Y, dark), b = blend(b, Y, dark);
        wide::saturate(r, g, b, 1 - 0.7f * silver);
        r = curve(r, ir), g = curve(g, ig), b = curve(b, ib);
    }
    // An opaque level lies within 0..1, where the scalar path's clamp gives it back.
    template <typename V, typename M>
    GRADE_LANES static V blend(V m, V Y, M dark)
    {
        return dark ? 2 * m * Y : 1 - 2 * (1 - m) * (1 - Y);
    }
    template <typename V>
    GRADE_LANES V curve(V c, V in) const
    {
        V x = wide::contrastCurveOf(c, contrast, clampedContrast);
        // Levels up to crush turn black and the rest is stretched back to reach 1: with crush 0.1,
        // 0.55 becomes 0.5. The select does what std::max with 0 does in the scalar form.
        if (crush > 0) {
            const V y = (x - crush) / (1 - crush);
            x = y < 0.f ? V{} : y;
        }
        return in + (x - in) * strength;
    }
};

// dayForNight's look on four or eight opaque pixels.
struct NightWide
{
    // Borrowed from the level table in dayForNight, which has to live until the walk ends. A table
    // is enough because the channels of opaque pixels are exact byte levels at this point; it must
    // be read before any other step changes them.
    const float *darker; // by level
    float blue, desaturate, contrast, clampedContrast, keep;

    GRADE_LANES void operator()(wide::F4 &r, wide::F4 &g, wide::F4 &b) const { apply(r, g, b); }
    GRADE_WIDE void operator()(wide::F8 &r, wide::F8 &g, wide::F8 &b) const { apply(r, g, b); }
    template <typename V>
    GRADE_LANES void apply(V &r, V &g, V &b) const
    {
        const V ir = r, ig = g, ib = b;
        r = wide::levelLookup(darker, r), g = wide::levelLookup(darker, g), b = wide::levelLookup(darker, b);
        wide::saturate(r, g, b, 1 - 0.8f * desaturate);
        r *= 1 - 0.4f * blue;
        g *= 1 - 0.15f * blue;
        const V lifted = b * (1 + 0.15f * blue) + 0.02f * blue;
        b = wide::lesser(V{} + 1.f, lifted);
        r = curve(r), g = curve(g), b = curve(b);
        // Weighted by the luma from before the darkening, from none at 0.8 to full at 0.97, so
        // bright lights come back towards their first colour.
        const V q = wide::ss((wide::luma(ir, ig, ib) - 0.8f) / 0.17f) * keep;
        r = r + (0.8f * ir - r) * q;
        g = g + (0.85f * ig - g) * q;
        b = b + (ib - b) * q;
    }
    template <typename V>
    GRADE_LANES V curve(V c) const
    {
        return wide::contrastCurveOf(c, contrast, clampedContrast);
    }
};

} // namespace

bool wide::available()
{
    // Decided once, on first use, and fixed for the rest of the run.
    static const bool avx2 = __builtin_cpu_supports("avx2") && vfx::fast::avx2Allowed();
    return avx2;
}

float acesDecode(int mode, float x)
{
    switch (mode) {
    case 0:
        return std::pow(clamp01(x), 2.4f);
    case 1: {
        // A logarithmic curve over 10-bit code values with a straight piece for the darkest codes:
        // n = 420 gives 0.19 - 0.01 = 0.18, and the two pieces meet at about 0.01125. Codes under
        // 95 would come out negative and are held at 0.
        const float n = 1023.f * x;
        const float lin =
            n >= 171.2103f ? std::pow(10.f, (n - 420.f) / 261.5f) * 0.19f - 0.01f : (n - 95.f) * 0.01125f / 76.2103f;
        return std::max(lin, 0.f);
    }
    default:
        return x;
    }
}

float acesEncode(int mode, float x)
{
    // Clamped first, so the powers never see a negative base. The mode numbers mean other curves
    // than in acesDecode; AcesWide::encode switches on the same numbers and has to stay in step.
    x = clamp01(x);
    switch (mode) {
    case 0:
        return x < 0.018f ? 4.5f * x : 1.099f * std::pow(x, 0.45f) - 0.099f;
    case 1:
        return std::pow(x, 1.f / 2.4f);
    default:
        return srgbEncode(x);
    }
}

void acesFitted(float &r, float &g, float &b)
{
    // A matrix, a rational curve per channel and a matrix back. The rows of both matrices sum to 1
    // within rounding, so greys stay grey. An input of 0 gives about -0.0004, so callers have to
    // clamp the result.
    const float a0 = 0.59719f * r + 0.35458f * g + 0.04823f * b;
    const float a1 = 0.07600f * r + 0.90834f * g + 0.01566f * b;
    const float a2 = 0.02840f * r + 0.13383f * g + 0.83777f * b;
    const auto fit = [](float a) {
        return ((a + 0.0245786f) * a - 0.000090537f) / ((0.983729f * a + 0.4329510f) * a + 0.238081f);
    };
    const float b0 = fit(a0), b1 = fit(a1), b2 = fit(a2);
    r = 1.60475f * b0 - 0.53108f * b1 - 0.07367f * b2;
    g = -0.10208f * b0 + 1.10813f * b1 - 0.00605f * b2;
    b = -0.00327f * b0 - 0.07276f * b1 + 1.07602f * b2;
}

float hdrToNits(int input, float peak, float code)
{
    const float x = clamp01(code);
    switch (input) {
    // The code value 1 gives 10000 nits whatever peak is: there e is 1 and the fraction (1 - c1) /
    // (c2 - c3) is 1. The floor at 0 keeps the darkest codes from putting a negative base into the
    // power.
    case 0: {
        constexpr float m1 = 0.1593017578125f, m2 = 78.84375f, c1 = 0.8359375f, c2 = 18.8515625f, c3 = 18.6875f;
        const float e = std::pow(x, 1.f / m2);
        const float y = std::max(e - c1, 0.f) / (c2 - c3 * e);
        return std::pow(y, 1.f / m1) * 10000.f;
    }
    case 1: {
        constexpr float a = 0.17883277f, b = 0.28466892f, c = 0.55991073f;
        // A square up to one half, an exponential above. The division by 0.26496 puts diffuse
        // white at a code of 0.75: the scene value there is 0.265, which gives 203 nits.
        const float scene = x <= 0.5f ? x * x / 3.f : (std::exp((x - c) / a) + b) / 12.f;
        return scene / 0.26496f * kDiffuseWhiteNits;
    }
    default:
        return x * peak;
    }
}

float printCurve(int print, float fade, float x, int channel)
{
    const Print &p = kPrints[size_t(std::clamp(print, 0, 3))];
    const float a = clamp01(x * p.multiplier[size_t(channel)]);
    // The result is 65 % smooth step and 35 % exponential shoulder, then lifted by fade, which
    // filmPrint passes with the print's own share included. For print 0 in red, x = 1 gives 0.9
    // from the shoulder, 0.965 after the mix and 0.966 with fade 0.03.
    const float d = ss(a);
    return ((0.98f * (1 - std::exp(-2.4f * a) * (1 - 0.1f * a)) - d) * 0.35f + d) * (1 - fade) + fade;
}

void straightAt(const QImage &picture, int x, int y, float &r, float &g, float &b)
{
    const QRgb p = reinterpret_cast<const QRgb *>(picture.constScanLine(y))[x];
    // An alpha of 0 or 1 divides by 255 instead, so an empty pixel does not divide by zero. With
    // alpha 128 a stored red of 64 reads as 0.5. The coordinates are not checked, and the picture
    // must hold 32-bit premultiplied pixels.
    const int a = qAlpha(p);
    const float d = a < 2 ? 1.f / 255.f : 1.f / float(a);
    r = float(qRed(p)) * d;
    g = float(qGreen(p)) * d;
    b = float(qBlue(p)) * d;
}

namespace {

// aces() from linear light on four or eight opaque pixels (sixteen measured
// slower: the power is all multiplies and adds), the power taken by
// powUnit. A lane whose byte the power's error could move is flagged for the
// scalar path, so every byte is the scalar one.
struct AcesWide
{
    // Belongs to the table in aces(), which outlives the rows; the exposure gain is already in it.
    const float *linear; // by level
    int output;
    float tone, sat;
    float apart; // the most a wide result may differ from the scalar one

    template <typename V>
    GRADE_LANES static V fit(V a)
    {
        return ((a + 0.0245786f) * a - 0.000090537f) / ((0.983729f * a + 0.4329510f) * a + 0.238081f);
    }
    template <typename V>
    GRADE_LANES static void fitted(V &r, V &g, V &b)
    {
        const V a0 = 0.59719f * r + 0.35458f * g + 0.04823f * b;
        const V a1 = 0.07600f * r + 0.90834f * g + 0.01566f * b;
        const V a2 = 0.02840f * r + 0.13383f * g + 0.83777f * b;
        const V b0 = fit(a0), b1 = fit(a1), b2 = fit(a2);
        r = 1.60475f * b0 - 0.53108f * b1 - 0.07367f * b2;
        g = -0.10208f * b0 + 1.10813f * b1 - 0.00605f * b2;
        b = -0.00327f * b0 - 0.07276f * b1 + 1.07602f * b2;
    }
    template <typename V>
    GRADE_LANES V encode(V x) const
    {
        x = wide::clamp01(x);
        switch (output) {
        case 0:
            // A vector select works out both sides for every lane and then picks, so powUnit also
            // runs on lanes that use the straight piece.
            return x < 0.018f ? 4.5f * x : 1.099f * wide::powUnit(x, 0.45f) - 0.099f;
        case 1:
            return wide::powUnit(x, 1.f / 2.4f);
        default:
            return x <= 0.0031308f ? 12.92f * x : 1.055f * wide::powUnit(x, 1.f / 2.4f) - 0.055f;
        }
    }
    // A lane is sure when no rounding edge of its byte lies within its error.
    template <typename V>
    GRADE_LANES auto unsure(V c) const
    {
        // The margin is in parts of a byte: a result that close to where rounding flips is left to
        // the scalar form.
        return wide::nearByteEdge(c, 255.f * apart);
    }
    // The tone-mapped linear light of opaque words, before the encoding.
    // Loads, not a gather: quicker on processors that microcode it.
    template <typename V>
    GRADE_LANES void toned(const uint32_t *px, float *r, float *g, float *b) const
    {
        const auto at = [&](int shift) __attribute__((always_inline))
        {
            V v;
            for (int i = 0; i < int(sizeof(V) / 4); ++i)
                v[i] = linear[(px[i] >> shift) & 255];
            return v;
        };
        const V lr = at(16), lg = at(8), lb = at(0);
        V tr = 1.6f * lr, tg = 1.6f * lg, tb = 1.6f * lb;
        fitted(tr, tg, tb);
        const auto mix = [this](V lin, V t, float *to) __attribute__((always_inline))
        {
            // The light is clipped at 1 before mixing, so a tone of 0 gives plain clipped light
            // and 1 the full curve.
            const V u = wide::lesser(V{} + 1.f, lin);
            const V m = u + (wide::clamp01(t) - u) * tone;
            std::memcpy(to, &m, sizeof m);
        };
        mix(lr, tr, r), mix(lg, tg, g), mix(lb, tb, b);
    }
    template <typename V>
    GRADE_LANES void encoded(float *c) const
    {
        V v;
        std::memcpy(&v, c, sizeof v);
        v = encode(v);
        std::memcpy(c, &v, sizeof v);
    }
    // Saturated and stored; the lanes to take again, as bits.
    template <typename V>
    GRADE_LANES int stored(uint32_t *px, const float *r, const float *g, const float *b) const
    {
        V vr, vg, vb;
        std::memcpy(&vr, r, sizeof vr);
        std::memcpy(&vg, g, sizeof vg);
        std::memcpy(&vb, b, sizeof vb);
        wide::saturate(vr, vg, vb, sat);
        // Flagged lanes are stored as well, so the caller must put their old words back before the
        // scalar form reads them.
        wide::storeOpaque(px, vr, vg, vb);
        return wide::laneBits(unsure(vr) | unsure(vg) | unsure(vb));
    }
};

// Rows go by runs of kAcesRun pixels in three passes over float arrays (tone
// curve, encoding, store): each pass is a short loop whose iterations the
// processor overlaps, where one loop over all steps waits on each power.
constexpr int kAcesRun = 64;

// A row through the wide form, as many opaque pixels at a time as V has
// lanes; other pixels and flagged lanes through one.
template <typename V, typename One>
GRADE_LANES void acesRuns(uint32_t *row, int w, const AcesWide &form, const One &one)
{
    using I = wide::IntLanes<V>;
    constexpr int n = int(sizeof(V) / 4);
    alignas(32) float r[kAcesRun], g[kAcesRun], b[kAcesRun];
    bool opaque[kAcesRun / n];
    int x0 = 0;
    while (x0 + n <= w) {
        // A run is cut to whole groups: with n = 8 a row of 100 pixels goes as 64, then 32, and
        // the last 4 go one by one.
        const int count = std::min(kAcesRun, (w - x0) / n * n);
        uint32_t *px = row + x0;
        for (int i = 0; i < count; i += n) {
            // Remembered for the later passes, as groups with other alphas leave their part of r,
            // g and b unwritten.
            opaque[i / n] = wide::allOpaque(wide::loadWords<I>(px + i));
            if (opaque[i / n])
                form.toned<V>(px + i, r + i, g + i, b + i);
        }
        for (int i = 0; i < count; i += n)
            if (opaque[i / n]) {
                form.encoded<V>(r + i);
                form.encoded<V>(g + i);
                form.encoded<V>(b + i);
            }
        for (int i = 0; i < count; i += n) {
            if (!opaque[i / n]) {
                for (int k = 0; k < n; ++k)
                    one(x0 + i + k);
                continue;
            }
            // Read before stored() overwrites them; one() starts from the word in the row, so a
            // flagged lane would otherwise be graded twice.
            const I words = wide::loadWords<I>(px + i);
            const int again = form.stored<V>(px + i, r + i, g + i, b + i);
            for (int k = 0; again >> k; ++k)
                if ((again >> k) & 1) {
                    px[i + k] = uint32_t(words[k]);
                    one(x0 + i + k);
                }
        }
        x0 += count;
    }
    for (; x0 < w; ++x0)
        one(x0);
}

template <typename One>
GRADE_WIDE __attribute__((flatten)) void acesRow(uint32_t *row, int w, const AcesWide &form, const One &one)
{
    acesRuns<wide::F8>(row, w, form, one);
}

template <typename One>
__attribute__((flatten)) void acesRowFour(uint32_t *row, int w, const AcesWide &form, const One &one)
{
    acesRuns<wide::F4>(row, w, form, one);
}

} // namespace

void aces(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int input = choiceOf(v[0]), output = choiceOf(v[4]);
    const float gain = gainOfStops(v[1]), tone = frac(v[2]), sat = frac(v[3]);
    const auto linear = [input, gain](float c) { return acesDecode(input, c) * gain; };
    // Opaque pixels hold only 256 levels per channel, so the decoding and its power can be looked
    // up instead of computed per pixel.
    const LevelTable linearLevels(linear);
    const auto pixel = [&](float &r, float &g, float &b) {
        float lr = linearLevels(r, linear), lg = linearLevels(g, linear), lb = linearLevels(b, linear);
        float tr = 1.6f * lr, tg = 1.6f * lg, tb = 1.6f * lb;
        acesFitted(tr, tg, tb);
        const auto mapped = [&](float lin, float t) {
            const float u = std::min(lin, 1.f);
            return acesEncode(output, u + (clamp01(t) - u) * tone);
        };
        r = mapped(lr, tr), g = mapped(lg, tg), b = mapped(lb, tb);
        saturate(r, g, b, sat);
    };
    QImage &img = *ctx.img;
    uchar *bits = img.bits();
    if (!bits)
        return;
    // The two powers differ by at most the wide error plus libm's own (under
    // an ulp of 1). The encoding scales that by up to 1.1, the saturation by
    // spread, and the roundings after the power (different on different
    // inputs) add at most ten ulps of 1, also scaled by spread. Twice that.
    const float spread = std::fabs(1 - sat) + std::fabs(sat);
    const float apart = 2 * spread * (1.1f * (wide::kPowUnitError + 1.2e-7f) + 10 * 1.2e-7f);
    const AcesWide form{linearLevels.out.data(), output, tone, sat, apart};
    const bool eight = vfx::fast::detail::wideRows();
    const int w = img.width();
    const qsizetype stride = img.bytesPerLine();
    inBands(img.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto one = [&](int x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    return;
                float r, g, b;
                unpremultiply(p, r, g, b);
                pixel(r, g, b);
                row[x] = packStraight(a, r, g, b);
            };
            if (eight)
                acesRow(row, w, form, one);
            else
                acesRowFour(row, w, form, one);
        }
    });
}

void hdrGrade(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float gain = gainOfStops(v[0]), rolloff = frac(v[1]), shadows = frac(v[2]), local = frac(v[3]),
                sat = frac(v[4]), specular = frac(v[5]);
    // Compression starts at 1 with no rolloff and at 0.4 with a full one. width is 0 without
    // rolloff, and the test on rolloff below keeps that from being a divisor.
    const float knee = 1 - 0.6f * rolloff, width = 1 - knee;
    QImage &img = *ctx.img;
    QImage soft;
    if (local > 0) {
        const int w = img.width(), h = img.height();
        // The blur is made on an eighth of the size, where a small radius covers much ground, then
        // brought back to full size so that straightAt can read it at the same x and y. The
        // conversion gives it the pixel layout straightAt reads.
        soft = img.scaled(std::max(1, w / 8), std::max(1, h / 8), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        soft = blurred(soft, std::max(2, int(std::floor(3 * ctx.scale + 2))));
        soft = soft.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    eachPixel(img, [&](int x, int y, float &r, float &g, float &b) {
        if (local > 0) {
            const float Y = luma(r, g, b);
            // Y is a divisor below; nearly black pixels skip this step.
            if (Y > 0.0001f) {
                float br, bg, bb;
                straightAt(soft, x, y, br, bg, bb);
                // Contrast against the surroundings, as one gain on all channels to keep the hue:
                // Y = 0.5 over a blurred 0.4 with full local gives (0.5 + 0.15) / 0.5 = 1.3.
                const float k = std::max(Y + (Y - luma(br, bg, bb)) * local * 1.5f, 0.f) / Y;
                r *= k, g *= k, b *= k;
            }
        }
        r = srgbDecode(r) * gain, g = srgbDecode(g) * gain, b = srgbDecode(b) * gain;
        // Taken once after the exposure and used for both shadows and highlights, so the shadow
        // gain does not shift the highlight weight.
        const float T = luma(r, g, b);
        if (shadows != 0) {
            const float k = 1 + (1 - ss(T / 0.2f)) * shadows;
            r *= k, g *= k, b *= k;
        }
        if (specular > 0) {
            const float k = 1 + ss((T - 0.7f) / 0.3f) * specular * 0.6f;
            r *= k, g *= k, b *= k;
        }
        // Above the knee the curve leaves with slope 1 and closes in on 1 without passing it: with
        // full rolloff, 1 becomes 0.4 + 0.6 * (1 - 1/e) = 0.78.
        if (rolloff > 0)
            perChannel(r, g, b,
                       [&](float c, int) { return c > knee ? knee + width * (1 - std::exp(-(c - knee) / width)) : c; });
        r = srgbEncode(r), g = srgbEncode(g), b = srgbEncode(b);
        saturate(r, g, b, sat);
    });
}

void hdrToSdr(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int input = choiceOf(v[0]), method = choiceOf(v[2]);
    const float peak = float(v[1]), gain = gainOfStops(v[3]), sat = frac(v[4]);
    // The peak in units of diffuse white, at least 1. It is the level that methods 1 and 2 map to
    // 1.
    const float white = std::max(peak / kDiffuseWhiteNits, 1.f);
    const auto hable = [](float x) {
        return (x * (0.15f * x + 0.05f) + 0.004f) / (x * (0.15f * x + 0.5f) + 0.06f) - 0.02f / 0.3f;
    };
    // Each channel is doubled before this curve, so its white point is doubled too; dividing by it
    // sends white to 1.
    const float hableWhite = hable(2 * white);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        perChannel(r, g, b, [&](float c, int) { return hdrToNits(input, peak, c) / kDiffuseWhiteNits * gain; });
        switch (method) {
        case 0:
            r *= 0.9f, g *= 0.9f, b *= 0.9f;
            acesFitted(r, g, b);
            break;
        case 1:
            perChannel(r, g, b, [&](float c, int) { return hable(2 * c) / hableWhite; });
            break;
        case 2:
            // At c = white this is white * (1 + 1 / white) / (1 + white) = 1; small values pass
            // almost unchanged.
            perChannel(r, g, b, [&](float c, int) { return c * (1 + c / (white * white)) / (1 + c); });
            break;
        default:
            perChannel(r, g, b, [](float c, int) { return std::min(c, 1.f); });
            break;
        }
        // Light above white and the small negatives of acesFitted are cut here, before encoding.
        perChannel(r, g, b, [](float c, int) { return srgbEncode(clamp01(c)); });
        saturate(r, g, b, sat);
    });
}

void sdrToHdr(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float expansion = frac(v[0]), diffuse = frac(v[1]), sat = frac(v[2]), protect = frac(v[3]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float f = 1 - protect * skinWeight(r, g, b);
        // A stronger expansion gives a smaller exponent, which lifts more: 100 % off skin gives 1
        // / 2.5 = 0.4. Protected skin pulls the exponent back towards 1.
        const float p = 1 / (expansion * 1.5f * f + 1);
        perChannel(r, g, b, [&](float c, int) {
            const float x = clamp01(c);
            // Up to diffuse the levels are scaled straight into 0..0.72; the rest shares 0.72..1
            // through the power, so both pieces meet at 0.72. With diffuse 0.7 and p = 0.4, 0.85
            // gives 0.72 + 0.28 * 0.76 = 0.93.
            return x <= diffuse ? x * 0.72f / diffuse
                                : 0.72f + 0.28f * std::pow((x - diffuse) / std::max(1 - diffuse, 0.01f), p);
        });
        saturate(r, g, b, sat);
    });
}

void highlightRecovery(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float amount = frac(v[0]), from = frac(v[1]), restore = frac(v[2]), kneeAmount = frac(v[3]);
    // The ramp is 2 * knee wide and centred on from: with from 0.8 and a knee slider of 50 %, knee
    // is 0.175, the weight starts at luma 0.625 and is full at 0.975.
    const float knee = kneeAmount * 0.25f + 0.05f, lower = from - knee;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float u = ss((luma(r, g, b) - lower) / (2 * knee));
        if (u <= 0)
            return;
        // Only the part above lower shrinks, by up to 65 %: with lower 0.625 and full weight, 1
        // becomes 0.756. The saturation that follows gives back colour lost by pulling the
        // channels together.
        perChannel(r, g, b, [&](float c, int) {
            return c > lower ? mixTo(c, lower + (c - lower) * (1 - 0.65f * amount), u) : c;
        });
        saturate(r, g, b, 1 + u * restore * 0.8f);
    });
}

namespace {

// Runs of opaque pixels of a row (as many as the word vector I holds)
// through wideForm.lanes(px, x, y), which writes them and returns the lanes
// it could not settle (a bit each); those lanes get their word back and take
// one(x), as do all other pixels.
template <typename I, typename W, typename One>
GRADE_LANES int settledLanes(uint32_t *row, int w, int y, const W &wideForm, const One &one)
{
    using V = typename vfx::fast::LaneTypes<I>::F;
    constexpr int n = int(sizeof(I) / 4);
    int x = 0;
    for (; x + n <= w; x += n) {
        uint32_t *px = row + x;
        const I p = wide::loadWords<I>(px);
        if (!wide::allOpaque(p)) {
            for (int i = 0; i < n; ++i)
                one(x + i);
            continue;
        }
        // lanes() has already written the whole group, so a flagged pixel needs its old word
        // before one() reads it.
        const int redo = wideForm.template lanes<V>(px, x, y);
        for (int i = 0; redo && i < n; ++i) {
            if (redo >> i & 1) {
                px[i] = uint32_t(p[i]);
                one(x + i);
            }
        }
    }
    return x;
}

template <typename W, typename One>
GRADE_WIDE int settledRuns(uint32_t *row, int w, int y, const W &wideForm, const One &one)
{
    return settledLanes<wide::I8>(row, w, y, wideForm, one);
}

template <typename W, typename One>
int settledRunsFour(uint32_t *row, int w, int y, const W &wideForm, const One &one)
{
    return settledLanes<wide::I4>(row, w, y, wideForm, one);
}

// eachPixel with a wide form for runs of opaque pixels (see settledLanes),
// eight at a time where the processor has the eight-lane power and four
// otherwise, where the settings lie in the ranges its error bound was worked
// out for.
template <typename F, typename W>
void eachPixelSettled(QImage &picture, F pixel, const W &wideForm, bool boundHolds)
{
    const int w = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
    // Settings outside the ranges of the error bound switch both wide forms off, and the whole
    // picture goes through the scalar function.
    const bool eight = boundHolds && vfx::fast::detail::wideRows() && wide::powNearAvailable();
    const bool four = boundHolds && !eight;
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto one = [&](int x) {
                const uint32_t p = row[x];
                const uint32_t a = p >> 24;
                if (a == 0)
                    return;
                float r, g, b;
                unpremultiply(p, r, g, b);
                pixel(x, y, r, g, b);
                row[x] = packStraight(a, r, g, b);
            };
            int x = 0;
            if (eight)
                x = settledRuns(row, w, y, wideForm, one);
            else if (four)
                x = settledRunsFour(row, w, y, wideForm, one);
            for (; x < w; ++x)
                one(x);
        }
    });
}

// straightAt on words of a blurred copy.
template <typename V>
GRADE_LANES void straightLanes(const uint32_t *px, V &r, V &g, V &b)
{
    using I = wide::IntLanes<V>;
    const I p = wide::loadWords<I>(px);
    const I a = (p >> 24) & 255;
    // Lanes of alpha 0 or 1 divide by 255 as in straightAt; the infinity computed for alpha 0 in
    // the other branch is dropped by the select.
    const V inverse = V{} + 1.f / 255.f;
    // Opaque words (the usual case) divide by 255, a constant.
    const V d = wide::allOpaque(p) ? inverse : a < 2 ? inverse : 1.f / __builtin_convertvector(a, V);
    r = __builtin_convertvector((p >> 16) & 255, V) * d;
    g = __builtin_convertvector((p >> 8) & 255, V) * d;
    b = __builtin_convertvector(p & 255, V) * d;
}

inline bool within01(float v)
{
    // NaN fails both comparisons and so also picks the scalar path.
    return v >= 0.f && v <= 1.f;
}

// The bound on how far a byte can move when the wide forms stand in for
// libm's powf, as a share of a byte: the shadow lift (its power within
// kPowUnitError of the exact one, powf within an ulp) moves a channel by
// under 1e-4 of a byte; night to day's chain of gain, lift and saturation
// after its powers (within three float steps of powf's, counted relative) by
// under 1.5e-3 at saturations up to 1, 6e-3 with the sky's blend, and 2 s - 1
// times that at saturations s above 1. Both for settings in the catalogue's
// ranges (gain up to 16, saturation up to 2, other shares 0..1).
constexpr float kShadowSlack = 0.002f, kNightSlack = 0.006f, kNightSkySlack = 0.02f;
// Ties the shadow margin to the error of powUnit: a looser power breaks the build instead of
// shifting bytes unseen.
static_assert(255 * (wide::kPowUnitError + 1.2e-7f) < kShadowSlack / 4);

// shadowRecovery on four or eight opaque pixels.
struct ShadowWide
{
    // Points into the blurred copy that shadowRecovery holds. Without smoothing that picture is
    // null, so the pointer may be read only behind the smoothing test.
    const uchar *soft;
    qsizetype softStride;
    float twoUpTo, smoothing, amount16, keep;

    template <typename V>
    GRADE_LANES int lanes(uint32_t *px, int x, int y) const
    {
        using namespace wide;
        using I = IntLanes<V>;
        V r, g, b;
        levels(loadWords<I>(px), r, g, b);
        const V Y = luma(r, g, b);
        const V w = 1.f - ss(Y / twoUpTo);
        const I active = w > 0.f;
        // Nothing to lift in the group: the words are left as they are and no lane is flagged.
        if (!laneBits(active))
            return 0;
        V nr = r, ng = g, nb = b;
        if (smoothing > 0) {
            V br, bg, bb;
            straightLanes(reinterpret_cast<const uint32_t *>(soft + softStride * y) + x, br, bg, bb);
            const V k = w * smoothing * 0.7f;
            nr = nr + (br - nr) * k, ng = ng + (bg - ng) * k, nb = nb + (bb - nb) * k;
        }
        // An exponent under 1 lifts: with full amount and weight it is 1 / 2.6 = 0.38, and 0.1
        // becomes 0.41.
        const V power = 1.f / (amount16 * w + 1.f);
        // Pulls pixels of a luma under 0.05 back towards their levels from before the lift, most
        // of all at 0, so black can stay black.
        const V black = (1.f - ss(Y / 0.05f)) * keep;
        I redo = I{};
        V lr = wide::clamp01(nr), lg = wide::clamp01(ng), lb = wide::clamp01(nb);
        lr = powUnit(lr, power), lg = powUnit(lg, power), lb = powUnit(lb, power);
        nr = lr + (nr - lr) * black, ng = lg + (ng - lg) * black, nb = lb + (nb - lb) * black;
        redo = redo | nearByteEdge(nr, kShadowSlack) | nearByteEdge(ng, kShadowSlack) | nearByteEdge(nb, kShadowSlack);
        // Inactive lanes get their own levels back, and their flags are masked out since their
        // result uses no power.
        storeOpaque(px, active ? nr : r, active ? ng : g, active ? nb : b);
        return laneBits(redo & active);
    }
};

// nightToDay on four or eight opaque pixels.
struct NightToDayWide
{
    const uchar *soft;
    qsizetype softStride;
    // The warm factors, sat and height are filled in by nightToDay after construction. gain must
    // be given at construction, since gainRoot and uKnee below are derived from it then and do not
    // follow a later change.
    float smoothing, gain, lift, warmR = 1, warmG = 1, warmB = 1, sat = 1, height = 1;
    bool blueSky = false;
    // gain^e with e the float 1 / 2.4 the encoding raises to, and the u below
    // which gain u^2.4 reaches no further than the encoding's knee.
    float gainRoot = float(std::pow(double(gain), double(1.f / 2.4f)));
    float satFactor = 1;
    float uKnee = float(std::pow(0.0031308 / double(gain), 1 / 2.4));

    GRADE_WIDE wide::F8 decode(wide::F8 c, wide::I8 &redo) const
    {
        using namespace wide;
        const F8 x = wide::clamp01(c);
        I8 outside = I8{};
        // Only flags of lanes that take the curve count, as the others use the straight piece
        // whatever powNear says.
        const F8 curve = powNear((x + 0.055f) / 1.055f, 2.4f, outside);
        const I8 straight = x <= 0.04045f;
        redo = redo | (outside & ~straight);
        return straight ? x / 12.92f : curve;
    }
    GRADE_WIDE wide::F8 encode(wide::F8 x, wide::I8 &redo) const
    {
        using namespace wide;
        x = x < 0.f ? splat(0.f) : x;
        I8 outside = I8{};
        const F8 curve = 1.055f * powNear(x, 1.f / 2.4f, outside) - 0.055f;
        const I8 straight = x <= 0.0031308f;
        // Next to the knee the branch itself could differ.
        const F8 off = x - 0.0031308f;
        const I8 knee = (off < 0.f ? -off : off) < 0.0031308f * 1e-5f;
        redo = redo | (outside & ~straight) | knee;
        return straight ? 12.92f * x : curve;
    }
    // srgbEncode(gain * srgbDecode(c)) through both powers, for the lanes in
    // straight: eight lanes by powNear, four (no fused multiply-add to
    // build powNear on) by the library's powers, as the scalar path.
    GRADE_WIDE wide::F8 chained(wide::F8 c, wide::I8 straight, wide::I8 &redo) const
    {
        // Both steps flag lanes over the full vector, but the caller keeps only the straight ones
        // from this result, so the other flags are dropped to spare needless scalar work.
        wide::I8 general = wide::I8{};
        const wide::F8 out = encode(gain * decode(c, general), general);
        redo = redo | (general & straight);
        return out;
    }
    GRADE_LANES wide::F4 chained(wide::F4 c, wide::I4 straight, wide::I4 &) const
    {
        for (int i = 0; i < 4; ++i)
            if (straight[i])
                c[i] = afx::srgbEncode(gain * afx::srgbDecode(c[i]));
        return c;
    }
    // srgbEncode(gain * srgbDecode(c)). Where both take their curves it is
    // 1.055 gain^(1/2.4) u - 0.055 for u = (c + 0.055) / 1.055, but for
    // roundings; other lanes take the two powers.
    template <typename V, typename I>
    GRADE_LANES V brightened(V c, I &redo) const
    {
        const V x = wide::clamp01(c);
        const V u = (x + 0.055f) / 1.055f;
        const V off = u - uKnee;
        const I knee = (off < 0.f ? -off : off) < uKnee * 1e-5f;
        // Lanes on the straight piece of either curve, where the shortcut below does not hold.
        const I straight = x <= 0.04045f || u <= uKnee;
        // Decoding raises u to 2.4 and encoding takes that root again, so the powers cancel and
        // only gain's root remains. With gain 4 the root is 1.78; c = 0.5 gives u = 0.526 and
        // 1.055 * 0.937 - 0.055 = 0.934.
        V out = 1.055f * (gainRoot * u) - 0.055f;
        redo = redo | knee;
        if (wide::laneBits(straight))
            out = straight ? chained(c, straight, redo) : out;
        return out;
    }
    template <typename V>
    GRADE_LANES int lanes(uint32_t *px, int x, int y) const
    {
        using namespace wide;
        using I = IntLanes<V>;
        V r, g, b;
        levels(loadWords<I>(px), r, g, b);
        if (smoothing > 0) {
            V br, bg, bb;
            straightLanes(reinterpret_cast<const uint32_t *>(soft + softStride * y) + x, br, bg, bb);
            const V Yb = luma(br, bg, bb), Y = luma(r, g, b);
            // Colour is taken wholly from the blurred copy, while luma moves only up to 40 %
            // towards it: Y = 0.2 and Yb = 0.3 with full smoothing give 0.24. This evens out
            // colour noise and keeps most of the detail.
            const V Yn = Y + (Yb - Y) * smoothing * 0.4f;
            r = br - Yb + Yn, g = bg - Yb + Yn, b = bb - Yb + Yn;
        }
        I redo = I{};
        r = brightened(r, redo), g = brightened(g, redo), b = brightened(b, redo);
        // Measured after the gain but before lift and warmth; the sky weight below relies on this
        // same value.
        const V T = luma(r, g, b);
        const V up = (1.f - ss(T / 0.45f)) * lift * 0.3f;
        r += up, g += up, b += up;
        r *= warmR;
        g *= warmG;
        b *= warmB;
        wide::saturate(r, g, b, sat);
        float slack = kNightSlack * satFactor;
        if (blueSky) {
            // One value for the whole row, since the lanes differ only in x. The sky is full down
            // to 20 % of the height and gone at 50 %.
            const float yy = float(y) / height;
            const float above = 1 - afx::ss((yy - 0.2f) / 0.3f);
            const V q = (1.f - ss((T - 0.3f) / 0.45f)) * above;
            r = r + ((0.35f + 0.7f * yy) - r) * q;
            g = g + ((0.58f + 0.48f * yy) - g) * q;
            b = b + ((0.92f + 0.06f * yy) - b) * q;
            slack = kNightSkySlack * satFactor;
        }
        redo = redo | nearByteEdge(r, slack) | nearByteEdge(g, slack) | nearByteEdge(b, slack);
        storeOpaque(px, r, g, b);
        return laneBits(redo);
    }
};

} // namespace

void shadowRecovery(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // The floor of 0.05 keeps the later division by 2 * upTo away from zero.
    const float amount = frac(v[0]), upTo = std::max(frac(v[1]), 0.05f), smoothing = frac(v[2]), keep = frac(v[3]);
    QImage soft;
    if (smoothing > 0)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(2 * ctx.scale + 1))));
    const ShadowWide eight{soft.constBits(), soft.bytesPerLine(), 2 * upTo, smoothing, amount * 1.6f, keep};
    const bool boundHolds = within01(amount) && within01(smoothing) && within01(keep);
    const auto pixel = [&](int x, int y, float &r, float &g, float &b) {
        const float Y = luma(r, g, b);
        const float w = 1 - ss(Y / (2 * upTo));
        if (w <= 0)
            return;
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float k = w * smoothing * 0.7f;
            r = mixTo(r, br, k), g = mixTo(g, bg, k), b = mixTo(b, bb, k);
        }
        const float power = 1 / (amount * 1.6f * w + 1);
        const float black = (1 - ss(Y / 0.05f)) * keep;
        perChannel(r, g, b, [&](float c, int) {
            const float lifted = std::pow(clamp01(c), power);
            return lifted + (c - lifted) * black;
        });
    };
    eachPixelSettled(*ctx.img, pixel, eight, boundHolds);
}

void cineGrade(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const CineLook &look = kCineLooks[size_t(std::clamp(choiceOf(v[0]), 0, 6))];
    const float strength = frac(v[1]), k = frac(v[2]) + look.contrast, fade = frac(v[3]) * 0.12f + look.fade;
    // With the colourless look, protecting skin would bring colour back into skin tones only, so
    // it is off there.
    const float vignette = frac(v[4]), protect = look.saturation == 0 ? 0.f : frac(v[5]);
    eachPixelVignetted(
        *ctx.img,
        [&](int, int, float &r, float &g, float &b) {
            const float ir = r, ig = g, ib = b;
            const float Y = luma(r, g, b);
            const float sh = (1 - Y) * (1 - Y), hi = Y * Y;
            perChannel(r, g, b, [&](float c, int ch) {
                return c + sh * look.shadow[size_t(ch)] + hi * look.highlight[size_t(ch)];
            });
            saturate(r, g, b, look.saturation);
            perChannel(r, g, b, [&](float c, int) { return contrastCurve(clamp01(c), k) * (1 - fade) + fade; });
            const float p = skinWeight(ir, ig, ib) * protect;
            const float in[3] = {ir, ig, ib};
            perChannel(r, g, b, [&](float c, int ch) {
                const float back = c - 0.6f * p * (c - in[ch]);
                return in[ch] + (back - in[ch]) * strength;
            });
        },
        vignette * 0.7f, CineWide{look, strength, k, clamp01(k), fade, protect});
}

void filmPrint(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int print = std::clamp(choiceOf(v[0]), 0, 3);
    const float strength = frac(v[1]), halation = frac(v[2]), grainAmount = frac(v[3]);
    const float fade = frac(v[4]) * 0.15f + kPrints[size_t(print)].fade, weave = frac(v[5]);
    const float sat = print == 3 ? 0.75f : 0.92f;
    QImage &img = *ctx.img;
    eachPixel(img, [&](int, int, float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        perChannel(r, g, b, [&](float c, int ch) { return printCurve(print, fade, c, ch); });
        saturate(r, g, b, sat);
        perChannel(r, g, b, [&](float c, int ch) { return in[ch] + (c - in[ch]) * strength; });
    });
    // Bloom, weave and grain follow in this order, so the glow moves with the picture while the
    // grain is neither shifted nor resampled.
    addBloom(img, halation * 0.9f, 0.75f, ctx.scale, 0xFF501Eu);
    if (weave > 0 && !img.isNull()) {
        const float t6 = float(ctx.t * 6);
        const double dx = (valueNoise(t6, 3.1f) - 0.5) * weave * 4 * ctx.scale;
        const double dy = (valueNoise(4.7f, t6) - 0.5) * weave * 6 * ctx.scale;
        // A deep copy, because painting a picture onto itself would read rows already drawn over.
        const QImage copy = img.copy();
        QPainter painter(&img);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const double cx = img.width() / 2.0, cy = img.height() / 2.0;
        painter.translate(cx + dx, cy + dy);
        // Enlarged by 1.2 % about the centre, which hides the edges a small shift would uncover:
        // 1920 pixels gain about 11.5 on each side.
        painter.scale(1.012, 1.012);
        painter.translate(-cx, -cy);
        painter.drawImage(0, 0, copy);
    }
    addGrain(img, grainAmount, ctx.t);
}

void bleachBypass(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float strength = frac(v[0]), contrast = frac(v[1]), silver = frac(v[2]), grainAmount = frac(v[3]);
    const float crush = frac(v[4]) * 0.1f;
    eachPixelVignetted(
        *ctx.img,
        [&](int, int, float &r, float &g, float &b) {
            const float in[3] = {r, g, b};
            const float Y = luma(r, g, b);
            perChannel(r, g, b, [&](float c, int) {
                const float m = clamp01(c);
                return Y < 0.5f ? 2 * m * Y : 1 - 2 * (1 - m) * (1 - Y);
            });
            saturate(r, g, b, 1 - 0.7f * silver);
            perChannel(r, g, b, [&](float c, int ch) {
                float x = contrastCurve(clamp01(c), contrast);
                if (crush > 0)
                    x = std::max((x - crush) / (1 - crush), 0.f);
                return in[ch] + (x - in[ch]) * strength;
            });
        },
        0.f, BleachWide{strength, contrast, clamp01(contrast), silver, crush});
    addGrain(*ctx.img, grainAmount, ctx.t);
}

void tealOrange(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float strength = frac(v[0]), teal = frac(v[1]), orange = frac(v[2]), contrast = frac(v[3]), sat = frac(v[4]),
                protect = frac(v[5]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        // Weights for hues around 30 and 190, taken before the hue is moved, so the shifts and the
        // saturation boost below use the same ones.
        const float d = hueWeight(h, 30.f, 30.f, 30.f), e = hueWeight(h, 190.f, 50.f, 40.f);
        h += hueToward(h, 30.f) * d * 0.5f * orange;
        h += hueToward(h, 190.f) * e * 0.6f * teal;
        s = clamp01(s * (1 + (e * teal + d * orange) * 0.25f));
        hsvToRgb(h, s, val, r, g, b);
        const float Y = luma(r, g, b), m = (1 - Y) * (1 - Y), y2 = Y * Y;
        // Orange goes into the highlights (y2) and teal into the shadows (m); each slider scales
        // its own tint, so 0 removes it.
        r += 0.05f * y2 * orange - 0.06f * m * teal;
        g += 0.01f * y2 * orange + 0.02f * m * teal;
        b += 0.07f * m * teal - 0.06f * y2 * orange;
        perChannel(r, g, b, [&](float c, int) { return contrastCurve(clamp01(c), contrast); });
        saturate(r, g, b, sat);
        const float p = skinWeight(in[0], in[1], in[2]) * protect;
        perChannel(r, g, b, [&](float c, int ch) {
            const float back = c - 0.5f * p * (c - in[ch]);
            return in[ch] + (back - in[ch]) * strength;
        });
    });
}

void dayForNight(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    // The slider counts stops downwards: 2 gives a gain of 0.25.
    const float gain = gainOfStops(-v[0]), blue = frac(v[1]), desaturate = frac(v[2]), contrast = frac(v[3]),
                vignette = frac(v[4]), keep = frac(v[5]);
    const auto darker = [gain](float c) { return srgbEncode(gain * srgbDecode(c)); };
    const LevelTable darkerLevels(darker);
    eachPixelVignetted(
        *ctx.img,
        [&](int, int, float &r, float &g, float &b) {
            const float ir = r, ig = g, ib = b;
            perChannel(r, g, b, [&](float c, int) { return darkerLevels(c, darker); });
            saturate(r, g, b, 1 - 0.8f * desaturate);
            r *= 1 - 0.4f * blue;
            g *= 1 - 0.15f * blue;
            b = std::min(b * (1 + 0.15f * blue) + 0.02f * blue, 1.f);
            perChannel(r, g, b, [&](float c, int) { return contrastCurve(clamp01(c), contrast); });
            const float q = ss((luma(ir, ig, ib) - 0.8f) / 0.17f) * keep;
            r = mixTo(r, 0.8f * ir, q);
            g = mixTo(g, 0.85f * ig, q);
            b = mixTo(b, ib, q);
        },
        vignette * 0.8f, NightWide{darkerLevels.out.data(), blue, desaturate, contrast, clamp01(contrast), keep});
}

void dayToNight(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float darkness = frac(v[0]), moon = frac(v[1]), sky = frac(v[2]), glowAmount = frac(v[3]),
                desaturate = frac(v[4]);
    const bool stars = choiceOf(v[5]) == 1;
    const float height = float(std::max(ctx.img->height(), 1));
    const float time = float(ctx.t);
    eachPixel(*ctx.img, [&](int x, int y, float &r, float &g, float &b) {
        const float ir = r, ig = g, ib = b;
        // Decided from the picture as it was, from luma 0.72 up to full at 0.95, because the
        // darkening below would push lights under these limits. Pixels with more blue than red
        // count 40 %, which holds back a bright blue sky.
        float light = ss((luma(r, g, b) - 0.72f) / 0.23f) * glowAmount;
        if (ir < ib)
            light *= 0.4f;
        // The upper part is darkened more, easing out at 55 % of the height. With sky and darkness
        // full, the top row keeps 0.35 * 0.18 = 0.063 of its light.
        const float o = (1 - (1 - ss((float(y) / height) / 0.55f)) * sky * 0.65f) * (1 - darkness * 0.82f);
        r *= o, g *= o, b *= o;
        saturate(r, g, b, 1 - 0.8f * desaturate);
        const float Y = luma(r, g, b);
        r = mixTo(r, 0.55f * Y, moon * 0.7f);
        g = mixTo(g, 0.8f * Y, moon * 0.6f);
        b = mixTo(b, 1.35f * Y + 0.02f, moon * 0.8f);
        r = mixTo(r, 0.95f * ir, light);
        g = mixTo(g, 0.85f * ig, light);
        b = mixTo(b, 0.6f * ib, light);
        // Stars are set only into the upper 55 % and only where the graded pixel is dark, so they
        // do not cover lights.
        if (stars && float(y) < 0.55f * height && luma(r, g, b) < 0.12f) {
            // The seed depends on the position alone, so stars stay put between frames; the
            // unsigned products may wrap.
            const uint32_t a = uint32_t(x) * 92821u + uint32_t(y) * 68917u;
            if (hash01(a + 7u) > 0.9975f) {
                // Twinkles with time at a phase of its own, between 0.2 + 0.75 * 0.2 = 0.35 and
                // 0.2 + 0.75 = 0.95.
                const float grey = (std::sin(hash01(a + 8u) * 6.28f + time * 3) * 0.4f + 0.6f) * 0.75f + 0.2f;
                r = g = b = grey;
            }
        }
    });
    if (glowAmount > 0)
        addBloom(*ctx.img, glowAmount * 0.7f, 0.55f, ctx.scale, 0xFFC878u);
}

void nightToDay(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float gain = gainOfStops(v[0]), lift = frac(v[1]), warmth = frac(v[2]), smoothing = frac(v[3]),
                sat = frac(v[4]);
    const bool blueSky = choiceOf(v[5]) == 1;
    const float height = float(std::max(ctx.img->height(), 1));
    QImage soft;
    if (smoothing > 0)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(3 * ctx.scale + 1))));
    NightToDayWide eight{soft.constBits(), soft.bytesPerLine(), smoothing, gain, lift};
    eight.warmR = 1 + 0.12f * warmth, eight.warmG = 1 + 0.03f * warmth, eight.warmB = 1 - 0.12f * warmth;
    eight.sat = sat, eight.height = height, eight.blueSky = blueSky, eight.satFactor = 2 * std::max(sat, 1.f) - 1;
    // The ranges the night slack was worked out for; outside them the scalar function takes each
    // pixel.
    const bool boundHolds = gain >= 1.f && gain <= 16.f && within01(lift) && within01(warmth) && within01(smoothing)
        && sat >= 0.f && sat <= 2.f;
    const auto pixel = [&](int x, int y, float &r, float &g, float &b) {
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float Yb = luma(br, bg, bb), Y = luma(r, g, b);
            const float Yn = Y + (Yb - Y) * smoothing * 0.4f;
            r = br - Yb + Yn, g = bg - Yb + Yn, b = bb - Yb + Yn;
        }
        // The reference for the wide form's shortcut: flagged lanes and pixels that are not opaque
        // are worked out here through both powers.
        perChannel(r, g, b, [&](float c, int) { return srgbEncode(gain * srgbDecode(c)); });
        const float T = luma(r, g, b);
        const float up = (1 - ss(T / 0.45f)) * lift * 0.3f;
        r += up, g += up, b += up;
        r *= 1 + 0.12f * warmth;
        g *= 1 + 0.03f * warmth;
        b *= 1 - 0.12f * warmth;
        saturate(r, g, b, sat);
        if (blueSky) {
            const float yy = float(y) / height;
            const float q = (1 - ss((T - 0.3f) / 0.45f)) * (1 - ss((yy - 0.2f) / 0.3f));
            r = mixTo(r, 0.35f + 0.7f * yy, q);
            g = mixTo(g, 0.58f + 0.48f * yy, q);
            b = mixTo(b, 0.92f + 0.06f * yy, q);
        }
    };
    eachPixelSettled(*ctx.img, pixel, eight, boundHolds);
}

} // namespace editor::afx

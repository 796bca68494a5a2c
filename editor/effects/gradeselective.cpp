#include "editor/effects/gradekernels.h"
#include "editor/effects/gradematch.h"
#include "editor/effects/gradewide.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace editor::afx {

namespace {

inline float frac(double v)
{
    return float(v / 100);
}

constexpr int kStatsWidth = 64;
constexpr int kStatsHeight = 36;
constexpr int kMaxKeptReferences = 64;
// Largest decoded reference picture, in megabytes.
constexpr int kReferenceAllocationLimitMb = 256;

struct Preset
{
    float a, b;
};
constexpr Preset kPresets[] = {{0, 0}, {0, 0}, {3, 14}, {-1, -9}};

struct ReferenceSlot
{
    std::once_flag once;
    LabStats stats;
    quint64 used = 0;
};

struct ReferenceCache
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<ReferenceSlot>> entries;
    quint64 clock = 0;
};

ReferenceCache &references()
{
    static ReferenceCache c;
    return c;
}

LabStats failedReference()
{
    LabStats s;
    s.devL = -1;
    return s;
}

LabStats readReference(const QString &path)
{
    QImageReader reader(path);
    reader.setAllocationLimit(kReferenceAllocationLimitMb);
    const QImage picture = reader.read();
    return picture.isNull() ? failedReference() : labStats(picture);
}

inline float labF(float t)
{
    return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.f / 116.f;
}

inline float labInverse(float f)
{
    return f > 0.206893f ? f * f * f : (f - 16.f / 116.f) / 7.787f;
}

using wide::F8;
using wide::I8;
typedef double D4 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

GRADE_WIDE inline D4 lowHalf(F8 v)
{
    return D4(_mm256_cvtps_pd(_mm256_castps256_ps128(__m256(v))));
}

GRADE_WIDE inline D4 highHalf(F8 v)
{
    return D4(_mm256_cvtps_pd(_mm256_extractf128_ps(__m256(v), 1)));
}

// Two halves back to floats, each rounded to nearest as a conversion does.
GRADE_WIDE inline F8 joined(D4 lo, D4 hi)
{
    return F8(_mm256_set_m128(_mm256_cvtpd_ps(__m256d(hi)), _mm256_cvtpd_ps(__m256d(lo))));
}

// frexp's exponent, 2 + exponent % 3 and exponent / 3 (both truncating) for
// exponents -8..7: the multipliers the library's cube root applies.
struct RootScale
{
    std::array<double, 16> factor;
    std::array<float, 16> power;
};

const RootScale &rootScale()
{
    static const RootScale table = [] {
        const double factor[5] = {1.0 / 1.5874010519681994748, 1.0 / 1.2599210498948731648, 1.0,
                                  1.2599210498948731648, 1.5874010519681994748};
        RootScale t{};
        for (int e = -8; e < 8; ++e) {
            t.factor[size_t(e + 8)] = factor[2 + e % 3];
            t.power[size_t(e + 8)] = std::ldexp(1.f, e / 3);
        }
        return t;
    }();
    return table;
}

// std::cbrt of positive normal floats with frexp exponents -8..7, the
// library's own steps lane by lane: a quadratic start in double rounded to
// float, its cube in float, one Halley step in double rounded to float, then
// the exponent (exact). ok turns false where a lane is outside that range.
GRADE_WIDE inline F8 cubeRoot(F8 x, I8 use, bool &ok)
{
    const RootScale &k = rootScale();
    const I8 bits = I8(x);
    const I8 e = ((bits >> 23) & 255) - 126;
    if (_mm256_movemask_ps(__m256(use & ((e < -8) | (e > 7)))) != 0)
        ok = false;
    const I8 index = ((e < -8 ? -8 : e > 7 ? 7 : e) + 8);
    const F8 xm = F8((bits & 0x007FFFFF) | 0x3F000000);
    const D4 m0 = lowHalf(xm), m1 = highHalf(xm);
    const F8 u = joined(0.492659620528969547 + (0.697570460207922770 - 0.191502161678719066 * m0) * m0,
                        0.492659620528969547 + (0.697570460207922770 - 0.191502161678719066 * m1) * m1);
    const F8 t2 = u * u * u;
    const __m128i i0 = _mm256_castsi256_si128(__m256i(index)), i1 = _mm256_extracti128_si256(__m256i(index), 1);
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const D4 f0 = D4(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), k.factor.data(), i0, all, 8));
    const D4 f1 = D4(_mm256_mask_i32gather_pd(_mm256_setzero_pd(), k.factor.data(), i1, all, 8));
    const D4 u0 = lowHalf(u), u1 = highHalf(u), c0 = lowHalf(t2), c1 = highHalf(t2);
    const F8 ym = joined(u0 * (c0 + 2.0 * m0) / (2.0 * c0 + m0) * f0, u1 * (c1 + 2.0 * m1) / (2.0 * c1 + m1) * f1);
    return ym * F8(_mm256_i32gather_ps(k.power.data(), __m256i(index), 4));
}

GRADE_WIDE inline F8 labF(F8 t, bool &ok)
{
    const I8 root = I8(t > 0.008856f);
    const F8 linear = 7.787f * t + 16.f / 116.f;
    if (_mm256_movemask_ps(__m256(root)) == 0)
        return linear;
    const F8 c = cubeRoot(t, root, ok);
    return root ? c : linear;
}

GRADE_WIDE inline F8 labInverse(F8 f)
{
    return f > 0.206893f ? f * f * f : (f - 16.f / 116.f) / 7.787f;
}

// The tables of powerOf: 1 / c and log2 c for the 32 mantissa steps c of
// 1..2, and 2^(j / 32).
struct PowerTables
{
    std::array<float, 32> inverse, logOf, exp2;
};

const PowerTables &powerTables()
{
    static const PowerTables t = [] {
        PowerTables p{};
        for (int j = 0; j < 32; ++j) {
            const double c = 1 + (j + 0.5) / 32;
            p.inverse[size_t(j)] = float(1 / c);
            p.logOf[size_t(j)] = float(std::log2(c));
            p.exp2[size_t(j)] = float(std::exp2(j / 32.0));
        }
        return p;
    }();
    return t;
}

GRADE_WIDE inline F8 gather8(const float *table, I8 index)
{
    return F8(_mm256_i32gather_ps(table, __m256i(index), 4));
}

// x^(1/2.4f) for 0.0031308 < x <= 1024 within 1e-6 of it (a table step and
// a short series each for log2 and exp2, in float).
GRADE_WIDE inline F8 powerOf(F8 x)
{
    const PowerTables &t = powerTables();
    const I8 bits = I8(x);
    const I8 k = ((bits >> 23) & 255) - 127;
    const I8 j = (bits >> 18) & 31;
    const F8 m = F8((bits & 0x007FFFFF) | 0x3F800000);
    const F8 z = m * gather8(t.inverse.data(), j) - 1.f;
    const F8 ln = z * (1.f + z * (-0.5f + z * (1.f / 3 + z * -0.25f)));
    const F8 log2x = (__builtin_convertvector(k, F8) + gather8(t.logOf.data(), j)) + ln * 1.44269504f;
    const F8 y = log2x * (1.f / 2.4f);
    const F8 n = F8(_mm256_round_ps(__m256(y * 32.f), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    const F8 r = (y - n * (1.f / 32)) * 0.693147181f;
    const F8 e = 1.f + r * (1.f + r * (0.5f + r * (1.f / 6)));
    const I8 ni = __builtin_convertvector(n, I8);
    const I8 scale = ((ni >> 5) + 127) << 23;
    return e * gather8(t.exp2.data(), ni & 31) * F8(scale);
}

// srgbEncode; powered marks the lanes that took the power, unsure those
// where it is not valid.
GRADE_WIDE inline F8 srgbEncode(F8 x, I8 &powered, I8 &unsure)
{
    const F8 zero = wide::splat(0.f);
    x = x < zero ? zero : x;
    const I8 curve = I8(x > 0.0031308f);
    powered = curve;
    unsure |= curve & ~I8(x <= 1024.f);
    return curve ? 1.055f * powerOf(x) - 0.055f : 12.92f * x;
}

// Lanes whose 255 c + 0.5 lies within 1/512 of a level of a rounding edge.
// A power 1e-6 off moves it by at most 3e-4 of a level, so every other lane
// rounds to the byte the library's pow gives.
GRADE_WIDE inline I8 nearEdge(F8 c)
{
    const F8 v = 255.f * wide::clamp01(c) + 0.5f;
    const F8 f = v - F8(_mm256_floor_ps(__m256(v)));
    return I8(f < 1.f / 512) | I8(f > 1 - 1.f / 512);
}

// colorMatch on eight opaque pixels, each step the scalar one lane by lane;
// only the powers are computed otherwise, so a lane whose bytes they could
// change is left for the scalar path.
struct MatchWide
{
    const float *linear;
    bool keepBrightness;
    float strength, dL, da, db;
    LabStats source, target;

    // Writes the pixels it is sure of; returns the lanes (bits) for the scalar path.
    GRADE_WIDE unsigned eight(uint32_t *px) const
    {
        const I8 p = wide::load8(px);
        const I8 alpha = (p >> 24) & 255;
        const unsigned opaque = unsigned(_mm256_movemask_ps(__m256(alpha == 255)));
        if (opaque == 0)
            return 0xFFu;
        F8 r, g, b;
        wide::levels(p, r, g, b);
        const F8 lr = F8(_mm256_i32gather_ps(linear, __m256i((p >> 16) & 255), 4));
        const F8 lg = F8(_mm256_i32gather_ps(linear, __m256i((p >> 8) & 255), 4));
        const F8 lb = F8(_mm256_i32gather_ps(linear, __m256i(p & 255), 4));
        const F8 X0 = (0.4124f * lr + 0.3576f * lg + 0.1805f * lb) / 0.95047f;
        const F8 Y0 = 0.2126f * lr + 0.7152f * lg + 0.0722f * lb;
        const F8 Z0 = (0.0193f * lr + 0.1192f * lg + 0.9505f * lb) / 1.08883f;
        bool ok = true;
        const F8 fx0 = labF(X0, ok), fy0 = labF(Y0, ok), fz0 = labF(Z0, ok);
        if (!ok)
            return 0xFFu;
        const F8 L = 116.f * fy0 - 16.f, A = 500.f * (fx0 - fy0), B = 200.f * (fy0 - fz0);
        const F8 Ln = keepBrightness ? L : (L - source.meanL) * dL + target.meanL;
        const F8 An = (A - source.meanA) * da + target.meanA;
        const F8 Bn = (B - source.meanB) * db + target.meanB;
        const F8 fy = (Ln + 16.f) / 116.f, fx = fy + An / 500.f, fz = fy - Bn / 200.f;
        const F8 X = 0.95047f * labInverse(fx), Y = labInverse(fy), Z = 1.08883f * labInverse(fz);
        I8 unsure = I8(wide::splat(0.f)), poweredR, poweredG, powered;
        const F8 outR = srgbEncode(3.2406f * X - 1.5372f * Y - 0.4986f * Z, poweredR, unsure);
        const F8 outG = srgbEncode(-0.9689f * X + 1.8758f * Y + 0.0415f * Z, poweredG, unsure);
        const F8 outB = srgbEncode(0.0557f * X - 0.2040f * Y + 1.0570f * Z, powered, unsure);
        const F8 mr = r + (outR - r) * strength;
        const F8 mg = g + (outG - g) * strength;
        const F8 mb = b + (outB - b) * strength;
        unsure |= (poweredR & nearEdge(mr)) | (poweredG & nearEdge(mg)) | (powered & nearEdge(mb));
        const unsigned redo = unsigned(_mm256_movemask_ps(__m256(unsure))) | (~opaque & 0xFFu);
        const I8 v = int32_t(0xFF000000u) | wide::opaqueByte(mr) << 16 | wide::opaqueByte(mg) << 8
            | wide::opaqueByte(mb);
        uint32_t words[8];
        std::memcpy(words, &v, sizeof v);
        for (int i = 0; i < 8; ++i)
            if (!(redo & (1u << i)))
                px[i] = words[i];
        return redo;
    }
};

} // namespace

void rgbToLab(float r, float g, float b, float &L, float &A, float &B)
{
    linearToLab(srgbDecode(r), srgbDecode(g), srgbDecode(b), L, A, B);
}

void linearToLab(float r, float g, float b, float &L, float &A, float &B)
{
    const float X = (0.4124f * r + 0.3576f * g + 0.1805f * b) / 0.95047f;
    const float Y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float Z = (0.0193f * r + 0.1192f * g + 0.9505f * b) / 1.08883f;
    const float fx = labF(X), fy = labF(Y), fz = labF(Z);
    L = 116.f * fy - 16.f;
    A = 500.f * (fx - fy);
    B = 200.f * (fy - fz);
}

LabStats labStats(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage small = picture.scaled(kStatsWidth, kStatsHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum[3] = {0, 0, 0}, sq[3] = {0, 0, 0};
    int n = 0;
    for (int y = 0; y < small.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(small.constScanLine(y));
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = row[x];
            const int a = qAlpha(p);
            if (a < 128)
                continue;
            const float d = 1.f / float(a);
            float lab[3];
            rgbToLab(float(qRed(p)) * d, float(qGreen(p)) * d, float(qBlue(p)) * d, lab[0], lab[1], lab[2]);
            for (int c = 0; c < 3; ++c) {
                sum[c] += lab[c];
                sq[c] += double(lab[c]) * lab[c];
            }
            ++n;
        }
    }
    if (n == 0)
        return {};
    LabStats s;
    float mean[3], dev[3];
    for (int c = 0; c < 3; ++c) {
        const double m = sum[c] / n;
        mean[c] = float(m);
        dev[c] = float(std::sqrt(std::max(sq[c] / n - m * m, 0.0)));
    }
    s.meanL = mean[0], s.meanA = mean[1], s.meanB = mean[2];
    s.devL = dev[0], s.devA = dev[1], s.devB = dev[2];
    return s;
}

LabStats referenceStats(const QString &path)
{
    if (path.isEmpty())
        return failedReference();
    // Only a regular file: a pipe or device named as a picture would stall the renderer.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !QFileInfo(canonical).isFile())
        return failedReference();
    const QString key = canonical + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch())
        + QLatin1Char('|') + QString::number(info.size());
    ReferenceCache &c = references();
    std::shared_ptr<ReferenceSlot> slot;
    {
        QMutexLocker lock(&c.mutex);
        auto it = c.entries.find(key);
        if (it == c.entries.end()) {
            if (c.entries.size() >= kMaxKeptReferences) {
                auto oldest = c.entries.begin();
                for (auto i = c.entries.begin(); i != c.entries.end(); ++i)
                    if (i.value()->used < oldest.value()->used)
                        oldest = i;
                c.entries.erase(oldest);
            }
            it = c.entries.insert(key, std::make_shared<ReferenceSlot>());
        }
        slot = it.value();
        slot->used = ++c.clock;
    }
    std::call_once(slot->once, [&] { slot->stats = readReference(canonical); });
    const LabStats stats = slot->stats;
    if (stats.devL < 0) {
        QMutexLocker lock(&c.mutex);
        const auto it = c.entries.constFind(key);
        if (it != c.entries.cend() && it.value() == slot)
            c.entries.erase(it);
    }
    return stats;
}

void secondaryGrade(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float hue = float(v[0]), half = float(v[1]) / 2, soft = frac(v[2]) * float(v[1]), shift = float(v[3]),
                sat = frac(v[4]), light = frac(v[5]);
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        const float m = ss((s - 0.04f) / 0.1f) * hueWeight(h, hue, half, soft);
        if (m <= 0)
            return;
        hsvToRgb(h + m * shift, clamp01(s * (1 + m * sat)), clamp01(val * (1 + m * light)), r, g, b);
    });
}

void colorIsolation(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float hue = float(v[0]), half = float(v[1]) / 2, soft = frac(v[2]) * float(v[1]), grey = frac(v[3]),
                boost = frac(v[4]);
    const bool invert = choiceOf(v[5]) == 1;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        float u = ss((s - 0.06f) / 0.12f) * hueWeight(h, hue, half, soft);
        if (invert)
            u = 1 - u;
        saturate(r, g, b, (1 - (1 - u) * grey) * (1 + u * boost));
    });
}

void selectiveColor(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int family = std::clamp(choiceOf(v[0]), 0, 8);
    const float k = frac(v[4]);
    const float amounts[3] = {frac(v[1]) + k, frac(v[2]) + k, frac(v[3]) + k};
    const bool absolute = choiceOf(v[5]) == 1;
    eachPixel(*ctx.img, [&](int, int, float &r, float &g, float &b) {
        const float cr = clamp01(r), cg = clamp01(g), cb = clamp01(b);
        float h, s, val;
        rgbToHsv(cr, cg, cb, h, s, val);
        float o;
        if (family <= 5)
            o = ss((s - 0.05f) * 4) * hueWeight(h, 60.f * float(family), 20.f, 25.f);
        else if (family == 6)
            o = ss((std::min({cr, cg, cb}) - 0.5f) / 0.45f);
        else if (family == 7)
            o = (1 - std::fabs(val - 0.5f) * 1.6f) * (1 - ss((s - 0.05f) / 0.35f));
        else
            o = 1 - ss((std::max({cr, cg, cb}) - 0.05f) / 0.45f);
        const float t = std::max(o, 0.f);
        if (t == 0)
            return;
        float *channel[3] = {&r, &g, &b};
        for (int c = 0; c < 3; ++c) {
            float &x = *channel[c];
            const float a = amounts[c];
            x -= absolute ? a * 0.5f * t : a * (a > 0 ? x : 1 - x) * t;
        }
    });
}

void skinTone(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float pull = frac(v[0]), warmth = frac(v[1]), skinSat = frac(v[2]), smoothing = frac(v[3]),
                brighten = frac(v[4]);
    const bool show = choiceOf(v[5]) == 1;
    QImage soft;
    if (smoothing > 0 && !show)
        soft = blurred(*ctx.img, std::max(2, int(std::floor(4 * ctx.scale + 1))));
    eachPixel(*ctx.img, [&](int x, int y, float &r, float &g, float &b) {
        const float w = skinWeight(r, g, b);
        if (show) {
            r = g = b = w;
            return;
        }
        if (w <= 0)
            return;
        if (smoothing > 0) {
            float br, bg, bb;
            straightAt(soft, x, y, br, bg, bb);
            const float k = w * smoothing * 0.8f;
            r += (br - r) * k, g += (bg - g) * k, b += (bb - b) * k;
        }
        float h, s, val;
        rgbToHsv(clamp01(r), clamp01(g), clamp01(b), h, s, val);
        h += hueToward(h, 22.f) * pull * w;
        s *= 1 + w * skinSat;
        val *= 1 + w * brighten * 0.5f;
        hsvToRgb(h, clamp01(s), clamp01(val), r, g, b);
        r *= 1 + warmth * 0.12f * w;
        b *= 1 - warmth * 0.12f * w;
    });
}

void colorMatch(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int reference = std::clamp(choiceOf(v[0]), 0, 3);
    const float strength = frac(v[1]), contrast = frac(v[3]);
    const bool keepBrightness = choiceOf(v[2]) == 1;
    const LabStats source = labStats(*ctx.img);
    LabStats target = source;
    if (reference == 0 && !ctx.tool->file.isEmpty()) {
        target = referenceStats(ctx.tool->file);
        if (target.devL < 0)
            return;
    } else if (reference == 0) {
        if (ctx.clipId >= 0)
            return;
        target.meanA = target.meanB = 0;
    } else {
        target.meanA = kPresets[reference].a;
        target.meanB = kPresets[reference].b;
    }
    const float dL = std::clamp((target.devL / std::max(source.devL, 0.5f) - 1) * contrast + 1, 0.3f, 3.f);
    const float da = std::clamp(target.devA / std::max(source.devA, 0.5f), 0.3f, 3.f);
    const float db = std::clamp(target.devB / std::max(source.devB, 0.5f), 0.3f, 3.f);
    const auto decode = [](float c) { return srgbDecode(c); };
    const LevelTable linear(decode);
    const auto pixel = [&](float &r, float &g, float &b) {
        const float in[3] = {r, g, b};
        float L, A, B;
        linearToLab(linear(r, decode), linear(g, decode), linear(b, decode), L, A, B);
        const float Ln = keepBrightness ? L : (L - source.meanL) * dL + target.meanL;
        const float An = (A - source.meanA) * da + target.meanA;
        const float Bn = (B - source.meanB) * db + target.meanB;
        const float fy = (Ln + 16.f) / 116.f, fx = fy + An / 500.f, fz = fy - Bn / 200.f;
        const float X = 0.95047f * labInverse(fx), Y = labInverse(fy), Z = 1.08883f * labInverse(fz);
        const float out[3] = {srgbEncode(3.2406f * X - 1.5372f * Y - 0.4986f * Z),
                              srgbEncode(-0.9689f * X + 1.8758f * Y + 0.0415f * Z),
                              srgbEncode(0.0557f * X - 0.2040f * Y + 1.0570f * Z)};
        r = in[0] + (out[0] - in[0]) * strength;
        g = in[1] + (out[1] - in[1]) * strength;
        b = in[2] + (out[2] - in[2]) * strength;
    };
    const MatchWide fast{linear.out.data(), keepBrightness, strength, dL, da, db, source, target};
    const bool eight = wide::available();
    QImage &picture = *ctx.img;
    const int w = picture.width();
    uchar *bits = picture.bits();
    if (!bits)
        return;
    const qsizetype stride = picture.bytesPerLine();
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
                pixel(r, g, b);
                const float fa = float(a);
                const auto back = [a, fa](float c) {
                    const uint32_t u = uint32_t(fa * clamp01(c) + 0.5f);
                    return u > a ? a : u;
                };
                row[x] = (a << 24) | (back(r) << 16) | (back(g) << 8) | back(b);
            };
            int x = 0;
            if (eight)
                for (; x + 8 <= w; x += 8) {
                    const unsigned redo = fast.eight(row + x);
                    for (int i = 0; i < 8; ++i)
                        if (redo & (1u << i))
                            one(x + i);
                }
            for (; x < w; ++x)
                one(x);
        }
    });
}

} // namespace editor::afx

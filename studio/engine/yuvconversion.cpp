#include "studio/engine/yuvconversion.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace yuvconversion {
namespace {

// BT.709 limited-range weights in units of 2^-15.
constexpr int kRy = 5983, kGy = 20127, kBy = 2032;
constexpr int kRu = -3298, kGu = -11094, kBu = 14392;
constexpr int kRv = 14392, kGv = -13073, kBv = -1320;
// Chroma rows are two picture rows each, from four rows weighted 1:3:3:1.
constexpr int kOuter = 512, kInner = 1536;
// What the scaler's fast vertical filter starts its sums with.
constexpr int kFastRounding = 5;

// Built for AVX2 as well where the processor has it; the values are the same.
#if defined(__x86_64__) && defined(__GNUC__) && defined(__linux__)
#define JORV_YUV_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define JORV_YUV_CLONES
#endif

// The 15-bit chroma of one picture row: each value from two pixels' sums.
JORV_YUV_CLONES void chromaRow(const uint32_t *s, int pairs, int16_t *u, int16_t *v)
{
    for (int i = 0; i < pairs; ++i) {
        const uint32_t p = s[2 * i], q = s[2 * i + 1];
        const int b = int(p & 255) + int(q & 255);
        const int g = int((p >> 8) & 255) + int((q >> 8) & 255);
        const int r = int((p >> 16) & 255) + int((q >> 16) & 255);
        u[i] = int16_t(2 * ((kRu * r + kGu * g + kBu * b + (256 << 15) + (1 << 9)) >> 10));
        v[i] = int16_t(2 * ((kRv * r + kGv * g + kBv * b + (256 << 15) + (1 << 9)) >> 10));
    }
}

// Never outside 16-235, so no clamping.
JORV_YUV_CLONES void lumaRow(const uint32_t *s, int width, uint8_t *y)
{
    for (int i = 0; i < width; ++i) {
        const uint32_t p = s[i];
        const int v =
            (kRy * int((p >> 16) & 255) + kGy * int((p >> 8) & 255) + kBy * int(p & 255) + (16 << 15) + (1 << 8)) >> 9;
        y[i] = uint8_t((2 * v + 64) >> 7);
    }
}

uint8_t clampByte(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// Every chroma row but the last: the scaler's fast filter, which rounds each
// product down on its own; never outside 16-240.
JORV_YUV_CLONES void filterFast(const int16_t *const rows[4], const int16_t weights[4], int n, uint8_t *out)
{
    const int16_t *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3];
    const int16_t wa = weights[0], wb = weights[1], wc = weights[2], wd = weights[3];
    for (int i = 0; i < n; ++i) {
        const int16_t acc = int16_t(kFastRounding + ((a[i] * wa) >> 16) + ((b[i] * wb) >> 16) + ((c[i] * wc) >> 16)
                                    + ((d[i] * wd) >> 16));
        out[i] = uint8_t(acc >> 3);
    }
}

// The last chroma row: the scaler's exact filter.
void filterExact(const int16_t *const rows[4], const int16_t weights[4], int n, uint8_t *out)
{
    for (int i = 0; i < n; ++i) {
        int acc = 64 << 12;
        for (int j = 0; j < 4; ++j)
            acc += rows[j][i] * weights[j];
        out[i] = clampByte(acc >> 19);
    }
}

// The remix of reading 4:2:0 as BT.601 and writing it as BT.709, both
// limited range, in units of 2^-12: luma gains a share of each chroma
// difference, and the chroma differences mix.
constexpr double kKr601 = 0.299, kKb601 = 0.114, kKg601 = 1 - kKr601 - kKb601;
constexpr double kKr709 = 0.2126, kKb709 = 0.0722, kKg709 = 1 - kKr709 - kKb709;
// The luma by one set of weights (to) of the red, green and blue a unit
// chroma difference gives by another (from).
constexpr double lumaOfU(double krTo, double kbTo, double krFrom, double kbFrom)
{
    return (1 - krTo - kbTo) * (-2 * (1 - kbFrom) * kbFrom / (1 - krFrom - kbFrom)) + kbTo * 2 * (1 - kbFrom);
}
constexpr double lumaOfV(double krTo, double kbTo, double krFrom, double kbFrom)
{
    return krTo * 2 * (1 - krFrom) + (1 - krTo - kbTo) * (-2 * (1 - krFrom) * krFrom / (1 - krFrom - kbFrom));
}
constexpr double kLumaOfU = lumaOfU(kKr709, kKb709, kKr601, kKb601);
constexpr double kLumaOfV = lumaOfV(kKr709, kKb709, kKr601, kKb601);
constexpr int fixed12(double x)
{
    return int(x * 4096 + (x < 0 ? -0.5 : 0.5));
}
constexpr int kYu = fixed12(219.0 / 224.0 * kLumaOfU), kYv = fixed12(219.0 / 224.0 * kLumaOfV);
constexpr int kUu = fixed12((2 * (1 - kKb601) - kLumaOfU) / (2 * (1 - kKb709)));
constexpr int kUv = fixed12(-kLumaOfV / (2 * (1 - kKb709)));
constexpr int kVu = fixed12(-kLumaOfU / (2 * (1 - kKr709)));
constexpr int kVv = fixed12((2 * (1 - kKr601) - kLumaOfV) / (2 * (1 - kKr709)));

// The sources' scaler rounds its red, green and blue down: the pictures'
// luma comes out a step darker on average than the exact remix.
constexpr int kScalerRounding = -4096;

int bounded(int v, int low, int high)
{
    return v < low ? low : v > high ? high : v;
}

// What each chroma sample adds to the luma of its four pixels, once for
// each of its two columns.
JORV_YUV_CLONES void lumaShifts(const uint8_t *__restrict u, const uint8_t *__restrict v, int n,
                                int16_t *__restrict out)
{
    for (int i = 0; i < n; ++i) {
        const auto shift = int16_t((kYu * (int(u[i]) - 128) + kYv * (int(v[i]) - 128) + 2048 + kScalerRounding) >> 12);
        out[2 * i] = shift;
        out[2 * i + 1] = shift;
    }
}

JORV_YUV_CLONES void shiftLuma(const uint8_t *__restrict in, const int16_t *__restrict shifts, int width,
                               uint8_t *__restrict out)
{
    for (int i = 0; i < width; ++i) {
        const auto v = int16_t(in[i] + shifts[i]);
        out[i] = uint8_t(v < 16 ? 16 : v > 235 ? 235 : v);
    }
}

// One chroma row from the source rows above, at and below it weighted 1:6:1.
JORV_YUV_CLONES void remixChroma(const uint8_t *__restrict u0, const uint8_t *__restrict u1,
                                 const uint8_t *__restrict u2, const uint8_t *__restrict v0,
                                 const uint8_t *__restrict v1, const uint8_t *__restrict v2, int n,
                                 uint8_t *__restrict outU, uint8_t *__restrict outV)
{
    for (int i = 0; i < n; ++i) {
        const int su = int(u0[i]) + 6 * int(u1[i]) + int(u2[i]) - 8 * 128;
        const int sv = int(v0[i]) + 6 * int(v1[i]) + int(v2[i]) - 8 * 128;
        outU[i] = uint8_t(bounded(128 + ((kUu * su + kUv * sv + (1 << 14)) >> 15), 16, 240));
        outV[i] = uint8_t(bounded(128 + ((kVu * su + kVv * sv + (1 << 14)) >> 15), 16, 240));
    }
}

// 255/219 and 255/224 in units of 2^-7: within a quarter step of exact,
// and in 16 bits, which the compiler takes many samples at a time.
constexpr int kFullLuma = 149, kFullChroma = 146;

// BT.709 limited range to JPEG's BT.601 full range, in units of 2^-12: the
// full-range luma gains a share of each chroma difference, and the chroma
// differences mix and widen from 224 steps to 255.
constexpr double kJpegLumaOfU = lumaOfU(kKr601, kKb601, kKr709, kKb709);
constexpr double kJpegLumaOfV = lumaOfV(kKr601, kKb601, kKr709, kKb709);
constexpr int kJyu = fixed12(255.0 / 224.0 * kJpegLumaOfU), kJyv = fixed12(255.0 / 224.0 * kJpegLumaOfV);
constexpr int kJuu = fixed12(255.0 / 224.0 * (2 * (1 - kKb709) - kJpegLumaOfU) / (2 * (1 - kKb601)));
constexpr int kJuv = fixed12(255.0 / 224.0 * -kJpegLumaOfV / (2 * (1 - kKb601)));
constexpr int kJvu = fixed12(255.0 / 224.0 * -kJpegLumaOfU / (2 * (1 - kKr601)));
constexpr int kJvv = fixed12(255.0 / 224.0 * (2 * (1 - kKr709) - kJpegLumaOfV) / (2 * (1 - kKr601)));

static_assert(kYu == fixed12(219.0 / 224.0 * kLumaOfU) && kJyu == 474 && kJyv == 914 && kJuu == 4616 && kJuv == -516
              && kJvu == -338 && kJvv == 4585);

// A chroma pair's share of its luma in units of 2^-7 with the bias that keeps
// jpegLumaRow's sums in 16 bits (above zero, below 2^16) and its rounding.
constexpr int kJpegShiftBias = 8192 - 16 * kFullLuma + 64;

JORV_YUV_CLONES void jpegLumaShifts(const uint8_t *__restrict u, const uint8_t *__restrict v, int n,
                                    uint16_t *__restrict out)
{
    for (int i = 0; i < n; ++i) {
        const int shift = (kJyu * (int(u[i]) - 128) + kJyv * (int(v[i]) - 128) + 16) >> 5;
        out[2 * i] = uint16_t(shift + kJpegShiftBias);
        out[2 * i + 1] = uint16_t(shift + kJpegShiftBias);
    }
}

// Full range in 16 bits: 255/219 as lumaToFullRange takes it, plus the shift.
JORV_YUV_CLONES void jpegLumaRow(const uint8_t *__restrict in, const uint16_t *__restrict shifts, int width,
                                 uint8_t *__restrict out)
{
    for (int i = 0; i < width; ++i) {
        const auto steps = uint16_t(uint16_t(uint16_t(in[i]) * kFullLuma + shifts[i]) >> 7);
        out[i] = uint8_t(steps < 64 ? 0 : steps > 64 + 255 ? 255 : steps - 64);
    }
}

} // namespace

JORV_YUV_CLONES void bt709ChromaToJpeg(const uint8_t *__restrict u, const uint8_t *__restrict v, int n,
                                       uint8_t *__restrict outU, uint8_t *__restrict outV)
{
    for (int i = 0; i < n; ++i) {
        const int cu = int(u[i]) - 128, cv = int(v[i]) - 128;
        outU[i] = uint8_t(bounded(128 + ((kJuu * cu + kJuv * cv + 2048) >> 12), 0, 255));
        outV[i] = uint8_t(bounded(128 + ((kJvu * cu + kJvv * cv + 2048) >> 12), 0, 255));
    }
}

void bt709LumaToJpeg(const uint8_t *y0, const uint8_t *y1, const uint8_t *u, const uint8_t *v, int width, uint8_t *out0,
                     uint8_t *out1)
{
    const int pairs = (width + 1) / 2;
    thread_local std::vector<uint16_t> shifts;
    shifts.resize(size_t(pairs) * 2);
    jpegLumaShifts(u, v, pairs, shifts.data());
    jpegLumaRow(y0, shifts.data(), width, out0);
    jpegLumaRow(y1, shifts.data(), width, out1);
}

JORV_YUV_CLONES void lumaToFullRange(const uint8_t *__restrict in, int n, uint8_t *__restrict out)
{
    for (int i = 0; i < n; ++i) {
        const uint16_t above = uint16_t(in[i] > 16 ? in[i] - 16 : 0);
        const uint16_t full = uint16_t((above * kFullLuma + 64) >> 7);
        out[i] = uint8_t(full > 255 ? 255 : full);
    }
}

JORV_YUV_CLONES void chromaToFullRange(const uint8_t *__restrict in, int n, uint8_t *__restrict out)
{
    for (int i = 0; i < n; ++i) {
        const int16_t full = int16_t(128 + ((int16_t(in[i] - 128) * kFullChroma + 64) >> 7));
        out[i] = uint8_t(full < 0 ? 0 : full > 255 ? 255 : full);
    }
}

bool fits(int width, int height)
{
    return width >= 2 && height >= 4 && width % 2 == 0 && height % 2 == 0;
}

void bgraToYuv420(const uint8_t *bgra, int stride, int width, int height, uint8_t *const planes[3],
                  const int linesizes[3])
{
    const int pairs = width / 2;
    // The chroma of four picture rows at a time, in turn.
    thread_local std::vector<int16_t> store;
    store.resize(size_t(pairs) * 8);
    const auto u = [&](int row) { return store.data() + size_t(row & 3) * pairs; };
    const auto v = [&](int row) { return store.data() + size_t(4 + (row & 3)) * pairs; };
    const auto take = [&](int row) {
        const auto *line = reinterpret_cast<const uint32_t *>(bgra + std::ptrdiff_t(row) * stride);
        chromaRow(line, pairs, u(row), v(row));
        lumaRow(line, width, planes[0] + std::ptrdiff_t(row) * linesizes[0]);
    };
    int next = 0;
    const int last = height / 2 - 1;
    for (int o = 0; o <= last; ++o) {
        for (const int need = o == last ? height - 1 : std::max(3, 2 * o + 2); next <= need;)
            take(next++);
        int first = 2 * o - 1;
        int16_t weights[4] = {kOuter, kInner, kInner, kOuter};
        if (o == 0) {
            first = 0;
            weights[0] = kInner + kOuter;
            weights[1] = kInner;
            weights[2] = kOuter;
            weights[3] = 0;
        } else if (o == last) {
            first = height - 4;
            weights[0] = 0;
            weights[1] = kOuter;
            weights[2] = kInner;
            weights[3] = kInner + kOuter;
        }
        const int16_t *us[4] = {u(first), u(first + 1), u(first + 2), u(first + 3)};
        const int16_t *vs[4] = {v(first), v(first + 1), v(first + 2), v(first + 3)};
        uint8_t *outU = planes[1] + std::ptrdiff_t(o) * linesizes[1];
        uint8_t *outV = planes[2] + std::ptrdiff_t(o) * linesizes[2];
        if (o == last) {
            filterExact(us, weights, pairs, outU);
            filterExact(vs, weights, pairs, outV);
        } else {
            filterFast(us, weights, pairs, outU);
            filterFast(vs, weights, pairs, outV);
        }
    }
}

void rec601ToRec709(const uint8_t *const source[3], const int sourceLines[3], int width, int height,
                    uint8_t *const planes[3], const int linesizes[3])
{
    const int pairs = width / 2;
    const int last = height / 2 - 1;
    thread_local std::vector<int16_t> shifts;
    shifts.resize(size_t(pairs) * 2);
    const auto row = [&](int plane, int o) {
        return source[plane] + std::ptrdiff_t(std::clamp(o, 0, last)) * sourceLines[plane];
    };
    for (int o = 0; o <= last; ++o) {
        lumaShifts(row(1, o), row(2, o), pairs, shifts.data());
        for (int y = 2 * o; y < 2 * o + 2; ++y)
            shiftLuma(source[0] + std::ptrdiff_t(y) * sourceLines[0], shifts.data(), width,
                      planes[0] + std::ptrdiff_t(y) * linesizes[0]);
        remixChroma(row(1, o - 1), row(1, o), row(1, o + 1), row(2, o - 1), row(2, o), row(2, o + 1), pairs,
                    planes[1] + std::ptrdiff_t(o) * linesizes[1], planes[2] + std::ptrdiff_t(o) * linesizes[2]);
    }
}

} // namespace yuvconversion

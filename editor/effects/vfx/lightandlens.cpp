/*
 * Adds light and lens looks to the picture in place. volumetric picks out the bright areas of a
 * quarter-size copy, smears them away from a light source and adds the enlarged rays to the
 * picture. photoreal chains a blur towards top and bottom, a colour fringe, two blooms and a
 * vignette with grain, each working on the result of the one before. The fringe reads through tap
 * tables prepared per column and per row, and the pixel loops run in bands of rows that write only
 * their own rows.
 */
#include "editor/effects/vfx/mattes.h"
#include "editor/effects/vfx/vfxtools.h"

#include "editor/effects/afx.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <vector>

namespace editor::afx {

namespace {

constexpr int kRaySamples = 40;
constexpr float kRayFalloff = 0.96f;

// Eases from 0 at a to 1 at b with flat ends. The two limits must differ, since their distance is
// the divisor.
float smooth(float x, float a, float b)
{
    const float t = clamp01((x - a) / (b - a));
    return t * t * (3 - 2 * t);
}

int smallSide(int side)
{
    const int quarter = side / 4;
    // Keeps tiny pictures at two pixels or more per side: 11 gives 2, 12 gives 3 and 1920 gives
    // 480.
    return quarter < 3 ? 2 : quarter;
}

// sampleBilinear's taps along one axis for the positions centre + (i + 0.5 -
// centre) * zoom: the fringe's scaling keeps each row's and each column's
// taps, so they are worked out once per line instead of once per pixel.
struct AxisTaps
{
    AxisTaps(int count, int side, float centre, float zoom)
        : first(size_t(count)),
          fraction(size_t(count)),
          near(size_t(count)),
          far(size_t(count)),
          valid(size_t(count))
    {
        for (int i = 0; i < count; ++i) {
            const float d = float(i) + 0.5f - centre;
            // Positions are measured at pixel centres, and the last 0.5 turns them back into an
            // index. A u of -0.4 gives i0 = -1 and a fraction of 0.6: near is outside and far is
            // pixel 0.
            const float u = centre + d * zoom - 0.5f;
            const float fu = std::floor(u);
            // Same cut as sampleBilinear: non-finite or far outside reads 0.
            if (!std::isfinite(fu) || fu < -2.f || fu > float(side) + 1.f) {
                valid[size_t(i)] = 0;
                continue;
            }
            const int i0 = int(fu);
            valid[size_t(i)] = 1;
            fraction[size_t(i)] = u - fu;
            first[size_t(i)] = i0;
            near[size_t(i)] = i0 >= 0 && i0 < side;
            far[size_t(i)] = i0 + 1 >= 0 && i0 + 1 < side;
        }
    }
    std::vector<int> first;
    std::vector<float> fraction;
    std::vector<uint8_t> near, far, valid;
};

// Widens the four bytes of a pixel to four floats from 0 to 255, with the lowest byte in the first
// lane.
inline __m128 levels(uint32_t word)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_cvtsi32_si128(int(word));
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// One row's part of the taps: its two picture lines (null outside) and weight.
struct RowTap
{
    RowTap(const AxisTaps &rows, const PictureTaps &taps, int y)
        : valid(rows.valid[size_t(y)]),
          fy(_mm_set1_ps(valid ? rows.fraction[size_t(y)] : 0.f))
    {
        if (!valid)
            return;
        const int y0 = rows.first[size_t(y)];
        if (rows.near[size_t(y)])
            top = reinterpret_cast<const uint32_t *>(taps.bits + taps.stride * y0);
        if (rows.far[size_t(y)])
            low = reinterpret_cast<const uint32_t *>(taps.bits + taps.stride * (y0 + 1));
    }
    // Must stay declared before fy, whose initialiser reads it; members are initialised in
    // declaration order.
    bool valid;
    __m128 fy;
    const uint32_t *top = nullptr, *low = nullptr;
};

// sampleBilinear at the tap of column x in a row, all four channels at once
// (each lane does the same float steps as the one-channel form).
inline uint32_t sampleAt(const AxisTaps &cols, const RowTap &row, int x)
{
    if (!row.valid || !cols.valid[size_t(x)])
        return 0;
    // x0 can be -1 or the last column, so the near and far flags are tested before a pixel is
    // read. A neighbour outside counts as transparent black, which fades the picture's edge.
    const int x0 = cols.first[size_t(x)];
    const bool xn = cols.near[size_t(x)], xf = cols.far[size_t(x)];
    const __m128 c00 = levels(row.top && xn ? row.top[x0] : 0), c10 = levels(row.top && xf ? row.top[x0 + 1] : 0);
    const __m128 c01 = levels(row.low && xn ? row.low[x0] : 0), c11 = levels(row.low && xf ? row.low[x0 + 1] : 0);
    const __m128 fx = _mm_set1_ps(cols.fraction[size_t(x)]);
    const __m128 t = _mm_add_ps(c00, _mm_mul_ps(_mm_sub_ps(c10, c00), fx));
    const __m128 b = _mm_add_ps(c01, _mm_mul_ps(_mm_sub_ps(c11, c01), fx));
    // The added 0.5 makes the truncating conversion round to nearest. After the clamp to 0 to 255
    // the two packs only narrow the values.
    __m128 c = _mm_add_ps(_mm_add_ps(t, _mm_mul_ps(_mm_sub_ps(b, t), row.fy)), _mm_set1_ps(0.5f));
    c = _mm_max_ps(_mm_min_ps(c, _mm_set1_ps(255.f)), _mm_setzero_ps());
    const __m128i words = _mm_cvttps_epi32(c);
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(words, words), words)));
}

} // namespace

void volumetric(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int sw = smallSide(picture.width()), sh = smallSide(picture.height());
    const QImage small = picture.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const float I = float(v[2]) / 100 * 1.6f, length = float(v[3]) / 100 * 0.75f + 0.2f, fog = float(v[5]) / 100;
    const float sx = (float(v[0]) / 100 + 0.5f) * float(sw), sy = (float(v[1]) / 100 + 0.5f) * float(sh);
    // The brightness threshold runs from 0.4 to 0.9. The soft band above it is 0.25 wide but ends
    // at 1 at the latest, which still leaves 0.1.
    const float theta = float(v[4]) / 100 * 0.5f + 0.4f, band = std::min(theta + 0.25f, 1.f) - theta;

    std::vector<float> light(size_t(sw) * size_t(sh) * 3);
    for (int y = 0; y < sh; ++y) {
        const auto *row = reinterpret_cast<const uint32_t *>(small.constScanLine(y));
        for (int x = 0; x < sw; ++x) {
            const uint32_t p = row[x];
            const uint32_t A = p >> 24;
            // Brightness is judged on the unmultiplied colour, so faint coverage does not look
            // dark; k brings the coverage back afterwards. The divisor of 1 for the lowest alphas
            // avoids dividing by zero.
            const float div = A < 2 ? 1.f : float(A);
            const float r = float((p >> 16) & 255) / div, g = float((p >> 8) & 255) / div, b = float(p & 255) / div;
            const float Y = 0.7152f * g + 0.2126f * r + 0.0722f * b;
            const float k = smooth(Y, theta, theta + band) * float(A) / 255.f;
            float *out = light.data() + (size_t(y) * size_t(sw) + size_t(x)) * 3;
            out[0] = r * k, out[1] = g * k, out[2] = b * k;
        }
    }

    QImage rays(sw, sh, QImage::Format_ARGB32_Premultiplied);
    // Fetched once before the bands start, because bits() may detach the image.
    uchar *rayBits = rays.bits();
    const qsizetype rayStride = rays.bytesPerLine();
    const float d = I / kRaySamples * 3, longer = float(std::max(sw, sh));
    inBands(sh, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(rayBits + rayStride * y);
            for (int x = 0; x < sw; ++x) {
                float sum[3] = {0, 0, 0};
                float w = 1;
                for (int j = 0; j < kRaySamples; ++j) {
                    // Walks from the pixel towards the source, covering length as a fraction of
                    // the way. Later samples count less, the last about 0.2.
                    const float f = float(j) / kRaySamples * length;
                    const float cx = (sx - float(x)) * f + float(x), cy = (sy - float(y)) * f + float(y);
                    // A straight path that has left the picture does not come back, so the ray can
                    // stop. Written as a negation, the test also stops on NaN before the
                    // conversion to int.
                    if (!(cx > -1.f && cy > -1.f))
                        break;
                    const int col = int(cx), rw = int(cy);
                    if (col < 0 || rw < 0 || col >= sw || rw >= sh)
                        break;
                    const float *l = light.data() + (size_t(rw) * size_t(sw) + size_t(col)) * 3;
                    sum[0] += w * l[0], sum[1] += w * l[1], sum[2] += w * l[2];
                    w *= kRayFalloff;
                }
                // A warm haze around the source, gone at 0.9 of the longer side; it shows even
                // where no bright pixel feeds the rays.
                const float glow =
                    (1 - smooth(std::hypot(float(x) - sx, float(y) - sy) / longer, 0, 0.9f)) * fog * 0.35f;
                const auto byte = [](float c) { return uint32_t(std::min(255.f, std::max(0.f, c) * 255.f)); };
                row[x] = 0xff000000u | (byte(sum[0] * d + glow) << 16) | (byte(sum[1] * d + glow * 0.95f) << 8)
                    | byte(sum[2] * d + glow * 0.85f);
            }
        }
    });
    const QImage full = smoothScaled(blurred(rays, 1), picture.size());

    // The light is added and cut back to each pixel's own coverage, without
    // scaling the colour a second time: colour = min(colour + light, alpha).
    uchar *bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = picture.width();
    inBands(picture.height(), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
            const auto *add = reinterpret_cast<const uint32_t *>(full.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                const uint32_t p = row[x], a = p >> 24;
                if (a == 0)
                    continue;
                const auto channel = [&](int shift) {
                    // With alpha 128, a channel of 100 and light of 60 give 128 rather than 160,
                    // which keeps the pixel validly premultiplied.
                    return std::min(a, ((p >> shift) & 255) + ((add[x] >> shift) & 255)) << shift;
                };
                row[x] = (a << 24) | channel(16) | channel(8) | channel(0);
            }
        }
    });
}

void photoreal(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int width = picture.width(), height = picture.height();
    const double sigma = ctx.scale;
    if (v[5] > 0) {
        const QImage B = blurred(picture, std::max(2, int(v[5] / 100 * 9 * sigma + 1)));
        uchar *bits = picture.bits();
        const qsizetype stride = picture.bytesPerLine();
        inBands(height, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                // Rows within 12 % of the height around 0.55 stay sharp. The blur reaches full
                // strength at the top edge and about 0.95 at the bottom.
                const float t = smooth(std::fabs(float(y) / float(height) - 0.55f), 0.12f, 0.50f);
                // The weight runs to 256 so that the shift by 8 can reproduce the blurred value
                // exactly.
                const int f = int(t * 256);
                if (f == 0)
                    continue;
                auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
                const auto *soft = reinterpret_cast<const uint32_t *>(B.constScanLine(y));
                for (int x = 0; x < width; ++x) {
                    uint32_t out = 0;
                    for (int shift = 0; shift <= 24; shift += 8) {
                        const int c = int((row[x] >> shift) & 255), b = int((soft[x] >> shift) & 255);
                        out |= uint32_t(c + (((b - c) * f) >> 8)) << shift;
                    }
                    row[x] = out;
                }
            }
        });
    }
    if (v[2] > 0) {
        const float k = float(v[2]) / 100 * 0.006f;
        // The fringe reads pixels beside and above the one it writes, so it needs an untouched
        // copy; the taps point into it and it must outlive them.
        const QImage copy = copiedInBands(picture);
        const PictureTaps taps(copy);
        const float cx = float(width) * 0.5f, cy = float(height) * 0.5f;
        // Red is read slightly further from the centre and blue slightly nearer, while green stays
        // in place. At full strength the shift at the side edges of a 1920-pixel picture is 5.76
        // pixels.
        const AxisTaps outerCols(width, width, cx, 1 + k), outerRows(height, height, cy, 1 + k);
        const AxisTaps innerCols(width, width, cx, 1 - k), innerRows(height, height, cy, 1 - k);
        uchar *bits = picture.bits();
        const qsizetype stride = picture.bytesPerLine();
        inBands(height, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                auto *row = reinterpret_cast<uint32_t *>(bits + stride * y);
                const auto *own = reinterpret_cast<const uint32_t *>(copy.constScanLine(y));
                const RowTap outerRow(outerRows, taps, y), innerRow(innerRows, taps, y);
                for (int x = 0; x < width; ++x) {
                    const uint32_t outer = sampleAt(outerCols, outerRow, x);
                    const uint32_t inner = sampleAt(innerCols, innerRow, x);
                    const uint32_t current = own[x];
                    // The largest of the three alphas is taken, so a colour is not cut off where
                    // its own sample has coverage and the others have none.
                    const uint32_t a = std::max({outer >> 24, current >> 24, inner >> 24});
                    row[x] = (a << 24) | (std::min((outer >> 16) & 255, a) << 16)
                        | (std::min((current >> 8) & 255, a) << 8) | std::min(inner & 255, a);
                }
            }
        });
    }
    // The second glow is reddish and works on a picture that already contains the first. Grain
    // comes last, so no blur, fringe or bloom touches it.
    addBloom(picture, float(v[0] / 100), 0.7f, sigma, qRgb(255, 255, 255));
    addBloom(picture, float(v[1] / 100 * 0.8), 0.85f, sigma, qRgb(255, 70, 30));
    addVignetteAndGrain(picture, float(v[3] / 100 * 0.6), float(v[4] / 100), ctx.t);
}

} // namespace editor::afx

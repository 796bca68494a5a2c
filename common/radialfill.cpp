#include "common/radialfill.h"
#include "common/vectorforms.h"

#include <QRgba64>

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Every step below is the painter's own, operation for operation and in the
// same precision (double set-up per span, float steps four pixels at a time),
// so that each pixel rounds the same way; the file is built without fused
// multiply-adds for that reason.

namespace {

constexpr int kTableSize = 1024;
// The painter works a span out in chunks of this many pixels, each from its
// own start.
constexpr int kChunk = 2048;
// Rows stepped together, so their float chains overlap.
constexpr int kRows = 8;

QRgba64 withOpacity(QRgba64 c, uint alpha256)
{
    return QRgba64::fromRgba64(c.red(), c.green(), c.blue(), quint16((c.alpha() * alpha256) >> 8));
}

// The two-stop colour table, in 16 bits and then rounded to 8.
bool fillTable(const QGradient &gradient, uint alpha256, std::array<quint32, 1024> &table)
{
    const QGradientStops stops = gradient.stops();
    const bool colourInterpolation = gradient.interpolationMode() == QGradient::ColorInterpolation;
    const auto stored = [&](QRgba64 c) { return colourInterpolation ? c : c.premultiplied(); };
    if (stops.size() == 1) {
        table.fill(withOpacity(stops[0].second.rgba64(), alpha256).premultiplied().toArgb32());
        return true;
    }
    if (stops.size() != 2)
        return false;
    QRgba64 first = withOpacity(stops[0].second.rgba64(), alpha256);
    QRgba64 second = withOpacity(stops[1].second.rgba64(), alpha256);
    qreal firstStop = stops[0].first, secondStop = stops[1].first;
    if (secondStop < firstStop) {
        std::swap(first, second);
        std::swap(firstStop, secondStop);
    }
    if (colourInterpolation) {
        first = first.premultiplied();
        second = second.premultiplied();
    }
    const int firstIndex = qRound(firstStop * (kTableSize - 1));
    const int secondIndex = qRound(secondStop * (kTableSize - 1));
    uint from[4] = {uint(first.red()) << 16, uint(first.green()) << 16, uint(first.blue()) << 16,
                    uint(first.alpha()) << 16};
    const uint to[4] = {uint(second.red()) << 16, uint(second.green()) << 16, uint(second.blue()) << 16,
                        uint(second.alpha()) << 16};
    QRgba64 wide[kTableSize];
    int i = 0;
    for (; i <= std::min(kTableSize, firstIndex); ++i)
        wide[i] = stored(first);
    if (i < secondIndex) {
        const qreal reciprocal = qreal(1) / (secondIndex - firstIndex);
        int delta[4];
        for (int c = 0; c < 4; ++c) {
            delta[c] = qRound((qreal(to[c]) - from[c]) * reciprocal);
            from[c] += 1 << 15;
        }
        for (; i < std::min(kTableSize, secondIndex); ++i) {
            for (int c = 0; c < 4; ++c)
                from[c] += delta[c];
            wide[i] = stored(qRgba64(from[0] >> 16, from[1] >> 16, from[2] >> 16, from[3] >> 16));
        }
    }
    for (; i < kTableSize; ++i)
        wide[i] = stored(second);
    for (int k = 0; k < kTableSize; ++k)
        table[k] = wide[k].toArgb32();
    return true;
}

using Mode = RadialFill::Mode;

// Four entries s blended onto the pixels d as the engine blends a span of them: Plus adds with saturation,
// SourceOver takes s + BYTE_MUL(d, 255 - alpha(s)) with the engine's rounding and its byte-wise add.
template <Mode mode>
inline __m128i blended(__m128i d, __m128i s)
{
    if constexpr (mode == Mode::Plus) {
        return _mm_adds_epu8(d, s);
    } else {
        const __m128i rbMask = _mm_set1_epi32(0x00ff00ff), half = _mm_set1_epi16(0x80);
        __m128i a = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(d, 8), a);
        __m128i rb = _mm_mullo_epi16(_mm_and_si128(d, rbMask), a);
        rb = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half), 8);
        ag = _mm_andnot_si128(rbMask, _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half));
        return _mm_add_epi8(s, _mm_or_si128(ag, rb));
    }
}

// The entries of the four pixels at d, of which `lanes` are in the chunk, blended onto them.
template <Mode mode>
inline void blendLanes(quint32 *d, int lanes, __m128i colour)
{
    if (lanes == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d),
                         blended<mode>(_mm_loadu_si128(reinterpret_cast<const __m128i *>(d)), colour));
        return;
    }
    alignas(16) quint32 entries[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(entries), colour);
    for (int i = 0; i < lanes; ++i)
        d[i] =
            quint32(_mm_cvtsi128_si32(blended<mode>(_mm_cvtsi32_si128(int(d[i])), _mm_cvtsi32_si128(int(entries[i])))));
}

// The float steps of one row chunk: determinant and b for four pixels.
struct Steps
{
    __m128 det, deltaDet4, b;
};

// The lean loop of blendRows with two rows in each eight-lane step: each lane
// still takes the very operations of the four-lane one.
template <Mode mode>
__attribute__((target("avx2"))) void blendCentredWide(Steps *steps, quint32 *const *line, int rows, int x0, int x1,
                                                      float deltaDeltaDet6, float deltaDeltaDet16, float skipFrom,
                                                      const quint32 *table)
{
    __m256 det[kRows / 2], deltaDet4[kRows / 2];
    for (int p = 0; p < kRows / 2; ++p) {
        det[p] = _mm256_set_m128(steps[2 * p + 1].det, steps[2 * p].det);
        deltaDet4[p] = _mm256_set_m128(steps[2 * p + 1].deltaDet4, steps[2 * p].deltaDet4);
    }
    const __m256 dd6 = _mm256_set1_ps(deltaDeltaDet6), dd16 = _mm256_set1_ps(deltaDeltaDet16);
    const __m256 skip = _mm256_set1_ps(skipFrom);
    const __m256 zero = _mm256_setzero_ps(), last = _mm256_set1_ps(float(kTableSize - 1)), half = _mm256_set1_ps(0.5f);
    const __m256i tableMask = _mm256_set1_epi32(kTableSize - 1);
    const int pairs = (rows + 1) / 2;
    for (int x = x0; x < x1; x += 4) {
        const int lanes = std::min(4, x1 - x);
        for (int p = 0; p < pairs; ++p) {
            if (_mm256_movemask_ps(_mm256_cmp_ps(det[p], skip, _CMP_GE_OQ)) != 0xff) {
                const __m256 index =
                    _mm256_add_ps(_mm256_mul_ps(_mm256_sqrt_ps(_mm256_max_ps(zero, det[p])), last), half);
                const __m256i entry =
                    _mm256_and_si256(tableMask, _mm256_cvttps_epi32(_mm256_min_ps(last, _mm256_max_ps(zero, index))));
                const __m256i colour = _mm256_i32gather_epi32(reinterpret_cast<const int *>(table), entry, 4);
                quint32 *d0 = line[2 * p] + x;
                blendLanes<mode>(d0, lanes, _mm256_castsi256_si128(colour));
                if (2 * p + 1 < rows)
                    blendLanes<mode>(line[2 * p + 1] + x, lanes, _mm256_extracti128_si256(colour, 1));
            }
            det[p] = _mm256_add_ps(_mm256_add_ps(det[p], deltaDet4[p]), dd6);
            deltaDet4[p] = _mm256_add_ps(deltaDet4[p], dd16);
        }
    }
}

// A chunk's steps from its first pixel, at (rx, ry) from the focus and moving (deltaRx, deltaRy) a pixel, in
// the painter's double set-up; the steps of the steps come back in deltaDeltaDet and deltaB.
Steps firstSteps(const double (&g)[6], double rx, double ry, double deltaRx, double deltaRy, double *deltaDeltaDet,
                 double *deltaB)
{
    const double a = g[0], dr = g[1], focalRadius = g[2], dx = g[3], dy = g[4], sqrfr = g[5];
    double invA = 1 / qreal(2 * a);
    double b = 2 * (dr * focalRadius + rx * dx + ry * dy);
    double db = 2 * (deltaRx * dx + deltaRy * dy);
    const double bDeltaB = 2 * b * db;
    const double deltaBDeltaB = 2 * db * db;
    const double bb = b * b;
    const double deltaBb = db * db;
    b *= invA;
    db *= invA;
    const double rxrxryry = rx * rx + ry * ry;
    const double deltaRxrxryry = deltaRx * deltaRx + deltaRy * deltaRy;
    const double rxPlusRy = 2 * (rx * deltaRx + ry * deltaRy);
    const double deltaRxPlusRy = 2 * deltaRxrxryry;
    invA *= invA;
    double det = (bb - 4 * a * (sqrfr - rxrxryry)) * invA;
    double deltaDet = (bDeltaB + deltaBb + 4 * a * (rxPlusRy + deltaRxrxryry)) * invA;
    *deltaDeltaDet = (deltaBDeltaB + 4 * a * deltaRxPlusRy) * invA;
    *deltaB = db;
    alignas(16) float detLanes[4], deltaDet4Lanes[4], bLanes[4];
    for (int i = 0; i < 4; ++i) {
        detLanes[i] = float(det);
        deltaDet4Lanes[i] = float(4 * deltaDet);
        bLanes[i] = float(b);
        det += deltaDet;
        deltaDet += *deltaDeltaDet;
        b += db;
    }
    return {_mm_load_ps(detLanes), _mm_load_ps(deltaDet4Lanes), _mm_load_ps(bLanes)};
}

// What the general fetch takes for every four pixels.
struct Lanes
{
    __m128 zero, last, half, r0, dr, deltaDeltaDet6, deltaDeltaDet16, deltaB4;
    __m128i tableMask, reflectMask, extendedMask;
    QGradient::Spread spread;
};

Lanes lanesOf(double focalRadius, double dr, bool extended, QGradient::Spread spread, double deltaDeltaDet,
              double deltaB)
{
    return {_mm_set1_ps(0.0f),
            _mm_set1_ps(float(kTableSize - 1)),
            _mm_set1_ps(0.5f),
            _mm_set1_ps(float(focalRadius)),
            _mm_set1_ps(float(dr)),
            _mm_set1_ps(float(6 * deltaDeltaDet)),
            _mm_set1_ps(float(16 * deltaDeltaDet)),
            _mm_set1_ps(float(4 * deltaB)),
            _mm_set1_epi32(kTableSize - 1),
            _mm_set1_epi32(2 * kTableSize - 1),
            _mm_set1_epi32(extended ? 0 : -1),
            spread};
}

// The table entries of four pixels and, in keep, which of them are not left clear; the steps move on.
inline __m128i nextEntries(Steps &s, const Lanes &k, __m128i *keep)
{
    __m128i inside = _mm_castps_si128(_mm_cmpgt_ps(s.det, k.zero));
    const __m128 local = _mm_sub_ps(_mm_sqrt_ps(_mm_max_ps(k.zero, s.det)), s.b);
    const __m128 index = _mm_add_ps(_mm_mul_ps(local, k.last), k.half);
    inside = _mm_and_si128(inside, _mm_castps_si128(_mm_cmpgt_ps(_mm_add_ps(k.r0, _mm_mul_ps(k.dr, local)), k.zero)));
    __m128i entry;
    switch (k.spread) {
    case QGradient::RepeatSpread:
        entry = _mm_and_si128(k.tableMask, _mm_cvttps_epi32(index));
        break;
    case QGradient::ReflectSpread: {
        const __m128i i = _mm_and_si128(k.reflectMask, _mm_cvttps_epi32(index));
        entry = _mm_min_epi16(i, _mm_sub_epi32(k.reflectMask, i));
        break;
    }
    default:
        // The mask only keeps a NaN from reading outside the table.
        entry = _mm_and_si128(k.tableMask, _mm_cvttps_epi32(_mm_min_ps(k.last, _mm_max_ps(k.zero, index))));
        break;
    }
    *keep = _mm_or_si128(k.extendedMask, inside);
    s.det = _mm_add_ps(_mm_add_ps(s.det, s.deltaDet4), k.deltaDeltaDet6);
    s.deltaDet4 = _mm_add_ps(s.deltaDet4, k.deltaDeltaDet16);
    s.b = _mm_add_ps(s.b, k.deltaB4);
    return entry;
}

bool hasAvx2()
{
    return vectorforms::avx2();
}

} // namespace

RadialFill::RadialFill(const QRadialGradient &gradient, qreal opacity, bool wide)
    : m_wide(wide)
{
    const uint alpha256 = uint(std::clamp(opacity, qreal(0), qreal(1)) * 256);
    if (gradient.coordinateMode() != QGradient::LogicalMode || !fillTable(gradient, alpha256, m_table))
        return;
    m_spread = gradient.spread();
    m_focalX = gradient.focalPoint().x();
    m_focalY = gradient.focalPoint().y();
    m_focalRadius = gradient.focalRadius();
    m_dx = gradient.center().x() - m_focalX;
    m_dy = gradient.center().y() - m_focalY;
    m_dr = gradient.centerRadius() - m_focalRadius;
    m_sqrfr = m_focalRadius * m_focalRadius;
    m_a = m_dr * m_dr - m_dx * m_dx - m_dy * m_dy;
    m_extended = !qFuzzyIsNull(m_focalRadius) || m_a <= 0;
    m_exact = std::isfinite(m_a) && std::isfinite(m_focalX) && std::isfinite(m_focalY);
    // A degenerate gradient is drawn clear.
    m_clear = qFuzzyIsNull(m_a) || std::all_of(m_table.begin(), m_table.end(), [](quint32 c) { return c == 0; });

    // With the focus at the centre b stays 0 and the entry only grows with
    // the determinant: find the least one whose entry and all past it are clear.
    int clearFrom = kTableSize;
    while (clearFrom > 0 && m_table[clearFrom - 1] == 0)
        --clearFrom;
    if (m_dx == 0 && m_dy == 0 && m_focalRadius == 0 && !m_extended && m_spread == QGradient::PadSpread
        && clearFrom < kTableSize) {
        const auto entry = [](float det) {
            const __m128 v = _mm_set1_ps(det), zero = _mm_set1_ps(0.0f), last = _mm_set1_ps(float(kTableSize - 1));
            const __m128 local = _mm_sub_ps(_mm_sqrt_ps(_mm_max_ps(zero, v)), zero);
            const __m128 index = _mm_add_ps(_mm_mul_ps(local, last), _mm_set1_ps(0.5f));
            return _mm_cvtsi128_si32(_mm_cvttps_epi32(_mm_min_ps(last, _mm_max_ps(zero, index))));
        };
        const float inf = std::numeric_limits<float>::infinity();
        if (entry(inf) >= clearFrom) {
            // Non-negative floats order as their bits do.
            quint32 low = 0, high = 0x7f800000u;
            while (low < high) {
                const quint32 mid = low + (high - low) / 2;
                float f;
                std::memcpy(&f, &mid, sizeof f);
                if (entry(f) >= clearFrom)
                    high = mid;
                else
                    low = mid + 1;
            }
            std::memcpy(&m_skipFrom, &low, sizeof m_skipFrom);
            m_skips = true;
        }
    }
}

void RadialFill::blend(QImage &picture, const QRect &rect, Mode mode) const
{
    const QRect area = rect.intersected(picture.rect());
    if (!m_exact || m_clear || area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); y += kRows) {
        const int rows = std::min(kRows, area.bottom() + 1 - y);
        for (int x0 = area.left(); x0 <= area.right(); x0 += kChunk) {
            const int x1 = std::min(x0 + kChunk, area.right() + 1);
            if (mode == Mode::Plus)
                blendRows<Mode::Plus>(picture, y, rows, x0, x1);
            else
                blendRows<Mode::SourceOver>(picture, y, rows, x0, x1);
        }
    }
}

template <RadialFill::Mode mode>
void RadialFill::blendRows(QImage &picture, int y, int rows, int x0, int x1) const
{
    Steps steps[kRows];
    quint32 *line[kRows];
    const double g[6] = {m_a, m_dr, m_focalRadius, m_dx, m_dy, m_sqrfr};
    // The steps of the steps are the same on every row.
    double deltaDeltaDet = 0, deltaB = 0;
    for (int j = 0; j < kRows; ++j) {
        // Rows past the last are stepped on a copy of it and never written.
        const int row = y + std::min(j, rows - 1);
        line[j] = reinterpret_cast<quint32 *>(picture.scanLine(row));
        // The pixel centres, which no transform moves.
        steps[j] =
            firstSteps(g, x0 + qreal(0.5) - m_focalX, row + qreal(0.5) - m_focalY, 1, 0, &deltaDeltaDet, &deltaB);
    }
    const __m128 deltaDeltaDet16 = _mm_set1_ps(float(16 * deltaDeltaDet));
    const __m128 deltaDeltaDet6 = _mm_set1_ps(float(6 * deltaDeltaDet));
    const __m128 zero = _mm_set1_ps(0.0f);
    const __m128 last = _mm_set1_ps(float(kTableSize - 1));
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128i tableMask = _mm_set1_epi32(kTableSize - 1);
    const quint32 *table = m_table.data();
    // Blends the entries onto the four pixels at d, of which `lanes` are in the chunk.
    const auto addEntries = [table](quint32 *d, int lanes, __m128i entry, __m128i keep) {
        alignas(16) quint32 at[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(at), entry);
        blendLanes<mode>(d, lanes,
                         _mm_and_si128(keep,
                                       _mm_set_epi32(int(table[at[3]]), int(table[at[2]]), int(table[at[1]]),
                                                     int(table[at[0]]))));
    };

    if (m_skips) {
        // The focus is the centre: b stays 0 and every pixel is kept, so the
        // root of the determinant alone picks the entry.
        if (m_wide && hasAvx2()) {
            blendCentredWide<mode>(steps, line, rows, x0, x1, float(6 * deltaDeltaDet), float(16 * deltaDeltaDet),
                                   m_skipFrom, table);
            return;
        }
        const __m128 skipFrom = _mm_set1_ps(m_skipFrom);
        const __m128i all = _mm_set1_epi32(-1);
        for (int x = x0; x < x1; x += 4) {
            const int lanes = std::min(4, x1 - x);
            for (int j = 0; j < kRows; ++j) {
                Steps &s = steps[j];
                if (j < rows && _mm_movemask_ps(_mm_cmpge_ps(s.det, skipFrom)) != 0xf) {
                    const __m128 index = _mm_add_ps(_mm_mul_ps(_mm_sqrt_ps(_mm_max_ps(zero, s.det)), last), half);
                    addEntries(line[j] + x, lanes,
                               _mm_and_si128(tableMask, _mm_cvttps_epi32(_mm_min_ps(last, _mm_max_ps(zero, index)))),
                               all);
                }
                s.det = _mm_add_ps(_mm_add_ps(s.det, s.deltaDet4), deltaDeltaDet6);
                s.deltaDet4 = _mm_add_ps(s.deltaDet4, deltaDeltaDet16);
            }
        }
        return;
    }

    const Lanes k = lanesOf(m_focalRadius, m_dr, m_extended, m_spread, deltaDeltaDet, deltaB);
    for (int x = x0; x < x1; x += 4) {
        const int lanes = std::min(4, x1 - x);
        for (int j = 0; j < rows; ++j) {
            __m128i keep;
            const __m128i entry = nextEntries(steps[j], k, &keep);
            addEntries(line[j] + x, lanes, entry, keep);
        }
    }
}

void RadialFill::fetchRun(const QTransform &inverse, int x, int y, int count, quint32 *out) const
{
    if (!m_exact || m_clear) {
        std::fill(out, out + ((count + 3) & ~3), 0u);
        return;
    }
    const double g[6] = {m_a, m_dr, m_focalRadius, m_dx, m_dy, m_sqrfr};
    const double rx = inverse.m21() * (y + qreal(0.5)) + inverse.dx() + inverse.m11() * (x + qreal(0.5)) - m_focalX;
    const double ry = inverse.m22() * (y + qreal(0.5)) + inverse.dy() + inverse.m12() * (x + qreal(0.5)) - m_focalY;
    double deltaDeltaDet = 0, deltaB = 0;
    Steps s = firstSteps(g, rx, ry, inverse.m11(), inverse.m12(), &deltaDeltaDet, &deltaB);
    const Lanes k = lanesOf(m_focalRadius, m_dr, m_extended, m_spread, deltaDeltaDet, deltaB);
    for (int i = 0; i < count; i += 4) {
        __m128i keep;
        alignas(16) quint32 at[4], kept[4];
        _mm_store_si128(reinterpret_cast<__m128i *>(at), nextEntries(s, k, &keep));
        _mm_store_si128(reinterpret_cast<__m128i *>(kept), keep);
        for (int lane = 0; lane < 4; ++lane)
            out[i + lane] = m_table[at[lane]] & kept[lane];
    }
}

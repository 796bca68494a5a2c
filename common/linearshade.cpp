#include "common/linearshade.h"

#include "common/bytemul.h"
#include "common/vectorforms.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using bytemul::byteMul;
using bytemul::interpolate255;

namespace editor {

namespace {

constexpr int kTableSize = 1024;
// Wider than this the engine restarts a run every 2,048 pixels.
constexpr int kWidest = 2048;
constexpr double kUnit = 1.0 / 9007199254740992.0; // 2^-53

struct KeptTable
{
    QGradientStops stops;
    QGradient::InterpolationMode mode = QGradient::ColorInterpolation;
    double opacity = -1;
    std::array<quint32, kTableSize> table{};
};

// The engine's table for the stops at the opacity. A row whose gradient
// starts at the first pixel's centre and runs 1,024 pixels takes, in the
// engine's fixed-point steps of 255/256 of an entry, entry (255 k + 128) / 256
// at pixel k: every entry in turn, each copied out as it stands.
const std::array<quint32, kTableSize> &tableOf(const QGradient &gradient, double opacity)
{
    thread_local KeptTable kept[4];
    thread_local int nextSlot = 0;
    for (const KeptTable &k : kept) {
        if (k.opacity == opacity && k.mode == gradient.interpolationMode() && k.stops == gradient.stops())
            return k.table;
    }
    KeptTable &k = kept[nextSlot];
    nextSlot = (nextSlot + 1) % 4;
    k.stops = gradient.stops();
    k.mode = gradient.interpolationMode();
    k.opacity = opacity;
    constexpr int kRow = 1028;
    QImage row(kRow, 1, QImage::Format_ARGB32_Premultiplied);
    {
        QLinearGradient probe(QPointF(0.5, 0), QPointF(kTableSize + 0.5, 0));
        probe.setStops(k.stops);
        probe.setInterpolationMode(k.mode);
        QPainter p(&row);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setOpacity(opacity);
        p.fillRect(QRect(0, 0, kRow, 1), probe);
    }
    const auto *pixels = reinterpret_cast<const quint32 *>(row.constScanLine(0));
    for (int x = 0; x < kRow; ++x)
        k.table[size_t(std::min((255 * x + 128) >> 8, kTableSize - 1))] = pixels[x];
    return k.table;
}

} // namespace

const std::array<quint32, kTableSize> &engineGradientTable(const QGradient &gradient, double opacity)
{
    return tableOf(gradient, opacity);
}

bool LinearShade::setUp(const QPainter &painter, const QBrush &brush, const QTransform &device)
{
    m_radial = brush.style() == Qt::RadialGradientPattern;
    if ((brush.style() != Qt::LinearGradientPattern && !m_radial) || brush.transform().type() != QTransform::TxNone
        || painter.brushOrigin() != QPointF())
        return false;
    const QGradient *gradient = brush.gradient();
    if (gradient->spread() != QGradient::PadSpread || gradient->coordinateMode() != QGradient::LogicalMode)
        return false;
    // The engine's alpha is the opacity in 256ths: at 1 the brush's own
    // opacity decides; well under 1 every colour is see-through.
    const double opacity = painter.opacity();
    if (opacity == 1)
        m_replace = brush.isOpaque();
    else if (opacity < 0.998)
        m_replace = false;
    else
        return false;
    if (device.type() != QTransform::TxProject)
        return false;
    // The span data's matrix, as the engine sets it up.
    QTransform delta;
    delta.translate(1.0 / 65536, 1.0 / 65536);
    const QTransform inv = (delta * device).inverted();
    m_m11 = inv.m11();
    m_m12 = inv.m12();
    m_m13 = inv.m13();
    m_m21 = inv.m21();
    m_m22 = inv.m22();
    m_m23 = inv.m23();
    m_m33 = inv.m33();
    m_dx = inv.dx();
    m_dy = inv.dy();
    if (!m_m13 && !m_m23)
        return false;
    if (m_radial) {
        // One circle about its focal point: the engine's b is then 0 and its
        // position the root of 4a |g|^2 over 2a, with a = r^2.
        const auto *radial = static_cast<const QRadialGradient *>(gradient);
        m_fx = radial->focalPoint().x();
        m_fy = radial->focalPoint().y();
        m_radius = radial->centerRadius();
        if (radial->center() != radial->focalPoint() || radial->focalRadius() != 0 || !(m_radius > 0.001)
            || !std::isfinite(m_radius) || !std::isfinite(m_fx) || !std::isfinite(m_fy))
            return false;
        m_a = m_radius * m_radius;
        m_inv2a = 1 / (2 * m_a);
    } else {
        const auto *linear = static_cast<const QLinearGradient *>(gradient);
        m_gdx = linear->finalStop().x() - linear->start().x();
        m_gdy = linear->finalStop().y() - linear->start().y();
        const double l = m_gdx * m_gdx + m_gdy * m_gdy;
        if (!(l > 0) || !std::isfinite(l))
            return false;
        m_gdx /= l;
        m_gdy /= l;
        m_off = -m_gdx * linear->start().x() - m_gdy * linear->start().y();
    }

    m_wide = vectorforms::avx2();
    m_table = tableOf(*gradient, opacity);
    restart();
    return true;
}

bool LinearShade::bound(long x0, long y0, long x1, long y1)
{
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > kWidest)
        return false;
    // Bounds over the pixel centres of the box: the terms of each sum are
    // largest at a corner, w keeps its sign there, and the projected
    // coordinates are extreme at a corner too.
    double sx = 0, sy = 0, sw = 0, least = HUGE_VAL, reach = 0;
    int sign = 0;
    for (const double y : {y0 + 0.5, y1 - 0.5}) {
        for (const double x : {x0 + 0.5, x1 - 0.5}) {
            sx = std::max(sx, std::abs(m_m21 * y) + std::abs(m_m11 * x) + std::abs(m_dx));
            sy = std::max(sy, std::abs(m_m22 * y) + std::abs(m_m12 * x) + std::abs(m_dy));
            sw = std::max(sw, std::abs(m_m23 * y) + std::abs(m_m13 * x) + std::abs(m_m33));
            const double w = m_m23 * y + m_m13 * x + m_m33;
            const int s = w > 0 ? 1 : w < 0 ? -1 : 0;
            if (s == 0 || (sign != 0 && s != sign))
                return false;
            sign = s;
            least = std::min(least, std::abs(w));
            reach = std::max(
                {reach, std::abs((m_m21 * y + m_m11 * x + m_dx) / w), std::abs((m_m22 * y + m_m12 * x + m_dy) / w)});
        }
    }
    // A run of up to the box's width: its start carries a few roundings and
    // each step one more.
    const double steps = double(x1 - x0) + 8;
    const double ex = 2 * steps * kUnit * sx, ey = 2 * steps * kUnit * sy, ew = 2 * steps * kUnit * sw;
    if (!(least > 4 * ew) || !std::isfinite(reach))
        return false;
    const double dq = (std::max(ex, ey) + reach * 2 * ew) / (least - ew) + 4 * kUnit * reach;
    if (m_radial)
        return boundRadial(dq, reach);
    const double slope = std::abs(m_gdx) + std::abs(m_gdy);
    const double top = slope * reach + std::abs(m_off);
    const double dt = slope * dq + 16 * kUnit * top;
    if (!(top * kTableSize < double(1 << 30)))
        return false;
    // Theirs and ours each within dt of the exact position, and the last
    // multiply and add.
    m_margin = (kTableSize - 1) * 4 * dt + 16 * kUnit * ((kTableSize - 1) * top + 1) + 1e-12;
    if (!(m_margin < 0.25))
        return false;
    m_steps = Steps{m_m11, m_m12, m_m13, m_m21, m_m22, m_m23, m_m33, m_dx, m_dy, m_gdx, m_gdy, m_off, m_margin};
    return true;
}

bool LinearShade::boundRadial(double dq, double reach)
{
    // Each way's g within dq and a rounding of the exact one; the position
    // moves by at most |dg| / r with g, plus a few roundings of its own.
    const double far = reach + std::max(std::abs(m_fx), std::abs(m_fy));
    const double dg = dq + 2 * kUnit * far;
    const double top = std::sqrt(2.0) * far / m_radius;
    if (!(top * kTableSize < double(1 << 30)))
        return false;
    const double ds = std::sqrt(2.0) * dg / m_radius + 16 * kUnit * top;
    m_margin = (kTableSize - 1) * 4 * ds + 16 * kUnit * ((kTableSize - 1) * top + 1) + 1e-12;
    if (!(m_margin < 0.25))
        return false;
    m_steps = Steps{m_m11, m_m12, m_m13, m_m21, m_m22, m_m23, m_m33, m_dx, m_dy, 0, 0, 0, m_margin};
    m_steps.radial = true;
    m_steps.fx = m_fx;
    m_steps.fy = m_fy;
    m_steps.a4 = 4 * m_a;
    m_steps.inv2a = m_inv2a;
    return true;
}

void LinearShade::restart()
{
    m_entries.clear();
    m_next = 0;
}

namespace {

// Four pixels at a time, each lane taking the very operations of the loop in
// index(); false if a lane is not settled.
__attribute__((target("avx2"))) bool indexFour(const LinearShade::Steps &k, double cy, long x, long count, quint16 *out)
{
    const __m256d rowX = _mm256_set1_pd(k.m21 * cy), rowY = _mm256_set1_pd(k.m22 * cy),
                  rowW = _mm256_set1_pd(k.m23 * cy);
    const __m256d m11 = _mm256_set1_pd(k.m11), m12 = _mm256_set1_pd(k.m12), m13 = _mm256_set1_pd(k.m13);
    const __m256d dx = _mm256_set1_pd(k.dx), dy = _mm256_set1_pd(k.dy), m33 = _mm256_set1_pd(k.m33);
    const __m256d gdx = _mm256_set1_pd(k.gdx), gdy = _mm256_set1_pd(k.gdy), off = _mm256_set1_pd(k.off);
    const __m256d last = _mm256_set1_pd(kTableSize - 1), half = _mm256_set1_pd(0.5), one = _mm256_set1_pd(1);
    const __m256d margin = _mm256_set1_pd(k.margin), zero = _mm256_setzero_pd();
    const __m256d fx = _mm256_set1_pd(k.fx), fy = _mm256_set1_pd(k.fy), a4 = _mm256_set1_pd(k.a4),
                  inv2a = _mm256_set1_pd(k.inv2a);
    __m256d cx = _mm256_add_pd(_mm256_set_pd(3, 2, 1, 0), _mm256_set1_pd(double(x) + 0.5));
    const __m256d four = _mm256_set1_pd(4);
    for (long i = 0; i + 3 < count; i += 4, cx = _mm256_add_pd(cx, four)) {
        const __m256d rx = _mm256_add_pd(_mm256_add_pd(rowX, _mm256_mul_pd(m11, cx)), dx);
        const __m256d ry = _mm256_add_pd(_mm256_add_pd(rowY, _mm256_mul_pd(m12, cx)), dy);
        const __m256d rw = _mm256_add_pd(_mm256_add_pd(rowW, _mm256_mul_pd(m13, cx)), m33);
        __m256d t;
        if (k.radial) {
            const __m256d iw = _mm256_div_pd(one, rw);
            const __m256d gx = _mm256_sub_pd(_mm256_mul_pd(rx, iw), fx);
            const __m256d gy = _mm256_sub_pd(_mm256_mul_pd(ry, iw), fy);
            const __m256d sum = _mm256_add_pd(_mm256_mul_pd(gx, gx), _mm256_mul_pd(gy, gy));
            t = _mm256_mul_pd(_mm256_sqrt_pd(_mm256_mul_pd(a4, sum)), inv2a);
        } else {
            t = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(gdx, _mm256_div_pd(rx, rw)),
                                            _mm256_mul_pd(gdy, _mm256_div_pd(ry, rw))),
                              off);
        }
        const __m256d v = _mm256_add_pd(_mm256_mul_pd(t, last), half);
        const __m256d low = _mm256_cmp_pd(_mm256_add_pd(v, margin), one, _CMP_LT_OQ);
        const __m256d high = _mm256_cmp_pd(_mm256_sub_pd(v, margin), last, _CMP_GE_OQ);
        const __m256d whole = _mm256_floor_pd(v);
        const __m256d settled =
            _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(v, whole), margin, _CMP_GE_OQ),
                          _mm256_cmp_pd(_mm256_sub_pd(_mm256_add_pd(whole, one), v), margin, _CMP_GT_OQ));
        if (_mm256_movemask_pd(_mm256_or_pd(_mm256_or_pd(low, high), settled)) != 15)
            return false;
        __m256d entry = _mm256_min_pd(last, _mm256_max_pd(zero, whole));
        entry = _mm256_blendv_pd(entry, zero, low);
        entry = _mm256_blendv_pd(entry, last, high);
        const __m128i e = _mm256_cvttpd_epi32(entry);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi32(e, e));
    }
    return true;
}

// The blends of LinearShade::blend eight pixels at a time; returns how many
// it blended.
__attribute__((target("avx2"))) long blendWide(const quint32 *table, const quint16 *entry, quint32 *line, long count,
                                               quint32 coverage, bool replace)
{
    long i = 0;
    for (; i + 7 < count; i += 8) {
        const __m256i at = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(entry + i)));
        const __m256i src = _mm256_i32gather_epi32(reinterpret_cast<const int *>(table), at, 4);
        auto *out = reinterpret_cast<__m256i *>(line + i);
        _mm256_storeu_si256(out, blendColoursEight(src, _mm256_loadu_si256(out), coverage, replace));
    }
    return i;
}

} // namespace

bool LinearShade::index(long y, long x, long count)
{
    const double cy = y + 0.5;
    long i = 0;
    if (count >= 4 && m_wide) {
        const size_t at = m_entries.size();
        const long four = count & ~3L;
        m_entries.resize(at + size_t(four));
        if (!indexFour(m_steps, cy, x, four, m_entries.data() + at))
            return false;
        i = four;
    }
    const double rowX = m_m21 * cy, rowY = m_m22 * cy, rowW = m_m23 * cy;
    for (; i < count; ++i) {
        const double cx = double(x + i) + 0.5;
        const double rx = rowX + m_m11 * cx + m_dx;
        const double ry = rowY + m_m12 * cx + m_dy;
        const double rw = rowW + m_m13 * cx + m_m33;
        double t;
        if (m_radial) {
            const double iw = 1 / rw;
            const double gx = rx * iw - m_fx, gy = ry * iw - m_fy;
            t = std::sqrt(4 * m_a * (gx * gx + gy * gy)) * m_inv2a;
        } else {
            t = (m_gdx * (rx / rw) + m_gdy * (ry / rw)) + m_off;
        }
        const double v = t * (kTableSize - 1) + 0.5;
        int entry;
        if (v + m_margin < 1) {
            entry = 0;
        } else if (v - m_margin >= kTableSize - 1) {
            entry = kTableSize - 1;
        } else {
            const double whole = std::floor(v);
            if (!(v - whole >= m_margin && whole + 1 - v > m_margin))
                return false;
            entry = std::clamp(int(whole), 0, kTableSize - 1);
        }
        m_entries.push_back(quint16(entry));
    }
    return true;
}

void LinearShade::blend(quint32 *line, long count, quint32 coverage)
{
    const quint16 *entry = m_entries.data() + m_next;
    m_next += size_t(count);
    if (m_wide && count >= 8) {
        const long done = blendWide(m_table.data(), entry, line, count, coverage, m_replace);
        entry += done;
        line += done;
        count -= done;
    }
    for (long i = 0; i < count; ++i)
        line[i] = blendColour(m_table[entry[i]], line[i], coverage, m_replace);
}

} // namespace editor

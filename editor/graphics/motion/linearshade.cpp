#include "editor/graphics/motion/linearshade.h"

#include "common/bytemul.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using bytemul::byteMul;

namespace editor {

namespace {

constexpr int kTableSize = 1024;
// Wider than this the engine restarts a run every 2,048 pixels.
constexpr int kWidest = 2048;
constexpr double kUnit = 1.0 / 9007199254740992.0; // 2^-53

// x · a + y · b per channel over 255, rounded: the engine's interpolation.
quint32 interpolate255(quint32 x, quint32 a, quint32 y, quint32 b)
{
    quint32 t = (x & 0xff00ff) * a + (y & 0xff00ff) * b;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a + ((y >> 8) & 0xff00ff) * b;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080);
    x &= 0xff00ff00;
    return x | t;
}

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

bool LinearShade::setUp(const QPainter &painter, const QTransform &device, int width, int height)
{
    const QBrush &brush = painter.brush();
    if (brush.style() != Qt::LinearGradientPattern || brush.transform().type() != QTransform::TxNone
        || painter.brushOrigin() != QPointF() || width <= 0 || height <= 0 || width > kWidest)
        return false;
    const auto *gradient = static_cast<const QLinearGradient *>(brush.gradient());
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
    m_gdx = gradient->finalStop().x() - gradient->start().x();
    m_gdy = gradient->finalStop().y() - gradient->start().y();
    const double l = m_gdx * m_gdx + m_gdy * m_gdy;
    if (!(l > 0) || !std::isfinite(l))
        return false;
    m_gdx /= l;
    m_gdy /= l;
    m_off = -m_gdx * gradient->start().x() - m_gdy * gradient->start().y();

    // Bounds over the picture's pixel centres: the terms of each sum are
    // largest at a corner, w keeps its sign there, and the projected
    // coordinates are extreme at a corner too.
    double sx = 0, sy = 0, sw = 0, least = HUGE_VAL, reach = 0;
    int sign = 0;
    for (const double y : {0.5, height - 0.5}) {
        for (const double x : {0.5, width - 0.5}) {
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
    // A run of up to the picture's width: its start carries a few roundings
    // and each step one more.
    const double steps = width + 8;
    const double ex = 2 * steps * kUnit * sx, ey = 2 * steps * kUnit * sy, ew = 2 * steps * kUnit * sw;
    if (!(least > 4 * ew) || !std::isfinite(reach))
        return false;
    const double dq = (std::max(ex, ey) + reach * 2 * ew) / (least - ew) + 4 * kUnit * reach;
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
    m_table = tableOf(*gradient, opacity);
    restart();
    return true;
}

void LinearShade::restart()
{
    m_entries.clear();
    m_next = 0;
}

bool LinearShade::index(long y, long x, long count)
{
    const double cy = y + 0.5;
    const double rowX = m_m21 * cy, rowY = m_m22 * cy, rowW = m_m23 * cy;
    for (long i = 0; i < count; ++i) {
        const double cx = double(x + i) + 0.5;
        const double rx = rowX + m_m11 * cx + m_dx;
        const double ry = rowY + m_m12 * cx + m_dy;
        const double rw = rowW + m_m13 * cx + m_m33;
        const double t = (m_gdx * (rx / rw) + m_gdy * (ry / rw)) + m_off;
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
    if (m_replace) {
        if (coverage == 255) {
            for (long i = 0; i < count; ++i)
                line[i] = m_table[entry[i]];
            return;
        }
        for (long i = 0; i < count; ++i)
            line[i] = interpolate255(m_table[entry[i]], coverage, line[i], 255 - coverage);
        return;
    }
    if (coverage == 255) {
        for (long i = 0; i < count; ++i) {
            const quint32 s = m_table[entry[i]];
            if (s >= 0xff000000)
                line[i] = s;
            else if (s != 0)
                line[i] = s + byteMul(line[i], 255 - (s >> 24));
        }
        return;
    }
    for (long i = 0; i < count; ++i) {
        const quint32 s = byteMul(m_table[entry[i]], coverage);
        line[i] = s + byteMul(line[i], 255 - (s >> 24));
    }
}

} // namespace editor

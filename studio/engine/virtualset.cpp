#include "studio/engine/virtualset.h"

#include "common/bands.h"
#include "common/picturemark.h"
#include "common/vectorforms.h"
#include "studio/engine/virtualsetrows.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUuid>

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr int kMaxParsedSets = 64;

const QColor kPalette[4][4] = {
    {{6, 8, 14}, {16, 20, 32}, {32, 38, 56}, {70, 80, 104}},
    {{4, 10, 28}, {10, 28, 64}, {22, 54, 110}, {60, 110, 180}},
    {{22, 12, 8}, {58, 34, 22}, {104, 66, 40}, {170, 120, 80}},
    {{150, 154, 164}, {196, 200, 210}, {222, 226, 234}, {246, 248, 252}},
};

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor alpha(QColor c, int a)
{
    c.setAlpha(a);
    return c;
}

double limited(double v, double lo, double hi)
{
    return std::max(lo, std::min(hi, v));
}

struct Preset
{
    const char *headline;
    int wall;
    QColor accent;
    double px, ptop, psize;
};

const Preset kPresets[5] = {
    {QT_TRANSLATE_NOOP("VirtualSet", "Evening news"), 0, {0, 150, 255}, 0.5, 0.12, 0.88},
    {QT_TRANSLATE_NOOP("VirtualSet", "Weather"), 1, {255, 170, 30}, 0.25, 0.14, 0.86},
    {QT_TRANSLATE_NOOP("VirtualSet", "Talk show"), 2, {255, 120, 60}, 0.5, 0.2, 0.8},
    {QT_TRANSLATE_NOOP("VirtualSet", "Interview"), 0, {220, 40, 60}, 0.3, 0.12, 0.88},
    {QT_TRANSLATE_NOOP("VirtualSet", "Studio"), 3, {120, 70, 255}, 0.5, 0.14, 0.86},
};

// Drawn static layers, by set text and pixel size.
std::mutex g_staticMutex;
// A static layer and the part of it that is not transparent.
struct StaticPicture
{
    QImage picture;
    QRect content;
};
QHash<QString, StaticPicture> g_staticPictures;
std::atomic<int> g_staticRenders{0};

// Main-screen pictures, by path; filled on the GUI thread only.
std::mutex g_pictureMutex;
QHash<QString, QImage> g_screenPictures;

std::mutex g_parsedMutex;
QHash<QString, std::shared_ptr<const VirtualSet>> g_parsed;

void glowBar(QPainter &p, const QRectF &r, const QColor &c, double halo)
{
    p.setPen(Qt::NoPen);
    for (int n = 4; n >= 1; --n) {
        const double g = n * halo * 0.25;
        p.fillRect(r.adjusted(-g, -g, g, g), alpha(c, 18));
    }
    p.fillRect(r, c);
    p.fillRect(r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3),
               QColor(255, 255, 255, 140));
}

void logoPlate(QPainter &p, const VirtualSet &set, const QRectF &r)
{
    if (set.logo.isEmpty())
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(set.accent);
    p.drawRoundedRect(r, 8, 8);
    QFont f = p.font();
    f.setWeight(QFont::Bold);
    f.setPixelSize(std::max(1, int(r.height() * 0.55)));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, set.logo);
}

void paintBackground(QPainter &p, const VirtualSet &s)
{
    const double W = VirtualSet::kWidth, Hh = VirtualSet::kHeight, H = s.horizon();
    const QColor s0 = s.wallColor(0), s1 = s.wallColor(1), s2 = s.wallColor(2), T = s.wallColor(3);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, 0, H);
    wall.setColorAt(0, s0);
    wall.setColorAt(0.55, s1);
    wall.setColorAt(1, s2);
    p.fillRect(QRectF(0, 0, W, H), wall);

    switch (s.style) {
    case 0:
        for (int i = 0; i < 12; ++i) {
            const QRectF panel(i * 160 + 4, 64.8, 152, H - 86.4);
            QLinearGradient g(panel.topLeft(), panel.bottomRight());
            g.setColorAt(0, s2);
            g.setColorAt(1, s1);
            p.fillRect(panel, g);
        }
        glowBar(p, {330.24, 86.4, 11.52, 648}, s.accent, 24);
        glowBar(p, {1578.24, 86.4, 11.52, 648}, s.accent, 24);
        glowBar(p, {0, 691.2, 1920, 4.32}, s.accent.lighter(130), 12);
        break;
    case 1:
        for (int i = 0; i < 3; ++i) {
            const QRectF col((i * 0.11 + 0.04) * W, 64.8, 115.2, 734.4);
            QLinearGradient g(col.left(), 0, col.right(), 0);
            g.setColorAt(0, alpha(T, 40));
            g.setColorAt(0.5, alpha(T, 90));
            g.setColorAt(1, alpha(T, 30));
            p.fillRect(col, g);
            glowBar(p, {col.center().x() - 2, col.top(), 4, col.height()}, alpha(s.accent, 200), 10);
        }
        glowBar(p, {806.4, 734.4, 1036.8, 6.48}, s.accent, 18);
        break;
    case 2:
        for (double x = 0; x < W; x += 40) {
            QLinearGradient g(x, 0, x + 40, 0);
            g.setColorAt(0, s2);
            g.setColorAt(0.6, s1);
            g.setColorAt(1, s0);
            p.fillRect(QRectF(x + 3, 0, 34, H), g);
        }
        p.setPen(Qt::NoPen);
        for (const double cx : {556.8, 1363.2}) {
            QRadialGradient g(QPointF(cx, 324), 237.6);
            g.setColorAt(0, QColor(255, 200, 140, 120));
            g.setColorAt(1, QColor(255, 200, 140, 0));
            p.setBrush(g);
            p.drawEllipse(QPointF(cx, 324), 237.6, 237.6);
        }
        glowBar(p, {0, 648, 1920, 3.24}, s.accent, 10);
        break;
    case 3: {
        p.setPen(Qt::NoPen);
        p.setBrush(s2);
        p.drawPolygon(QPolygonF({{960, 0}, {1920, 0}, {1920, H}, {844.8, H}}));
        for (int m = 0; m < 18; ++m) {
            const double f = m * 0.618 - std::floor(m * 0.618);
            const double h = (f * 0.25 + 0.14) * Hh;
            const QRectF b(m * 48.96 + 38.4, H - h - 86.4, 48, h);
            p.fillRect(b, s1.lighter(130));
            for (int k = 0; k < int(h / 22); ++k)
                if ((7 * m + 3 * k) % 4 == 0)
                    p.fillRect(QRectF(b.x() + 14.4, b.y() + 8 + 22 * k, 19.2, 8), QColor(255, 220, 150, 140));
        }
        p.fillRect(QRectF(0, 0, 844.8, 669.6), alpha(s0, 110));
        p.setPen(QPen(s.accent, 8, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p.drawLine(QPointF(960, 0), QPointF(844.8, H));
        break;
    }
    default: {
        QRadialGradient g(QPointF(960, 432), 1152);
        g.setColorAt(0, T);
        g.setColorAt(1, s1);
        p.fillRect(QRectF(0, 0, W, H), g);
        p.setBrush(Qt::NoBrush);
        for (int n = 6; n >= 0; --n) {
            p.setPen(
                QPen(alpha(s.accent, n > 0 ? 26 : 255), (n + 1) * 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            p.drawEllipse(QPointF(s.px * W, 432), 324, 324);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(T);
        p.drawRoundedRect(QRectF(1536, 129.6, 172.8, 648), 12, 12);
        p.fillRect(QRectF(1536, 129.6, 10, 648), s.accent);
        break;
    }
    }

    // Lighting rig.
    const int lamps = s.style == 4 ? 5 : 7;
    p.fillRect(QRectF(0, 16.2, W, 32.4), T.darker(160));
    p.setPen(QPen(T, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (double x = 0; x < W; x += 32.4) {
        p.drawLine(QPointF(x, 16.2), QPointF(x + 32.4, 48.6));
        p.drawLine(QPointF(x + 32.4, 16.2), QPointF(x, 48.6));
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < lamps; ++i) {
        const double cx = (i + 0.5) * W / lamps;
        p.fillRect(QRectF(cx - 3, 48.6, 6, 8), T.darker(250));
        p.setBrush(T.darker(150));
        p.drawRoundedRect(QRectF(cx - 20, 52.6, 40, 40), 8, 8);
        QRadialGradient glow(QPointF(cx, 92.6), 70);
        glow.setColorAt(0, QColor(255, 252, 240, 210));
        glow.setColorAt(1, QColor(255, 248, 230, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(cx, 92.6), 70, 34);
    }

    // Screen frames.
    const double R = s.style == 2 ? 18 : 6;
    for (const QRectF &S : s.screenRects()) {
        for (int n = 6; n >= 1; --n) {
            p.setBrush(alpha(s.accent, 7));
            p.drawRoundedRect(S.adjusted(-10 * n, -10 * n, 10 * n, 10 * n), R + 10 * n, R + 10 * n);
        }
        p.setBrush(QColor(0, 0, 0, 120));
        p.drawRoundedRect(S.adjusted(-6, 0, 6, 16), R + 6, R + 6);
        QLinearGradient bezel(0, S.top(), 0, S.bottom());
        bezel.setColorAt(0, T.darker(130));
        bezel.setColorAt(1, T.darker(260));
        p.setBrush(bezel);
        p.drawRoundedRect(S.adjusted(-7, -7, 7, 7), R + 4, R + 4);
        p.setBrush(QColor(4, 6, 10));
        p.drawRoundedRect(S, R, R);
    }

    // Floor.
    const QColor F = s.style == 2 ? QColor(40, 30, 26) : s1;
    const QRectF floor(0, H, W, Hh - H);
    QLinearGradient fg(0, floor.top(), 0, floor.bottom());
    fg.setColorAt(0, F.lighter(150));
    fg.setColorAt(0.18, F);
    fg.setColorAt(1, F.darker(260));
    p.fillRect(floor, fg);
    p.save();
    p.setClipRect(floor, Qt::IntersectClip);
    for (const QRectF &S : s.screenRects()) {
        const QRectF r(S.left() - 0.08 * S.width(), H + (H - S.bottom()) * 0.25, 1.16 * S.width(),
                       std::min(0.9 * S.height(), Hh - H));
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, alpha(s.accent.lighter(125), 64));
        g.setColorAt(1, alpha(s.accent, 0));
        p.fillRect(r, g);
    }
    p.setPen(QPen(QColor(255, 255, 255, 10), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    for (int i = -6; i <= 6; ++i) {
        const double b = 960 + i * 422.4;
        p.drawLine(QPointF(960 + (b - 960) * 540 / (1620 - H), H), QPointF(b, Hh));
    }
    p.restore();
    QLinearGradient shadow(0, H - 54, 0, H);
    shadow.setColorAt(0, QColor(0, 0, 0, 0));
    shadow.setColorAt(1, QColor(0, 0, 0, 110));
    p.fillRect(QRectF(0, H - 54, W, 54), shadow);

    QRadialGradient vignette(QPointF(960, 518.4), 1382.4);
    vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, 150));
    p.fillRect(QRectF(0, 0, W, Hh), vignette);
}

void paintDesk(QPainter &p, const VirtualSet &s)
{
    p.setRenderHint(QPainter::Antialiasing);
    const QColor T = s.wallColor(3);
    const QColor D = mix(s.wallColor(1), QColor(30, 34, 44), 0.3);
    p.setPen(Qt::NoPen);
    if (s.style == 0) {
        QPainterPath desk(QPointF(326.4, 766.8));
        desk.cubicTo(QPointF(672, 691.2), QPointF(1248, 691.2), QPointF(1593.6, 766.8));
        desk.lineTo(1536, 1080);
        desk.lineTo(384, 1080);
        desk.closeSubpath();
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(QPointF(960, 1069.2), 691.2, 54);
        QLinearGradient g(0, 712.8, 0, 1080);
        g.setColorAt(0, D.lighter(170));
        g.setColorAt(0.5, D);
        g.setColorAt(1, D.darker(200));
        p.fillPath(desk, g);
        QPainterPath edge(QPointF(307.2, 772.2));
        edge.cubicTo(QPointF(672, 685.8), QPointF(1248, 685.8), QPointF(1612.8, 772.2));
        p.strokePath(edge, QPen(T, 14, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin));
        p.setPen(QPen(s.accent.lighter(130), 6));
        p.drawLine(QPointF(393.6, 972), QPointF(1526.4, 972));
        logoPlate(p, s, {806.4, 820.8, 307.2, 86.4});
    } else if (s.style == 2) {
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawEllipse(QRectF(633.6, 1026, 652.8, 54));
        p.setBrush(mix(QColor(90, 60, 40), T, 0.2));
        p.drawRoundedRect(QRectF(633.6, 864, 652.8, 54), 20, 20);
        p.fillRect(QRectF(710.4, 918, 14, 129.6), QColor(40, 26, 18));
        p.fillRect(QRectF(1195.6, 918, 14, 129.6), QColor(40, 26, 18));
        p.setBrush(QColor(240, 240, 236));
        p.drawRoundedRect(QRectF(844.8, 830, 30, 36), 6, 6);
        p.drawRoundedRect(QRectF(1036.8, 830, 30, 36), 6, 6);
    } else if (s.style == 3) {
        const QRectF desk(115.2, 777.6, 1689.6, 302.4);
        QLinearGradient g(0, desk.top(), 0, desk.bottom());
        g.setColorAt(0, D.lighter(150));
        g.setColorAt(0.4, D);
        g.setColorAt(1, D.darker(210));
        p.fillRect(desk, g);
        QLinearGradient top(0, 765.6, 0, 783.6);
        top.setColorAt(0, T.lighter(130));
        top.setColorAt(1, T.darker(140));
        p.fillRect(QRectF(105.2, 765.6, 1709.6, 18), top);
        p.fillRect(QRectF(115.2, 817.6, 1689.6, 6), s.accent.lighter(120));
        logoPlate(p, s, {422.4, 864, 307.2, 86.4});
    }
}

// The screens' moving pattern and the beams are soft light: they are drawn at
// a quarter of the target's resolution and scaled up, into buffers each
// drawing thread keeps from frame to frame.
constexpr double kSoftScale = 0.25;

// which: 0 the screens (one buffer per size, as a set's screens differ), 1 the beams.
QImage &softBuffer(int which, const QSize &size)
{
    constexpr size_t kSizes = 8;
    thread_local std::vector<QImage> buffers[2];
    std::vector<QImage> &kept = buffers[which];
    auto it = std::find_if(kept.begin(), kept.end(), [&size](const QImage &b) { return b.size() == size; });
    if (it == kept.end()) {
        if (kept.size() >= kSizes)
            kept.erase(kept.begin());
        kept.emplace_back(size, QImage::Format_ARGB32_Premultiplied);
        it = kept.end() - 1;
    }
    it->fill(Qt::transparent);
    return *it;
}

// The outer and inner quad of each beam, in design units.
struct BeamQuads
{
    QPointF O, E;
    QPolygonF outer, inner;
};

std::array<BeamQuads, 4> beamQuads(double t)
{
    std::array<BeamQuads, 4> quads;
    for (int i = 0; i < 4; ++i) {
        const QPointF O((i + 0.5) * 480, 64.8);
        const double a = 0.32 * std::sin(1.7 * i + 0.35 * t);
        const QPointF E = O + QPointF(864 * std::sin(a), 864 * std::cos(a));
        const QPointF P(129.6 * std::cos(a), -129.6 * std::sin(a));
        quads[size_t(i)] = {O, E, QPolygonF({O + 0.08 * P, E + P, E - P, O - 0.08 * P}),
                            QPolygonF({O + 0.03 * P, E + 0.35 * P, E - 0.35 * P, O - 0.03 * P})};
    }
    return quads;
}

// The x extent of a convex polygon between rows y0 and y1; false when it has
// none there.
bool spanBetween(const QPolygonF &q, double y0, double y1, double *left, double *right)
{
    double lo = std::numeric_limits<double>::max();
    double hi = std::numeric_limits<double>::lowest();
    for (qsizetype i = 0; i < q.size(); ++i) {
        const QPointF a = q[i];
        const QPointF b = q[(i + 1) % q.size()];
        if (a.y() >= y0 && a.y() <= y1) {
            lo = std::min(lo, a.x());
            hi = std::max(hi, a.x());
        }
        for (const double y : {y0, y1}) {
            if ((a.y() - y) * (b.y() - y) < 0) {
                const double x = a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y());
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
    *left = lo;
    *right = hi;
    return lo <= hi;
}

// The device pixels the beams can touch: each beam in bands of rows, widened
// by the soft buffer's antialiasing and the stretch's reach.
QRegion beamRegion(const QTransform &device, double t)
{
    const double margin = 2 / kSoftScale;
    constexpr int kBand = 24;
    std::array<QPolygonF, 4> shapes;
    double top = std::numeric_limits<double>::max();
    double bottom = std::numeric_limits<double>::lowest();
    size_t count = 0;
    for (const BeamQuads &q : beamQuads(t)) {
        shapes[count] = device.map(q.outer);
        const QRectF bounds = shapes[count++].boundingRect();
        top = std::min(top, bounds.top() - margin);
        bottom = std::max(bottom, bounds.bottom() + margin);
    }
    // Bands of rows shared by all beams, the beams' columns in each merged
    // where they meet: rectangles sorted as a region keeps them, so it is
    // made in one step rather than by a union per rectangle.
    thread_local std::vector<QRect> rects;
    rects.clear();
    for (int y = int(std::floor(top / kBand)) * kBand; y < bottom; y += kBand) {
        std::array<std::pair<int, int>, 4> spans;
        size_t n = 0;
        for (const QPolygonF &shape : shapes) {
            double left = 0;
            double right = 0;
            if (spanBetween(shape, y - margin, y + kBand + margin, &left, &right))
                spans[n++] = {int(std::floor(left - margin)), int(std::ceil(right + margin))};
        }
        for (size_t k = 1; k < n; ++k) // by left edge; at most four
            for (size_t m = k; m > 0 && spans[m].first < spans[m - 1].first; --m)
                std::swap(spans[m], spans[m - 1]);
        for (size_t k = 0; k < n;) {
            int from = spans[k].first;
            int to = spans[k].second;
            for (++k; k < n && spans[k].first <= to; ++k)
                to = std::max(to, spans[k].second);
            rects.push_back(QRect(from, y, to - from, kBand));
        }
    }
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}

using setrows::lerp;
using setrows::mixRows;
using setrows::mixRowsWhite;
using setrows::over;
using setrows::overRows;
using setrows::screenMix;
using setrows::whiteOver;

// d = s over d; a plain copy when the row is opaque. False when it was not.
bool overRow(const QRgb *s, QRgb *d, int n)
{
    uint all = 0xff000000u;
    for (int i = 0; i < n; ++i)
        all &= s[i];
    if (all == 0xff000000u) {
        std::memcpy(d, s, size_t(n) * sizeof(QRgb));
        return true;
    }
    overRows(s, d, n);
    return false;
}

// Where a soft buffer's pixel centres lie in design units.
struct SoftGrid
{
    QPointF origin; // the centre of pixel (0, 0)
    double step = 1;
    double stepY = 1;
};

// The soft buffer of a design rectangle at a quarter of the painter's
// resolution, cleared.
const QImage &softFor(const QPainter &p, int buffer, const QRectF &area, SoftGrid *grid)
{
    const double k = std::max(std::abs(p.transform().m11()), 1e-6) * kSoftScale;
    const QSize size(std::max(2, int(std::ceil(area.width() * k))), std::max(2, int(std::ceil(area.height() * k))));
    grid->step = area.width() / size.width();
    grid->stepY = area.height() / size.height();
    grid->origin = area.topLeft() + QPointF(grid->step / 2, grid->stepY / 2);
    return softBuffer(buffer, size);
}

// Premultiplied channels of a colour as floats, red green blue alpha.
struct Channels
{
    float c[4];
};

Channels channelsOf(const QColor &color)
{
    const QRgb p = qPremultiply(color.rgba());
    return {{float(qRed(p)), float(qGreen(p)), float(qBlue(p)), float(qAlpha(p))}};
}

// Selections by value for the rows below.
inline float positive(float v)
{
    return v > 0.f ? v : 0.f;
}

inline float clamp01(float v)
{
    v = v > 0.f ? v : 0.f;
    return v < 1.f ? v : 1.f;
}

inline QRgb packed(float r, float g, float b, float a)
{
    // Through int: a float to unsigned conversion branches.
    return (uint(int(a + 0.5f)) << 24) | (uint(int(r + 0.5f)) << 16) | (uint(int(g + 0.5f)) << 8) | uint(int(b + 0.5f));
}

// One row of a screen pattern, positions linear along the row.
struct PatternRow
{
    Channels ground[2];    // the ground's two ends (opaque)
    float groundAt = 0;    // the ground's position 0..1 at the first pixel
    float groundStep = 0;  // and per pixel
    Channels blobs[3];     // each blob's colour at its centre
    float dx[3] = {};      // x from each blob's centre at the first pixel
    float dy2[3] = {};     // y from it, squared
    float inverse[3] = {}; // one over each radius
    float step = 1;        // pixel width
    float sheenAt = 0;     // the sheen's position 0..1 at the first pixel
    float sheenStep = 0;
};

// The row's pixels from x on, in floats: the ground, the blobs fading out to
// their radius, the sheen's white rising to its middle and falling again,
// each over the last.
void patternRowFrom(const PatternRow &r, QRgb *__restrict out, int x, int n)
{
    for (; x < n; ++x) {
        const float fx = float(x);
        const float tg = clamp01(r.groundAt + fx * r.groundStep);
        float red = r.ground[0].c[0] + (r.ground[1].c[0] - r.ground[0].c[0]) * tg;
        float green = r.ground[0].c[1] + (r.ground[1].c[1] - r.ground[0].c[1]) * tg;
        float blue = r.ground[0].c[2] + (r.ground[1].c[2] - r.ground[0].c[2]) * tg;
#pragma GCC unroll 3
        for (int b = 0; b < 3; ++b) {
            const float dx = r.dx[b] + fx * r.step;
            const float w = positive(1.f - std::sqrt(dx * dx + r.dy2[b]) * r.inverse[b]);
            const float keep = 1.f - r.blobs[b].c[3] * w * (1.f / 255);
            red = r.blobs[b].c[0] * w + red * keep;
            green = r.blobs[b].c[1] * w + green * keep;
            blue = r.blobs[b].c[2] * w + blue * keep;
        }
        const float ts = r.sheenAt + fx * r.sheenStep;
        const float a = 34.f * positive(1.f - std::abs(2.f * ts - 1.f));
        const float keep = 1.f - a * (1.f / 255);
        out[x] = packed(a + red * keep, a + green * keep, a + blue * keep, 255.f);
    }
}

void patternRow(const PatternRow &r, QRgb *out, int n);

// Blobs and the sweeping sheen of one screen: a linear ground, three radial
// blobs fading out at their radius and a diagonal sheen, computed per pixel of
// the soft buffer (the painter's gradients at their pixel centres).
const QImage &softPattern(const QPainter &p, const VirtualSet &s, const QRectF &S, double t)
{
    SoftGrid g;
    QImage &soft = const_cast<QImage &>(softFor(p, 0, S, &g));
    PatternRow row;
    row.ground[0] = channelsOf(s.accent.darker(400));
    row.ground[1] = channelsOf(s.accent.darker(230));
    const QColor colors[3] = {s.accent, mix(s.accent, Qt::white, 0.35), mix(s.accent, QColor(120, 0, 255), 0.4)};
    QPointF centres[3];
    for (int b = 0; b < 3; ++b) {
        centres[b] = QPointF(S.left() + S.width() * (0.5 + 0.38 * std::sin(2.1 * b + (0.07 + 0.03 * b) * t)),
                             S.top() + S.height() * (0.5 + 0.34 * std::cos(1.3 * b + (0.05 + 0.02 * b) * t)));
        row.inverse[b] = float(1 / (S.width() * (0.42 + 0.08 * b)));
        row.blobs[b] = channelsOf(alpha(colors[b], 120));
    }
    const double m = std::fmod(0.06 * t, 1.6) - 0.3;
    // Linear gradient positions: dot(point - start, end - start) / |end - start|^2.
    const QPointF groundAxis = S.bottomRight() - S.topLeft();
    const QPointF groundStep = groundAxis / QPointF::dotProduct(groundAxis, groundAxis);
    const QPointF sheenStart(S.left() + S.width() * m, S.top());
    const QPointF sheenAxis = QPointF(S.left() + S.width() * (m + 0.25), S.bottom()) - sheenStart;
    const QPointF sheenStep = sheenAxis / QPointF::dotProduct(sheenAxis, sheenAxis);
    row.groundStep = float(groundStep.x() * g.step);
    row.sheenStep = float(sheenStep.x() * g.step);
    row.step = float(g.step);
    const int width = soft.width();
    uchar *const bits = soft.bits();
    const qsizetype stride = soft.bytesPerLine();
    bands::run(soft.height(), 0, [&](int first, int end) {
        PatternRow at = row;
        for (int y = first; y < end; ++y) {
            const double Y = g.origin.y() + y * g.stepY;
            const double X0 = g.origin.x();
            at.groundAt = float((X0 - S.left()) * groundStep.x() + (Y - S.top()) * groundStep.y());
            at.sheenAt = float((X0 - sheenStart.x()) * sheenStep.x() + (Y - sheenStart.y()) * sheenStep.y());
            for (int b = 0; b < 3; ++b) {
                at.dx[b] = float(X0 - centres[b].x());
                at.dy2[b] = float((Y - centres[b].y()) * (Y - centres[b].y()));
            }
            patternRow(at, reinterpret_cast<QRgb *>(bits + y * stride), width);
        }
    });
    return soft;
}

// A run of one beam across a row of the beams' buffer.
struct BeamRun
{
    float X0 = 0;         // x from the beam's origin at the first pixel, design units
    float Y = 0;          // y from it
    float step = 1;       // pixel width, design units
    float ux = 0, uy = 1; // along the beam
    float nx = 1, ny = 0; // across it
    float length = 1;
    float inversePixel = 1;
    Channels outer[3];   // the wide part's colours at its start, middle and end
    float coreAlpha = 0; // the core's white at its start
};

// The run's pixels from x on, in floats: the wide part and then the core
// over the buffer, their edges covering a pixel's width.
constexpr float kBeamHalf = 129.6f; // half a beam's far end

void beamRunFrom(const BeamRun &r, QRgb *__restrict line, int x, int n)
{
    constexpr float kHalf = kBeamHalf;
    for (; x < n; ++x) {
        const float X = r.X0 + float(x) * r.step;
        const float along = X * r.ux + r.Y * r.uy;
        const float across = std::abs(X * r.nx + r.Y * r.ny);
        const float lambda = along / r.length;
        const float ends = clamp01(along * r.inversePixel + 0.5f) * clamp01((r.length - along) * r.inversePixel + 0.5f);
        const float wide = clamp01(((0.08f + 0.92f * lambda) * kHalf - across) * r.inversePixel + 0.5f) * ends;
        const float narrow = clamp01(((0.03f + 0.32f * lambda) * kHalf - across) * r.inversePixel + 0.5f) * ends;
        const float l = clamp01(lambda);
        const float w1 = (2 * l < 1.f ? 2 * l : 1.f);
        const float w2 = positive(2 * l - 1);
        float c[4];
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            c[k] =
                (r.outer[0].c[k] + (r.outer[1].c[k] - r.outer[0].c[k]) * w1 + (r.outer[2].c[k] - r.outer[1].c[k]) * w2)
                * wide;
        const QRgb under = line[x];
        float d[4] = {float((under >> 16) & 0xff), float((under >> 8) & 0xff), float(under & 0xff), float(under >> 24)};
        const float keep = 1.f - c[3] * (1.f / 255);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            d[k] = c[k] + d[k] * keep;
        const float core = r.coreAlpha * (1.f - l) * narrow; // premultiplied white
        const float keepCore = 1.f - core * (1.f / 255);
#pragma GCC unroll 4
        for (int k = 0; k < 4; ++k)
            d[k] = core + d[k] * keepCore;
        line[x] = packed(d[0], d[1], d[2], d[3]);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define JORV_WIDE __attribute__((target("avx2")))

JORV_WIDE inline __m256 clamp01x8(__m256 v)
{
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.f));
}

JORV_WIDE inline __m256i channelx8(__m256 v, int shift)
{
    return _mm256_slli_epi32(_mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(0.5f))), shift);
}

JORV_WIDE inline __m256i packedx8(__m256 r, __m256 g, __m256 b, __m256 a)
{
    return _mm256_or_si256(_mm256_or_si256(channelx8(a, 24), channelx8(r, 16)),
                           _mm256_or_si256(channelx8(g, 8), channelx8(b, 0)));
}

// A beam part's coverage: its half width (at0 + grow * lambda) * kBeamHalf
// against the distance across, over a pixel, times the ends' coverage.
JORV_WIDE inline __m256 beamCoverx8(float at0, float grow, __m256 lambda, __m256 across, __m256 ends,
                                    __m256 inversePixel)
{
    const __m256 w = _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(at0), _mm256_mul_ps(lambda, _mm256_set1_ps(grow))),
                                   _mm256_set1_ps(kBeamHalf));
    return _mm256_mul_ps(clamp01x8(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(w, across), inversePixel),
                                                 _mm256_set1_ps(0.5f))),
                         ends);
}

// The last pixels of a row, fewer than eight, through a block of eight
// copied out and back: the vector lanes give the plain rows' bytes.
template <typename Block>
void lastPixels(QRgb *line, int x, int n, const Block &block)
{
    if (x >= n)
        return;
    QRgb eight[8] = {};
    std::memcpy(eight, line + x, size_t(n - x) * sizeof(QRgb));
    block(x, eight);
    std::memcpy(line + x, eight, size_t(n - x) * sizeof(QRgb));
}

// Pixels x..x+7 of patternRowFrom() into out.
JORV_WIDE inline void patternBlock(const PatternRow &r, int x, QRgb *out)
{
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 fraction = _mm256_set1_ps(1.f / 255);
    const __m256 sign = _mm256_set1_ps(-0.f);
    {
        const __m256 fx = _mm256_add_ps(_mm256_set1_ps(float(x)), lanes);
        const __m256 tg =
            clamp01x8(_mm256_add_ps(_mm256_set1_ps(r.groundAt), _mm256_mul_ps(fx, _mm256_set1_ps(r.groundStep))));
        __m256 c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = _mm256_add_ps(_mm256_set1_ps(r.ground[0].c[k]),
                                 _mm256_mul_ps(_mm256_set1_ps(r.ground[1].c[k] - r.ground[0].c[k]), tg));
        for (int b = 0; b < 3; ++b) {
            const __m256 dx = _mm256_add_ps(_mm256_set1_ps(r.dx[b]), _mm256_mul_ps(fx, _mm256_set1_ps(r.step)));
            const __m256 d = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_set1_ps(r.dy2[b])));
            const __m256 w = _mm256_max_ps(_mm256_sub_ps(one, _mm256_mul_ps(d, _mm256_set1_ps(r.inverse[b]))), zero);
            const __m256 keep =
                _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(r.blobs[b].c[3]), w), fraction));
            for (int k = 0; k < 3; ++k)
                c[k] = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(r.blobs[b].c[k]), w), _mm256_mul_ps(c[k], keep));
        }
        const __m256 ts = _mm256_add_ps(_mm256_set1_ps(r.sheenAt), _mm256_mul_ps(fx, _mm256_set1_ps(r.sheenStep)));
        const __m256 tri = _mm256_sub_ps(one, _mm256_andnot_ps(sign, _mm256_sub_ps(_mm256_add_ps(ts, ts), one)));
        const __m256 a = _mm256_mul_ps(_mm256_set1_ps(34.f), _mm256_max_ps(tri, zero));
        const __m256 keep = _mm256_sub_ps(one, _mm256_mul_ps(a, fraction));
        for (int k = 0; k < 3; ++k)
            c[k] = _mm256_add_ps(a, _mm256_mul_ps(c[k], keep));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), packedx8(c[0], c[1], c[2], _mm256_set1_ps(255.f)));
    }
}

// patternRowFrom() eight pixels at a time, the last ones too.
JORV_WIDE int patternRowWide(const PatternRow &r, QRgb *out, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8)
        patternBlock(r, x, out + x);
    lastPixels(out, x, n, [&r](int at, QRgb *eight) { patternBlock(r, at, eight); });
    return n;
}

// Pixels x..x+7 of beamRunFrom() over those at line.
JORV_WIDE inline void beamBlock(const BeamRun &r, int x, QRgb *line)
{
    const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 fraction = _mm256_set1_ps(1.f / 255);
    const __m256 sign = _mm256_set1_ps(-0.f);
    const __m256 inversePixel = _mm256_set1_ps(r.inversePixel);
    const __m256 length = _mm256_set1_ps(r.length);
    const __m256i byte = _mm256_set1_epi32(0xff);
    {
        const __m256 X =
            _mm256_add_ps(_mm256_set1_ps(r.X0),
                          _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(float(x)), lanes), _mm256_set1_ps(r.step)));
        const __m256 along = _mm256_add_ps(_mm256_mul_ps(X, _mm256_set1_ps(r.ux)), _mm256_set1_ps(r.Y * r.uy));
        const __m256 across =
            _mm256_andnot_ps(sign, _mm256_add_ps(_mm256_mul_ps(X, _mm256_set1_ps(r.nx)), _mm256_set1_ps(r.Y * r.ny)));
        const __m256 lambda = _mm256_div_ps(along, length);
        const __m256 ends =
            _mm256_mul_ps(clamp01x8(_mm256_add_ps(_mm256_mul_ps(along, inversePixel), half)),
                          clamp01x8(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(length, along), inversePixel), half)));
        const __m256 wide = beamCoverx8(0.08f, 0.92f, lambda, across, ends, inversePixel);
        if (_mm256_movemask_ps(_mm256_cmp_ps(wide, zero, _CMP_GT_OQ)) == 0)
            return; // nothing of the beam here
        const __m256 narrow = beamCoverx8(0.03f, 0.32f, lambda, across, ends, inversePixel);
        const __m256 l = clamp01x8(lambda);
        const __m256 w1 = _mm256_min_ps(_mm256_add_ps(l, l), one);
        const __m256 w2 = _mm256_max_ps(_mm256_sub_ps(_mm256_add_ps(l, l), one), zero);
        const __m256i under = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(line));
        __m256 d[4];
        for (int k = 0; k < 4; ++k) {
            const int shift = k == 3 ? 24 : 16 - 8 * k;
            d[k] = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(under, shift), byte));
        }
        __m256 c[4];
        for (int k = 0; k < 4; ++k)
            c[k] = _mm256_mul_ps(
                _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(r.outer[0].c[k]),
                                            _mm256_mul_ps(_mm256_set1_ps(r.outer[1].c[k] - r.outer[0].c[k]), w1)),
                              _mm256_mul_ps(_mm256_set1_ps(r.outer[2].c[k] - r.outer[1].c[k]), w2)),
                wide);
        const __m256 keep = _mm256_sub_ps(one, _mm256_mul_ps(c[3], fraction));
        const __m256 core = _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(r.coreAlpha), _mm256_sub_ps(one, l)), narrow);
        const __m256 keepCore = _mm256_sub_ps(one, _mm256_mul_ps(core, fraction));
        for (int k = 0; k < 4; ++k)
            d[k] = _mm256_add_ps(core, _mm256_mul_ps(_mm256_add_ps(c[k], _mm256_mul_ps(d[k], keep)), keepCore));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(line), packedx8(d[0], d[1], d[2], d[3]));
    }
}

// beamRunFrom() eight pixels at a time, the last ones too.
JORV_WIDE int beamRunWide(const BeamRun &r, QRgb *line, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8)
        beamBlock(r, x, line + x);
    lastPixels(line, x, n, [&r](int at, QRgb *eight) { beamBlock(r, at, eight); });
    return n;
}

bool wideRows()
{
    return vectorforms::avx2();
}
#else
int patternRowWide(const PatternRow &, QRgb *, int)
{
    return 0;
}

int beamRunWide(const BeamRun &, QRgb *, int)
{
    return 0;
}

bool wideRows()
{
    return false;
}
#endif

void patternRow(const PatternRow &r, QRgb *out, int n)
{
    patternRowFrom(r, out, wideRows() ? patternRowWide(r, out, n) : 0, n);
}

void beamRun(const BeamRun &r, QRgb *line, int n)
{
    beamRunFrom(r, line, wideRows() ? beamRunWide(r, line, n) : 0, n);
}

// The beams: per beam a wide trapezoid and a narrow core along its axis, each
// with a gradient along the axis and edges antialiased over a soft pixel.
const QImage &softBeams(const QPainter &p, const VirtualSet &s, double t)
{
    const QRectF area(0, 0, VirtualSet::kWidth, VirtualSet::kHeight);
    SoftGrid g;
    QImage &soft = const_cast<QImage &>(softFor(p, 1, area, &g));
    const QTransform toSoft =
        QTransform::fromTranslate(-g.origin.x(), -g.origin.y()) * QTransform::fromScale(1 / g.step, 1 / g.stepY);
    struct Beam
    {
        QPointF O;
        BeamRun run;
        QPolygonF shape; // in soft pixels
    };
    std::array<Beam, 4> beams;
    int top = soft.height();
    int bottom = -1;
    size_t count = 0;
    BeamRun common;
    common.step = float(g.step);
    common.inversePixel = float(1 / g.step);
    common.outer[0] = channelsOf(alpha(mix(s.accent, Qt::white, 0.75), 40));
    common.outer[1] = channelsOf(alpha(mix(s.accent, Qt::white, 0.5), 16));
    common.outer[2] = channelsOf(alpha(s.accent, 0));
    common.coreAlpha = 34;
    for (const BeamQuads &q : beamQuads(t)) {
        const QPointF axis = q.E - q.O;
        const double length = std::hypot(axis.x(), axis.y());
        const QPointF u = axis / length;
        Beam &b = beams[count++];
        b.O = q.O;
        b.run = common;
        b.run.ux = float(u.x());
        b.run.uy = float(u.y());
        b.run.nx = float(-u.y());
        b.run.ny = float(u.x());
        b.run.length = float(length);
        b.shape = toSoft.map(q.outer);
        const QRectF bounds = b.shape.boundingRect();
        top = std::min(top, int(std::floor(bounds.top())) - 1);
        bottom = std::max(bottom, int(std::ceil(bounds.bottom())) + 1);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, soft.height() - 1);
    uchar *const bits = soft.bits();
    const qsizetype stride = soft.bytesPerLine();
    const int width = soft.width();
    bands::run(bottom - top + 1, 0, [&](int first, int end) {
        for (int y = top + first; y < top + end; ++y) {
            auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
            for (Beam &b : beams) { // in order: later beams lie over earlier ones
                double left = 0;
                double right = 0;
                if (!spanBetween(b.shape, y - 1.0, y + 1.0, &left, &right))
                    continue;
                const int x0 = std::max(0, int(std::floor(left)) - 1);
                const int x1 = std::min(width - 1, int(std::ceil(right)) + 1);
                BeamRun run = b.run;
                run.X0 = float(g.origin.x() + x0 * g.step - b.O.x());
                run.Y = float(g.origin.y() + y * g.stepY - b.O.y());
                beamRun(run, line + x0, x1 - x0 + 1);
            }
        }
    });
    return soft;
}

// Where each device column x0..x1-1 of a buffer stretched over d reads it
// (bilinear, pixel centres matched): the two buffer columns and the weight of
// the second.
struct Columns
{
    int x0 = 0;
    std::vector<int> from;
    std::vector<int> to;
    std::vector<uint> weight;
    // What they were filled for: the buffer's width and d's columns, exactly
    // (QRectF compares with a tolerance).
    int sw = 0;
    double left = 0;
    double width = 0;
};

// The calling thread's tables for d, kept for the few buffers a frame
// stretches (the same each frame) and filled across all of d, as a column's
// entries do not depend on the range asked for; workers only read them.
const Columns &columnsFor(int sw, const QRectF &d, int x0, int x1)
{
    constexpr size_t kKept = 8;
    thread_local std::array<Columns, kKept> kept;
    thread_local size_t next = 0;
    for (const Columns &c : kept)
        if (c.sw == sw && c.left == d.left() && c.width == d.width() && c.x0 <= x0 && x1 <= c.x0 + int(c.from.size()))
            return c;
    Columns &c = kept[next];
    next = (next + 1) % kKept;
    c.sw = sw;
    c.left = d.left();
    c.width = d.width();
    c.x0 = std::min(x0, int(std::floor(d.left())));
    const int n = std::max(0, std::max(x1, int(std::ceil(d.right()))) - c.x0);
    c.from.resize(size_t(n));
    c.to.resize(size_t(n));
    c.weight.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double u = std::clamp((c.x0 + i + 0.5 - d.left()) * sw / d.width() - 0.5, 0.0, double(sw - 1));
        const int u0 = int(u);
        c.from[size_t(i)] = u0;
        c.to[size_t(i)] = std::min(u0 + 1, sw - 1);
        c.weight[size_t(i)] = uint((u - u0) * 256);
    }
    return c;
}

// A small buffer stretched over the device rectangle d, read one device row
// at a time over columns [x0, x1) (within the tables'): each buffer row is
// stretched across once and a device row mixes two of them. Its rows live in
// buffers of the thread: one Stretch per thread at a time.
class Stretch
{
public:
    Stretch(const QImage &soft, const QRectF &d, const Columns &columns, int x0, int x1)
        : m_soft(soft),
          m_d(d),
          m_n(std::max(0, x1 - x0))
    {
        thread_local Rows rows;
        m_rows = &rows;
        for (std::vector<QRgb> &r : rows.stretched)
            r.resize(size_t(m_n));
        rows.mixed.resize(size_t(m_n));
        rows.which[0] = rows.which[1] = -1;
        const size_t at = size_t(x0 - columns.x0);
        m_from = columns.from.data() + at;
        m_to = columns.to.data() + at;
        m_weight = columns.weight.data() + at;
        findFourfold(soft.width());
    }

    // Device row y, columns x0 on, as (a * (256 - f) + b * f) / 256 of two
    // stretched rows.
    struct Mix
    {
        const QRgb *a;
        const QRgb *b;
        uint f;
    };
    Mix rows(int y)
    {
        const int sh = m_soft.height();
        const double v = std::clamp((y + 0.5 - m_d.top()) * sh / m_d.height() - 0.5, 0.0, double(sh - 1));
        const int v0 = int(v);
        const uint f = uint((v - v0) * 256);
        const QRgb *a = stretched(v0);
        return {a, f == 0 ? a : stretched(std::min(v0 + 1, sh - 1)), f};
    }

    // The stretched pixels of device row y, columns x0 on.
    const QRgb *row(int y)
    {
        const int sh = m_soft.height();
        const double v = std::clamp((y + 0.5 - m_d.top()) * sh / m_d.height() - 0.5, 0.0, double(sh - 1));
        const int v0 = int(v);
        const uint f = uint((v - v0) * 256);
        const QRgb *a = stretched(v0);
        if (f == 0)
            return a;
        const QRgb *b = stretched(std::min(v0 + 1, sh - 1));
        mixRows(a, b, f, m_rows->mixed.data(), m_n);
        return m_rows->mixed.data();
    }

private:
    struct Rows
    {
        std::vector<QRgb> stretched[2];
        int which[2] = {-1, -1};
        std::vector<QRgb> mixed;
    };

    const QRgb *stretched(int j)
    {
        Rows &r = *m_rows;
        for (int k = 0; k < 2; ++k)
            if (r.which[k] == j)
                return r.stretched[k].data();
        // Rows are asked for top down: the lower of the two kept goes.
        const int k = r.which[0] < r.which[1] ? 0 : 1;
        r.which[k] = j;
        QRgb *out = r.stretched[k].data();
        const auto *in = reinterpret_cast<const QRgb *>(m_soft.constBits() + j * m_soft.bytesPerLine());
        gathered(in, out, 0, m_blockStart);
        setrows::fourfold(in, m_from + m_blockStart, out + m_blockStart, m_blockEnd - m_blockStart);
        gathered(in, out, m_blockEnd, m_n);
        return out;
    }

    // A buffer stretched exactly four times (a wide shot at a quarter's
    // resolution) reads each four pixels from three neighbours with the same
    // four weights: those columns, where the tables say so, go without
    // gathering.
    void findFourfold(int sw)
    {
        const auto block = [this, sw](int i) {
            const int u = m_from[i];
            return i + 4 <= m_n && u + 3 < sw && m_from[i + 1] == u && m_from[i + 2] == u + 1 && m_from[i + 3] == u + 1
                && m_to[i] == u + 1 && m_to[i + 1] == u + 1 && m_to[i + 2] == u + 2 && m_to[i + 3] == u + 2
                && m_weight[i] == setrows::kFourfold[0] && m_weight[i + 1] == setrows::kFourfold[1]
                && m_weight[i + 2] == setrows::kFourfold[2] && m_weight[i + 3] == setrows::kFourfold[3];
        };
        // The first block may be one in: a buffer's own first columns are
        // clamped to its edge.
        constexpr int kSearch = 8;
        m_blockStart = m_blockEnd = 0;
        int i = 0;
        while (i < std::min(m_n, kSearch) && !block(i))
            ++i;
        if (i >= std::min(m_n, kSearch))
            return;
        m_blockStart = m_blockEnd = i;
        while (block(m_blockEnd) && (m_blockEnd == m_blockStart || m_from[m_blockEnd] == m_from[m_blockEnd - 4] + 1))
            m_blockEnd += 4;
    }

    void gathered(const QRgb *in, QRgb *out, int i0, int i1) const
    {
        setrows::gathered(in, m_soft.width(), m_from + i0, m_to + i0, m_weight + i0, out + i0, i1 - i0);
    }

    int m_blockStart = 0;
    int m_blockEnd = 0;
    const QImage &m_soft;
    QRectF m_d;
    int m_n;
    const int *m_from = nullptr;
    const int *m_to = nullptr;
    const uint *m_weight = nullptr;
    Rows *m_rows = nullptr;
};

// The picture a painter draws into when it is one these rows can write:
// a 32-bit QImage under a transform without rotation or mirroring.
QImage *writablePicture(const QPainter &p)
{
    QPaintDevice *device = p.device();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    auto *picture = static_cast<QImage *>(device);
    if (picture->format() != QImage::Format_ARGB32_Premultiplied && picture->format() != QImage::Format_RGB32)
        return nullptr;
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() <= 0 || t.m22() <= 0)
        return nullptr;
    return picture;
}

// The rows of a picture by address, writable for the buffer the painter
// draws into (scanLine() could detach a copy), and without a call into the
// library for each of many short rows.
struct Lines
{
    explicit Lines(const QImage &picture)
        : bits(picture.constBits()),
          stride(picture.bytesPerLine())
    {
    }
    QRgb *operator()(int y) const { return const_cast<QRgb *>(reinterpret_cast<const QRgb *>(bits + y * stride)); }
    const uchar *bits;
    qsizetype stride;
};

// A part of a stretch: device rectangle and the picture it lies over.
struct Part
{
    QRect rect;
    const QImage *under;
};

// Rows read and written this many rows ahead are fetched into the cache.
constexpr int kAhead = 2;

inline void prefetchRow(const QRgb *under, QRgb *out, int n)
{
    const auto *u = reinterpret_cast<const char *>(under);
    const auto *o = reinterpret_cast<const char *>(out);
    for (int i = 0; i < n * int(sizeof(QRgb)); i += 64) {
        __builtin_prefetch(u + i, 0);
        if (o != u)
            __builtin_prefetch(o + i, 1);
    }
}

// Runs row(stretch, y, under, out, n, x) over each part's rows, in bands of the
// parts' rows.
template <typename F>
void stretchParts(QImage *picture, const QImage &soft, const QRectF &d, const std::vector<Part> &parts, F row)
{
    if (parts.empty())
        return;
    QRect bounds;
    for (const Part &part : parts)
        bounds |= part.rect;
    const Columns &columns = columnsFor(soft.width(), d, bounds.left(), bounds.right() + 1);
    const Lines lines(*picture);
    bands::run(bounds.height(), 0, [&](int first, int end) {
        const int top = bounds.top() + first;
        const int bottom = bounds.top() + end - 1;
        for (const Part &part : parts) {
            const int y0 = std::max(top, part.rect.top());
            const int y1 = std::min(bottom, part.rect.bottom());
            if (y0 > y1)
                continue;
            const int x = part.rect.left();
            const Lines under(*part.under);
            Stretch stretch(soft, d, columns, x, part.rect.right() + 1);
            for (int y = y0; y <= y1; ++y) {
                if (y + kAhead <= y1) // short rows a picture's stride apart defeat the hardware's prefetch
                    prefetchRow(under(y + kAhead) + x, lines(y + kAhead) + x, part.rect.width());
                row(stretch, y, under(y) + x, lines(y) + x, part.rect.width(), x);
            }
        }
    });
}

// The beams' buffer stretched into place and Screen-blended straight into
// the picture within `only` (device pixels): over `base` outside `fresh`
// when a base is given, over the picture itself elsewhere. False when the
// painter's device or transform is not one this can write.
bool blendSoft(QPainter &p, const QImage &soft, const QRectF &area, const QRect &allowed, const QRegion &only,
               const QImage *base, const QRegion &fresh)
{
    QImage *picture = writablePicture(p);
    if (allowed.isEmpty() || !picture)
        return false;
    const QRectF d = p.deviceTransform().mapRect(area);
    if (d.width() < 1 || d.height() < 1)
        return true;
    const QRegion region = only & (d.toAlignedRect() & allowed & picture->rect());
    thread_local std::vector<Part> parts;
    parts.clear();
    if (base) {
        for (const QRect &r : region - fresh)
            parts.push_back({r, base});
        for (const QRect &r : region &fresh)
            parts.push_back({r, picture});
    } else {
        for (const QRect &r : region)
            parts.push_back({r, picture});
    }
    stretchParts(picture, soft, d, parts, [](Stretch &stretch, int y, const QRgb *under, QRgb *out, int n, int) {
        const Stretch::Mix m = stretch.rows(y);
        screenMix(m.a, m.b, m.f, under, out, n);
    });
    return true;
}

// Everything over a screen's pattern, drawn once at device resolution under the
// screen's rounded clip, so a frame lays it with its pattern.
struct ScreenTop
{
    QImage picture; // the headline or logo, then the gloss
    QPoint at;
    // Apart, for the pixels written straight: the headline or logo with the
    // columns each row of it covers, and the gloss's alpha by row (the gloss
    // is white, the same along a row).
    QImage text;
    std::vector<std::pair<int, int>> spans; // first, end
    std::vector<uchar> gloss;
    // How much of each pixel the screen's pattern covers, as the painter's
    // rounded clip and antialiased edges let it (0..255, the picture's size).
    std::vector<uchar> cover;
};

// The device pixels wholly inside a rounded screen and away from its corners
// (within bounds), as three rectangles: the middle band and the parts above
// and below it between the corners.
std::array<QRect, 3> innerRects(const QTransform &t, const QRectF &area, double radius, const QRect &bounds)
{
    const QRectF d = t.mapRect(area);
    const double rx = radius * t.m11();
    const double ry = radius * t.m22();
    const int x0 = int(std::ceil(d.left()));
    const int x1 = int(std::floor(d.right())); // exclusive
    const int y0 = int(std::ceil(d.top()));
    const int y1 = int(std::floor(d.bottom()));
    const int cx0 = int(std::ceil(d.left() + rx));
    const int cx1 = int(std::floor(d.right() - rx));
    const int cy0 = int(std::ceil(d.top() + ry));
    const int cy1 = int(std::floor(d.bottom() - ry));
    return {QRect(x0, cy0, x1 - x0, cy1 - cy0) & bounds, QRect(cx0, y0, cx1 - cx0, cy0 - y0) & bounds,
            QRect(cx0, cy1, cx1 - cx0, y1 - cy1) & bounds};
}

// Edge pixels of a screen: the stretched pattern s laid over d by its
// coverage, then the top over that, as the painter lays them under its clip.
void edgeRow(const QRgb *s, const uchar *cover, const QRgb *top, QRgb *d, int n)
{
    for (int i = 0; i < n; ++i) {
        if (const uint c = cover[i])
            d[i] = lerp(d[i], s[i], c + (c >> 7));
        if (top[i])
            d[i] = over(top[i], d[i]);
    }
}

// A screen's pattern stretched into place and laid over the picture: the
// pixels wholly inside the screen and away from its rounded corners are
// written here, the painter's transformed fetch being most of a set frame's
// cost. The edge and corner pixels are laid by the top's coverage when a top
// is given and the screen lies within `allowed` (added to *blended), else
// left to the painter in `edges` (device pixels). False when the device or
// transform is not one this can write, and the painter draws it all.
bool laySoft(QPainter &p, const QImage &soft, const QRectF &area, double radius, const QRect &allowed, QRegion *edges,
             QRegion *blended, const ScreenTop *top, bool *opaque)
{
    QImage *picture = writablePicture(p);
    if (allowed.isEmpty() || !picture || p.viewTransformEnabled())
        return false;
    const QTransform t = p.deviceTransform();
    const QRectF d = t.mapRect(area);
    if (d.width() < 1 || d.height() < 1)
        return false;
    const std::array<QRect, 3> inner = innerRects(t, area, radius, allowed & picture->rect());
    QRegion written;
    thread_local std::vector<Part> parts;
    parts.clear();
    for (const QRect &r : inner) {
        if (r.isEmpty())
            continue;
        written += r;
        parts.push_back({r, picture});
    }
    *edges = QRegion(d.toAlignedRect()) - written;
    std::atomic<bool> covered{true};
    const bool opaqueSoft = std::all_of(reinterpret_cast<const QRgb *>(soft.constBits()),
                                        reinterpret_cast<const QRgb *>(soft.constBits()) + soft.width() * soft.height(),
                                        [](QRgb c) { return qAlpha(c) == 255; })
        && soft.bytesPerLine() == soft.width() * qsizetype(sizeof(QRgb));
    const QRect whole = d.toAlignedRect();
    if (top && !top->cover.empty() && top->at == whole.topLeft() && top->picture.size() == whole.size()
        && (allowed & picture->rect()).contains(whole)) {
        const int width = whole.width();
        thread_local std::vector<Part> edgeParts;
        edgeParts.clear();
        for (const QRect &r : *edges)
            edgeParts.push_back({r, picture});
        *blended += *edges;
        *edges = QRegion();
        stretchParts(picture, soft, d, edgeParts, [&](Stretch &stretch, int y, const QRgb *, QRgb *out, int n, int x) {
            const int ty = y - whole.top();
            const int tx = x - whole.left();
            edgeRow(stretch.row(y), top->cover.data() + size_t(ty) * size_t(width) + size_t(tx),
                    reinterpret_cast<const QRgb *>(top->picture.constScanLine(ty)) + tx, out, n);
        });
    }
    stretchParts(picture, soft, d, parts, [&](Stretch &stretch, int y, const QRgb *, QRgb *out, int n, int x) {
        const int ty = top ? y - top->at.y() : -1;
        const bool inTop =
            ty >= 0 && ty < top->text.height() && x >= top->at.x() && x + n <= top->at.x() + top->text.width();
        if (opaqueSoft && inTop && top->gloss[size_t(ty)]) {
            const auto [first, end] = top->spans[size_t(ty)];
            if (std::max(first, x - top->at.x()) >= std::min(end, x + n - top->at.x())) {
                // No text on this row: the gloss goes on with the pattern.
                const Stretch::Mix m = stretch.rows(y);
                mixRowsWhite(m.a, m.b, m.f, top->gloss[size_t(ty)], out, n);
                return;
            }
        }
        if (opaqueSoft) {
            const Stretch::Mix m = stretch.rows(y);
            mixRows(m.a, m.b, m.f, out, n);
        } else if (!overRow(stretch.row(y), out, n)) {
            covered.store(false, std::memory_order_relaxed);
        }
        // The top goes on while the picture's row is still in the cache.
        if (!inTop)
            return;
        const auto [first, end] = top->spans[size_t(ty)];
        const int from = std::max(first, x - top->at.x());
        const int to = std::min(end, x + n - top->at.x());
        if (from < to)
            overRows(reinterpret_cast<const QRgb *>(top->text.constScanLine(ty)) + from,
                     out + (from - (x - top->at.x())), to - from);
        if (top->gloss[size_t(ty)])
            whiteOver(top->gloss[size_t(ty)], out, n);
    });
    *opaque = covered.load();
    return true;
}

// The screen pattern's buffer into the screen, with its top when one is
// given: straight into the picture where that is possible, the painter doing
// the rest under its clip. Returns the device pixels left to the painter;
// *opaque tells whether the pixels written here are all opaque, *blended
// gets the ones laid here over what was under them. The painter draws under
// the screen's clip, set by clip() (setting the clip costs as much as the
// edges themselves, so only when the painter draws).
template <typename Clip>
QRegion placeSoft(QPainter &p, const QImage &soft, const QRectF &area, double radius, const QRect &allowed,
                  const ScreenTop *top, bool *opaque, QRegion *blended, Clip clip)
{
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRegion edges;
    *opaque = false;
    if (!laySoft(p, soft, area, radius, allowed, &edges, blended, top, opaque)) {
        clip();
        p.drawImage(area, soft);
        return QRegion(p.deviceTransform().mapRect(area).toAlignedRect());
    }
    if (!edges.isEmpty()) {
        clip();
        const QTransform world = p.worldTransform();
        p.save();
        p.resetTransform(); // the edges are in device pixels
        p.setClipRegion(edges, Qt::IntersectClip);
        p.setWorldTransform(world);
        p.drawImage(area, soft);
        p.restore();
    }
    return edges;
}

// What lies over a screen's pattern: the headline or the logo, then the gloss.
void paintScreenTop(QPainter &p, const VirtualSet &s, const QRectF &S, bool main)
{
    p.setPen(Qt::NoPen);
    QFont f = p.font();
    f.setWeight(QFont::Bold);
    if (main && !s.headline.isEmpty()) {
        f.setPixelSize(std::max(1, int(S.height() * (s.style == 2 ? 0.2 : 0.14))));
        p.setFont(f);
        const QRectF L(S.left(), S.bottom() - 0.3 * S.height(), S.width(), 0.22 * S.height());
        const QRectF B = L.adjusted(0.05 * S.width(), 0, -0.05 * S.width(), 0);
        QLinearGradient bar(B.left(), 0, B.right(), 0);
        bar.setColorAt(0, QColor(0, 0, 0, 170));
        bar.setColorAt(1, QColor(0, 0, 0, 40));
        p.fillRect(B, bar);
        p.fillRect(QRectF(B.left(), B.top(), 10, B.height()), s.accent);
        p.setPen(Qt::white);
        p.drawText(L.adjusted(0.08 * S.width(), 0, -0.06 * S.width(), 0), Qt::AlignLeft | Qt::AlignVCenter, s.headline);
    } else if (!main && !s.logo.isEmpty()) {
        f.setPixelSize(std::max(1, int(std::min(0.22 * S.width(), 0.12 * S.height()))));
        p.setFont(f);
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(S, Qt::AlignCenter, s.logo);
    }
}

void paintGloss(QPainter &p, const QRectF &S)
{
    QLinearGradient gloss(0, S.top(), 0, S.bottom());
    gloss.setColorAt(0, QColor(255, 255, 255, 26));
    gloss.setColorAt(0.5, QColor(255, 255, 255, 0));
    p.fillRect(S, gloss);
}

double screenRadius(const VirtualSet &s)
{
    return s.style == 2 ? 18 : 6;
}

QImage screenPicture(const VirtualSet &s)
{
    if (s.picture.isEmpty())
        return QImage();
    std::lock_guard<std::mutex> lock(g_pictureMutex);
    return g_screenPictures.value(s.picture);
}

void paintScreenPicture(QPainter &p, const QRectF &S, const QImage &picture)
{
    const QSizeF size = QSizeF(picture.size()).scaled(S.size(), Qt::KeepAspectRatioByExpanding);
    QRectF r(QPointF(), size);
    r.moveCenter(S.center());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(r, picture);
}

ScreenTop screenTop(const VirtualSet &s, const QRectF &S, bool main, const QTransform &device)
{
    ScreenTop top;
    const QRect r = device.mapRect(S).toAlignedRect();
    top.at = r.topLeft();
    top.picture = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
    top.picture.fill(Qt::transparent);
    QPainter q(&top.picture);
    q.setRenderHint(QPainter::Antialiasing);
    q.setTransform(device * QTransform::fromTranslate(-r.left(), -r.top()));
    QPainterPath clip;
    clip.addRoundedRect(S, screenRadius(s), screenRadius(s));
    q.setClipPath(clip);
    paintScreenTop(q, s, S, main);
    top.text = top.picture.copy();
    paintGloss(q, S);
    q.end();
    top.spans.resize(size_t(r.height()));
    for (int y = 0; y < r.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(top.text.constScanLine(y));
        int first = 0;
        int end = r.width();
        while (first < end && !line[first])
            ++first;
        while (end > first && !line[end - 1])
            --end;
        top.spans[size_t(y)] = {first, end};
    }
    // The gloss alone down the middle column, where the corners do not reach.
    QImage column(1, r.height(), QImage::Format_ARGB32_Premultiplied);
    column.fill(Qt::transparent);
    QPainter c(&column);
    c.setRenderHint(QPainter::Antialiasing);
    const int middle = int(std::floor(device.map(S.center()).x()));
    c.setTransform(device * QTransform::fromTranslate(-middle, -r.top()));
    paintGloss(c, S);
    c.end();
    top.gloss.resize(size_t(r.height()));
    for (int y = 0; y < r.height(); ++y)
        top.gloss[size_t(y)] = uchar(qAlpha(column.pixel(0, y)));
    // The coverage of the edge and corner pixels (the rest is written
    // straight): an opaque pattern drawn as the painter draws the screen's.
    QRegion edges(r);
    for (const QRect &inner : innerRects(device, S, screenRadius(s), r))
        edges -= inner;
    edges.translate(-r.topLeft());
    QImage cover(r.size(), QImage::Format_ARGB32_Premultiplied);
    cover.fill(Qt::transparent);
    QPainter m(&cover);
    m.setClipRegion(edges);
    m.setRenderHint(QPainter::Antialiasing);
    m.setRenderHint(QPainter::SmoothPixmapTransform);
    m.setTransform(device * QTransform::fromTranslate(-r.left(), -r.top()));
    m.setClipPath(clip, Qt::IntersectClip);
    QImage white(4, 4, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    m.drawImage(S, white);
    m.end();
    top.cover.assign(size_t(r.width()) * size_t(r.height()), 0);
    for (const QRect &e : edges)
        for (int y = e.top(); y <= e.bottom(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(cover.constScanLine(y));
            for (int x = e.left(); x <= e.right(); ++x)
                top.cover[size_t(y) * size_t(r.width()) + size_t(x)] = uchar(qAlpha(line[x]));
        }
    return top;
}

// What a kept frame hands its drawing: the screens' tops at the painter's
// transform, the static layer under the beams, and the beams' pixels.
struct FrameParts
{
    const QList<ScreenTop> *tops = nullptr;
    const QImage *base = nullptr;
    QRegion beams;
};

// allowed: the device pixels the set may write straight into (empty: none).
// frame: what a kept frame hands over, or null to draw everything here.
// Returns the device pixels of the screens; *beams the beams' (when drawn).
QRegion paintMoving(QPainter &p, const VirtualSet &s, qint64 timeMs, const QRect &allowed, const FrameParts *frame,
                    QRegion *beams = nullptr)
{
    const double t = timeMs / 1000.0;
    const double R = screenRadius(s);
    const QList<QRectF> screens = s.screenRects();
    const QImage picture = screenPicture(s);
    const QTransform device = p.deviceTransform();
    const QList<ScreenTop> *tops = frame ? frame->tops : nullptr;
    QRegion changed; // what the next frame must take from the static layer
    QRegion drawn;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRectF S = screens[i];
        const bool main = i == 0;
        const QRect whole = device.mapRect(S).toAlignedRect();
        drawn += whole;
        p.save();
        bool clipped = false;
        const auto clip = [&p, &clipped, &S, R] {
            if (clipped)
                return;
            QPainterPath path;
            path.addRoundedRect(S, R, R);
            p.setClipPath(path, Qt::IntersectClip);
            clipped = true;
        };
        p.setPen(Qt::NoPen);
        const bool pattern = !main || picture.isNull();
        const ScreenTop *top = pattern && tops ? &tops->at(i) : nullptr;
        bool opaque = false;
        QRegion byPainter(whole);
        QRegion blended;
        if (!pattern) {
            clip();
            paintScreenPicture(p, S, picture);
        } else {
            byPainter = placeSoft(p, softPattern(p, s, S, t), S, R, allowed, top, &opaque, &blended, clip);
        }
        changed += opaque ? byPainter | blended : QRegion(whole);
        if (!top) {
            clip();
            if (pattern)
                paintScreenTop(p, s, S, main);
            paintGloss(p, S);
        }
        p.restore();
        if (top && !byPainter.isEmpty()) {
            p.save();
            p.resetTransform();
            p.setClipRegion(byPainter, Qt::IntersectClip);
            p.drawImage(top->at, top->picture);
            p.restore();
        }
    }
    if (!s.beams)
        return changed;
    const QRectF area(0, 0, VirtualSet::kWidth, VirtualSet::kHeight);
    const QImage &soft = softBeams(p, s, t);
    const QRegion region = frame ? frame->beams : beamRegion(device, t);
    if (blendSoft(p, soft, area, allowed, region, frame ? frame->base : nullptr, drawn)) {
        if (beams)
            *beams = region;
        return changed;
    }
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(area, soft);
    p.restore();
    if (beams)
        *beams = QRegion(device.mapRect(area).toAlignedRect());
    return changed;
}

void scaleToShot(QPainter &p, const VirtualSet &s, double width, double height)
{
    const QRectF c = s.shotRect(s.shot);
    p.scale(width / (c.width() * VirtualSet::kWidth), height / (c.height() * VirtualSet::kHeight));
    p.translate(-c.x() * VirtualSet::kWidth, -c.y() * VirtualSet::kHeight);
}

QString staticKey(const VirtualSet &s, const QSize &size)
{
    return s.toJson() + QStringLiteral("|%1x%2").arg(size.width()).arg(size.height());
}

QImage staticLayer(const VirtualSet &s, const QSize &size, const QString &key, QRect *content = nullptr)
{
    {
        std::lock_guard<std::mutex> lock(g_staticMutex);
        const auto it = g_staticPictures.constFind(key);
        if (it != g_staticPictures.constEnd()) {
            if (content)
                *content = it->content;
            return it->picture;
        }
    }
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        scaleToShot(p, s, size.width(), size.height());
        if (s.layer == 1)
            paintDesk(p, s);
        else
            paintBackground(p, s);
    }
    QRect rows = picture.rect();
    if (s.layer != 1) { // the wall and the floor cover everything: copied, not blended
        picture = picture.convertToFormat(QImage::Format_RGB32);
    } else { // the desk is laid only over the rows it covers
        const auto empty = [&picture](int y) {
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            return std::all_of(line, line + picture.width(), [](QRgb c) { return c == 0; });
        };
        int top = 0;
        int bottom = picture.height() - 1;
        while (top <= bottom && empty(top))
            ++top;
        while (bottom >= top && empty(bottom))
            --bottom;
        rows = QRect(0, top, picture.width(), bottom - top + 1);
    }
    g_staticRenders.fetch_add(1, std::memory_order_relaxed);
    if (content)
        *content = rows;
    std::lock_guard<std::mutex> lock(g_staticMutex);
    if (g_staticPictures.size() > VirtualSet::kMaxStaticPictures)
        g_staticPictures.clear();
    g_staticPictures.insert(key, {picture, rows});
    return picture;
}

QImage staticLayer(const VirtualSet &s, const QSize &size)
{
    return staticLayer(s, size, staticKey(s, size));
}

// The last frames of sets drawn on this thread: the picture, the static layer
// it started from, the rectangles the moving parts changed and the screens'
// tops.
struct SetFrame
{
    QString key;
    QImage picture;
    QImage base;
    QRegion screens;
    QRegion beams;
    QList<ScreenTop> tops;
};

constexpr int kFramesPerThread = 3;

SetFrame &setFrame(const QString &key)
{
    thread_local std::vector<SetFrame> frames; // the latest last
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        if (it->key == key) {
            std::rotate(it, it + 1, frames.end());
            return frames.back();
        }
    }
    if (frames.size() >= size_t(kFramesPerThread))
        frames.erase(frames.begin());
    frames.push_back(SetFrame{key, {}, {}, {}, {}, {}});
    return frames.back();
}

void restore(QImage &picture, const QImage &base, const QRegion &rects)
{
    const Lines out(picture);
    const Lines in(base);
    for (const QRect &r : rects) {
        const QRect c = r & picture.rect();
        if (c.isEmpty())
            continue;
        const size_t bytes = size_t(c.width()) * sizeof(QRgb);
        for (int y = c.top(); y <= c.bottom(); ++y)
            std::memcpy(out(y) + c.left(), in(y) + c.left(), bytes);
    }
}

// A moving layer drawn straight into the caller's picture when the set lies
// at its origin, unclipped and opaque over it: the static layer is copied once
// where nothing moving writes every pixel anyway (the beams outside the screens
// are blended from the static layer itself), then the moving parts are drawn
// as a kept frame would draw them. False when the painter is not one this can
// write, and nothing was drawn.
bool paintInPlace(QPainter &painter, const VirtualSet &s, const QSize &size, qint64 timeMs, const QRect &allowed)
{
    QImage *picture = writablePicture(painter);
    const QRect rect(QPoint(), size);
    if (!picture || allowed != rect || !picture->rect().contains(rect) || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.viewTransformEnabled())
        return false;
    const QString key = staticKey(s, size);
    const QImage base = staticLayer(s, size, key);
    painter.save();
    scaleToShot(painter, s, size.width(), size.height());
    painter.setRenderHint(QPainter::Antialiasing);
    const QTransform device = painter.deviceTransform();
    const QList<QRectF> screens = s.screenRects();
    SetFrame &f = setFrame(key);
    if (PictureMark::of(f.base) != PictureMark::of(base) || f.tops.size() != screens.size()) {
        f = SetFrame{key, {}, base, {}, {}, {}}; // a kept frame of another base starts again
        for (qsizetype i = 0; i < screens.size(); ++i)
            f.tops.append(screenTop(s, screens[i], i == 0, device));
    }
    FrameParts parts;
    parts.tops = &f.tops;
    parts.base = &base;
    parts.beams = s.beams ? beamRegion(device, timeMs / 1000.0) & rect : QRegion();
    // A screen's pattern is opaque: the pixels it writes straight need nothing
    // under them.
    const bool pictured = !screenPicture(s).isNull();
    QRegion whole;
    QRegion written;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        whole += device.mapRect(screens[i]).toAlignedRect();
        if (i > 0 || !pictured)
            for (const QRect &r : innerRects(device, screens[i], screenRadius(s), rect))
                if (!r.isEmpty())
                    written += r;
    }
    restore(*picture, base, QRegion(rect) - (parts.beams - whole) - written);
    paintMoving(painter, s, timeMs, rect, &parts);
    painter.restore();
    return true;
}

VirtualSet presetWith(int style, const QString &studio)
{
    VirtualSet set;
    set.studio = studio;
    set.style = std::clamp(style, 0, 4);
    const Preset &p = kPresets[set.style];
    set.logo = QStringLiteral("TV 1");
    set.headline = QCoreApplication::translate("VirtualSet", p.headline);
    set.wall = p.wall;
    set.accent = p.accent;
    set.px = p.px;
    set.ptop = p.ptop;
    set.psize = p.psize;
    return set;
}

} // namespace

VirtualSet VirtualSet::fromJson(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.isEmpty())
        return defaultSet();
    VirtualSet s;
    s.studio = o.value(QLatin1String("studio")).toString();
    s.logo = o.value(QLatin1String("logo")).toString();
    s.headline = o.value(QLatin1String("headline")).toString();
    s.picture = o.value(QLatin1String("picture")).toString();
    s.style = std::clamp(o.value(QLatin1String("style")).toInt(0), 0, 4);
    s.wall = std::clamp(o.value(QLatin1String("wall")).toInt(0), 0, 3);
    s.light = std::clamp(o.value(QLatin1String("light")).toInt(100), 40, 140);
    s.layer = o.value(QLatin1String("layer")).toInt(0) == 1 ? 1 : 0;
    s.shot = std::clamp(o.value(QLatin1String("shot")).toInt(0), 0, 3);
    const QColor accent = QColor::fromString(o.value(QLatin1String("accent")).toString());
    if (accent.isValid())
        s.accent = accent;
    s.beams = o.value(QLatin1String("beams")).toBool(true);
    s.px = limited(o.value(QLatin1String("px")).toDouble(0.5), 0, 1);
    s.ptop = limited(o.value(QLatin1String("ptop")).toDouble(0.12), -0.3, 0.8);
    s.psize = limited(o.value(QLatin1String("psize")).toDouble(0.88), 0.3, 1.2);
    return s;
}

QString VirtualSet::toJson() const
{
    const QJsonObject o{{QStringLiteral("studio"), studio},   {QStringLiteral("style"), style},
                        {QStringLiteral("wall"), wall},       {QStringLiteral("accent"), accent.name(QColor::HexRgb)},
                        {QStringLiteral("light"), light},     {QStringLiteral("beams"), beams},
                        {QStringLiteral("logo"), logo},       {QStringLiteral("headline"), headline},
                        {QStringLiteral("picture"), picture}, {QStringLiteral("px"), px},
                        {QStringLiteral("ptop"), ptop},       {QStringLiteral("psize"), psize},
                        {QStringLiteral("layer"), layer},     {QStringLiteral("shot"), shot}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

const VirtualSet &VirtualSet::defaultSet()
{
    static const VirtualSet set = presetWith(0, QStringLiteral("default"));
    return set;
}

VirtualSet VirtualSet::preset(int style)
{
    return presetWith(style, QUuid::createUuid().toString(QUuid::WithoutBraces));
}

std::shared_ptr<const VirtualSet> VirtualSet::cached(const QString &text)
{
    std::lock_guard<std::mutex> lock(g_parsedMutex);
    const auto it = g_parsed.constFind(text);
    if (it != g_parsed.constEnd())
        return *it;
    if (g_parsed.size() >= kMaxParsedSets)
        g_parsed.clear();
    auto set = std::make_shared<const VirtualSet>(fromJson(text));
    g_parsed.insert(text, set);
    return set;
}

QString VirtualSet::styleName(int style)
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("VirtualSet", "News desk"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Weather wall"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Talk show"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Interview desk"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Open studio")};
    return QCoreApplication::translate("VirtualSet", names[std::clamp(style, 0, 4)]);
}

QString VirtualSet::wallName(int wall)
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("VirtualSet", "Night"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Deep blue"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Warm wood"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Light")};
    return QCoreApplication::translate("VirtualSet", names[std::clamp(wall, 0, 3)]);
}

QString VirtualSet::shotName(int shot)
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("VirtualSet", "Wide"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Medium"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Close-up"),
                                        QT_TRANSLATE_NOOP("VirtualSet", "Angle")};
    return QCoreApplication::translate("VirtualSet", names[std::clamp(shot, 0, 3)]);
}

VirtualSet VirtualSet::forLayer(int newLayer, int newShot) const
{
    VirtualSet s = *this;
    s.layer = newLayer;
    s.shot = newShot;
    return s;
}

QRectF VirtualSet::shotRect(int which) const
{
    const double a = psize * 0.18 + ptop;
    double x = 0, y = 0, size = 1;
    switch (which) {
    case 1:
        x = px - 0.31;
        y = a - 0.2;
        size = 0.62;
        break;
    case 2:
        x = px - 0.19;
        y = a - 0.13;
        size = 0.38;
        break;
    case 3:
        x = px < 0.5 ? px - 0.222 : px - 0.518;
        y = a - 0.22;
        size = 0.74;
        break;
    default:
        return {0, 0, 1, 1};
    }
    return {std::clamp(x, 0.0, 1 - size), std::clamp(y, 0.0, 1 - size), size, size};
}

QRectF VirtualSet::presenterRect(int which) const
{
    const QRectF box(px - psize / 2, ptop, psize, psize);
    const QRectF c = shotRect(which);
    return {(box.x() - c.x()) / c.width(), (box.y() - c.y()) / c.height(), box.width() / c.width(),
            box.height() / c.height()};
}

QList<QRectF> VirtualSet::screenRects() const
{
    switch (style) {
    case 0:
        return {{384, 108, 1152, 518.4}, {48, 172.8, 249.6, 388.8}, {1622.4, 172.8, 249.6, 388.8}};
    case 1:
        return {{806.4, 97.2, 1036.8, 604.8}};
    case 2:
        return {{672, 75.6, 576, 270}, {96, 151.2, 326.4, 518.4}, {1497.6, 151.2, 326.4, 518.4}};
    case 3:
        return {{1075.2, 129.6, 729.6, 432}};
    default:
        return {{115.2, 237.6, 422.4, 280.8}};
    }
}

QColor VirtualSet::wallColor(int shade) const
{
    const QColor c = kPalette[std::clamp(wall, 0, 3)][std::clamp(shade, 0, 3)];
    if (light < 100)
        return mix(Qt::black, c, light / 100.0);
    if (light > 100)
        return mix(c, Qt::white, (light - 100) / 200.0);
    return c;
}

double VirtualSet::horizon() const
{
    return (style == 1 ? 0.74 : style == 2 ? 0.68 : 0.70) * kHeight;
}

void VirtualSet::paint(QPainter *painter, const QRectF &target, qint64 timeMs) const
{
    if (!painter || target.width() < 2 || target.height() < 2)
        return;
    if (layer == 1 && !hasDesk())
        return;
    // Where the beams may be written without the painter: the target, within
    // a rectangular clip of the caller's.
    QRect allowed;
    const QTransform device = painter->deviceTransform();
    if (device.type() <= QTransform::TxScale) {
        allowed = device.mapRect(target).toAlignedRect();
        if (painter->hasClipping()) {
            const QRegion clip = painter->clipRegion();
            allowed =
                clip.rectCount() == 1 ? allowed & device.mapRect(QRectF(clip.boundingRect())).toAlignedRect() : QRect();
        }
    }
    painter->save();
    painter->setClipRect(target, Qt::IntersectClip);
    const QSize size(qRound(target.width()), qRound(target.height()));
    // Into a picture at whole pixels, the frame this thread keeps is laid in
    // one copy.
    const QPointF at = device.map(target.topLeft());
    if (device.type() <= QTransform::TxTranslate && painter->device()
        && painter->device()->devType() == QInternal::Image && QSizeF(size) == target.size()
        && at == QPointF(std::round(at.x()), std::round(at.y()))) {
        if (layer == 1) {
            QRect rows;
            const QImage desk = staticLayer(*this, size, staticKey(*this, size), &rows);
            if (!rows.isEmpty())
                painter->drawImage(target.topLeft() + QPointF(rows.topLeft()), desk, rows);
        } else if (at != QPointF() || !paintInPlace(*painter, *this, size, timeMs, allowed)) {
            painter->drawImage(target.topLeft(), frame(size, timeMs));
        }
        painter->restore();
        return;
    }
    painter->drawImage(target.topLeft(), staticLayer(*this, size));
    if (layer == 0) {
        painter->translate(target.topLeft());
        scaleToShot(*painter, *this, target.width(), target.height());
        painter->setRenderHint(QPainter::Antialiasing);
        paintMoving(*painter, *this, timeMs, allowed, nullptr);
    }
    painter->restore();
}

QImage VirtualSet::frame(const QSize &size, qint64 timeMs) const
{
    if (size.width() < 2 || size.height() < 2 || (layer == 1 && !hasDesk()))
        return QImage();
    const QString key = staticKey(*this, size);
    const QImage base = staticLayer(*this, size, key);
    if (layer == 1)
        return base; // nothing of the desk moves
    SetFrame &f = setFrame(key);
    QPainter p;
    const auto begin = [this, &p, &f, &size] {
        p.begin(&f.picture);
        scaleToShot(p, *this, size.width(), size.height());
        p.setRenderHint(QPainter::Antialiasing);
    };
    FrameParts parts;
    if (f.picture.isNull() || !f.picture.isDetached() || PictureMark::of(f.base) != PictureMark::of(base)) {
        // The caller still holds the last frame, or the set is new here.
        f.picture = base.copy();
        f.base = base;
        f.beams = QRegion();
        f.tops.clear();
        begin();
        const QList<QRectF> screens = screenRects();
        for (qsizetype i = 0; i < screens.size(); ++i)
            f.tops.append(screenTop(*this, screens[i], i == 0, p.deviceTransform()));
    } else {
        begin();
    }
    // Beams are laid over the static layer outside the screens, so only the
    // screens and what the last beams covered and these do not go back.
    parts.tops = &f.tops;
    parts.base = &f.base;
    parts.beams = beams ? beamRegion(p.deviceTransform(), timeMs / 1000.0) & f.picture.rect() : QRegion();
    restore(f.picture, f.base, f.screens | (f.beams - parts.beams));
    QRegion drawnBeams;
    f.screens = paintMoving(p, *this, timeMs, f.picture.rect(), &parts, &drawnBeams);
    f.beams = drawnBeams;
    p.end();
    return f.picture;
}

bool VirtualSet::preloadPicture(const QString &path)
{
    if (path.isEmpty())
        return false;
    {
        std::lock_guard<std::mutex> lock(g_pictureMutex);
        if (g_screenPictures.contains(path))
            return true;
    }
    QImage picture(path);
    if (picture.isNull())
        return false;
    if (std::max(picture.width(), picture.height()) > kMaxPictureSide)
        picture = picture.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::lock_guard<std::mutex> lock(g_pictureMutex);
    if (g_screenPictures.size() >= kMaxScreenPictures)
        g_screenPictures.clear();
    g_screenPictures.insert(path, picture);
    return true;
}

QSize VirtualSet::cachedPictureSize(const QString &path)
{
    std::lock_guard<std::mutex> lock(g_pictureMutex);
    return g_screenPictures.value(path).size();
}

int VirtualSet::staticRenders()
{
    return g_staticRenders.load(std::memory_order_relaxed);
}

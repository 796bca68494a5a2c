/*
 * Simulates strands as chains of points pinned at the root and draws them as polylines. hairSim
 * fetches the clip's cached Hair, locks it, fills in its settings if it has not run yet, advances
 * it and strokes the strands. reset builds the strands from those settings, so they must be set
 * before it runs; step then moves the points and restores the segment lengths. Positions are
 * fractions of the picture until drawing scales them.
 */
#include "editor/effects/vfx/hair.h"

#include "editor/effects/afx.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace editor::afx {

namespace {

constexpr int kPoints = 9;
constexpr double kStep = 1.0 / 30.0;
constexpr int kGrassColour = 5;

float percent(double value)
{
    return float(value / 100.0);
}

} // namespace

void Hair::reset()
{
    strands.clear();
    // More width means more strands: 0.3 gives 180. Seeds move on by 3 per strand, matching the
    // three hashes used for it.
    const int count = int(width * 400 + 60);
    strands.reserve(size_t(std::max(count, 0)));
    uint32_t q = 2;
    for (int s = 0; s < count; ++s, q += 3) {
        HairStrand strand;
        const double rx = (hash01(q - 1) - 0.5) * width + rootX;
        const double arc = (rx - rootX) * 2 / width;
        // Hair roots sit on an arch that rises a quarter of the width at its middle and meets
        // rootY at both ends; grass roots stay on a flat line.
        const double ry = grass ? rootY : rootY - std::sqrt(std::max(1 - arc * arc, 0.0)) * width * 0.25;
        const double h = (hash01(q) * 0.5 + 0.75) * length;
        for (int j = 0; j < kPoints; ++j) {
            const double x = rx + (rx - rootX) * 0.6 * j * 0.125 * h * 3;
            const double y = ry + (grass ? -1 : 1) * h * j * 0.125;
            strand.points.emplace_back(x, y);
        }
        // Equal current and previous points mean the strand starts at rest.
        strand.previous = strand.points;
        strand.stiffness = grass ? 0.9f : hash01(q + 1) * 0.2f + 0.25f;
        strands.push_back(std::move(strand));
    }
}

void Hair::step(int n)
{
    const double T = n / 30.0 * 1.2;
    const double segment = length * 0.125;
    // Positive is down, so hair falls while grass is drawn upright.
    const double fall = grass ? -0.6 : 1.6;
    int k = 0;
    for (HairStrand &s : strands) {
        ++k;
        const double d = valueNoise(float(k * 0.05 + T), 0.5f);
        const double push = (d * 0.8 + 0.6) * wind * 1.4;
        for (int j = 1; j < kPoints; ++j) {
            QPointF &p = s.points[size_t(j)];
            QPointF &before = s.previous[size_t(j)];
            // The speed is implied by the last two positions, with 6 % lost per step. Wind grows
            // towards the tip, and the loop starts at 1 so the root stays pinned.
            const QPointF next = p + (p - before) * 0.94 + QPointF(push * j * 0.125, fall) * (kStep * kStep);
            before = p;
            p = next;
        }
        // Fixing one segment disturbs the next, hence several passes from root to tip. From the
        // second segment on, the point is also drawn towards the straight continuation of the
        // previous one, by 27 % for grass.
        for (int pass = 0; pass < 4; ++pass)
            for (int j = 1; j < kPoints; ++j) {
                QPointF &p = s.points[size_t(j)];
                const QPointF &root = s.points[size_t(j - 1)];
                const QPointF dd = p - root;
                p = root + dd / std::max(std::hypot(dd.x(), dd.y()), 0.000001) * segment;
                if (j >= 2)
                    p += (2 * root - s.points[size_t(j - 2)] - p) * (s.stiffness * 0.3);
            }
    }
}

void hairSim(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const int colour = std::clamp(int(std::lround(v[5])), 0, kGrassColour);
    const auto hair = cachedSim<Hair>(ctx);
    const std::lock_guard<QMutex> locked(hair->mutex);
    if (hair->frame < 0) {
        hair->rootX = percent(v[0]) + 0.5f;
        hair->rootY = percent(v[1]) + 0.5f;
        hair->width = percent(v[2]);
        hair->length = percent(v[3]);
        hair->wind = percent(v[4]);
        hair->grass = colour == kGrassColour;
    }
    hair->advanceTo(ctx.t);

    static const QColor colours[] = {QColor(70, 45, 30),  QColor(25, 22, 22),    QColor(220, 185, 120),
                                     QColor(170, 70, 35), QColor(185, 185, 190), QColor(70, 150, 60)};
    const double W = picture.width(), H = picture.height();
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    uint32_t k = 0;
    for (const HairStrand &s : hair->strands) {
        ++k;
        QPainterPath path(QPointF(s.points[0].x() * W, s.points[0].y() * H));
        for (size_t j = 1; j < s.points.size(); ++j)
            path.lineTo(s.points[j].x() * W, s.points[j].y() * H);
        // The factor starts at 85, and values below 100 darken. Its seed is the strand's number,
        // so the shade holds from frame to frame.
        const QColor shade = colours[colour].lighter(int(hash01(11 * k) * 40 + 85));
        p.setPen(QPen(shade, std::max(1.4 * ctx.scale, 0.7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    }
}

} // namespace editor::afx

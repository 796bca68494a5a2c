/*
 * Moves a crowd in fixed steps of a thirtieth of a second and paints it over the picture as simple
 * line figures. crowdSim fetches the cached Crowd, locks it, fills in its settings while it has
 * not started, and brings it to the current time before drawing. reset scatters the people by
 * hashes and step moves them in place, so later people react to the new positions of earlier ones.
 * Places are fractions of the picture and become pixels only while painting.
 */
#include "editor/effects/vfx/crowd.h"

#include "editor/effects/afx.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace editor::afx {

namespace {

// The order matters: behaviourOf casts the stored setting straight to this type.
enum class Behaviour { Wander, LeftToRight, Gather, RunFromMiddle };
enum class Clothes { Mixed, Dark, Bright };

constexpr float kStep = 1.f / 30.f;
// People closer than this (depth counting double) push apart.
constexpr float kApart = 0.03f;

float percent(double value)
{
    return float(value / 100.0);
}

Behaviour behaviourOf(int value)
{
    return value >= 1 && value <= 3 ? Behaviour(value) : Behaviour::Wander;
}

} // namespace

void Crowd::reset()
{
    agents.clear();
    agents.reserve(size_t(std::max(count, 0)));
    uint32_t a = 2;
    // Five hash inputs per person, a - 1 to a + 3, with none shared: person 0 uses 1 to 5, person
    // 1 uses 6 to 10.
    for (int i = 0; i < count; ++i, a += 5) {
        CrowdAgent agent;
        agent.x = hash01(a - 1);
        agent.y = hash01(a);
        agent.phase = hash01(a + 1) * 6;
        agent.targetX = hash01(a + 2);
        agent.targetY = hash01(a + 3);
        agent.index = i;
        agents.push_back(agent);
    }
}

void Crowd::step(int n)
{
    // The speed limit, in picture widths per second: speed 0.4 gives 0.132, and speed 0 still
    // leaves 0.06.
    const float b = speed * 0.18f + 0.06f;
    const Behaviour how = behaviourOf(behaviour);
    for (size_t i = 0; i < agents.size(); ++i) {
        CrowdAgent &g = agents[i];
        float ax = 0, ay = 0;
        switch (how) {
        case Behaviour::LeftToRight:
            ax = b - g.vx, ay = -g.vy * 0.5f;
            break;
        case Behaviour::Gather:
            ax = (0.5f - g.x) * 0.6f, ay = (0.5f - g.y) * 0.6f;
            break;
        case Behaviour::RunFromMiddle: {
            const float dx = g.x - 0.5f, dy = g.y - 0.5f, d = std::sqrt(dx * dx + dy * dy) + 0.01f;
            ax = dx / d * b * 3, ay = dy / d * b * 3;
            break;
        }
        case Behaviour::Wander:
            // A new target every 120 steps, staggered by 7 steps a person so they don't all turn
            // at once: person 0 picks at step 120, person 1 at step 113.
            if ((int64_t(n) + 7 * int64_t(i)) % 120 == 0) {
                g.targetX = hash01(uint32_t(31 * n + int(i)));
                g.targetY = hash01(uint32_t(17 * n + int(i)));
            }
            ax = (g.targetX - g.x) * 0.5f, ay = (g.targetY - g.y) * 0.5f;
            break;
        }
        for (size_t j = 0; j < agents.size(); ++j) {
            if (j == i)
                continue;
            const float dx = g.x - agents[j].x, dy = (g.y - agents[j].y) * 2;
            const float d2 = dx * dx + dy * dy;
            // The lower bound keeps d from being 0 in the divisions below, so two people on the
            // same spot don't push. The push grows as they close in: 0.02 apart sideways adds 0.01
            // * 20 = 0.2.
            if (d2 > 0.00000001f && d2 < kApart * kApart) {
                const float d = std::sqrt(d2);
                ax += dx / d * (kApart - d) * 20;
                ay += dy / d * (kApart - d) * 10;
            }
        }
        g.vx += ax * kStep * 3;
        g.vy += ay * kStep * 3;
        const float s = std::sqrt(g.vx * g.vx + g.vy * g.vy);
        if (s > b)
            g.vx *= b / s, g.vy *= b / s;
        g.x += g.vx / 30;
        g.y += g.vy / 30;
        g.phase += s * 4;
        // Wrap before the clamp, which would otherwise hold x at 1.05 and stop anyone from
        // re-entering on the left. 1.06 becomes -0.04.
        if (how == Behaviour::LeftToRight && g.x > 1.05f)
            g.x -= 1.1f;
        g.x = std::clamp(g.x, -0.05f, 1.05f);
        g.y = std::clamp(g.y, 0.f, 1.f);
    }
}

void crowdSim(Ctx &ctx)
{
    QImage &picture = *ctx.img;
    const auto &v = ctx.tool->v;
    const auto crowd = cachedSim<Crowd>(ctx);
    // Held to the end of the function, because order points into the agents.
    const std::lock_guard<QMutex> locked(crowd->mutex);
    // These three settings are read only before the first step; the ones further down are read on
    // every call.
    if (crowd->frame < 0) {
        crowd->count = std::clamp(int(std::lround(v[0])), 1, 300);
        crowd->behaviour = int(std::lround(v[1]));
        crowd->speed = percent(v[2]);
    }
    crowd->advanceTo(ctx.t);

    const double W = picture.width(), H = picture.height();
    const double G = percent(v[3]), S = percent(v[4]) * H * 0.35;
    const int clothesValue = int(std::lround(v[5]));
    const Clothes clothes = clothesValue == 1 ? Clothes::Dark : clothesValue == 2 ? Clothes::Bright : Clothes::Mixed;
    std::vector<const CrowdAgent *> order;
    order.reserve(crowd->agents.size());
    for (const CrowdAgent &g : crowd->agents)
        order.push_back(&g);
    // Far people first, so nearer ones cover them. Sorting pointers leaves the agents in index
    // order, which step's staggering uses.
    std::stable_sort(order.begin(), order.end(), [](const CrowdAgent *a, const CrowdAgent *b) { return a->y < b->y; });

    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const auto pen = [](const QColor &c, double width) {
        return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::BevelJoin);
    };
    for (const CrowdAgent *g : order) {
        const uint32_t index = uint32_t(g->index);
        const float hue = hash01(3 * index);
        const QColor colour = clothes == Clothes::Dark ? QColor::fromHsvF(hue, 0.3f, 0.3f)
            : clothes == Clothes::Bright               ? QColor::fromHsvF(hue, 0.85f, 0.95f)
                                                       : QColor::fromHsvF(hue, 0.55f, hash01(7 * index) * 0.5f + 0.4f);
        const double o = (g->y * 0.65 + 0.35) * S;
        const double w = std::max(o * 0.09, 1.0);
        const double swing = std::sin(0.35 * std::sin(double(g->phase)));
        // The feet: depth 0 stands on the ground line, depth 1 at 0.98 of the height. With G = 0.5
        // and H = 1000, depth 0.5 gives 740.
        const double F = ((0.98 - G) * g->y + G) * H;
        const double hip = F - o * 0.48, shoulder = hip - o * 0.36;
        const double X = g->x * W;
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(QColor(40, 40, 50), w));
        p.drawLine(QPointF(X, hip), QPointF(X + swing * o * 0.3, F));
        p.drawLine(QPointF(X, hip), QPointF(X - swing * o * 0.3, F));
        p.setPen(pen(colour, w * 1.9));
        p.drawLine(QPointF(X, hip), QPointF(X, shoulder));
        p.setPen(pen(colour.darker(120), w));
        // Arms take the opposite sign of swing to the legs drawn in the same order.
        p.drawLine(QPointF(X, shoulder + o * 0.04), QPointF(X - swing * o * 0.22, shoulder + o * 0.3));
        p.drawLine(QPointF(X, shoulder + o * 0.04), QPointF(X + swing * o * 0.22, shoulder + o * 0.3));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromHsvF(0.07f, 0.35f, hash01(13 * index) * 0.45f + 0.45f));
        p.drawEllipse(QPointF(X, shoulder - o * 0.1), o * 0.09, o * 0.1);
    }
}

} // namespace editor::afx

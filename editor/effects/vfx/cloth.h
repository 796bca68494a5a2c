#pragma once

// The cloth simulation: the clip's picture as a sheet held at an edge and
// blown by the wind.

#include "editor/effects/vfx/simulation.h"

#include <QImage>
#include <QPointF>

#include <vector>

class QPainter;

namespace editor::afx {

struct ClothParticle
{
    float x = 0, y = 0, z = 0;
    float px = 0, py = 0, pz = 0; // the previous position
    bool pinned = false;
};

// A 24 x 14 sheet: x 0..1 across, y 0..height down, z towards the viewer.
struct Cloth : Sim
{
    static constexpr int kColumns = 24;
    static constexpr int kRows = 14;

    void reset() override;
    void step(int n) override;

    std::vector<ClothParticle> particles;
    float height = 0.5625f;
    float wind = 0.5f;
    float gusts = 0.4f;
    float stiffness = 0.6f;
    float gravity = 0.4f;
    int heldAt = 0; // 0 left edge, 1 top edge, 2 top corners
};

// Paints the source triangle of the texture onto the destination triangle,
// darkened by black of alpha shade.
void drawTexturedTriangle(QPainter &painter, const QImage &texture, const QPointF source[3],
                          const QPointF destination[3], int shade);

void clothSim(Ctx &ctx);

} // namespace editor::afx

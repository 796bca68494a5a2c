#pragma once

// The hair simulation: strands of hair or grass that hang, swing and blow.

#include "editor/effects/vfx/simulation.h"

#include <QPointF>

#include <vector>

namespace editor::afx {

struct HairStrand
{
    std::vector<QPointF> points; // 9, the root first; fractions of the picture
    std::vector<QPointF> previous;
    float stiffness = 0;
};

struct Hair : Sim
{
    void reset() override;
    void step(int n) override;

    std::vector<HairStrand> strands;
    float rootX = 0.5f;
    float rootY = 0.3f;
    float width = 0.3f;
    float length = 0.2f;
    float wind = 0.3f;
    bool grass = false;
};

void hairSim(Ctx &ctx);

} // namespace editor::afx

#pragma once

// The crowd simulation: small people who walk and keep out of each other's way.

#include "editor/effects/vfx/simulation.h"

#include <vector>

namespace editor::afx {

struct CrowdAgent
{
    float x = 0, y = 0;   // across the picture; depth from the ground line (0) to the front (1)
    float vx = 0, vy = 0; // per second
    float phase = 0;
    float targetX = 0, targetY = 0;
    int index = 0;
};

struct Crowd : Sim
{
    void reset() override;
    void step(int n) override;

    std::vector<CrowdAgent> agents;
    int count = 60;
    int behaviour = 0; // 0 wander, 1 walk left to right, 2 gather, 3 run from the middle
    float speed = 0.4f;
};

void crowdSim(Ctx &ctx);

} // namespace editor::afx

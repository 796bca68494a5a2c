#pragma once

// The grid fluid under the fluid, smoke, fire and explosion tools: stable
// fluids on 112 x 63 cells with three dye channels and heat.

#include "editor/effects/vfx/simulation.h"

#include <QImage>

#include <array>
#include <functional>
#include <vector>

namespace editor::afx {

struct Fluid : Sim
{
    static constexpr int kColumns = 112;
    static constexpr int kRows = 63;
    static constexpr int kCells = kColumns * kRows;

    Fluid();
    void reset() override;
    void step(int n) override;

    // A Gaussian blob of dye, heat and motion at grid point (cx, cy).
    void splat(float cx, float cy, float radius, const std::array<float, 3> &colour, float amount, float heatAmount,
               float du, float dv);
    void addSwirl();
    void project();
    void advect(std::vector<float> &field, float keep);

    std::vector<float> u, v;
    std::array<std::vector<float>, 3> dye;
    std::vector<float> heat;
    std::vector<float> target, pressure, nextPressure, divergence, curl;
    std::function<void(Fluid &, int)> emitter;
    float buoyancy = 0;
    float heatKeep = 0.97f;
    float dyeKeep = 0.995f;
    float swirl = 0.3f;
    float wind = 0;
};

// The fluid as a 112 x 63 premultiplied picture; fire colours it by heat.
QImage renderFluid(const Fluid &fluid, bool fire, float density);
// That picture stretched and softened over the context's picture.
void drawFluid(Ctx &ctx, const Fluid &fluid, bool fire, float density);

void fluidSim(Ctx &ctx);
void smokeSim(Ctx &ctx);
void fireSim(Ctx &ctx);
void explosionSim(Ctx &ctx);

} // namespace editor::afx

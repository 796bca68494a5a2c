/*
 * Simulates smoke, liquid and fire on a coarse grid and paints them over the picture. A tool
 * function reads its settings; fluidAt then fetches the clip's cached Fluid, locks it, configures
 * it if it has not run yet and advances it to the wanted time. A step lets the emitter add dye,
 * heat and motion, applies forces, removes most of the divergence and carries the fields along the
 * flow. renderFluid turns the result into a small image that drawFluid stretches over the picture.
 * Rows count downwards, so a negative v is upward motion.
 */
#include "editor/effects/vfx/fluid.h"

#include "editor/effects/afx.h"
#include "editor/effects/vfx/bandpainter.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace editor::afx {

namespace {

constexpr int C = Fluid::kColumns, R = Fluid::kRows;
constexpr int kJacobiSweeps = 24;
constexpr double kTau = 6.28318530717958647692;
// The blast's height: 72 % of the grid's rows and of the picture.
constexpr float kBlastRow = 45.36f;
constexpr double kBlastHeight = 0.72;

// Clamping lets the stencils below ask for neighbours outside the grid: at(-1, r) is the border
// cell at(0, r) itself, so the difference across an edge uses the edge value twice.
inline int at(int c, int r)
{
    return std::clamp(c, 0, C - 1) + std::clamp(r, 0, R - 1) * C;
}

float sample(const std::vector<float> &f, float x, float y)
{
    // The limits sit just under the last column and row, so i0 is at most 110 and j0 at most 61,
    // and the second tap still lands on a real cell with a fraction below 1.
    x = std::clamp(x, 0.f, 110.999f);
    y = std::clamp(y, 0.f, 61.999f);
    const int i0 = int(x), j0 = int(y);
    const float fx = x - float(i0), fy = y - float(j0);
    const float top = f[size_t(at(i0, j0))] + (f[size_t(at(i0 + 1, j0))] - f[size_t(at(i0, j0))]) * fx;
    const float bottom = f[size_t(at(i0, j0 + 1))] + (f[size_t(at(i0 + 1, j0 + 1))] - f[size_t(at(i0, j0 + 1))]) * fx;
    return top + (bottom - top) * fy;
}

float percent(double value)
{
    return float(value / 100.0);
}
float gridX(float p)
{
    // Settings are offsets from the centre: -0.5 gives column 0, 0 gives 55.5 and 0.5 gives column
    // 111.
    return (p + 0.5f) * 111.f;
}
int choice(double value, int last)
{
    // Rounds and clamps so that the result can index a colour table directly.
    return std::clamp(int(std::lround(value)), 0, last);
}

std::array<float, 3> hueColour(double hue, float s, float value)
{
    float r, g, b;
    hsvToRgb(float(hue), s, value, r, g, b);
    return {r, g, b};
}

// The clip's fluid, held under its lock until drawn.
struct HeldFluid
{
    std::shared_ptr<Fluid> sim;
    // Declared after sim so that it is destroyed first: the mutex lives inside the Fluid and must
    // be unlocked before the pointer to it is dropped.
    std::unique_lock<QMutex> lock;
    const Fluid &operator*() const { return *sim; }
};

// The common skeleton: the clip's fluid, configured once, brought to the time.
template <typename Configure>
HeldFluid fluidAt(const Ctx &ctx, double seconds, Configure configure)
{
    HeldFluid held{cachedSim<Fluid>(ctx), {}};
    held.lock = std::unique_lock<QMutex>(held.sim->mutex);
    // A negative frame marks a fluid that has not run. Settings and emitter must be in place
    // before advanceTo steps it, and they are left alone once it has frames, so one run keeps one
    // set of values.
    if (held.sim->frame < 0)
        configure(*held.sim);
    held.sim->advanceTo(seconds);
    return held;
}

void fireSource(Fluid &f, int n, float width, float x0, float heat, float turbulence)
{
    const float t = float(n) / 30.f;
    // One flame tongue per two columns of width, with at least two. A width of 10 gives 5 tongues,
    // centred 4 and 2 columns left of x0, on it, and 2 and 4 right, before the noise shifts them.
    const int tongues = std::max(int(width * 0.5f), 2);
    for (int i = 0; i < tongues; ++i) {
        const float a = valueNoise(t * 4 + float(i), 1.7f);
        const float b = valueNoise(float(i) * 3.1f + t * 6, 0.3f);
        const float c = valueNoise(t * 5, float(i));
        const float cx = x0 - width * 0.5f + (float(i) + 0.5f) * width / float(tongues) + (a - 0.5f) * 2;
        // The blob is centred on row 60 and reaches past the floor; rows 63 to 65 are dropped by
        // the bounds test. The weight falls to about 0.37 two cells from the centre.
        for (int row = 55; row <= 65; ++row)
            for (int col = int(cx) - 5; col <= int(cx) + 5; ++col) {
                if (row < 0 || row >= R || col < 0 || col >= C)
                    continue;
                const float w =
                    std::exp(-(float((row - 60) * (row - 60)) + (float(col) - cx) * (float(col) - cx)) * 0.25f);
                const size_t k = size_t(col + row * C);
                f.dye[0][k] += w * 0.006f;
                f.dye[1][k] += w * 0.0057f;
                f.dye[2][k] += w * 0.0054f;
                f.heat[k] += (heat + 0.4f) * (b * 0.8f + 0.6f) * 0.22f * w;
                f.u[k] += (c - 0.5f) * turbulence * w;
                f.v[k] -= w * 0.4f;
            }
    }
}

} // namespace

Fluid::Fluid()
{
    reset();
}

void Fluid::reset()
{
    // Clears the fields but keeps the settings and the emitter, so a run can start again
    // unchanged. It also gives the fields their full size, which the unchecked indexing elsewhere
    // relies on.
    for (std::vector<float> *field :
         {&u, &v, &dye[0], &dye[1], &dye[2], &heat, &target, &pressure, &nextPressure, &divergence, &curl})
        field->assign(size_t(kCells), 0.f);
}

void Fluid::step(int n)
{
    if (emitter)
        emitter(*this, n);
    // Heat lifts the fluid, wind pushes it sideways and damping takes 0.5 % per step. Taken alone,
    // a steady wind would settle at 199 times its value, so the clamp to 4 cells per step is what
    // bounds strong settings.
    for (size_t k = 0; k < size_t(kCells); ++k) {
        v[k] -= heat[k] * buoyancy;
        u[k] = (u[k] + wind) * 0.995f;
        v[k] *= 0.995f;
        u[k] = std::clamp(u[k], -4.f, 4.f);
        v[k] = std::clamp(v[k], -4.f, 4.f);
    }
    addSwirl();
    project();
    // Both components are traced through the old velocity, so copies are needed: writing into u
    // and v directly would mix moved and unmoved cells.
    const std::vector<float> pu = u, pv = v;
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            const size_t k = size_t(c + r * C);
            const float x = float(c) - pu[k], y = float(r) - pv[k];
            u[k] = sample(pu, x, y);
            v[k] = sample(pv, x, y);
        }
    // Moving the velocity through itself brings divergence back, so it is projected again before
    // dye and heat follow it. Otherwise they would bunch up or thin out more.
    project();
    for (std::vector<float> &channel : dye)
        advect(channel, dyeKeep);
    advect(heat, heatKeep);
}

void Fluid::splat(float cx, float cy, float radius, const std::array<float, 3> &colour, float amount, float heatAmount,
                  float du, float dv)
{
    // The square reaches about two radii out, where the weight is down to roughly e^-4, or 0.018;
    // a radius of 3 gives 7 cells. The radius must be above 0 because the weight divides by its
    // square. Values are added, so overlapping blobs build up.
    const int reach = 1 + int(2 * radius);
    const int r0 = int(cy), c0 = int(cx);
    for (int row = r0 - reach; row <= r0 + reach; ++row)
        for (int col = c0 - reach; col <= c0 + reach; ++col) {
            if (row < 0 || row >= R || col < 0 || col >= C)
                continue;
            const float dy = float(row) - cy, dx = float(col) - cx;
            const float w = std::exp(-(dy * dy + dx * dx) / (radius * radius));
            const size_t k = size_t(col + row * C);
            for (int j = 0; j < 3; ++j)
                dye[size_t(j)][k] += amount * colour[size_t(j)] * w;
            heat[k] += heatAmount * w;
            u[k] += du * w;
            v[k] += dv * w;
        }
}

// Strengthens the small whirls that the coarse grid smooths away, by pushing the flow around spots
// where the curl is strongest. The curl is worked out for the whole interior first, because the
// second loop changes the velocities it comes from.
void Fluid::addSwirl()
{
    if (swirl <= 0)
        return;
    for (int r = 1; r <= 61; ++r)
        for (int c = 1; c <= 110; ++c)
            curl[size_t(at(c, r))] = ((v[size_t(at(c + 1, r))] - v[size_t(at(c - 1, r))])
                                      - (u[size_t(at(c, r + 1))] - u[size_t(at(c, r - 1))]))
                * 0.5f;
    // Starts one cell further in, so that the neighbours it reads were filled by the loop above.
    // The small term in len prevents a division by zero where the curl is flat.
    for (int r = 2; r <= 60; ++r)
        for (int c = 2; c <= 109; ++c) {
            const float gx = (std::fabs(curl[size_t(at(c + 1, r))]) - std::fabs(curl[size_t(at(c - 1, r))])) * 0.5f;
            const float gy = (std::fabs(curl[size_t(at(c, r + 1))]) - std::fabs(curl[size_t(at(c, r - 1))])) * 0.5f;
            const float len = std::sqrt(gx * gx + gy * gy) + 0.00001f;
            const float w = curl[size_t(at(c, r))];
            u[size_t(at(c, r))] += gy / len * swirl * w;
            v[size_t(at(c, r))] -= gx / len * swirl * w;
        }
}

// Finds a pressure whose slope cancels the divergence and subtracts that slope from the velocity.
// The fixed number of sweeps starts from zero pressure, so the result is approximate. A sweep
// reads one buffer and writes the other, which keeps it independent of the cell order.
void Fluid::project()
{
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            divergence[size_t(at(c, r))] = -0.5f
                * (u[size_t(at(c + 1, r))] - u[size_t(at(c - 1, r))] + v[size_t(at(c, r + 1))]
                   - v[size_t(at(c, r - 1))]);
    std::fill(pressure.begin(), pressure.end(), 0.f);
    for (int sweep = 0; sweep < kJacobiSweeps; ++sweep) {
        for (int r = 0; r < R; ++r)
            for (int c = 0; c < C; ++c)
                nextPressure[size_t(at(c, r))] =
                    (divergence[size_t(at(c, r))] + pressure[size_t(at(c - 1, r))] + pressure[size_t(at(c + 1, r))]
                     + pressure[size_t(at(c, r - 1))] + pressure[size_t(at(c, r + 1))])
                    * 0.25f;
        pressure.swap(nextPressure);
    }
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            u[size_t(at(c, r))] -= (pressure[size_t(at(c + 1, r))] - pressure[size_t(at(c - 1, r))]) * 0.5f;
            v[size_t(at(c, r))] -= (pressure[size_t(at(c, r + 1))] - pressure[size_t(at(c, r - 1))]) * 0.5f;
        }
    // The floor lets nothing flow down and the side walls nothing outwards, while the top stays
    // open. This follows the pressure step, which would otherwise change the wall velocities
    // again.
    for (int c = 0; c < C; ++c)
        v[size_t(at(c, R - 1))] = std::min(v[size_t(at(c, R - 1))], 0.f);
    for (int r = 0; r < R; ++r) {
        u[size_t(at(0, r))] = std::max(u[size_t(at(0, r))], 0.f);
        u[size_t(at(C - 1, r))] = std::min(u[size_t(at(C - 1, r))], 0.f);
    }
}

void Fluid::advect(std::vector<float> &field, float keep)
{
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            // Looks back along the velocity to where the cell's content came from, which stays
            // stable for large speeds. The result goes into target and is swapped in, so no cell
            // reads a value already moved. A keep of 0.994 leaves about 83 % after 30 steps.
            const size_t k = size_t(c + r * C);
            target[k] = sample(field, float(c) - u[k], float(r) - v[k]) * keep;
        }
    field.swap(target);
}

QImage renderFluid(const Fluid &fluid, bool fire, float density)
{
    QImage out(C, R, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < R; ++r) {
        auto *row = reinterpret_cast<uint32_t *>(out.scanLine(r));
        for (int c = 0; c < C; ++c) {
            const size_t k = size_t(c + r * C);
            float red = fluid.dye[0][k], green = fluid.dye[1][k], blue = fluid.dye[2][k];
            const float e = red + green + blue;
            // Opacity rises with the total dye but levels off below 1: a density of 0.4 and a
            // total of 1 give 1 - e^-1.4, about 0.75. The colour is divided by the same total, so
            // the amount of dye affects only the opacity.
            float alpha = 1.f - std::exp(-e * (density * 2.5f + 0.4f));
            if (e > 0.00001f)
                red /= e, green /= e, blue /= e;
            else
                red = green = blue = 0;
            if (fire) {
                // Heat fades from dark smoke to flame between h = 0.05 and 0.4, then brightens
                // red, green and blue in turn. A heat of 1 gives h = 0.5, s = 1 and L = 1.5, hence
                // red 1, green 0.425 and blue 0, an orange.
                const float h = std::clamp(fluid.heat[k] * 0.5f, 0.f, 1.f);
                const float q = std::clamp((h - 0.05f) / 0.35f, 0.f, 1.f);
                const float s = q * q * (3 - 2 * q);
                const float L = 3 * h;
                red = red * 0.25f + (std::clamp(L, 0.f, 1.f) - red * 0.25f) * s;
                green = green * 0.25f + (std::clamp(L - 1, 0.f, 1.f) * 0.85f - green * 0.25f) * s;
                blue = blue * 0.25f + (std::clamp(L - 2, 0.f, 1.f) * 0.6f - blue * 0.25f) * s;
                alpha = std::max(s, alpha * 0.85f);
            }
            // The colours are multiplied by the alpha byte itself, so no channel can exceed it, as
            // the premultiplied format demands.
            const uint32_t A = uint32_t(std::clamp(alpha, 0.f, 1.f) * 255.f);
            const auto channel = [A](float x) { return uint32_t(float(A) * std::clamp(x, 0.f, 1.f)); };
            row[c] = (A << 24) | (channel(red) << 16) | (channel(green) << 8) | channel(blue);
        }
    }
    return out;
}

void drawFluid(Ctx &ctx, const Fluid &fluid, bool fire, float density)
{
    QImage &picture = *ctx.img;
    const QImage grid = renderFluid(fluid, fire, density);
    const QImage soft = blurred(smoothScaled(grid, picture.size()), std::max(1, int(2 * ctx.scale)));
    paintInBands(picture, [&](QPainter &p) {
        // Flames add light to the picture; smoke and dye cover it.
        if (fire)
            p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.drawImage(QPointF(0, 0), soft);
    });
}

void fluidSim(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int colour = choice(v[0], 4);
    const float flow = percent(v[1]), swirl = percent(v[2]), thickness = percent(v[3]);
    const float x = gridX(percent(v[4])), y = (percent(v[5]) + 0.5f) * 62.f;
    const auto fluid = fluidAt(ctx, ctx.t, [&](Fluid &f) {
        f.swirl = swirl * 0.9f + 0.1f;
        f.dyeKeep = 0.998f;
        // The captures are copies because the emitter is stored in the cached fluid and runs again
        // after this call has returned.
        f.emitter = [colour, flow, x, y](Fluid &g, int n) {
            static const std::array<float, 3> colours[] = {{0.1f, 0.3f, 0.9f},
                                                           {0.95f, 0.95f, 0.92f},
                                                           {0.85f, 0.1f, 0.1f},
                                                           {1.0f, 0.75f, 0.2f},
                                                           {1, 1, 1}};
            const double t = n / 30.0;
            // Choice 4 takes its colour from the time, going once round the hues in 6 seconds; its
            // table entry is not read.
            const std::array<float, 3> c =
                colour == 4 ? hueColour(std::fmod(t * 60, 360), 0.85f, 1.f) : colours[colour];
            const float k = valueNoise(float(t * 1.3), 2.1f);
            g.splat(x, y, 2.2f, c, flow * 0.5f + 0.35f, 0, flow * (k - 0.5f) * 1.4f, -(flow * 1.6f + 0.6f));
        };
    });
    drawFluid(ctx, *fluid, false, thickness);
}

void smokeSim(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const int colour = choice(v[0], 3);
    const float amount = percent(v[1]), rise = percent(v[2]), wind = percent(v[3]), turbulence = percent(v[4]);
    const float x0 = gridX(percent(v[5]));
    const auto fluid = fluidAt(ctx, ctx.t, [&](Fluid &f) {
        f.buoyancy = rise * 0.12f + 0.04f;
        f.wind = wind * 0.08f;
        f.swirl = turbulence * 0.6f + 0.15f;
        f.dyeKeep = 0.994f;
        f.emitter = [colour, amount, turbulence, x0](Fluid &g, int n) {
            static const std::array<float, 3> colours[] = {{0.6f, 0.6f, 0.62f},
                                                           {0.18f, 0.17f, 0.17f},
                                                           {0.95f, 0.95f, 0.95f},
                                                           {0.6f, 0.4f, 0.9f}};
            const double t = n / 30.0;
            const std::array<float, 3> c =
                colour == 3 ? hueColour(std::fmod(t * 40 + 260, 360), 0.55f, 0.9f) : colours[colour];
            const float k = valueNoise(float(t * 3), 5.5f);
            // The same wobble shifts the source and pushes the smoke sideways, so the plume leans
            // the way its foot moves.
            const float wobble = (k - 0.5f) * 4 * turbulence;
            g.splat(x0 + wobble, 59, 3, c, amount * 0.35f + 0.15f, amount * 0.4f + 0.4f, wobble * 0.05f, -0.3f);
        };
    });
    drawFluid(ctx, *fluid, false, amount * 0.4f + 0.3f);
}

void fireSim(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const float size = percent(v[0]), heat = percent(v[1]), wind = percent(v[2]), turbulence = percent(v[3]);
    const float x0 = gridX(percent(v[4])), width = std::max(percent(v[5]) * 112.f * 0.5f, 1.f);
    const auto fluid = fluidAt(ctx, ctx.t, [&](Fluid &f) {
        f.buoyancy = size * 0.1f + 0.05f;
        f.wind = wind * 0.04f;
        f.swirl = turbulence * 0.7f + 0.2f;
        // Bigger fires hold their heat longer and so climb higher: at size 0 heat halves in about
        // 3 steps, at size 1 in about 8.
        f.heatKeep = size * 0.12f + 0.8f;
        f.dyeKeep = 0.97f;
        f.emitter = [width, x0, heat, turbulence](Fluid &g, int n) { fireSource(g, n, width, x0, heat, turbulence); };
    });
    drawFluid(ctx, *fluid, true, 0.4f);
}

void explosionSim(Ctx &ctx)
{
    const auto &v = ctx.tool->v;
    const double e = ctx.t - v[0];
    if (e < 0)
        return;
    const float size = percent(v[1]), fireball = percent(v[2]), smoke = percent(v[3]), debris = percent(v[4]);
    const float x0 = gridX(percent(v[5]));
    {
        const auto fluid = fluidAt(ctx, e, [&](Fluid &f) {
            f.buoyancy = 0.035f;
            f.swirl = 0.5f;
            f.heatKeep = fireball * 0.06f + 0.88f;
            f.dyeKeep = 0.997f;
            f.emitter = [size, smoke, x0, fireball](Fluid &g, int n) {
                // The blast feeds the fluid for six steps, a fifth of a second; after that the
                // cloud lives on what it was given.
                if (n < 1 || n > 6)
                    return;
                const std::array<float, 3> colour{(smoke + 0.4f) * 0.25f, (smoke + 0.4f) * 0.23f,
                                                  (smoke + 0.4f) * 0.22f};
                // At full size r is 10, so 18 blobs of radius 4.5 overlap on an ellipse 4 columns
                // by 3 rows in radius. Their motion points outwards, with an extra 1.2 upwards.
                const float r = size * 7 + 3;
                for (int i = 0; i < 18; ++i) {
                    const float a = float(i) / 18.f * float(kTau);
                    g.splat(x0 + std::cos(a) * r * 0.4f, kBlastRow + std::sin(a) * r * 0.3f, r * 0.45f, colour,
                            smoke * 0.6f + 0.25f, fireball * 0.6f + 0.3f, (size * 2 + 1) * std::cos(a),
                            (size * 2 + 1) * std::sin(a) - 1.2f);
                }
            };
        });
        drawFluid(ctx, *fluid, true, 0.5f);
    }

    // The fluid's lock ended with the block above. Flash and debris depend on the elapsed time
    // alone, so they need no stored state.
    QImage &picture = *ctx.img;
    const double W = picture.width(), H = picture.height();
    const QPointF centre(W * x0 / 111, H * kBlastHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (e < 0.25) {
        QRadialGradient flash(centre, W * 0.6);
        // The flash fades linearly over a quarter of a second: alpha is 230 at the start and 115
        // at 0.125 s.
        flash.setColorAt(0, QColor(255, 240, 200, int((1 - e * 4) * 230)));
        flash.setColorAt(1, QColor(255, 200, 120, 0));
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        p.fillRect(picture.rect(), flash);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    const int count = int(debris * 120);
    if (count > 0) {
        const double diag = std::hypot(W, H);
        const double l = std::max(1 - e / 1.2, 0.0);
        p.setPen(Qt::NoPen);
        // Debris cools in 1.2 seconds from (255, 175, 70) to (40, 35, 30) and then keeps that dark
        // colour.
        p.setBrush(QColor(int(l * 215 + 40), int(l * 140 + 35), int(l * 40 + 30)));
        for (int i = 0; i < count; ++i) {
            // Seeds advance by 7 and a piece uses three in a row (1, 2, 3, then 8, 9, 10), so no
            // two pieces share one.
            const uint32_t q = uint32_t(2 + 7 * i);
            // Hash values from 0 to 1 map to -170 to -10 degrees, which is upwards because y grows
            // downwards.
            const double a = (hash01(q - 1) * 160.0 - 170.0) * kTau / 360;
            const double speed = (hash01(q) * 0.8 + 0.3) * diag * (size + 0.5);
            // Straight flight plus a fall growing with the square of the time, 0.7 of the diagonal
            // after one second.
            const QPointF at(centre.x() + std::cos(a) * speed * e,
                             centre.y() + std::sin(a) * speed * e + diag * 0.5 * 1.4 * e * e);
            const double radius = std::max((hash01(q + 1) * 3 + 1.5) * ctx.scale, 1.0);
            p.drawEllipse(at, radius, radius);
        }
    }
}

} // namespace editor::afx

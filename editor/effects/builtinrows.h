#pragma once

// The families of built-in video effects; each returns its rows, and
// videoeffects.cpp puts them in table order.

#include "editor/effects/pixelops.h"
#include "editor/effects/videoeffects.h"

#include <cmath>

namespace editor::vfx {

QList<E> blurEffects();      // radial, box, lens, channel blur, sharpen, unsharp mask
QList<E> stylizeEffects();   // gaussian, directional blur, glow, edges, emboss, mosaic, posterize, threshold, strobe
QList<E> colorEffects();    // levels .. channel mixer
QList<E> distortEffects();   // twirl .. turbulent displace
QList<E> keyEffects();       // chroma and luma key
QList<E> noiseEffects();     // noise, grain, median, dust and scratches
QList<E> generateEffects();  // gradient ramp, vignette, lens flare, grid, fill colour
QList<E> perspectiveEffects(); // tilt, drop shadow, bevel
QList<E> transformEffects(); // crop, flip, edge feather
QList<E> toneEffects();      // brightness and contrast, halftone, invert, solarize

// Mean straight colour of the picture's border rows and columns.
void borderKeyColor(const QImage &img, float &r, float &g, float &b);

// Parameter-row shorthands.
inline ParamSpec param(const char *name, double min, double max, double def, int decimals = 0, const char *unit = "")
{
    ParamSpec p;
    p.name = name, p.min = min, p.max = max, p.def = def, p.decimals = decimals, p.unit = unit;
    return p;
}
inline ParamSpec onOff(const char *name, double def) { return choiceParam(name, "Off|On", def); }

inline E row(const char *id, int group, const char *title, const char *description, QList<ParamSpec> params,
             EffectRun run, bool afterMasks = false)
{
    E e;
    e.id = id, e.group = group, e.title = title, e.description = description, e.afterMasks = afterMasks;
    e.params = std::move(params);
    e.run = std::move(run);
    return e;
}

inline int choice(double v) { return clampedRound(v, -1000000, 1000000); }
inline double radians(double deg) { return deg * 3.141592653589793 / 180.0; }
inline float wrapHue(double h)
{
    const float f = std::fmod(std::fmod(float(h), 360.f) + 360.f, 360.f);
    return std::isfinite(f) ? f : 0.f;
}

} // namespace editor::vfx

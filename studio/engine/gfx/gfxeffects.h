#pragma once

#include "studio/engine/gfx/gfxdrawing.h"

#include <QColor>

#include <algorithm>
#include <cmath>

struct GfxPaintContext;

// The families of the full-picture video effects; each draws the effect of
// the context's style with the envelope e (0..1) scaling every alpha.
void paintEffectParticles(const GfxPaintContext &c, double e);
void paintEffectStreaks(const GfxPaintContext &c, double e);
void paintEffectLooks(const GfxPaintContext &c, double e);
void paintEffectScreen(const GfxPaintContext &c, double e);
void paintEffectFalling(const GfxPaintContext &c, double e);
void paintEffectBeams(const GfxPaintContext &c, double e);
void paintEffectFrames(const GfxPaintContext &c, double e);
void paintEffectNature(const GfxPaintContext &c, double e);
void paintEffectParty(const GfxPaintContext &c, double e);
void paintEffectTech(const GfxPaintContext &c, double e);
void paintEffectLens(const GfxPaintContext &c, double e);

namespace gfxfx {

constexpr double kPi = 3.14159265358979323846;

// Alpha rounded half away from zero, limited to 0..255.
inline int alphaRound(double v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

// Alpha truncated toward zero, limited to 0..255.
inline int alphaInt(double v)
{
    return std::clamp(int(v), 0, 255);
}

inline QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

inline QColor towardWhite(const QColor &c, double f)
{
    return mixColor(c, QColor(255, 255, 255, c.alpha()), f);
}

inline QColor towardBlack(const QColor &c, double f)
{
    return mixColor(c, QColor(0, 0, 0, c.alpha()), f);
}

inline double r(int i, int k)
{
    return gfxRandom(i, k);
}

// The non-negative remainder of a by b.
inline double wrap(double a, double b)
{
    const double m = std::fmod(a, b);
    return m < 0 ? m + b : m;
}

// The table entry of a design or style number, the last one for numbers past the end.
template <typename Table>
std::size_t pick(const Table &table, int index)
{
    return std::size_t(std::clamp(index, 0, int(table.size()) - 1));
}

} // namespace gfxfx

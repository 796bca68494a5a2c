#include "studio/engine/gfx/easing.h"

#include <algorithm>

double clamp01(double t)
{
    return std::clamp(t, 0.0, 1.0);
}

double easeOutCubic(double t)
{
    const double q = 1 - clamp01(t);
    return 1 - q * q * q;
}

double easeInOutCubic(double t)
{
    t = clamp01(t);
    if (t < 0.5)
        return 4 * t * t * t;
    const double q = 2 - 2 * t;
    return 1 - q * q * q / 2;
}

double easeOutBack(double t)
{
    const double q = clamp01(t) - 1;
    return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
}

double easeOutBounce(double t)
{
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    double p = clamp01(t);
    if (p < 1 / d)
        return n * p * p;
    if (p < 2 / d) {
        p -= 1.5 / d;
        return n * p * p + 0.75;
    }
    if (p < 2.5 / d) {
        p -= 2.25 / d;
        return n * p * p + 0.9375;
    }
    p -= 2.625 / d;
    return n * p * p + 0.984375;
}

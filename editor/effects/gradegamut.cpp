/*
 * Judges one pixel as a composite signal: luma plus and minus the chroma amplitude, compared with
 * the legal window by outOfGamut.
 */
#include "editor/effects/gradegamut.h"

#include <cmath>

namespace editor {

double luma709(QRgb pixel)
{
    return (0.2126 * qRed(pixel) + 0.7152 * qGreen(pixel) + 0.0722 * qBlue(pixel)) / 255.0;
}

void compositeRange(QRgb pixel, double *low, double *high)
{
    const double r = qRed(pixel) / 255.0, g = qGreen(pixel) / 255.0, b = qBlue(pixel) / 255.0;
    const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
    const double u = 0.492 * (b - y), v = 0.877 * (r - y);
    const double c = std::sqrt(u * u + v * v);
    // Either pointer may be null when the caller needs one end only.
    if (low)
        *low = y - c;
    if (high)
        *high = y + c;
}

bool outOfGamut(QRgb pixel)
{
    double low = 0, high = 0;
    compositeRange(pixel, &low, &high);
    return low < kCompositeLow || high > kCompositeHigh;
}

} // namespace editor

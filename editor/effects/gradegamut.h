#pragma once

// A pixel judged as a composite video signal carries it: Rec. 709 luma plus
// or minus the chroma amplitude. Shared by the limiter, false colour and the
// scopes' broadcast-safe verdict. Alpha is never read, so a premultiplied
// pixel is judged on its stored values.

#include <QRgb>

namespace editor {

// The legal window of the composite signal (0 black, 1 white).
constexpr double kCompositeLow = -0.2;
constexpr double kCompositeHigh = 1.2;

// (0.2126 R + 0.7152 G + 0.0722 B) / 255.
double luma709(QRgb pixel);
// Y - C and Y + C, C = sqrt(U^2 + V^2), U = 0.492 (B - Y), V = 0.877 (R - Y).
void compositeRange(QRgb pixel, double *low, double *high);
// Whether the signal leaves -20 % .. 120 %.
bool outOfGamut(QRgb pixel);

} // namespace editor

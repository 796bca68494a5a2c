#pragma once

// The grade of a clip's look pass: the input stage (camera colour, exposure,
// tone, tint), the finishing stage (curves, HSL qualifier, skin tone line)
// and the broadcast-safe limiter that ends a frame of a broadcast-safe project.

#include "editor/model/animation.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <array>
#include <cstdint>

namespace editor {

// The input stage on an RGB32 picture, in place; neutral settings leave it untouched.
void gradeInput(QImage &picture, const Animation &look, double frame);
// The finishing stage on an RGB32 picture, in place; neutral settings leave it untouched.
void gradeFinish(QImage &picture, const Animation &look, double frame);
// Pulls every pixel into the composite window -19.8 % .. 119.8 %, luma kept,
// chroma shrunk. Pixels of a premultiplied picture are judged and limited by
// their colour, alpha kept. A picture neither RGB32 nor premultiplied ARGB
// becomes premultiplied ARGB.
void legalize(QImage &picture);

// The camera colour labels of the inputSpace values 0..5.
QStringList inputSpaceNames();
// The 256-entry table of a tone curve through points (0..1 each): a monotone
// cubic through the sorted points, flat outside them; fewer than two points
// give the identity.
std::array<uint8_t, 256> curveTable(const QList<QPointF> &points);
// Scene-linear light to display code values: a soft shoulder up to 4x diffuse
// white, then the Rec. 709 transfer function.
double linearToDisplay(double linear);

} // namespace editor

#pragma once

#include <QPointF>
#include <QString>

#include <functional>

namespace editor {

struct Ctx;

// The text as an extruded slab in perspective: angles in degrees, depth in
// reference pixels; the painter's state is restored afterwards.
void gradientText(const Ctx &c, const QString &text, double pixelSize, double pitch, double yaw, double depth,
                  double scale, QPointF anchor, double roll);

// Fills in the pose of letter i (pitch, yaw, scale; preset 0, 0 and 1).
using LetterPose = std::function<void(int i, double &pitch, double &yaw, double &scale)>;
// The title letter by letter, each its own slab of depth 24 on the anchor's line.
void extrudedLetters(const Ctx &c, double pixelSize, const QString &title, QPointF anchor, const LetterPose &pose);

} // namespace editor

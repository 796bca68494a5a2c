#pragma once

// In-between frames of a re-timed clip: a plain byte mix, or one that
// follows the motion measured between the two frames.

#include <QImage>
#include <QList>
#include <QPointF>

namespace editor {

struct FlowField
{
    int cols = 0;
    int rows = 0;
    double cell = 1.0;     // full-size pixels per cell side
    QList<QPointF> vectors; // row by row, in full-size pixels

    bool operator==(const FlowField &o) const = default;
};

// Premultiplied ARGB; a copy of the first picture when the two differ in
// size or the second is null.
QImage blendFrames(const QImage &first, const QImage &second, double t, bool opticalFlow);
// Block matching on a small luma copy; empty for null pictures or different sizes.
FlowField opticalFlowField(const QImage &first, const QImage &second);
// The same field under its older name.
FlowField motionField(const QImage &first, const QImage &second);

} // namespace editor

#pragma once

// Filling and stroking a path one group of contours at a time. The raster
// engine's cost grows with how wide the outline it draws at once is (a line of
// text costs several times the sum of its glyphs), while contours whose pixel
// columns never meet touch disjoint pixels with the same coverage either way:
// drawn in groups the picture is the same, byte for byte. Groups that cannot
// reach the area this thread needs of the painter's device (columnpaint.h)
// are left out.
#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

namespace editor {

// The path split into groups whose device-space columns, widened by `reach`
// (user units) and a pixel of safety, do not meet; empty when it is one group
// or the painter's transform is a perspective one.
std::vector<QPainterPath> pathParts(const QPainterPath &path, const QTransform &device, double reach);

// The indices of the parts, the widest first: parts drawn at once by several
// threads start with the ones likely to take longest.
std::vector<int> widestFirst(const std::vector<QPainterPath> &parts);

// Device columns between the groups (pathParts) of the path: where no pixel
// span of its fill begins or ends across. Empty when it is one group.
std::vector<int> columnGaps(const QPainterPath &path, const QTransform &device);

// Whether ink within `box` (the painter's units) may reach the area this
// thread needs of the painter's device; false only where drawing it would
// touch none of those pixels.
bool mayReachNeeded(const QPainter &painter, const QRectF &box);

void fillInParts(QPainter &painter, const QPainterPath &path, const QBrush &brush);
void strokeInParts(QPainter &painter, const QPainterPath &path, const QPen &pen);
// Runs `draw` clipped to `clip`, once per group of its contours (groups at
// least `reach` apart) with the painter clipped to that group alone; `draw`
// gets the group, and must not draw farther than `reach` from it.
void clippedInParts(QPainter &painter, const QPainterPath &clip, double reach,
                    const std::function<void(const QPainterPath &part)> &draw);
// As clippedInParts with a reach of 0, the groups drawn at once by several
// threads (paintApart), each with a painter of its own: `draw` must keep
// within its group's clip and share nothing it writes.
void clippedApart(QPainter &painter, const QPainterPath &clip, const std::function<void(QPainter &)> &draw);
// The groups clippedApart draws through, each with drawClipped; none where
// it draws through the whole clip (when that may reach the needed area).
std::optional<std::vector<QPainterPath>> clipApartGroups(const QPainter &painter, const QPainterPath &clip);
void drawClipped(QPainter &painter, const QPainterPath &clip, const std::function<void(QPainter &)> &draw);
// Strokes the path with a pen of width `2 * reach`, kept outside its ink
// within `area` (the clip of the outline and the area under the odd-even rule).
void strokeOutsideInParts(QPainter &painter, const QPainterPath &path, const QPen &pen, const QRectF &area);

} // namespace editor

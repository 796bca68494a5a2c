#pragma once

#include <QFont>
#include <QPointF>
#include <QPolygonF>

namespace editor {

struct Ctx;

// The clip's family, or a condensed sans, at px (at least 1), 700 or 400.
QFont condensedFont(const Ctx &c, double px, bool bold);
// A pulsing ring with its dot where a callout points; nothing while reveal <= 0.
void anchorMarker(const Ctx &c, QPointF anchor, double reveal);
// The first `fraction` of the line through the points, thin and white.
void leaderLine(const Ctx &c, const QPolygonF &points, double fraction);

} // namespace editor

#pragma once

// The "pathPull" tool: pulls the picture into streaks along curves, the
// clip's masks used as Path (an S across the picture without one).

#include "editor/effects/tools.h"

#include <QList>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace editor::afx {

// The open curve through points with handles (NaN handles: none), smooth or not.
using CurveBuilder = std::function<QPainterPath(const QPolygonF &points, const QList<QPointF> &handles, bool smooth)>;

// The pull paths in picture pixels.
QList<QPolygonF> pullPaths(const Ctx &ctx, const CurveBuilder &curve);
void pathPull(Ctx &ctx, const CurveBuilder &curve);

} // namespace editor::afx

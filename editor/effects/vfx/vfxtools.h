#pragma once

// The VFX tools of a clip, found by id and run on its picture in place.

#include "editor/effects/pathpull.h"
#include "editor/effects/tools.h"

#include <QList>
#include <QPolygonF>
#include <QSize>

#include <memory>

namespace editor::afx {

// Runs the tool when its id is one of the VFX tools and returns true;
// false leaves the picture as it was.
bool runVfx(Ctx &ctx);
// The older name of runVfx; the curve builder draws "pathPull"'s paths.
bool runVfxTool(Ctx &ctx, const CurveBuilder &curve);

// The tool's values held to the ranges of its catalogue row, so a hand-edited
// project cannot ask a tool for unbounded work.
FxTool clampedTool(const FxTool &tool);

// Keys out a green (green true) or blue backing into the picture's alpha.
void screenKey(Ctx &ctx, bool green);

// Refines the edge of the cut-out the clip's masks made.
void rotoscoping(Ctx &ctx);
// Sets a cut-out into the depth of a scene: haze, depth blur, light wrap, ground shadow.
void composite3d(Ctx &ctx);
// Projects the picture onto simple shapes and moves a new camera through them.
void cameraProjection(Ctx &ctx);

// A painted landscape behind the picture.
void mattePainting(Ctx &ctx);
// The shot made smaller and the frame round it filled.
void setExtension(Ctx &ctx);

// Thrown particles of seven kinds, closed-form in the clip time.
void particleSim(Ctx &ctx);
// The picture breaks into flying pieces from a chosen moment.
void destructionSim(Ctx &ctx);
// Rain, storm, snow, blizzard, fog or hail, with lightning and a darker sky.
void weatherSim(Ctx &ctx);

// One piece of a broken picture, in picture coordinates.
struct Shard
{
    QPolygonF outline;
    QPointF centre; // the mean of the outline's points
};
using ShardSet = std::shared_ptr<const QList<Shard>>;
// The Voronoi pieces of a picture for a piece count and seed, built once and
// shared by every frame and clip that asks for the same.
ShardSet shardsFor(int pieces, QSize size, int seed);

} // namespace editor::afx

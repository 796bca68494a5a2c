#pragma once

// The VFX tools of a clip, found by id and run on its picture in place.

#include "editor/effects/pathpull.h"
#include "editor/effects/tools.h"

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

} // namespace editor::afx

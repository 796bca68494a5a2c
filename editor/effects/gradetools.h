#pragma once

// The grading dispatcher of the effect engine: the twenty colour-grading
// tools of the catalogue, found by id.

#include "editor/effects/tools.h"

namespace editor::afx {

// Runs the grading tool named by ctx.tool's id and returns true; false,
// touching nothing, for any other id.
bool runGrade(Ctx &ctx);

} // namespace editor::afx

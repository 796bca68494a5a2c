#pragma once

#include "editor/effects/tools.h"

namespace editor {

class EditorContext;

// Installs the grade of the look pass (input and finishing stages, node
// grade) and the broadcast-safe limiter on the context, and hands back the
// grading tool body the effect engine asks first. Call once at start-up,
// before any rendering.
afx::ToolBody installGrading(EditorContext &context);

} // namespace editor

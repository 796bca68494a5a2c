#pragma once

#include <QString>

namespace editor {

class EditorContext;

// Registers the transition renderer as the context's transition stage, the
// flex warp and frame blending as its flex and blend stages, the drawing
// replay as the "drawing" generator's painter, and the catalogue with My
// transitions as its transition list. myFile is the
// path of "transitions.json"; when not empty the shared store reads it and
// its stamp enters every frame-cache key.
void installTransitions(EditorContext &context, const QString &myFile = {});

} // namespace editor

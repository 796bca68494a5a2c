#pragma once

namespace editor {

class EditorContext;

// Gives the "overlay" generator its painter, laid out on the output's own
// width like the motion graphics.
void installOverlays(EditorContext &context);

} // namespace editor

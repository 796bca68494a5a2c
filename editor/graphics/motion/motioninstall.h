#pragma once

namespace editor {

class EditorContext;

// Gives the "motion" generator its painter: the graphics are laid out on the
// output's own width, so every output size shows the same proportions; and
// registers the kinds as the source of the motion-graphic sheets.
void installMotionGraphics(EditorContext &context);

} // namespace editor

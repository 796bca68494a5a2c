#pragma once

namespace editor {

class EditorContext;

// Hands the title, text-design and design-code painters to the renderer.
void installTitles(EditorContext &context);

} // namespace editor

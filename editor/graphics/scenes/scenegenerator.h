#pragma once

namespace editor {

class EditorContext;

// Installs the painter of "jvscene" clips into the program's context.
void installScenes(EditorContext &context);

} // namespace editor

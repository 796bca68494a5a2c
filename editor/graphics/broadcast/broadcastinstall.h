#pragma once

namespace editor {

class EditorContext;

// Registers the broadcast-graphic painter for the "broadcast" generator.
void installBroadcast(EditorContext &context);

} // namespace editor

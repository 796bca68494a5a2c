#pragma once

namespace editor {

class EditorContext;

// Makes the context's video-effect list (built-ins, the context's script
// tools, the video tool) and registers the engine as the context's tools and
// video-effects stages, its script effect runner, the model's effect
// catalogue, the advanced-tool lookup and the tool sheets' source. Call
// once, after the context's script folder is set and before any rendering
// starts.
void installEffectEngine(EditorContext &context);

} // namespace editor

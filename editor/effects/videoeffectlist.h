#pragma once

#include "editor/effects/videoeffects.h"

#include <memory>

namespace editor {

class EditorContext;

// The context's video-effect list: the built-ins, its script tools in their
// folders with their loading problems, and the video tool player. The script
// rows run through the context, which must outlive the list.
std::shared_ptr<const VideoEffects> makeVideoEffects(const EditorContext &context);

} // namespace editor

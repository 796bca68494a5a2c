#pragma once

#include "editor/effects/videoeffects.h"

namespace editor {

// The "video:tool" row's body: plays the file named by the effect's first
// text over the picture, keeping the file's see-through parts. Values: opacity
// %, speed %, start offset s, loop, blend (normal, add, screen, multiply),
// scale %, position X and Y in % of the picture.
void playVideoTool(EffectCtx &c);

} // namespace editor

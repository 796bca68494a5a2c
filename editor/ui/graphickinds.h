#pragma once

#include "editor/effects/particles/particles.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/motion/motiongraphics.h"

#include <QString>

// Names and sample words of the generated graphic kinds, as the effect
// controls need them. Broadcast graphics come from their own catalogue,
// motion graphics from editor/graphics/motion; overlays are numbered until
// their painter brings its own catalogue (then it moves there, the callers
// unchanged).
namespace editor {

namespace Overlays {
int count();
QString name(int kind);
} // namespace Overlays

// The particle kinds (particleKindCount, particleKindName) come with the
// particle painter.

} // namespace editor

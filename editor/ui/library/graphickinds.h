#pragma once

#include "editor/effects/particles/particles.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/graphics/motion/motiongraphics.h"
#include "editor/graphics/overlays/overlays.h"

// Names and sample words of the generated graphic kinds, as the effect
// controls need them; each catalogue lives with its painter.

#include "studio/graphics/gfx/gfxrenderer.h"

// Drawn by its design package; until then it draws nothing.
void GfxPaintContext::paintScoreboard() const {}

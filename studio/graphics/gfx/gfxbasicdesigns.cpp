#include "studio/graphics/gfx/gfxrenderer.h"

// Drawn by its design package; until then it draws nothing.
void paintBasicGfx(QPainter &, const GfxItem &, double, double, double, double, const GfxSafeArea &) {}

/*
 * Answers the GFX section and squeeze questions by plain forwarding, keeping no state; age and
 * exit are widened to double for gfxNextVideoWindow.
 */
#include "studio/engine/compositorhooks.h"

#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxrenderer.h"

int defaultGfxSection(int type)
{
    return gfxSectionOf(type);
}

bool isSqueezeGfx(int type)
{
    return gfxIsNextVideoType(type);
}

QRectF defaultGfxSqueezeRect(const GfxItem &item, int W, int H, qint64 age, qint64 exit)
{
    return gfxNextVideoWindow(item, W, H, double(age), double(exit));
}

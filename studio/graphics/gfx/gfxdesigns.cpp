#include "studio/graphics/gfx/gfxrenderer.h"

// The designs themselves come with the painter packages; until then every
// design draws nothing and only the renderer's frame around them works.

void paintBasicGfx(QPainter &, const GfxItem &, double, double, double, double, const GfxSafeArea &) {}

void GfxPaintContext::paintVideoEffectDesign() const {}
void GfxPaintContext::paintIntroDesign() const {}
void GfxPaintContext::paintTitleDesign() const {}
void GfxPaintContext::paintTickerDesign() const {}
void GfxPaintContext::paintScoreboard() const {}
void GfxPaintContext::paintSocialDesign() const {}
void GfxPaintContext::paintTextDesign() const {}
void GfxPaintContext::paintTimer() const {}
void GfxPaintContext::paintSport() const {}
void GfxPaintContext::paintNextVideo() const {}
void GfxPaintContext::paintDonation() const {}

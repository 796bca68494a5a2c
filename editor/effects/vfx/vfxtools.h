#pragma once

// The VFX tools of a clip, found by id and run on its picture in place.

#include "editor/effects/pathpull.h"
#include "editor/effects/tools.h"

#include <QColor>
#include <QList>
#include <QPolygonF>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

namespace editor::afx {

// Runs the tool when its id is one of the VFX tools and returns true;
// false leaves the picture as it was.
bool runVfx(Ctx &ctx);
// The older name of runVfx; the curve builder draws "pathPull"'s paths.
bool runVfxTool(Ctx &ctx, const CurveBuilder &curve);

// The tool's values held to the ranges of its catalogue row, so a hand-edited
// project cannot ask a tool for unbounded work.
FxTool clampedTool(const FxTool &tool);

// Keys out a green (green true) or blue backing into the picture's alpha.
void screenKey(Ctx &ctx, bool green);

// Refines the edge of the cut-out the clip's masks made.
void rotoscoping(Ctx &ctx);
// Sets a cut-out into the depth of a scene: haze, depth blur, light wrap, ground shadow.
void composite3d(Ctx &ctx);
// Projects the picture onto simple shapes and moves a new camera through them.
void cameraProjection(Ctx &ctx);
// A lit, turning 3D object of the motion-graphic looks placed over the picture.
void cgi(Ctx &ctx);

// A painted landscape behind the picture.
void mattePainting(Ctx &ctx);
// The shot made smaller and the frame round it filled.
void setExtension(Ctx &ctx);

// Finds the sky connected to the top edge and replaces it, or makes it see-through.
void envReplace(Ctx &ctx);
// What one sky-scoring pass shares between pixels.
struct SkyPass
{
    int width = 0, height = 0;
    float horizon = 0;   // no sky below this fraction of the height
    float threshold = 0; // a higher one needs brighter sky
    const QImage *blurred = nullptr;
    std::vector<float> *matte = nullptr;
};
// Writes how much the pixel looks like sky into the pass's matte.
void skyWeight(float r, float g, float b, int x, int y, const SkyPass &pass);

// The removal weight at a pixel centre: 1 replace, 0 keep.
using MaskFunction = std::function<float(float x, float y)>;
// Fills the mask's area inside the region from what lies round it, with grain.
void paintOut(Ctx &ctx, const MaskFunction &mask, const QRect &region, float grain);
// The picture's fine noise in a rectangle, 0..1.
float grainLevel(const QImage &picture, const QRect &rect);
// Fills premultiplied RGBA where known is under 1 from a halving pyramid; every known becomes 1.
void pushPull(std::vector<float> &colour, std::vector<float> &known, int width, int height);
// Paints out a soft oval.
void objectRemoval(Ctx &ctx);
// Paints out a thin straight line.
void wireRemoval(Ctx &ctx);

// Keeps only a soft, turned oval round a face.
void faceReplace(Ctx &ctx);
// Smaller, hazier copies of a cut-out subject behind it.
void digitalDouble(Ctx &ctx);
// Smooths and evens skin; eyes, hair and edges keep their detail.
void deAging(Ctx &ctx);
// Bends the picture into a shape and back over a set time.
void morphing(Ctx &ctx);
// The picture with every colour mixed towards colour by amount, alpha kept.
QImage tinted(const QImage &picture, const QColor &colour, float amount);

// God rays from the bright parts towards a source, with a glow of fog.
void volumetric(Ctx &ctx);
// Depth softness, colour fringes, bloom, halation, vignette and grain of a real lens.
void photoreal(Ctx &ctx);

// Thrown particles of seven kinds, closed-form in the clip time.
void particleSim(Ctx &ctx);
// The picture breaks into flying pieces from a chosen moment.
void destructionSim(Ctx &ctx);
// Rain, storm, snow, blizzard, fog or hail, with lightning and a darker sky.
void weatherSim(Ctx &ctx);

// One piece of a broken picture, in picture coordinates.
struct Shard
{
    QPolygonF outline;
    QPointF centre; // the mean of the outline's points
};
using ShardSet = std::shared_ptr<const QList<Shard>>;
// The Voronoi pieces of a picture for a piece count and seed, built once and
// shared by every frame and clip that asks for the same.
ShardSet shardsFor(int pieces, QSize size, int seed);

} // namespace editor::afx

#pragma once

#include <QList>

class QPainter;
class QSize;

namespace editor {

struct Clip;
struct Ctx;

// Draws looks of one category; gets the look index inside the category.
using MotionPainter = void (*)(Ctx &, int look);

// One row of the dispatch table: categories 0 to 14 split their looks at 6
// between `first` and `more`; the others have `first` alone.
struct MotionCategoryPainters
{
    int category = 0;
    MotionPainter first = nullptr;
    MotionPainter more = nullptr;
};

// The registered rows; a category without one draws nothing.
const QList<MotionCategoryPainters> &motionPainters();

// Where a kind goes: its category, its look and which painter of the row.
struct MotionRoute
{
    int kind = 0;
    int category = 0;
    int look = 0;
    bool more = false;
};
MotionRoute motionRoute(int kind);

// The drawing context of the clip at the sequence frame (the fade is not yet
// set on the painter).
Ctx motionContext(QPainter *painter, QSize size, const Clip &clip, double frame, int fps, double scale);

// Painters, one file per category.
void drawType3D(Ctx &c, int look);
void drawType3DMore(Ctx &c, int look);
void drawPath(Ctx &c, int look);
void drawPathMore(Ctx &c, int look);
void drawVector(Ctx &c, int look);
void drawVectorMore(Ctx &c, int look);
void drawProcedural(Ctx &c, int look);
void drawProceduralMore(Ctx &c, int look);
void drawTypeShowcase(Ctx &c, int look);
void drawPathTools(Ctx &c);
void drawTypeMotion(Ctx &c, int look);
void draw2D(Ctx &c, int look), draw2DMore(Ctx &c, int look);
void drawKinetic(Ctx &c, int look), drawKineticMore(Ctx &c, int look);
void drawLogo(Ctx &c, int look), drawLogoMore(Ctx &c, int look);
void drawParticleType(Ctx &c, int look), drawParticleTypeMore(Ctx &c, int look);
void drawMorph(Ctx &c, int look), drawMorphMore(Ctx &c, int look);
void draw3D(Ctx &c, int look), draw3DMore(Ctx &c, int look);
void drawObject3D(Ctx &c, int look), drawObject3DMore(Ctx &c, int look);
void drawCharacter(Ctx &c, int look), drawCharacterMore(Ctx &c, int look);
void drawInfographic(Ctx &c, int look), drawInfographicMore(Ctx &c, int look);
void drawData(Ctx &c, int look), drawDataMore(Ctx &c, int look);
void drawCallouts(Ctx &c, int look);
void drawNewsStories(Ctx &c, int look);
void drawMaps(Ctx &c, int look);
void drawCompositing(Ctx &c, int look), drawCompositingMore(Ctx &c, int look);
void drawBounceLand(Ctx &c, int look), drawLondon(Ctx &c, int look), drawBarCharts(Ctx &c, int look);

} // namespace editor

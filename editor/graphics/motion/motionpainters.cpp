/*
 * Holds the fixed table that ties each motion category to its painter functions, built on the
 * first call and shared by reference afterwards.
 */
#include "editor/graphics/motion/motionpainters.h"

namespace editor {

const QList<MotionCategoryPainters> &motionPainters()
{
    // The rows are not in category order (3 follows 6, 16 follows 18), so a row has to be found by
    // its category field, not by its index. Category 16 needs a lambda because drawPathTools takes
    // no look.
    static const QList<MotionCategoryPainters> rows = {
        {0, draw2D, draw2DMore},
        {1, draw3D, draw3DMore},
        {2, drawKinetic, drawKineticMore},
        {4, drawLogo, drawLogoMore},
        {5, drawParticleType, drawParticleTypeMore},
        {6, drawMorph, drawMorphMore},
        {3, drawType3D, drawType3DMore},
        {7, drawPath, drawPathMore},
        {8, drawVector, drawVectorMore},
        {9, drawCharacter, drawCharacterMore},
        {10, drawInfographic, drawInfographicMore},
        {11, drawData, drawDataMore},
        {12, drawProcedural, drawProceduralMore},
        {13, drawObject3D, drawObject3DMore},
        {14, drawCompositing, drawCompositingMore},
        {15, drawTypeShowcase},
        {17, drawCallouts},
        {19, drawNewsStories},
        {18, drawMaps},
        {16, [](Ctx &c, int) { drawPathTools(c); }},
        {21, drawTypeMotion},
        {20, drawBounceLand},
        {22, drawLondon},
        {23, drawBarCharts},
    };
    return rows;
}

} // namespace editor

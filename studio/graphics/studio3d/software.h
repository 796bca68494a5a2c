#pragma once

#include "studio/graphics/studio3d/model.h"
#include "studio/graphics/studio3d/setup.h"
#include "studio/graphics/studio3d/view.h"

#include <QHash>
#include <QImage>
#include <QSize>
#include <QStringList>
#include <QVector3D>

#include <array>
#include <vector>

// Drawing a studio view on the processor: the static set into a picture and a
// depth buffer, then live pictures, panels and people onto it as flat cards.
namespace Studio3D {

// One triangle in picture space (pixels, y down); 1/w grows towards the eye.
struct Projected
{
    float x[3];
    float y[3];
    float invW[3];
    float uOverW[3];
    float vOverW[3];
    qint32 material = -1;
    float shade = 1.0f;
    qint32 firstRow = 0;
    qint32 lastRow = 0;
    qint32 look = -1; // index into the draw's colour matrices; -1 untinted
};

// Three rows; a colour c becomes (row0 . c, row1 . c, row2 . c).
using ColorMatrix = std::array<float, 9>;
// Hue turned first, then saturation, then brightness scaled.
ColorMatrix lookColorMatrix(const PartLook &look);

// What a set-up changes in the static set: hidden parts, the desk and part colours.
struct SoftwareLooks
{
    QHash<QString, PartLook> parts; // by part name, courts already resolved
    bool desk = true;
};
SoftwareLooks softwareLooks(const Model &model, const Setup &setup);

// Draws the static set. Without looks only the first court is shown and the
// desk as the model has it; with looks the set-up's parts, court and desk apply.
void renderSoftware(const Model &model, const float *viewProjection, QSize size, const QStringList &pictureScreens,
                    QImage &out, std::vector<float> &depth, const SoftwareLooks *looks = nullptr);
void projectTriangles(const std::vector<Triangle> &triangles, const float *viewProjection, QSize size,
                      std::vector<Projected> &out);
void raster(const std::vector<Projected> &triangles, const Model *model, const QImage *picture, bool blend,
            QImage &target, float *depth, bool writeDepth, const std::vector<ColorMatrix> *tints = nullptr);
// Screens and panels opaque (turned so they never read mirrored), people blended.
void drawPicture(const std::vector<Triangle> &triangles, const QImage &picture, const float *viewProjection,
                 QImage &target, std::vector<float> &depth, bool blend);
// A standing card for a person; anchor (0.5, 1) puts its bottom centre on the position.
std::vector<Triangle> personQuad(const QVector3D &position, QSize pictureSize, double height, double lift,
                                 const View &view, float anchorX, float anchorY, double turn);
std::vector<Triangle> panelQuad(const Panel &panel, double aspect);
// Red, green, blue, alpha, 0-255, wrapping at every edge.
std::array<float, 4> sampleBilinear(const QImage &image, float u, float v);

inline std::vector<Triangle> project(const QVector3D &position, QSize pictureSize, double height, double lift,
                                     const View &view, float anchorX, float anchorY, double turn)
{
    return personQuad(position, pictureSize, height, lift, view, anchorX, anchorY, turn);
}
inline std::vector<Triangle> panelMesh(const Panel &panel, double aspect)
{
    return panelQuad(panel, aspect);
}

} // namespace Studio3D

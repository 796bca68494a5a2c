#pragma once

// The machinery shared by kinetic scene elements: glyph runs, planar faces,
// the emitters that place them on surfaces, and the step timing.
#include "editor/graphics/scenes/scenedesign.h"

#include <QFont>

#include <functional>

namespace editor {

struct GlyphEntry
{
    QPainterPath outline;
    double pen = 0.0;
    double advance = 0.0;
};

struct GlyphRun
{
    QList<GlyphEntry> glyphs;
    QPainterPath outline;
    double width = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
    double capHeight = 0.0;
};

struct KineticPoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct KineticFace
{
    QPainterPath path;
    QRectF rect;
    KineticPoint corners[4];
    QColor colour;
    QColor fill;
    QColor edge;
    double outline = 0.0;
    double opacity = 1.0;
    int back = 1;
    double backFactor = 0.3;
    double depth = 0.0;
};

struct ElementPose
{
    double rx = 0.0;
    double ry = 0.0;
    double rz = 0.0;
    KineticPoint position;
};

struct KineticStep
{
    int step = 0;
    double turn = 0.0;
};

using SurfaceMapping = std::function<KineticPoint(double u, double v)>;
using QuadMapping = std::function<KineticPoint(double px, double py)>;

constexpr int kMaxKineticFaces = 1400;

GlyphRun shapeGlyphRun(const QString &text, const QFont &font, double tracking);
QFont kineticFont(const QString &family);
QString kineticFontFamily();
QStringList kineticWords(const QString &text);
KineticStep kineticStep(const QJsonObject &element, const FormulaVars &vars, double t);
QColor blendColour(const QColor &a, const QColor &b, double f);
KineticPoint rotate3d(const KineticPoint &p, double ax, double ay, double az);
// A stored whole number: truncated, beyond the integer range the lower limit, then held to lo..hi.
int kineticInt(double value, int lo, int hi);
// The faces one kinetic element emits at this frame, before sorting, and the fog it is drawn with.
QList<KineticFace> kineticFaces(const QString &kind, const QJsonObject &element, const SceneDesign &scene,
                                const FormulaVars &vars, double t, double visibility, const SceneCamera &camera,
                                double *fog = nullptr);
void emitGlyphFaces(QList<KineticFace> &faces, const GlyphRun &run, double offset, const SurfaceMapping &mapping,
                    const KineticFace &face, double margin, const ElementPose &pose, double scale, double tracking);
void emitQuadFace(QList<KineticFace> &faces, const QPainterPath &path, const QRectF &rect, const QuadMapping &mapping,
                  const KineticFace &face, const ElementPose &pose);

} // namespace editor

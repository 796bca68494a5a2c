#pragma once

// Running a clip's advanced tools by stage, and new tool entries.

#include "editor/model/animation.h"
#include "editor/model/animationeffects.h"

#include <QImage>

#include <functional>

namespace editor::afx {

// What one advanced tool run receives.
struct Ctx {
    QImage *img = nullptr; // ARGB32 premultiplied, detached
    const FxTool *tool = nullptr;
    double t = 0;          // clip seconds from the in-point, never negative
    double scale = 1;      // output width / project frame width
    int clipId = 0;
    int index = 0;         // position of the tool in the clip's list
    const Animation *anim = nullptr;
    double sourceFrame = 0; // 0 at stage 1
    double layerScale = 0;  // picture width / the clip picture's natural width; 0 at stage 1
};

// Runs a tool it knows and returns true; false passes the tool on.
using ToolBody = std::function<bool(Ctx &)>;

// The tool bodies, asked in this order; an unset body knows no tool.
struct ToolBodies {
    ToolBody grade;
    ToolBody vfx;
    ToolBody simulation;
};

// Runs the clip's enabled tools of one stage in list order. The picture is
// left untouched (format included) when no tool of the stage is on.
void applyTools(QImage &picture, const Animation &anim, int stage, double t, double scale, int clipId,
                double sourceFrame, double layerScale, const ToolBodies &bodies);

// A new entry for catalogue row `tool` (clamped) with the row's defaults.
FxTool defaultTool(int tool);

} // namespace editor::afx

namespace editor {

// The landscape sample picture (sky, sun, ground, house, a person).
QImage sampleScene(QSize size, bool overcast);
// A head-and-shoulders figure on a background colour or on transparency.
QImage samplePerson(QSize size, QRgb background, bool transparent);
// One tool on its sample picture at time t, in RGB32; before, when given,
// receives the picture before the tool.
QImage toolSample(int tool, QSize size, double t, QImage *before, const afx::ToolBodies &bodies);

} // namespace editor

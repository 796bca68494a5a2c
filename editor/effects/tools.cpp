#include "editor/effects/tools.h"

#include "editor/effects/toolcatalogue.h"
#include "editor/render/picturepool.h"

#include <cmath>

namespace editor::afx {

namespace {

bool runs(const FxTool &tool, int stage)
{
    if (!tool.on)
        return false;
    const int index = toolIndex(tool.id);
    return index >= 0 && toolStage(index) == stage;
}

} // namespace

void applyTools(QImage &picture, const Animation &anim, int stage, double t, double scale, int clipId,
                double sourceFrame, double layerScale, const ToolBodies &bodies)
{
    // Stage 2 tools are actions the effect controls carry out, never picture work.
    if (anim.tools.isEmpty() || picture.isNull() || (stage != 0 && stage != 1))
        return;
    bool any = false;
    for (const FxTool &tool : anim.tools)
        any = any || runs(tool, stage);
    if (!any)
        return;
    // A decoded picture other clips or workers share is copied into a reused
    // buffer: detached or converted by QImage, every frame would map and
    // fault in fresh memory. Opaque RGB32 is valid premultiplied ARGB as it stands.
    if (picture.format() == QImage::Format_RGB32) {
        picture = ownedPicture(std::move(picture));
        picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        picture = ownedPicture(std::move(picture));
    }
    for (qsizetype i = 0; i < anim.tools.size(); ++i) {
        const FxTool &tool = anim.tools.at(i);
        if (!runs(tool, stage))
            continue;
        Ctx c;
        c.img = &picture;
        c.tool = &tool;
        c.t = t > 0 && std::isfinite(t) ? t : 0;
        c.scale = scale;
        c.clipId = clipId;
        c.index = int(i);
        c.anim = &anim;
        c.sourceFrame = sourceFrame;
        c.layerScale = layerScale;
        for (const ToolBody *body : {&bodies.grade, &bodies.vfx, &bodies.simulation})
            if (*body && (*body)(c))
                break;
    }
}

FxTool defaultTool(int tool)
{
    const ToolInfo &row = toolRow(tool);
    FxTool out;
    out.id = QString::fromLatin1(row.id);
    for (qsizetype j = 0; j < row.params.size() && j < qsizetype(out.v.size()); ++j)
        out.v[size_t(j)] = row.params.at(j).def;
    out.on = true;
    return out;
}

} // namespace editor::afx

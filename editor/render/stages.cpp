/*
 * Calls the optional picture stages through one function each, so that callers need not test
 * whether a stage is set. A set stage gets the request as it is and does the whole job. Otherwise
 * the effect calls leave the picture alone, while the calls that must return something build a
 * plain substitute here.
 */
#include "editor/render/stages.h"

#include <QPainter>

#include <cmath>

namespace editor {

void applyTools(const PictureStages &stages, const ToolsPass &pass)
{
    if (stages.tools)
        stages.tools(pass);
}

void applyVideoEffects(const PictureStages &stages, const EffectsPass &pass)
{
    if (stages.videoEffects)
        stages.videoEffects(pass);
}

QImage transitionPicture(const PictureStages &stages, const TransitionPass &pass)
{
    if (stages.transition)
        return stages.transition(pass);
    // Without a stage the transition is a hard cut to the incoming picture, or the outgoing one
    // where nothing comes in.
    return pass.incoming.isNull() ? pass.outgoing : pass.incoming;
}

void legalize(const PictureStages &stages, QImage &picture)
{
    if (stages.legalize)
        stages.legalize(picture);
}

void applyFlex(const PictureStages &stages, const FlexPass &pass)
{
    if (stages.flex)
        stages.flex(pass);
}

QImage blendFrames(const PictureStages &stages, const FrameBlend &blend)
{
    if (stages.blendFrames)
        return stages.blendFrames(blend);
    const QImage &a = blend.first;
    const QImage &b = blend.second;
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return a;
    // Premultiplied alpha lets the loop mix the four bytes of a pixel alike without colour
    // bleeding from transparent parts.
    const QImage::Format format = a.hasAlphaChannel() || b.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                              : QImage::Format_RGB32;
    QImage out = a.convertToFormat(format);
    const QImage other = b.convertToFormat(format);
    // The weight runs from 0 to 256, so a fraction of 1 gives exactly the second picture. At 0.5,
    // bytes 100 and 200 give (100 * 128 + 200 * 128) >> 8 = 150.
    const int w = int(std::lround(blend.fraction * 256));
    for (int y = 0; y < out.height(); ++y) {
        auto *o = reinterpret_cast<uchar *>(out.scanLine(y));
        const auto *p = other.constScanLine(y);
        for (qsizetype i = 0; i < qsizetype(out.width()) * 4; ++i)
            o[i] = uchar((o[i] * (256 - w) + p[i] * w) >> 8);
    }
    return out;
}

QImage renderTitle(const PictureStages &stages, const TitleRequest &request)
{
    if (stages.titles)
        return stages.titles(request);
    QImage canvas(request.size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

bool designIsAnimated(const PictureStages &stages, const QJsonObject &design)
{
    return stages.designIsAnimated ? stages.designIsAnimated(design) : false;
}

} // namespace editor

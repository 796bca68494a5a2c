#pragma once

#include "editor/model/animation.h"
#include "editor/model/mask.h"
#include "editor/model/transition.h"

#include <QImage>
#include <QJsonObject>
#include <QMatrix4x4>
#include <QSize>

#include <functional>

namespace editor {

// The 3D view a title painter draws a 3D-layer title with.
struct TitleView
{
    QMatrix4x4 matrix;
    double focal = 0;
    double centreX = 0;
    double centreY = 0;
};

// Time values handed to text-design painting.
struct DesignTime
{
    double seconds = 0;
    double frame = 0;
    double progress = 0;
    // The clip's length in seconds; 0: not given, no exit is drawn.
    double length = 0;
};

// One pass of a clip's tools over its picture (stage 0 before the masks, 1 after).
struct ToolsPass
{
    QImage &picture;
    const Animation &fx;
    int stage = 0;
    double seconds = 0;      // since the clip's in point
    double scale = 1;        // output size over the project's size
    int clipId = 0;
    double t = 0;            // the clip's source frame; 0 in stage 1
    double pictureScale = 0; // picture width over the clip's natural width; 0 in stage 1
};

// One pass of a clip's video effects over its picture.
struct EffectsPass
{
    QImage &picture;
    const Animation &fx;
    int stage = 0;
    double t = 0;
    double seconds = 0;
    double pictureScale = 1;
    int clipId = 0;
    double clipSeconds = 0; // the clip's length in seconds
};

// A transition between the outgoing and the incoming picture.
struct TransitionPass
{
    const Transition &transition;
    const QImage &outgoing;
    const QImage &incoming;
    double progress = 0;
    int seed = 0;
    const QImage &portal;
    // Where set, a kind that can draws its frame straight over this canvas
    // (source-over, full opacity) and returns a null picture.
    QImage *canvas = nullptr;
};

struct FlexPass
{
    QImage &picture;
    const FlexWarp &flex;
    double t = 0;
    double pictureScale = 1;
};

// An in-between frame of two source frames of a re-timed clip.
struct FrameBlend
{
    const QImage &first;
    const QImage &second;
    double fraction = 0;
    bool opticalFlow = false;
};

// A title picture of the output size.
struct TitleRequest
{
    const Animation &fx;
    double t = 0;
    QSize size;
    double scale = 1;
    const TitleView *view = nullptr; // null: a flat title
    const DesignTime &time;
};

// The picture stages other modules provide to the renderer. Each unset stage
// leaves the picture unchanged (a transition shows the incoming picture,
// a frame blend mixes by weight, a title stays transparent).
struct PictureStages
{
    std::function<void(const ToolsPass &)> tools;
    std::function<void(const EffectsPass &)> videoEffects;
    std::function<QImage(const TransitionPass &)> transition;
    std::function<void(QImage &)> legalize; // to legal broadcast levels, in place
    std::function<void(const FlexPass &)> flex;
    std::function<QImage(const FrameBlend &)> blendFrames;
    std::function<QImage(const TitleRequest &)> titles;
    std::function<bool(const QJsonObject &)> designIsAnimated; // whether a text design changes over time
};

} // namespace editor

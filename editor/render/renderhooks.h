#pragma once

#include "editor/model/project.h"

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
    double frames = 0;
    double progress = 0;
    double spare = 0;
};

// Paints a generated clip onto a transparent canvas of the output size:
// (canvas, clip, sequence frame, frame rate, scale factor).
using CanvasPainter = std::function<void(QImage &, const Clip &, double, int, double)>;

// Where the renderer reaches the modules that draw or change clip
// pictures. One entry per module; each stands unset until that
// module installs itself at start-up, and an unset entry leaves the
// picture unchanged (painters leave the canvas transparent). Installed
// before any renderer runs and not changed afterwards, so renderers on
// several threads read it without a lock.
struct RenderHooks
{
    // Effects: (picture, fx, stage, seconds since in, scale, clip id, t, picture scale).
    std::function<void(QImage &, const Animation &, int, double, double, int, double, double)> applyTools;
    // Effects: (picture, fx, stage, t, seconds since in, picture scale, clip id).
    std::function<void(QImage &, const Animation &, int, double, double, double, int)> applyVideoEffects;
    // Effects: the clip's length in seconds, kept for the calling thread.
    std::function<void(double)> setEffectClipSeconds;
    // Transitions: (record, outgoing A, incoming B, progress, seed, portal) -> frame.
    std::function<QImage(const Transition &, const QImage &, const QImage &, double, int, const QImage &)> transition;
    // Grading: brings a picture to legal broadcast levels in place.
    std::function<void(QImage &)> legalize;
    // Monitor tools: drawings, flex warp and in-between frames.
    CanvasPainter drawing;
    std::function<void(QImage &, const FlexWarp &, double, double)> applyFlex;
    std::function<QImage(const QImage &, const QImage &, double, bool)> blendFrames;
    // Motion graphics, overlays, design code, scenes, broadcast graphics, particles.
    CanvasPainter motionGraphics;
    CanvasPainter overlays;
    CanvasPainter designCode;
    CanvasPainter scene;
    CanvasPainter broadcast;
    CanvasPainter particles;
    // Titles: (fx, t, output size, scale, 3D view or null, design time) -> picture of the output size.
    std::function<QImage(const Animation &, double, QSize, double, const TitleView *, const DesignTime &)> titles;
    // Titles: whether a text design object changes over time.
    std::function<bool(const QJsonObject &)> designIsAnimated;
};

RenderHooks &renderHooks();

// The calls the renderer makes, each falling back to "no change" while its hook is unset.
void applyTools(QImage &picture, const Animation &fx, int stage, double seconds, double scale, int clipId, double t,
                double pictureScale);
void applyVideoEffects(QImage &picture, const Animation &fx, int stage, double t, double seconds, double pictureScale,
                       int clipId);
void setEffectClipSeconds(double seconds);
QImage transitionPicture(const Transition &transition, const QImage &a, const QImage &b, double progress, int seed,
                         const QImage &portal);
void legalize(QImage &picture);
void applyFlex(QImage &picture, const FlexWarp &flex, double t, double pictureScale);
// Without a hook: a weighted mix of the two pictures (weight round(fraction * 256)).
QImage blendFrames(const QImage &a, const QImage &b, double fraction, bool opticalFlow);
QImage renderTitle(const Animation &fx, double t, QSize size, double scale, const TitleView *view,
                   const DesignTime &time);
bool designIsAnimated(const QJsonObject &design);

} // namespace editor

/*
 * Compares the animation model and the renderer with values that can be worked out by hand. The
 * first checks call the curve, parameter and path functions directly and need no picture. The last
 * ones render one frame of a small project and count half-bright pixels, since a moving white
 * square on black gets grey edges once it is smeared. One Param and one Animation are changed step
 * by step, so a check sees what the lines before it set. The failure count decides the summary and
 * the return value.
 */
#include "editor/selftest/animtest.h"

#include "editor/app/batchmodes.h"
#include "editor/model/animation.h"
#include "editor/model/keyframe.h"
#include "editor/model/project.h"
#include "editor/render/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cmath>

namespace editor {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AnimTest", text);
}

// The tolerance is inclusive, and a NaN on either side compares false, so it fails the check.
bool near(double x, double v, double tolerance = 0.001)
{
    return std::abs(x - v) <= tolerance;
}

// The Bezier handles keep the defaults of Keyframe; a check that needs its own handles sets them
// on the result.
Keyframe key(int64_t frame, double value, int32_t ease = EaseLinear)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = ease;
    return k;
}

// Replaces the whole key list of the parameter and leaves its other fields, such as the loop, as
// they are.
void setKeys(Animation &a, int id, const QList<Keyframe> &keys)
{
    a.params[id].keys = keys;
}

// Pixels neither near black nor near white along the middle row of frame 12.
int greysAcrossMiddle(Project &project, int32_t clipId, int shutterAngle)
{
    // The shutter angle is written into the caller's project and stays there, so each call must
    // pass the angle it wants.
    if (Clip *c = project.clip(clipId))
        c->fx->motionBlur = shutterAngle;
    Renderer renderer(project.size);
    renderer.setProject(project);
    // The row is read as QRgb below, which needs 32 bits a pixel whatever format the renderer
    // returns.
    const QImage picture = renderer.renderFrame(12).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return 0;
    const QRgb *row = reinterpret_cast<const QRgb *>(picture.constScanLine(picture.height() / 2));
    int greys = 0;
    for (int x = 0; x < picture.width(); ++x) {
        // The weights add up to 32, so white gives 255 and black 0 without leaving integers.
        const int brightness = (11 * qRed(row[x]) + 16 * qGreen(row[x]) + 5 * qBlue(row[x])) / 32;
        if (brightness >= 31 && brightness <= 224)
            ++greys;
    }
    return greys;
}

} // namespace

int animTest(const QString &folder)
{
    int failures = 0;
    // checkLine gets the counter by reference, which is how a failed check reaches the summary and
    // the return value.
    auto check = [&failures](bool ok, const QString &label) { checkLine(failures, ok, label); };

    // Handles (0.42, 0) and (0.58, 1) mirror each other about the centre, so halfway along the
    // curve both coordinates are 0.375 + 0.125 = 0.5.
    check(near(cubicBezier(0, 0, 1, 1, 0.3), 0.3) && near(cubicBezier(0.42, 0, 0.58, 1, 0.5), 0.5),
          tr("a straight Bezier is linear, a symmetric one passes the middle"));
    check(near(cubicBezier(0.12, 0, 0.39, 0, 0), 0) && near(cubicBezier(0.12, 0, 0.39, 0, 1), 1),
          tr("every curve starts at 0 and ends at 1"));
    {
        bool forward = true;
        // Starts below the curve's lowest value so that the first sample passes; the 1e-9 in the
        // loop allows for rounding in the solver.
        double previous = -1;
        for (int k = 0; k <= 100; ++k) {
            const double v = cubicBezier(0.7, 0, 0.84, 0, k / 100.0);
            forward = forward && v >= previous - 1e-9;
            previous = v;
        }
        // With both y handles at 0 the height is the cube of the curve parameter, which is about
        // 0.3 at x = 0.5, so the value there is near 0.03.
        check(forward && cubicBezier(0.7, 0, 0.84, 0, 0.5) < 0.2, tr("expo in starts slow and only goes forward"));
    }
    check(cubicBezier(0.34, 1.56, 0.64, 1, 0.6) > 1, tr("overshoot passes the target"));
    check(easePresets().size() >= 20, tr("more than twenty easing presets"));

    // The test parameter: a Bezier key with its own handles, then a linear one.
    Param param;
    param.value = 0;
    param.loop = LoopNone;
    Keyframe k0 = key(0, 0, EaseBezier);
    k0.x1 = 0.7;
    k0.y1 = 0;
    k0.x2 = 0.84;
    k0.y2 = 0;
    param.keys = {k0, key(10, 100)};
    // Frame 5 is half of the 10-frame segment, so the key's curve is read at 0.5 and scaled by the
    // rise of 100.
    check(near(param.valueAt(5), 100 * cubicBezier(0.7, 0, 0.84, 0, 0.5)), tr("a keyframe follows its own handles"));
    param.keys[0].ease = EaseLinear;
    param.loop = LoopCycle;
    // The keys span 10 frames at 10 a frame: frame 15 falls on 5 and gives 50, frame 23 on 3 and
    // gives 30.
    check(near(param.valueAt(15), 50) && near(param.valueAt(23), 30), tr("loop repeats the keyframes"));
    param.loop = LoopPingPong;
    // There and back takes 20 frames: 12 is 2 frames into the way back (80), 25 is frame 5 of the
    // next round (50), 20 is its start (0).
    check(near(param.valueAt(12), 80) && near(param.valueAt(25), 50) && near(param.valueAt(20), 0),
          tr("ping-pong runs them back and forth"));
    param.loop = LoopContinue;
    // The last segment rises by 10 a frame, so 10 frames past the last key add 100 to its 100.
    check(near(param.valueAt(20), 200), tr("continue goes on at the last speed"));
    param.loop = LoopNone;
    check(near(param.valueAt(30), 100), tr("without a loop the last value holds"));

    // The motion path.
    Animation animation;
    // The path is a corner: along x to (100, 0) at frame 10, then along y to (100, 100). On the
    // second leg a straight path has x = 100 throughout, so a different x at frame 15 can come
    // from the curve alone.
    setKeys(animation, PosX, {key(0, 0), key(10, 100), key(20, 100)});
    setKeys(animation, PosY, {key(0, 0), key(10, 0), key(20, 100)});
    animation.curvedPath = false;
    check(near(animation.positionAt(15).first, 100), tr("a straight path goes straight between keyframes"));
    animation.curvedPath = true;
    {
        const auto at15 = animation.positionAt(15);
        const auto at10 = animation.positionAt(10);
        check(std::abs(at15.first - 100) > 0.5 && near(at10.first, 100) && near(at10.second, 0),
              tr("a curved path bends and still passes every keyframe"));
    }
    {
        Keyframe r0 = key(0, 0, EaseBezier);
        r0.x1 = 0.25;
        r0.y1 = 0.1;
        r0.x2 = 0.25;
        r0.y2 = 1;
        setKeys(animation, Rotation, {r0, key(25, 360)});
        animation.params[Rotation].loop = LoopCycle;
        animation.motionBlur = 180;
        animation.blurSamples = 12;
        const Animation back = readAnimation(writeAnimation(animation));
        check(back.param(Rotation) == animation.param(Rotation) && back.param(PosX) == animation.param(PosX)
                  && back.curvedPath && back.motionBlur == 180 && back.blurSamples == 12,
              tr("handles, loops, the curved path and motion blur are saved"));
    }

    // Motion blur on a white square crossing a 640 x 360 frame.
    QDir().mkpath(folder);
    const QString squarePath = QDir(folder).filePath(QStringLiteral("square.png"));
    QImage square(200, 200, QImage::Format_RGB32);
    square.fill(Qt::white);
    square.save(squarePath);

    Project project;
    project.size = QSize(640, 360);
    project.fps = 25;
    Media media;
    media.path = squarePath;
    media.hasVideo = true;
    media.hasAudio = false;
    media.still = true;
    media.size = QSize(200, 200);
    const int32_t mediaId = project.addMedia(media);
    // placeMedia returns a list of clip ids; if it is empty, value(0) gives 0, and the lookups
    // below test the clip for null.
    const int32_t clipId = project
                               .placeMedia(mediaId, 0, 25, 0, project.trackIds(0).value(0),
                                           project.trackIds(1).value(0), false)
                               .value(0);
    if (Clip *c = project.clip(clipId)) {
        c->fx->params[Scale].value = 30;
        // Keys are set in source frames, so the timeline frames 0 and 24 are converted first.
        // Frame 12, the one greysAcrossMiddle renders, lies halfway, while the square is moving by
        // 25 a frame.
        c->fx->params[PosX].keys = {key(std::llround(c->sourceFrameAt(0)), -300),
                                    key(std::llround(c->sourceFrameAt(24)), 300)};
    }
    const int sharp = greysAcrossMiddle(project, clipId, 0);
    const int blurred = greysAcrossMiddle(project, clipId, 360);
    printLine(tr("     grey pixels across the middle: %1 sharp, %2 blurred").arg(sharp).arg(blurred));
    check(blurred > sharp + 10, tr("motion blur smears a moving layer"));
    // Without position keys the square stands still, so even a 360 degree shutter has nothing to
    // smear; two more grey pixels than in the sharp picture are tolerated.
    if (Clip *c = project.clip(clipId))
        c->fx->params[PosX].keys.clear();
    const int still = greysAcrossMiddle(project, clipId, 360);
    check(still <= sharp + 2, tr("and leaves a still one sharp"));

    printLine(failures ? tr("animation: %1 failed").arg(failures) : tr("animation: all ok"));
    return failures ? 1 : 0;
}

} // namespace editor

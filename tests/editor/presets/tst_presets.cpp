/*
 * Checks the editor's preset catalogue: the order, identifiers and names of its entries, and the
 * keyframes they write into a clip. A test makes a Setup, applies a preset by id through
 * applyById() and compares the keys as text from keysText(). The first tests drive PresetContext
 * on its own, which gives a preset body the clip's frame range and ramp length. The long strings
 * are golden lists, so adding, renaming or reordering a preset of those families means changing
 * them too. Unless a test says otherwise, the project is 1920 by 1080 at 25 frames a second, where
 * a full ramp lasts 20 frames.
 */
#include "editor/model/project.h"
#include "editor/audio/soundpresets.h"
#include "editor/presets/preset.h"

#include <QTest>

#include <optional>

using namespace editor;

namespace {

// The 2D family's ids and names, expanded from its tables by hand.
const char kIds2d[] =
    "slideIn-left-2|slideIn-left-6|slideIn-left-5|slideIn-right-2|slideIn-right-6|slideIn-right-5|"
    "slideIn-top-2|slideIn-top-6|slideIn-top-5|slideIn-bottom-2|slideIn-bottom-6|slideIn-bottom-5|"
    "slideIn-top left-2|slideIn-top left-6|slideIn-top left-5|slideIn-top right-2|slideIn-top right-6|"
    "slideIn-top right-5|slideIn-bottom left-2|slideIn-bottom left-6|slideIn-bottom left-5|"
    "slideIn-bottom right-2|slideIn-bottom right-6|slideIn-bottom right-5|slideOut-left-1|"
    "slideOut-left-3|slideOut-right-1|slideOut-right-3|slideOut-top-1|slideOut-top-3|slideOut-bottom-1|"
    "slideOut-bottom-3|slideOut-top left-1|slideOut-top left-3|slideOut-top right-1|slideOut-top right-3|"
    "slideOut-bottom left-1|slideOut-bottom left-3|slideOut-bottom right-1|slideOut-bottom right-3|"
    "popIn-2|popIn-5|popIn-7|popIn-6|zoomDown-2|zoomDown-5|shrinkOut-1|shrinkOut-3|zoomUpOut|spinIn-180|"
    "spinIn180|spinIn-360|spinIn360|spinIn720|spinInBack|spinOut-180|spinOut180|spinOut-360|spinOut360|"
    "spinOut720|fadeIn2|fadeOut2|fadeInSlow|fadeOutSlow|fadeZoomIn|fadeZoomOut|fadeSlide-left|"
    "fadeSlide-right|fadeSlide-top|fadeSlide-bottom|fadeSlide-top left|fadeSlide-top right|"
    "fadeSlide-bottom left|fadeSlide-bottom right|dropBounce|dropElastic|riseBack|launchOut|pulseSlow|"
    "pulseFast|heartbeat|shakeLight|shakeHard|wobble|swing|float|breathe|flash|tick|orbit|"
    "kenBurns-top left-1|kenBurns-top left-0|kenBurns-top right-1|kenBurns-top right-0|"
    "kenBurns-bottom left-1|kenBurns-bottom left-0|kenBurns-bottom right-1|kenBurns-bottom right-0|"
    "drift-left|drift-right|drift-top|drift-bottom|wipeIn-left|wipeIn-right|wipeIn-top|wipeIn-bottom|"
    "wipeOut-left|wipeOut-right|wipeOut-top|wipeOut-bottom|revealH|revealV|closeH|closeV|pip-top left-0|"
    "pip-top left-1|pip-top right-0|pip-top right-1|pip-bottom left-0|pip-bottom left-1|"
    "pip-bottom right-0|pip-bottom right-1|half-left|half-right|half-top|half-bottom|third--1|third-0|"
    "third-1|whip-1|whip1|punch|slam|pendulum-1|rollIn-1|rollOut-1|pendulum1|rollIn1|rollOut1|unfold|"
    "cornerSwing-top left|cornerSwing-top right|cornerSwing-bottom left|cornerSwing-bottom right|flicker|"
    "spiral1|spiral-1|fallOut-1|fallOut1|popOut|";
// Entry n here names entry n of the identifiers above. Names may repeat, as "Shrink out · smooth"
// does, because two eases share a word; identifiers may not.
const char kNames2d[] =
    "Slide in · left · smooth|Slide in · left · bounce|Slide in · left · overshoot|"
    "Slide in · right · smooth|Slide in · right · bounce|Slide in · right · overshoot|"
    "Slide in · top · smooth|Slide in · top · bounce|Slide in · top · overshoot|"
    "Slide in · bottom · smooth|Slide in · bottom · bounce|Slide in · bottom · overshoot|"
    "Slide in · top left · smooth|Slide in · top left · bounce|Slide in · top left · overshoot|"
    "Slide in · top right · smooth|Slide in · top right · bounce|Slide in · top right · overshoot|"
    "Slide in · bottom left · smooth|Slide in · bottom left · bounce|Slide in · bottom left · overshoot|"
    "Slide in · bottom right · smooth|Slide in · bottom right · bounce|"
    "Slide in · bottom right · overshoot|Slide out · left · fast|Slide out · left · smooth|"
    "Slide out · right · fast|Slide out · right · smooth|Slide out · top · fast|Slide out · top · smooth|"
    "Slide out · bottom · fast|Slide out · bottom · smooth|Slide out · top left · fast|"
    "Slide out · top left · smooth|Slide out · top right · fast|Slide out · top right · smooth|"
    "Slide out · bottom left · fast|Slide out · bottom left · smooth|Slide out · bottom right · fast|"
    "Slide out · bottom right · smooth|Pop in · smooth|Pop in · overshoot|Pop in · elastic|"
    "Pop in · bounce|Zoom down in · smooth|Zoom down in · overshoot|Shrink out · smooth|"
    "Shrink out · smooth|Zoom up out|Spin in · -180°|Spin in · 180°|Spin in · -360°|Spin in · 360°|"
    "Spin in · 720°|Spin in · overshoot|Spin out · -180°|Spin out · 180°|Spin out · -360°|"
    "Spin out · 360°|Spin out · 720°|Fade in|Fade out|Fade in · slow|Fade out · slow|Fade and settle in|"
    "Fade and sink out|Fade and drift in · left|Fade and drift in · right|Fade and drift in · top|"
    "Fade and drift in · bottom|Fade and drift in · top left|Fade and drift in · top right|"
    "Fade and drift in · bottom left|Fade and drift in · bottom right|Drop in · bounce|Drop in · elastic|"
    "Rise in · overshoot|Launch out|Pulse · slow|Pulse · fast|Heartbeat|Shake · light|Shake · hard|"
    "Wobble|Swing|Float|Breathe|Flash|Clock tick|Small orbit|Ken Burns · top left · closer|"
    "Ken Burns · top left · further|Ken Burns · top right · closer|Ken Burns · top right · further|"
    "Ken Burns · bottom left · closer|Ken Burns · bottom left · further|"
    "Ken Burns · bottom right · closer|Ken Burns · bottom right · further|Drift · left|Drift · right|"
    "Drift · top|Drift · bottom|Wipe in · left|Wipe in · right|Wipe in · top|Wipe in · bottom|"
    "Wipe out · left|Wipe out · right|Wipe out · top|Wipe out · bottom|Open from the middle · sideways|"
    "Open from the middle · upright|Close to the middle · sideways|Close to the middle · upright|"
    "Picture in picture · top left|Picture in picture · top left · sliding in|"
    "Picture in picture · top right|Picture in picture · top right · sliding in|"
    "Picture in picture · bottom left|Picture in picture · bottom left · sliding in|"
    "Picture in picture · bottom right|Picture in picture · bottom right · sliding in|"
    "Split screen · left|Split screen · right|Split screen · top|Split screen · bottom|"
    "Split screen · left third|Split screen · middle third|Split screen · right third|Whip in · left|"
    "Whip in · right|Zoom punch|Slam|Pendulum in · left|Roll in · left|Roll out · left|"
    "Pendulum in · right|Roll in · right|Roll out · right|Unfold|Swing in from the corner · top left|"
    "Swing in from the corner · top right|Swing in from the corner · bottom left|"
    "Swing in from the corner · bottom right|Flicker in|Spiral in · clockwise|Spiral in · anticlockwise|"
    "Fall out · left|Fall out · right|Pop out|";

// The 3D family's ids and names, as its table lists them.
const char kIds3d[] =
    "flipIn-top-2|flipIn-top-5|flipIn-top-7|flipIn-bottom-2|flipIn-bottom-5|flipIn-bottom-7|"
    "flipIn-left-2|flipIn-left-5|flipIn-left-7|flipIn-right-2|flipIn-right-5|flipIn-right-7|"
    "flipOut-top-1|flipOut-top-3|flipOut-bottom-1|flipOut-bottom-3|flipOut-left-1|flipOut-left-3|"
    "flipOut-right-1|flipOut-right-3|doorIn-left-2|doorIn-left-6|doorIn-right-2|doorIn-right-6|"
    "doorIn-top-2|doorIn-top-6|doorIn-bottom-2|doorIn-bottom-6|doorOut-left-1|doorOut-left-3|"
    "doorOut-right-1|doorOut-right-3|doorOut-top-1|doorOut-top-3|doorOut-bottom-1|doorOut-bottom-3|"
    "depthIn-straight-2|depthIn-straight-5|depthIn-left-2|depthIn-left-5|depthIn-right-2|depthIn-right-5|"
    "depthIn-top-2|depthIn-top-5|depthIn-bottom-2|depthIn-bottom-5|depthOut-straight|depthOut-left|"
    "depthOut-right|depthOut-top|depthOut-bottom|throughOut|throughIn|turnY|turnYFast|turnX|turnXFast|"
    "tumble0|tumble1|cubeIn-left|cubeOut-left|cubeIn-right|cubeOut-right|cubeIn-top|cubeOut-top|"
    "cubeIn-bottom|cubeOut-bottom|rockX|rockY|float3d|breatheDepth|wave|orbit3d|cardReveal|coinFlip|"
    "pageOut|pageIn|foldIn-1|foldOut-1|foldIn1|foldOut1|rise3d1-2|rise3d1-5|rise3d-1-2|rise3d-1-5|"
    "sink3d1|sink3d-1|lean-left-2|lean-left-5|lean-right-2|lean-right-5|lean-top-2|lean-top-5|"
    "lean-bottom-2|lean-bottom-5|lean-top left-2|lean-top left-5|lean-top right-2|lean-top right-5|"
    "lean-bottom left-2|lean-bottom left-5|lean-bottom right-2|lean-bottom right-5|leanOut-left|"
    "leanOut-right|leanOut-top|leanOut-bottom|leanOut-top left|leanOut-top right|leanOut-bottom left|"
    "leanOut-bottom right|zoomThroughOut|zoomThroughIn|punch3d|dollyIn|dollyOut|spiral3dIn1|spiral3dOut1|"
    "spiral3dIn-1|spiral3dOut-1|swivel-1|tiltReveal-1|domino-1|hingeDrop-1|swivel1|tiltReveal1|domino1|"
    "hingeDrop1|turntable|heroTilt|wall-1|wall1|floor|ceiling|view-top left|view-top right|"
    "view-bottom left|view-bottom right|bounce3d|elasticSpin|elasticFlip|pendulum3d|roll3d|twistIn|"
    "twistOut|unfold3d|portal|swoosh-1|swoosh1|spinOut3d|";
// Some directions are signs in the identifiers and words in the names: rise3d1 comes up from the
// bottom and rise3d-1 from the top. Both lists have to keep the same order for the pairs to match.
const char kNames3d[] =
    "Flip in · top · smooth|Flip in · top · overshoot|Flip in · top · elastic|Flip in · bottom · smooth|"
    "Flip in · bottom · overshoot|Flip in · bottom · elastic|Flip in · left · smooth|"
    "Flip in · left · overshoot|Flip in · left · elastic|Flip in · right · smooth|"
    "Flip in · right · overshoot|Flip in · right · elastic|Flip out · top · fast|Flip out · top · smooth|"
    "Flip out · bottom · fast|Flip out · bottom · smooth|Flip out · left · fast|Flip out · left · smooth|"
    "Flip out · right · fast|Flip out · right · smooth|Door opens in · left · smooth|"
    "Door opens in · left · bounce|Door opens in · right · smooth|Door opens in · right · bounce|"
    "Door opens in · top · smooth|Door opens in · top · bounce|Door opens in · bottom · smooth|"
    "Door opens in · bottom · bounce|Door closes out · left · fast|Door closes out · left · smooth|"
    "Door closes out · right · fast|Door closes out · right · smooth|Door closes out · top · fast|"
    "Door closes out · top · smooth|Door closes out · bottom · fast|Door closes out · bottom · smooth|"
    "Fly in from the depth · straight · smooth|Fly in from the depth · straight · overshoot|"
    "Fly in from the depth · left · smooth|Fly in from the depth · left · overshoot|"
    "Fly in from the depth · right · smooth|Fly in from the depth · right · overshoot|"
    "Fly in from the depth · top · smooth|Fly in from the depth · top · overshoot|"
    "Fly in from the depth · bottom · smooth|Fly in from the depth · bottom · overshoot|"
    "Fly away into the depth · straight|Fly away into the depth · left|Fly away into the depth · right|"
    "Fly away into the depth · top|Fly away into the depth · bottom|Fly through the camera|"
    "Come from behind the camera|Turn around · slow|Turn around · fast|Roll over · slow|Roll over · fast|"
    "Tumble · slow|Tumble · fast|Cube turns in · left|Cube turns out · left|Cube turns in · right|"
    "Cube turns out · right|Cube turns in · top|Cube turns out · top|Cube turns in · bottom|"
    "Cube turns out · bottom|Rock forward and back|Rock side to side|Float in space|Breathe in depth|"
    "Wave|Orbit|Card reveal|Coin flip in|Page turns out|Page turns in|Fold in · top|Fold out · top|"
    "Fold in · bottom|Fold out · bottom|Rise in tilted · bottom · smooth|"
    "Rise in tilted · bottom · overshoot|Rise in tilted · top · smooth|Rise in tilted · top · overshoot|"
    "Sink out tilted · bottom|Sink out tilted · top|Swing in with perspective · left · smooth|"
    "Swing in with perspective · left · overshoot|Swing in with perspective · right · smooth|"
    "Swing in with perspective · right · overshoot|Swing in with perspective · top · smooth|"
    "Swing in with perspective · top · overshoot|Swing in with perspective · bottom · smooth|"
    "Swing in with perspective · bottom · overshoot|Swing in with perspective · top left · smooth|"
    "Swing in with perspective · top left · overshoot|Swing in with perspective · top right · smooth|"
    "Swing in with perspective · top right · overshoot|Swing in with perspective · bottom left · smooth|"
    "Swing in with perspective · bottom left · overshoot|"
    "Swing in with perspective · bottom right · smooth|"
    "Swing in with perspective · bottom right · overshoot|Swing out with perspective · left|"
    "Swing out with perspective · right|Swing out with perspective · top|"
    "Swing out with perspective · bottom|Swing out with perspective · top left|"
    "Swing out with perspective · top right|Swing out with perspective · bottom left|"
    "Swing out with perspective · bottom right|Zoom through out|Zoom through in|Punch in from depth|"
    "Dolly in|Dolly out|Spiral in from the depth · clockwise|Spiral out into the depth · clockwise|"
    "Spiral in from the depth · anticlockwise|Spiral out into the depth · anticlockwise|Swivel in · left|"
    "Tilt reveal · top|Domino falls · forward|Hinge drop · left|Swivel in · right|Tilt reveal · bottom|"
    "Domino falls · backward|Hinge drop · right|Turntable|Hero angle|Side wall · left|Side wall · right|"
    "Floor|Ceiling|Angled view · top left|Angled view · top right|Angled view · bottom left|"
    "Angled view · bottom right|Fly in from the depth · bounce|Spin in · elastic|"
    "Flip in · elastic · upright|Pendulum in depth|Roll in over the top|Twist in|Twist out|"
    "Unfold in depth|Portal|Swoosh · left|Swoosh · right|Spin away|";

// The image, video and camera families, as their tables list them.
const char kIdsAnimate[] =
    "an-float|an-sway|an-orbit|an-shake|an-rise|an-slideAcross|an-punch|an-crash|an-pulse|an-heartbeat|"
    "an-inOut|an-zoomBlurIn|an-zoomOutAway|an-tiltIn|an-spinIn|an-spinOut|an-wobble|an-slowTurn|"
    "an-pendulum|an-pipPop|an-pipGrow|an-pipShrink|an-pipHop|an-pipFloat|an-pipCard|an-logoPop|"
    "an-logoDrop|an-logoSpin|an-logoBug|an-logoPulse|an-logoSlide|an-logoFlip|an-logoReveal|"
    "an-maskCircle|an-maskCircleOut|an-maskBox|an-maskWipeL|an-maskWipeR|an-maskWipeT|an-maskWipeB|"
    "an-maskDiagonal|an-maskBlinds|an-split-left half sliding in|an-split-right half sliding in|"
    "an-split-top half sliding in|an-split-bottom half sliding in|an-quad-top left quarter|"
    "an-quad-top right quarter|an-quad-bottom left quarter|an-quad-bottom right quarter|an-third--1|"
    "an-third-0|an-third-1|an-splitOpen|an-parallax-far background--1|an-parallax-far background-1|"
    "an-parallax-middle layer--1|an-parallax-middle layer-1|an-parallax-near foreground--1|"
    "an-parallax-near foreground-1|an-parallax3dFar|an-parallax3dNear|";
// The text before the first dot is the group of the preset. A number at the end of an id can pick
// the position: an-third--1 is the left third, an-third-0 the middle one and an-third-1 the right.
const char kNamesAnimate[] =
    "Movement · Float|Movement · Sway|Movement · Orbit|Movement · Camera shake|"
    "Movement · Rise and settle|Movement · Slide across|Zoom · Punch in|Zoom · Crash zoom out|"
    "Zoom · Pulse|Zoom · Heartbeat|Zoom · In and back out|Zoom · Zoom in from far|"
    "Zoom · Zoom away at the end|Rotation · Tilt in|Rotation · Spin in|Rotation · Spin out|"
    "Rotation · Wobble|Rotation · Slow turn|Rotation · Pendulum|Picture in picture · pop in|"
    "Picture in picture · grows to full screen|Picture in picture · shrinks into the corner|"
    "Picture in picture · hops between corners|Picture in picture · floating, turned|"
    "Picture in picture · 3D card turning in|Logo · pop|Logo · drop and bounce|Logo · spin in|"
    "Logo · corner bug|Logo · breathing|Logo · slide in and out|Logo · 3D flip in|Logo · wipe reveal|"
    "Mask reveal · circle opening|Mask reveal · circle closing at the end|"
    "Mask reveal · box from the middle|Mask reveal · from the left|Mask reveal · from the right|"
    "Mask reveal · from the top|Mask reveal · from the bottom|Mask reveal · diagonal|"
    "Mask reveal · slit opening|Split screen animated · left half sliding in|"
    "Split screen animated · right half sliding in|Split screen animated · top half sliding in|"
    "Split screen animated · bottom half sliding in|"
    "Split screen animated · top left quarter · popping in|"
    "Split screen animated · top right quarter · popping in|"
    "Split screen animated · bottom left quarter · popping in|"
    "Split screen animated · bottom right quarter · popping in|Split screen animated · left third rising|"
    "Split screen animated · middle third rising|Split screen animated · right third rising|"
    "Split screen animated · opening from the middle|Parallax · far background · left|"
    "Parallax · far background · right|Parallax · middle layer · left|Parallax · middle layer · right|"
    "Parallax · near foreground · left|Parallax · near foreground · right|Parallax · 3D depth, far|"
    "Parallax · 3D depth, near|";
const char kIdsCamera[] =
    "cam-pushIn|cam-pullOut|cam-crashZoom|cam-crashOut|cam-panLeft|cam-panRight|cam-craneUp|"
    "cam-craneDown|cam-whipIn|cam-whipOut|cam-handheld|cam-shake|cam-dutch|cam-rackFocus|cam-defocus|"
    "cam-drone|cam-orbit|cam-dollyZoom|cam-tiltReveal|cam-flyIn|cam-flyOut|cam-truck3d|";
const char kNamesCamera[] =
    "Slow push in|Slow pull out|Crash zoom|Crash zoom out|Pan left|Pan right|Crane up|Crane down|"
    "Whip pan in|Whip pan out|Handheld|Impact shake|Dutch roll|Rack focus in|Rack focus out|Drone rise|"
    "Orbit|Dolly zoom (vertigo)|Tilt reveal|Fly in|Fly out|Truck past|";

// One clip and the project it is applied in, held by value so that a case can change either
// without affecting another.
struct Setup
{
    Project project;
    Clip clip;
};

// speed and in decide which source frames the clip shows, and preset keys are numbered in source
// frames: in 10 and length 12 give keys from 10 to 21. fps goes in unchecked, so a row may pass 0.
Setup setup(int64_t length, double speed = 1.0, int64_t in = 0, int fps = 25)
{
    Setup s;
    s.project.fps = fps;
    s.project.size = QSize(1920, 1080);
    s.clip.length = length;
    s.clip.speed = speed;
    s.clip.in = in;
    return s;
}

// Runs a body on a fresh context of the clip and hands the context's
// numbers back.
struct Seen
{
    // No row expects these starting values, so a body that never ran fails the comparison instead
    // of passing by chance.
    int64_t first = -1, last = -1, ramp = -1;
    int fps = 0;
};

// Learns the context's numbers by applying a made-up preset whose body only copies them out. The
// body refers to the local seen, so it must run inside apply() and not be kept for later.
Seen contextOf(Setup &s)
{
    Seen seen;
    const Preset probe{QStringLiteral("probe"), 0, QString(), [&seen](PresetContext &c) {
                           seen = {c.first, c.last, c.ramp, c.fps};
                       }};
    probe.apply(s.clip, s.project);
    return seen;
}

// Gives frame:value:ease for each key in stored order, so one string checks count, order and
// content at once. The curve handles are left out; rampsClearOnlyTheirRange() looks at those.
QString keysText(const Param &p)
{
    QStringList parts;
    for (const Keyframe &k : p.keys)
        parts.append(QStringLiteral("%1:%2:%3").arg(k.frame).arg(k.value).arg(k.ease));
    return parts.join(QLatin1Char(' '));
}

// Applies a catalogue preset on top of whatever the clip already holds. When the id is unknown,
// QVERIFY2 marks the test as failed but leaves only this helper, so the caller goes on with an
// unchanged clip.
void applyById(const QString &id, Setup &s)
{
    const Preset *p = findPreset(id);
    QVERIFY2(p, qPrintable(id));
    p->apply(s.clip, s.project);
}

} // namespace

// The tests share no fields, so each can run alone. A slot ending in _data fills the rows for the
// slot of the same name, which then runs once per row.
class TestPresets : public QObject
{
    Q_OBJECT
private slots:
    void context_data();
    void context();
    void rampsClearOnlyTheirRange();
    void sweepCycleConstantMask();
    void naming_data();
    void naming();
    void catalogueShape();
    void golden2d();
    void golden3d();
    void threeDCases();
    void goldenAnimateAndCamera_data();
    void goldenAnimateAndCamera();
    void animateCases();
    void cameraCases();
    void everyPresetKeepsKeysInside_data();
    void everyPresetKeepsKeysInside();
    void familyCases();
};

// The last frame is first + length * speed - 1. The ramp is 0.8 s, 20 frames at 25 a second, cut
// to half the clip's length when that is shorter: nine frames give 9 / 2 = 4.
void TestPresets::context_data()
{
    QTest::addColumn<qlonglong>("length");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qlonglong>("in");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qlonglong>("last");
    QTest::addColumn<qlonglong>("ramp");
    // One frame from 10 would end at 10, but the last frame is kept at least one past the first,
    // so a start key and an end key don't fall together.
    QTest::newRow("1 frame") << 1LL << 1.0 << 10LL << 25 << 11LL << 1LL;
    // Speed 2 plays 100 source frames, 0 to 99, in 50. The ramp stays at 20, under half of the
    // clip's 50.
    QTest::newRow("speed 2, 50 frames") << 50LL << 2.0 << 0LL << 25 << 99LL << 20LL;
    QTest::newRow("3 frames") << 3LL << 1.0 << 0LL << 25 << 2LL << 1LL;
    QTest::newRow("9 frames") << 9LL << 1.0 << 0LL << 25 << 8LL << 4LL;
    QTest::newRow("long at 25") << 1000LL << 1.0 << 5LL << 25 << 1004LL << 20LL;
    QTest::newRow("long at 30") << 1000LL << 1.0 << 0LL << 30 << 999LL << 24LL;
    QTest::newRow("200 at 60") << 200LL << 1.0 << 0LL << 60 << 199LL << 48LL;
    // A rate of 0 would give a ramp of no length; read as 1 it gives 0.8 frames, which becomes 1.
    QTest::newRow("rate 0 counts as 1") << 100LL << 1.0 << 0LL << 0 << 99LL << 1LL;
    // 5 * 0.5 is 2.5 source frames, rounded up to 3, so the last is 2. The ramp of 2 is half of
    // the clip's 5 frames; half of the 3 source frames would be 1.
    QTest::newRow("half speed rounds") << 5LL << 0.5 << 0LL << 25 << 2LL << 2LL;
}

void TestPresets::context()
{
    QFETCH(qlonglong, length);
    QFETCH(double, speed);
    QFETCH(qlonglong, in);
    QFETCH(int, fps);
    QFETCH(qlonglong, last);
    QFETCH(qlonglong, ramp);
    Setup s = setup(length, speed, in, fps);
    const Seen seen = contextOf(s);
    QCOMPARE(seen.first, in);
    QCOMPARE(seen.last, last);
    QCOMPARE(seen.ramp, ramp);
    QCOMPARE(seen.fps, qMax(fps, 1));
}

void TestPresets::rampsClearOnlyTheirRange()
{
    Animation a;
    PresetContext c{a, 0, 99, 25, 1920, 1080, 10};
    a.params[Opacity].keys = {{3, 50}, {8, 60}, {50, 70}, {120, 80}};
    c.rampIn(Opacity, 0, 100, 2);
    // The keys at 3 and 8 are gone, replaced by the ramp's own at 0 and 10. The ease sits on the
    // key a move starts from, hence 2 on the first and 0 on the second.
    QCOMPARE(keysText(a.params[Opacity]), QString("0:0:2 10:100:0 50:70:0 120:80:0"));
    QCOMPARE(a.params[Opacity].value, 100.0);
    c.rampOut(Opacity, 100, 0, 1);
    // The way out ends on the last frame and starts at 99 - 10 = 89. The key at 120 lies beyond it
    // and stays, as does the way in.
    QCOMPARE(keysText(a.params[Opacity]), QString("0:0:2 10:100:0 50:70:0 89:100:1 99:0:0 120:80:0"));
    QCOMPARE(a.params[Opacity].value, 100.0);
    // Written and surviving keys alike have these curve handles, a symmetric ease in and out.
    for (const Keyframe &k : a.params[Opacity].keys) {
        QCOMPARE(k.x1, 0.42);
        QCOMPARE(k.y1, 0.0);
        QCOMPARE(k.x2, 0.58);
        QCOMPARE(k.y2, 1.0);
    }
    // Values beyond the parameter's range are clamped.
    c.rampIn(Opacity, -50, 400, 0);
    QCOMPARE(a.params[Opacity].keys.first().value, 0.0);
    QCOMPARE(a.params[Opacity].keys.at(1).value, 100.0);
}

void TestPresets::sweepCycleConstantMask()
{
    Animation a;
    PresetContext c{a, 10, 12, 25, 1920, 1080, 1};
    c.sweep(Rotation, 0, 360, 3);
    // A sweep puts one key on each end of the clip, and the value without keys is where it starts.
    QCOMPARE(keysText(a.params[Rotation]), QString("10:0:3 12:360:0"));
    QCOMPARE(a.params[Rotation].value, 0.0);
    // Shorter than one step: two keys.
    c.cycle(Scale, {100, 108}, 2, 3);
    // A step is half of 2 s, far more than the 2 frames there are, so the cycle falls back to one
    // key per end. Unlike a sweep, it puts the ease on the last key too.
    QCOMPARE(keysText(a.params[Scale]), QString("10:100:3 12:108:3"));
    QCOMPARE(a.params[Scale].value, 100.0);
    // Two values over 1 s alternate twice a second.
    PresetContext longer{a, 0, 50, 25, 1920, 1080, 20};
    longer.cycle(Scale, {100, 110}, 1, 0);
    // The step is 12.5 frames. Each key is rounded from its own multiple, 12.5 to 13 and 37.5 to
    // 38, so the errors don't add up and the full seconds land on 25 and 50.
    QCOMPARE(keysText(a.params[Scale]), QString("0:100:0 13:110:0 25:100:0 38:110:0 50:100:0"));
    // A cycle on a very long clip stays bounded.
    PresetContext huge{a, 0, 100000000, 25, 1920, 1080, 20};
    huge.cycle(PosX, {0, 1}, 0.01, 0);
    // A period of 0.01 s on a hundred million frames would otherwise ask for millions of keys.
    QCOMPARE(a.params[PosX].keys.size(), qsizetype(kMaxCycleKeys));
    a.params[Glow].loop = LoopCycle;
    c.setConstant(Glow, 45);
    QVERIFY(a.params[Glow].keys.isEmpty());
    QCOMPARE(a.params[Glow].loop, int32_t(LoopNone));
    // Two masks go in and one comes out: the ramp replaces the list instead of adding to it.
    a.masks = {Mask(), Mask()};
    c.maskRamp(rectPoints(0, 0, 1, 1), ellipsePoints(0.1, 2, 4), true, false, 2);
    QCOMPARE(a.masks.size(), qsizetype(1));
    QVERIFY(a.masks[0].keyed);
    QVERIFY(!a.masks[0].smooth);
    QCOMPARE(a.masks[0].shapes.size(), qsizetype(2));
    // The move sits at the end of the clip: with last frame 12 and ramp 1 it runs from 11 to 12.
    QCOMPARE(a.masks[0].shapes[0].frame, int64_t(11));
    QCOMPARE(a.masks[0].shapes[0].ease, 2);
    QCOMPARE(a.masks[0].shapes[1].frame, int64_t(12));
    QCOMPARE(a.masks[0].shapes[1].ease, 0);
    QCOMPARE(a.masks[0].shapes[0].points.at(2), QPointF(1, 1));
    // The horizontal radius of 0.1 is raised to 0.5, which keeps the shape from collapsing, and
    // the first point lies on the x axis. A quarter turn on, only y is compared, since a computed
    // x need not be exactly 0 there.
    QCOMPARE(a.masks[0].shapes[1].points.at(0), QPointF(0.5, 0));
    QCOMPARE(a.masks[0].shapes[1].points.at(1).y(), 2.0);
}

void TestPresets::naming_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("name");
    QTest::newRow("three") << QStringList{"Slide in", "left", "bounce"} << QString("Slide in · left · bounce");
    // Empty parts vanish together with their separator, so a caller can pass an optional part
    // without a check of its own.
    QTest::newRow("empty last") << QStringList{"Fade in", ""} << QString("Fade in");
    QTest::newRow("empty middle") << QStringList{"A", "", "B"} << QString("A · B");
    // Eases 1 and 3 share the word smooth. 4 and 8 have no word of their own and read as even,
    // like 0.
    QTest::newRow("ease 0") << QStringList{easeStyleName(0)} << QString("even");
    QTest::newRow("ease 1") << QStringList{easeStyleName(1)} << QString("smooth");
    QTest::newRow("ease 3") << QStringList{easeStyleName(3)} << QString("smooth");
    QTest::newRow("ease 4") << QStringList{easeStyleName(4)} << QString("even");
    QTest::newRow("ease 5") << QStringList{easeStyleName(5)} << QString("overshoot");
    QTest::newRow("ease 6") << QStringList{easeStyleName(6)} << QString("bounce");
    QTest::newRow("ease 7") << QStringList{easeStyleName(7)} << QString("elastic");
    QTest::newRow("ease 8") << QStringList{easeStyleName(8)} << QString("even");
}

void TestPresets::naming()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, name);
    QCOMPARE(joinPresetName(parts), name);
}

void TestPresets::catalogueShape()
{
    QVERIFY(findPreset("zoomIn"));
    QVERIFY(!findPreset("ZoomIn"));
    QCOMPARE(&presets(), &presets());
    QCOMPARE(presetCategoryName(0), QString("Basics"));
    QCOMPARE(presetCategoryName(9), QString("Camera animation"));
    QVERIFY(presetCategoryName(-1).isEmpty());
    QVERIFY(presetCategoryName(10).isEmpty());
    QList<int> counts(10, 0);
    // Starting at 0 makes the order check below refuse a negative category before it is used as an
    // index into counts.
    int lastCategory = 0;
    QSet<QString> ids;
    for (const Preset &p : presets()) {
        QVERIFY2(p.category >= lastCategory, qPrintable(p.id)); // grouped by category, in order
        lastCategory = p.category;
        ++counts[p.category];
        QCOMPARE(p.forSound, p.category == 6 || p.category == 7);
        QVERIFY2(!ids.contains(p.id), qPrintable(p.id));
        ids.insert(p.id);
        QVERIFY(!p.name.isEmpty());
    }
    // One count per category, 628 in all. A new preset has to raise its number here as well as
    // extend its golden list, if it has one.
    QCOMPARE(counts, (QList<int>{13, 150, 150, 6, 8, 8, 2, 207, 62, 22}));
    // Each ready-made sound is a preset of its own identifier: applying it
    // copies its settings and names it as the clip's sound look.
    const QList<SoundPreset> &sounds = soundPresetList();
    for (const SoundPreset &sound : sounds) {
        const Preset *p = findPreset(sound.id);
        QVERIFY2(p && p->category == 7, qPrintable(sound.id));
        QCOMPARE(p->name, sound.group + QStringLiteral(" · ") + sound.title);
        Setup s = setup(100);
        p->apply(s.clip, s.project);
        QVERIFY2(s.clip.fx->sound == sound.fx, qPrintable(sound.id));
        QCOMPARE(s.clip.fx->soundLook, sound.id);
    }
}

void TestPresets::golden2d()
{
    QStringList ids, names;
    for (const Preset &p : presets()) {
        if (p.category == 1) {
            ids.append(p.id);
            names.append(p.name);
        }
    }
    const QStringList expectedIds = QString::fromUtf8(kIds2d).split('|', Qt::SkipEmptyParts);
    const QStringList expectedNames = QString::fromUtf8(kNames2d).split('|', Qt::SkipEmptyParts);
    // The hand-made list is counted first, so a lost bar in it is reported as such rather than as
    // a wrong catalogue. The comparisons after it are by position, so order counts as much as
    // content.
    QCOMPARE(expectedIds.size(), 150);
    QCOMPARE(ids, expectedIds);
    QCOMPARE(names, expectedNames);
}

void TestPresets::golden3d()
{
    QStringList ids, names;
    for (const Preset &p : presets()) {
        if (p.category == 2) {
            ids.append(p.id);
            names.append(p.name);
        }
    }
    const QStringList expectedIds = QString::fromUtf8(kIds3d).split('|', Qt::SkipEmptyParts);
    QCOMPARE(expectedIds.size(), 150);
    QCOMPARE(ids, expectedIds);
    QCOMPARE(names, QString::fromUtf8(kNames3d).split('|', Qt::SkipEmptyParts));
}

void TestPresets::threeDCases()
{
    for (const Preset &p : presets()) {
        if (p.category != 2)
            continue;
        Setup s = setup(100);
        p.apply(s.clip, s.project);
        QVERIFY2(s.clip.fx->is3d, qPrintable(p.id));
    }
    // Lists the parameters that have keys, in index order. Comparing the whole list also proves
    // that the preset animates nothing else.
    auto keyed = [](const Clip &c) {
        QStringList names;
        for (int id = 0; id < ParamCount; ++id) {
            if (!c.fx->params[id].keys.isEmpty())
                names.append(QString::fromLatin1(paramInfo(id).key));
        }
        return names.join(',');
    };
    Setup straight = setup(100);
    applyById("depthIn-straight-2", straight);
    QCOMPARE(keyed(straight.clip), QString("opacity,posZ"));
    Setup left = setup(100);
    applyById("depthIn-left-2", left);
    // The start lies two frame widths to the left: -2 * 1920.
    QCOMPARE(left.clip.fx->params[PosX].keys.first().value, -3840.0);
    Setup corner = setup(100);
    applyById("lean-top left-2", corner);
    // A corner leans about both axes; a plain side, below, uses one.
    QCOMPARE(keyed(corner.clip), QString("posX,posY,rotX,rotY"));
    Setup side = setup(100);
    applyById("lean-left-2", side);
    QCOMPARE(keyed(side.clip), QString("posX,rotY"));
    // One turn per second of source span, at least one.
    Setup fast = setup(101);
    applyById("turnYFast", fast);
    // Frames 0 to 100 at 25 a second are 4 s, so 4 turns of 360 degrees.
    QCOMPARE(keysText(fast.clip.fx->params[RotY]), QString("0:0:0 100:1440:0"));
    Setup brief = setup(11);
    applyById("turnYFast", brief);
    // 10 frames are 0.4 s, which is raised to one whole turn so the clip ends facing front.
    QCOMPARE(brief.clip.fx->params[RotY].keys.last().value, 360.0);
    Setup tumble = setup(51);
    applyById("tumble1", tumble);
    // Over 2 s one axis makes 2 turns and the other 1.5, three quarters of that.
    QCOMPARE(tumble.clip.fx->params[RotX].keys.last().value, 720.0);
    QCOMPARE(tumble.clip.fx->params[RotY].keys.last().value, 540.0);
    // Kept inside the parameter's range rather than running past it.
    Setup endless = setup(5001);
    applyById("turnYFast", endless);
    // 5000 frames are 200 s, which would mean 72000 degrees.
    QCOMPARE(endless.clip.fx->params[RotY].keys.last().value, paramInfo(RotY).maximum);
    Setup flip = setup(100);
    applyById("flipOut-top-1", flip);
    // The way out of 100 frames starts at 99 - 20 = 79. The value itself stays at 0, the upright
    // pose the clip holds until then.
    QCOMPARE(keysText(flip.clip.fx->params[RotX]), QString("79:0:1 99:-90:0"));
    QCOMPARE(flip.clip.fx->params[RotX].value, 0.0);
    Setup cube = setup(100);
    applyById("cubeIn-top", cube);
    // All three parameters share the same frames and ease, so the face turns about the cube's
    // centre, half the height of 1080 away.
    QCOMPARE(keysText(cube.clip.fx->params[RotX]), QString("0:-90:3 20:0:0"));
    QCOMPARE(keysText(cube.clip.fx->params[PosY]), QString("0:-540:3 20:0:0"));
    QCOMPARE(keysText(cube.clip.fx->params[PosZ]), QString("0:540:3 20:0:0"));
    Setup door = setup(100);
    applyById("doorIn-left-2", door);
    // Pivot and position move by the same -960, half the width, so the left edge becomes the hinge
    // while the resting picture stays where it was.
    QCOMPARE(door.clip.fx->params[AnchorX].value, -960.0);
    QCOMPARE(door.clip.fx->params[PosX].value, -960.0);
    QCOMPARE(keysText(door.clip.fx->params[RotY]), QString("0:90:2 20:0:0"));
    Setup view = setup(100);
    // A key and a loop from earlier work must both go, or the fixed angle of 65 wouldn't be what
    // is shown.
    view.clip.fx->params[RotX].keys = {{5, 3}};
    view.clip.fx->params[RotX].loop = LoopPingPong;
    applyById("floor", view);
    QVERIFY(view.clip.fx->params[RotX].keys.isEmpty());
    QCOMPARE(view.clip.fx->params[RotX].loop, int32_t(LoopNone));
    QCOMPARE(view.clip.fx->params[RotX].value, 65.0);
}

void TestPresets::goldenAnimateAndCamera_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("names");
    QTest::addColumn<int>("count");
    QTest::newRow("image and video") << 8 << QString::fromUtf8(kIdsAnimate) << QString::fromUtf8(kNamesAnimate) << 62;
    QTest::newRow("camera") << 9 << QString::fromUtf8(kIdsCamera) << QString::fromUtf8(kNamesCamera) << 22;
}

void TestPresets::goldenAnimateAndCamera()
{
    QFETCH(int, category);
    QFETCH(QString, ids);
    QFETCH(QString, names);
    QFETCH(int, count);
    QStringList gotIds, gotNames;
    for (const Preset &p : presets()) {
        if (p.category == category) {
            gotIds.append(p.id);
            gotNames.append(p.name);
        }
    }
    QCOMPARE(gotIds.size(), count);
    QCOMPARE(gotIds, ids.split('|', Qt::SkipEmptyParts));
    QCOMPARE(gotNames, names.split('|', Qt::SkipEmptyParts));
    // Only the named 3D members make the clip a 3D layer.
    const QSet<QString> threeD{"an-pipCard", "an-logoFlip", "an-parallax3dFar", "an-parallax3dNear", "cam-orbit",
                               "cam-dollyZoom", "cam-tiltReveal", "cam-flyIn", "cam-flyOut", "cam-truck3d"};
    for (const QString &id : std::as_const(gotIds)) {
        // A new clip for each preset, since a 3D flag set by one would still be on for the next.
        Setup s = setup(100);
        applyById(id, s);
        QCOMPARE(s.clip.fx->is3d, threeD.contains(id));
    }
}

void TestPresets::animateCases()
{
    // Returns the frame of the second Scale key. The clip starts at source frame 0, so this is
    // also how long the zoom lasts.
    auto rampEnd = [](const char *id, int fps) {
        Setup s = setup(1000, 1.0, 0, fps);
        applyById(id, s);
        return s.clip.fx->params[Scale].keys.at(1).frame;
    };
    // A quarter of a second is 15 frames at 60. At 2 frames a second that is half a frame, and the
    // move is held to at least 1 so its two keys stay apart.
    QCOMPARE(rampEnd("an-punch", 60), int64_t(15));
    QCOMPARE(rampEnd("an-crash", 25), int64_t(8));
    QCOMPARE(rampEnd("an-punch", 2), int64_t(1));
    QCOMPARE(rampEnd("an-crash", 2), int64_t(1));
    Setup inOut = setup(12, 1.0, 10);
    applyById("an-inOut", inOut);
    // The clip covers 10 to 21 and the peak sits in the middle, 10 + 11 / 2 = 15 in whole numbers.
    QCOMPARE(keysText(inOut.clip.fx->params[Scale]), QString("10:100:3 15:130:3 21:100:0"));
    Setup bug = setup(100);
    applyById("an-logoBug", bug);
    // The logo's fades take 12 frames, not the usual 20, and settle at 85, which is also the value
    // kept for the clip without keys.
    QCOMPARE(keysText(bug.clip.fx->params[Opacity]), QString("0:0:2 12:85:0 87:85:1 99:0:0"));
    QCOMPARE(bug.clip.fx->params[Opacity].value, 85.0);
    Setup quad = setup(100);
    applyById("an-quad-bottom right quarter", quad);
    // The move is delayed to frame 12 and still gets the full ramp, 12 + 20 = 32. It stops at 50,
    // half size, to fill a quarter of the frame.
    QCOMPARE(keysText(quad.clip.fx->params[Scale]), QString("12:0:5 32:50:0"));
    Setup third = setup(100, 1.0, 0, 30);
    applyById("an-third-1", third);
    // At 30 frames a second the ramp is 24, so a start at 10 ends at 34. The right third waits
    // those 10 frames, while the left one, below, starts at once. It rises from a full height of
    // 1080 away.
    QCOMPARE(keysText(third.clip.fx->params[PosY]), QString("10:1080:2 34:0:0"));
    Setup firstThird = setup(100);
    applyById("an-third--1", firstThird);
    QCOMPARE(firstThird.clip.fx->params[PosY].keys.first().frame, int64_t(0));
    Setup wipe = setup(100);
    wipe.clip.fx->masks = {Mask(), Mask()};
    applyById("an-maskWipeT", wipe);
    QCOMPARE(wipe.clip.fx->masks.size(), qsizetype(1));
    // The wipe opens from a strip one pixel high at the top edge. Coordinates are measured from
    // the centre, so the frame runs from -960 to 960 and from -540 to 540.
    QCOMPARE(wipe.clip.fx->masks[0].shapes[0].points, rectPoints(-960, -540, 960, -539));
    QCOMPARE(wipe.clip.fx->masks[0].shapes[1].points, rectPoints(-960, -540, 960, 540));
    Setup circle = setup(100);
    applyById("an-maskCircle", circle);
    const QList<QPointF> end = circle.clip.fx->masks[0].shapes[1].points;
    QCOMPARE(end.size(), qsizetype(24));
    // The final circle has to reach the corners: the root of 960 * 960 + 540 * 540 is about
    // 1101.45. The exact root is irrational, hence the tolerance.
    QVERIFY(qAbs(end[0].x() - 1101.45) < 0.01);
    Setup slide = setup(100);
    applyById("an-logoSlide", slide);
    // 1344 is 0.7 of the width. The logo enters from the left in 20 frames, rests at 0 and leaves
    // to the right in the last 20.
    QCOMPARE(keysText(slide.clip.fx->params[PosX]), QString("0:-1344:2 20:0:0 79:0:1 99:1344:0"));
    QCOMPARE(slide.clip.fx->params[PosX].value, 0.0);
}

void TestPresets::cameraCases()
{
    Setup pan = setup(100);
    pan.clip.fx->params[PosX].keys = {{40, 3}};
    applyById("cam-panLeft", pan);
    QCOMPARE(pan.clip.fx->params[Scale].value, 120.0);
    QVERIFY(pan.clip.fx->params[Scale].keys.isEmpty());
    // At 120 percent the picture overhangs by 192 on each side, 0.1 * 1920. The pan goes 153.6
    // either way, so no edge comes into view. The old key at 40 is gone, since the sweep owns the
    // whole clip.
    QCOMPARE(keysText(pan.clip.fx->params[PosX]), QString("0:153.6:3 99:-153.6:0"));
    Setup crash = setup(100);
    crash.clip.fx->params[Blur].keys = {{5, 30}, {60, 20}};
    applyById("cam-crashZoom", crash);
    // The zoom's blur ramp clears frames 0 to 20, which takes the key at 5 and leaves the one at
    // 60.
    QCOMPARE(keysText(crash.clip.fx->params[Blur]), QString("0:0:0 20:0:0 60:20:0"));
    QCOMPARE(crash.clip.fx->params[Blur].value, 0.0);
    Setup whip = setup(100);
    whip.project.size = QSize(1280, 720);
    applyById("cam-whipOut", whip);
    // Distances follow the project's width, 1.1 * 1280 = 1408, while the frames stay those of any
    // 100-frame clip at this rate.
    QCOMPARE(keysText(whip.clip.fx->params[PosX]), QString("79:0:1 99:-1408:0"));
    QCOMPARE(keysText(whip.clip.fx->params[Blur]), QString("79:0:1 99:40:0"));
    Setup hand = setup(250);
    applyById("cam-handheld", hand);
    const QList<Keyframe> &x = hand.clip.fx->params[PosX].keys;
    // The three parameters step at 11, 12 and 16 frames, so their cycles don't turn at the same
    // moments.
    QCOMPARE(x.at(1).frame - x.at(0).frame, int64_t(11));
    QCOMPARE(hand.clip.fx->params[PosY].keys.at(1).frame, int64_t(12));
    QCOMPARE(hand.clip.fx->params[Rotation].keys.at(1).frame, int64_t(16));
}

void TestPresets::everyPresetKeepsKeysInside_data()
{
    QTest::addColumn<qlonglong>("length");
    QTest::addColumn<int>("fps");
    // Four rates by four lengths make 16 rows. Lengths 1 to 3 leave the least room for keys, and
    // 5000 tries the turns and cycles that grow with time.
    for (int fps : {24, 25, 30, 60}) {
        for (qlonglong length : {1LL, 2LL, 3LL, 5000LL})
            QTest::addRow("%lld frames at %d", length, fps) << length << fps;
    }
}

void TestPresets::everyPresetKeepsKeysInside()
{
    QFETCH(qlonglong, length);
    QFETCH(int, fps);
    for (const Preset &p : presets()) {
        // A source start of 7 exposes a preset that counts its keys from 0 instead of from the
        // clip's first frame.
        Setup s = setup(length, 1.0, 7, fps);
        p.apply(s.clip, s.project);
        const int64_t first = 7;
        // The context's own rule at speed 1: lengths 1 and 2 both give frames 7 to 8, and 5000
        // gives 7 to 5006.
        const int64_t last = std::max<int64_t>(first + 1, first + length - 1);
        for (int id = 0; id < ParamCount; ++id) {
            const Param &param = s.clip.fx->params[id];
            const ParamInfo &info = paramInfo(id);
            QVERIFY(param.value >= info.minimum && param.value <= info.maximum);
            for (qsizetype i = 0; i < param.keys.size(); ++i) {
                const Keyframe &k = param.keys[i];
                QVERIFY2(k.frame >= first && k.frame <= last, qPrintable(p.id));
                QVERIFY2(k.value >= info.minimum && k.value <= info.maximum, qPrintable(p.id));
                // Strictly rising frames also rule out two keys on one frame, which is where short
                // clips would push them.
                if (i > 0)
                    QVERIFY2(param.keys[i - 1].frame < k.frame, qPrintable(p.id + " " + info.key));
            }
        }
    }
}

void TestPresets::familyCases()
{
    {
        Setup s = setup(100);
        applyById("panLeft", s);
        QCOMPARE(s.clip.fx->params[Scale].value, 115.0);
        QVERIFY(s.clip.fx->params[PosY].keys.isEmpty());
        // 115 percent leaves 7.5 percent, 144, to spare on each side, and the pan uses 115.2 of
        // it.
        QCOMPARE(keysText(s.clip.fx->params[PosX]), QString("0:-115.2:3 99:115.2:0"));
    }
    {
        Setup s = setup(5);
        applyById("glitchHit", s);
        // The hit normally peaks after 6 frames and is over after 12, as the long clip below
        // shows. Five frames have no room for that, so the peak moves to the middle, 2, and the
        // end to the last frame.
        QCOMPARE(keysText(s.clip.fx->params[Glitch]), QString("0:0:0 2:80:0 4:0:0"));
        Setup l = setup(500, 1.0, 10);
        applyById("glitchHit", l);
        QCOMPARE(keysText(l.clip.fx->params[Glitch]), QString("10:0:0 16:80:0 22:0:0"));
    }
    {
        Setup s = setup(100);
        applyById("slideIn-top left-6", s);
        // A corner slide starts a full width and a full height away; a side slide leaves the other
        // axis alone.
        QCOMPARE(keysText(s.clip.fx->params[PosX]), QString("0:-1920:6 20:0:0"));
        QCOMPARE(keysText(s.clip.fx->params[PosY]), QString("0:-1080:6 20:0:0"));
        Setup side = setup(100);
        applyById("slideIn-left-6", side);
        QVERIFY(side.clip.fx->params[PosY].keys.isEmpty());
        // An out move of another preset keeps the in move.
        applyById("slideIn-left-2", s);
        applyById("slideOut-left-1", s);
        // The second way in replaced the first, as its ease 2 shows, and the way out only cleared
        // frames 79 to 99.
        QCOMPARE(keysText(s.clip.fx->params[PosX]), QString("0:-1920:2 20:0:0 79:0:1 99:-1920:0"));
    }
    {
        Setup s = setup(250);
        applyById("fadeInSlow", s);
        // The slow fade lasts 2 s, 50 frames. On a clip of 40 frames it is cut to half of the
        // range, 39 / 2 = 19.
        QCOMPARE(s.clip.fx->params[Opacity].keys.at(1).frame, int64_t(50));
        Setup shorter = setup(40);
        applyById("fadeInSlow", shorter);
        QCOMPARE(shorter.clip.fx->params[Opacity].keys.at(1).frame, int64_t(19));
    }
    {
        Setup s = setup(2); // ramp 1
        applyById("punch", s);
        QCOMPARE(keysText(s.clip.fx->params[Scale]), QString("0:118:2 1:100:0"));
        Setup w = setup(3);
        applyById("whip-1", w);
        // Three frames give a ramp of 1. The start is 1.2 widths out, -1.2 * 1920 = -2304.
        QCOMPARE(keysText(w.clip.fx->params[PosX]), QString("0:-2304:2 1:0:0"));
    }
    {
        Setup s = setup(100);
        applyById("blackWhite", s);
        applyById("warm", s);
        // The second look goes on top of the first, so the numbers are what both together leave on
        // the clip.
        QCOMPARE(s.clip.fx->params[Contrast].value, 10.0);
        QCOMPARE(s.clip.fx->params[Saturation].value, 10.0);
        QCOMPARE(s.clip.fx->params[Temperature].value, 35.0);
        // Off before and on after, so the switch is proven to come from the hologram preset.
        QVERIFY(!s.clip.fx->keyOn);
        applyById("hologram", s);
        QVERIFY(s.clip.fx->keyOn);
        QCOMPARE(s.clip.fx->keyColor, QColor(0, 177, 64));
    }
    {
        Setup s = setup(100);
        s.clip.fx->params[Volume].keys = {{60, -6}};
        applyById("soundIn", s);
        QVERIFY(findPreset("soundIn")->forSound);
        // The key at 60 lies after the ramp and keeps its -6, so an existing volume curve survives
        // beyond the fade.
        QCOMPARE(keysText(s.clip.fx->params[Volume]), QString("0:-60:2 20:0:0 60:-6:0"));
    }
    {
        // Six hold keys, cut at the clip's end on a short clip.
        Setup s = setup(100);
        applyById("flicker", s);
        // A hold jumps at the next key, so the picture blinks every 3 frames and stays full from
        // frame 15.
        QCOMPARE(keysText(s.clip.fx->params[Opacity]), QString("0:0:4 3:80:4 6:10:4 9:100:4 12:30:4 15:100:4"));
        Setup tiny = setup(3);
        applyById("flicker", tiny);
        // With one frame per step only three keys fit. The last carries 100, the pattern's closing
        // value, instead of 10, so the clip still ends fully visible.
        QCOMPARE(keysText(tiny.clip.fx->params[Opacity]), QString("0:0:4 1:80:4 2:100:4"));
    }
}

QTEST_GUILESS_MAIN(TestPresets)
#include "tst_presets.moc"

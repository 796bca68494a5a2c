/*
 * Turns a chosen move into keyframes on a clip's parameters. writeMove works out the frames of the
 * entrance and the exit and passes each as a Side to writeSide, which picks the parameters by the
 * move's id. drive then reads the parameter's resting value, and writeSegment replaces the keys of
 * that span. The ids in moves() must match the strings compared in writeSide, since an unmatched
 * id gets only the optional fade and blur.
 */
#include "editor/graphics/motion/motionkitmoves.h"

#include "editor/model/project.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace editor {

// Goes through a temporary Keyframe, so the kit has no second ease formula that could drift from
// the one the keys use.
double KitCurve::at(double t) const
{
    Keyframe k;
    k.ease = ease;
    k.x1 = x1;
    k.y1 = y1;
    k.x2 = x2;
    k.y2 = y2;
    return k.easeAt(t);
}

} // namespace editor

namespace editor::MotionKit {

namespace {

const KitCurve kPlainIn{EaseBezier, 0.16, 1, 0.3, 1};
const KitCurve kPlainOut{EaseBezier, 0.7, 0, 0.84, 0};
const KitCurve kBounceIn{EaseBack, 0, 0, 1, 1};
// The last control point lies below zero, so progress first runs backwards: the value moves a
// little past rest, away from its target, before it leaves.
const KitCurve kBounceOut{EaseBezier, 0.36, 0, 0.66, -0.56};
const KitCurve kDropBounce{EaseBounce, 0, 0, 1, 1};
const KitCurve kLinear{EaseLinear, 0, 0, 1, 1};

// One side of a run: which frames it spans and which eases it uses.
struct Side
{
    bool in;
    qint64 from;
    qint64 to;
    KitCurve motion;
    // For values such as opacity and crop: its control points stay within 0 to 1, while a bouncing
    // ease would carry the value beyond its two ends.
    KitCurve plain;
};

// Writes one parameter of a side; off gives the value away from rest.
template <class Off>
void drive(Clip &clip, const Side &side, int id, const KitCurve &ease, Off off)
{
    Param &p = clip.fx->params[id];
    // Read before writeSegment removes the keys here. An entrance rests at its last frame and an
    // exit at its first, so the move joins the value the parameter already has there.
    const double rest = p.valueAt(double(side.in ? side.to : side.from));
    const double away = off(rest);
    if (side.in)
        writeSegment(p, side.from, side.to, away, rest, ease);
    else
        writeSegment(p, side.from, side.to, rest, away, ease);
}

void writeSide(const MoveSettings &s, Clip &clip, const Side &side, double W, double H)
{
    const double d = std::clamp(s.distance, 0.25, 2.0);
    const QString &m = s.move;
    const KitCurve &motion = side.motion;
    if (m == QLatin1String("rise")) {
        drive(clip, side, PosY, motion, [&](double r) { return r + 0.15 * H * d; });
    } else if (m == QLatin1String("drop")) {
        // Only an entrance takes the bouncing ease; an exit keeps its motion ease but still
        // travels 0.4 of the height when bounce is set.
        const KitCurve ease = s.bounce && side.in ? kDropBounce : motion;
        const double k = s.bounce ? 0.4 : 0.15;
        drive(clip, side, PosY, ease, [&](double r) { return r - k * H * d; });
    } else if (m == QLatin1String("fromLeft")) {
        drive(clip, side, PosX, motion, [&](double r) { return r - 0.6 * W * d; });
    } else if (m == QLatin1String("fromRight")) {
        drive(clip, side, PosX, motion, [&](double r) { return r + 0.6 * W * d; });
    } else if (m == QLatin1String("pop")) {
        // Distance 0.5 gives half the resting scale; from 1 upwards the factor is held at 0
        // instead of turning negative.
        drive(clip, side, Scale, motion, [&](double r) { return std::max(0.0, 1 - d) * r; });
    } else if (m == QLatin1String("zoom")) {
        drive(clip, side, Scale, motion, [&](double r) { return (1 + 0.8 * d) * r; });
    } else if (m == QLatin1String("spin")) {
        drive(clip, side, Rotation, motion, [&](double r) { return r - 180 * d; });
        drive(clip, side, Scale, side.plain, [](double r) { return 0.3 * r; });
    } else if (m == QLatin1String("swing")) {
        drive(clip, side, Rotation, motion, [&](double r) { return r - 30 * d; });
    } else if (m == QLatin1String("focus")) {
        drive(clip, side, Blur, side.plain, [&](double) { return std::min(60 * d, 100.0); });
    } else if (m == QLatin1String("wipe")) {
        drive(clip, side, CropRight, side.plain, [](double) { return 100.0; });
    } else if (m == QLatin1String("flip")) {
        clip.fx->is3d = true;
        drive(clip, side, RotY, motion, [&](double r) { return r + 90 * d; });
    } else if (m == QLatin1String("type")) {
        drive(clip, side, TextReveal, kLinear, [](double) { return 0.0; });
    } else if (m == QLatin1String("spread")) {
        drive(clip, side, TextSpacing, motion, [&](double r) { return r + 60 * d; });
    }
    // The fade move has no branch above, so it is handled here even with s.fade off.
    if (s.fade || m == QLatin1String("fade"))
        drive(clip, side, Opacity, side.plain, [](double) { return 0.0; });
    // Focus already drives Blur, and a second write would replace its segment.
    if (s.blur && m != QLatin1String("focus"))
        drive(clip, side, Blur, side.plain, [](double) { return 40.0; });
}

qint64 rounded(double v)
{
    // The negated test also catches NaN, which becomes 0. Huge positive values become a quarter of
    // the qint64 maximum, which leaves room for the sums in writeMove.
    if (!(std::abs(v) < 9.0e18))
        return v > 0 ? INT64_MAX / 4 : 0;
    return std::llround(v);
}

} // namespace

const QList<Move> &moves()
{
    // The macro only marks the names for translation; moveName translates at each call, so this
    // list can be built once.
    static const QList<Move> all = {
        {"fade", QT_TRANSLATE_NOOP("editor::MotionKit", "Fade")},
        {"rise", QT_TRANSLATE_NOOP("editor::MotionKit", "Rise")},
        {"drop", QT_TRANSLATE_NOOP("editor::MotionKit", "Drop")},
        {"fromLeft", QT_TRANSLATE_NOOP("editor::MotionKit", "From the left")},
        {"fromRight", QT_TRANSLATE_NOOP("editor::MotionKit", "From the right")},
        {"pop", QT_TRANSLATE_NOOP("editor::MotionKit", "Pop")},
        {"zoom", QT_TRANSLATE_NOOP("editor::MotionKit", "Zoom from big")},
        {"spin", QT_TRANSLATE_NOOP("editor::MotionKit", "Spin")},
        {"swing", QT_TRANSLATE_NOOP("editor::MotionKit", "Swing")},
        {"focus", QT_TRANSLATE_NOOP("editor::MotionKit", "Focus")},
        {"wipe", QT_TRANSLATE_NOOP("editor::MotionKit", "Wipe")},
        {"flip", QT_TRANSLATE_NOOP("editor::MotionKit", "Flip in depth")},
        {"type", QT_TRANSLATE_NOOP("editor::MotionKit", "Type on (titles)")},
        {"spread", QT_TRANSLATE_NOOP("editor::MotionKit", "Letters close up (titles)")},
    };
    return all;
}

QString moveName(const QString &id)
{
    for (const Move &m : moves())
        if (id == QLatin1String(m.id))
            return QCoreApplication::translate("editor::MotionKit", m.name);
    return id;
}

const Project &previewProject()
{
    static const Project preview = [] {
        Project p;
        p.size = QSize(160, 90);
        p.fps = 25;
        return p;
    }();
    return preview;
}

void writeSegment(Param &param, qint64 from, qint64 to, double fromValue, double toValue, const KitCurve &ease)
{
    // Both ends are included, so writing the same span again leaves no doubled keys.
    param.keys.removeIf([from, to](const Keyframe &k) { return k.frame >= from && k.frame <= to; });
    Keyframe a;
    a.frame = from;
    a.value = fromValue;
    a.ease = ease.ease;
    a.x1 = ease.x1;
    a.y1 = ease.y1;
    a.x2 = ease.x2;
    a.y2 = ease.y2;
    Keyframe b;
    b.frame = to;
    b.value = toValue;
    param.keys.append(a);
    param.keys.append(b);
    std::stable_sort(param.keys.begin(), param.keys.end(),
                     [](const Keyframe &x, const Keyframe &y) { return x.frame < y.frame; });
}

void writeMove(const MoveSettings &s, Clip &clip, const Project &project)
{
    const qint64 first = clip.in;
    const qint64 n = rounded(double(clip.length) * clip.speed);
    // At least one frame past the first, so a segment's two keys never share a frame. With in 100,
    // length 50 and speed 2, n is 100 and last is 199.
    const qint64 last = std::max(first - 1 + std::max<qint64>(n, 1), first + 1);
    qint64 span = last - first;
    if (s.when == 2)
        span /= 2;
    // Halving a span of 1 gives 0, which would put both keys on one frame.
    span = std::max<qint64>(span, 1);
    const qint64 d = rounded(double(std::max(project.fps, 1)) * s.seconds * clip.speed);
    // At 25 fps, 0.6 s and speed 2, d is 30: in the example above the entrance runs from 100 to
    // 130 and the exit from 169 to 199. A longer d is cut to the span.
    const qint64 ramp = span >= d ? std::max<qint64>(d, 1) : span;
    const double W = project.size.width();
    const double H = project.size.height();
    // The entrance goes first: where both ramps meet on one frame, the exit reads its rest from
    // the entrance's end key, then replaces that key with one carrying its own ease.
    if (s.when == 0 || s.when == 2)
        writeSide(s, clip, {true, first, first + ramp, s.bounce ? kBounceIn : kPlainIn, kPlainIn}, W, H);
    if (s.when == 1 || s.when == 2)
        writeSide(s, clip, {false, last - ramp, last, s.bounce ? kBounceOut : kPlainOut, kPlainOut}, W, H);
}

} // namespace editor::MotionKit

/*
 * Computes the value of an animatable number at a frame and edits its keys. A lookup first folds a
 * frame past the last key back into the keyed range if the parameter loops, then finds the two
 * keys around it and blends them by the left key's ease. That search and the division after it
 * rely on ascending frames without duplicates, which the key-inserting methods keep. Eases and
 * loops also convert to and from their stored names.
 */
#include "editor/model/keyframe.h"

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

constexpr double kBackC1 = 1.70158;
constexpr double kBackC3 = 2.70158;
constexpr double kBounceN = 7.5625;
constexpr double kElasticC4 = 2.0943951023931935; // 2 pi / 3
constexpr double kNewHandleX1 = 0.42, kNewHandleY1 = 0, kNewHandleX2 = 0.58, kNewHandleY2 = 1;

double bezierCoord(double a, double b, double u)
{
    // One coordinate of a cubic curve from 0 to 1 with a and b as handles; the start point's term
    // is zero and so left out.
    const double v = 1 - u;
    return 3 * a * v * v * u + 3 * b * v * u * u + u * u * u;
}

Keyframe newKey(int64_t frame, double value, int32_t ease)
{
    Keyframe k;
    k.frame = frame;
    k.value = value;
    k.ease = ease;
    k.x1 = kNewHandleX1;
    k.y1 = kNewHandleY1;
    k.x2 = kNewHandleX2;
    k.y2 = kNewHandleY2;
    return k;
}

} // namespace

// Eased progress may leave 0..1: EaseBack at t = 0.5 gives about 1.09. EaseBezier lands in the
// default and acts as linear, since no handles are passed in.
double ease(int e, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
    case EaseIn:
        return t * t * t;
    case EaseOut: {
        const double u = 1 - t;
        return 1 - u * u * u;
    }
    case EaseInOut: {
        if (t < 0.5)
            return 4 * t * t * t;
        const double u = 2 - 2 * t;
        return 1 - u * u * u / 2;
    }
    // Stays 0 even at t = 1; the jump comes when valueAt moves on to the next key.
    case EaseHold:
        return 0;
    case EaseBack: {
        const double u = t - 1;
        return 1 + kBackC3 * u * u * u + kBackC1 * u * u;
    }
    case EaseBounce:
        if (t < 1 / 2.75)
            return kBounceN * t * t;
        // Each later arc is the same parabola shifted so that it meets its neighbours at 1, with
        // ever shallower dips to 0.75, 0.9375 and 0.984375.
        if (t < 2 / 2.75) {
            const double u = t - 0.5454545454545454;
            return kBounceN * u * u + 0.75;
        }
        if (t < 2.5 / 2.75) {
            const double u = t - 0.8181818181818182;
            return kBounceN * u * u + 0.9375;
        } else {
            const double u = t - 0.9545454545454546;
            return kBounceN * u * u + 0.984375;
        }
    case EaseElastic:
        // The ends are returned as they are, because the formula gives about 1.0005 at t = 1.
        if (t <= 0 || t >= 1)
            return t;
        return std::pow(2.0, -10 * t) * std::sin((10 * t - 0.75) * kElasticC4) + 1;
    default:
        return t;
    }
}

double cubicBezier(double x1, double y1, double x2, double y2, double t)
{
    const double X = std::clamp(t, 0.0, 1.0);
    // With both x handles in 0..1 the curve never runs backwards in x, so each t has one answer.
    // The y handles stay free, which allows overshoot.
    x1 = std::clamp(x1, 0.0, 1.0);
    x2 = std::clamp(x2, 0.0, 1.0);
    double u = X;
    for (int i = 0; i < 8; ++i) {
        const double e = bezierCoord(x1, x2, u) - X;
        if (std::abs(e) < 1e-7)
            return bezierCoord(y1, y2, u);
        const double w = 1 - u;
        const double d = 3 * x1 * w * w + 6 * (x2 - x1) * w * u + 3 * (1 - x2) * u * u;
        // A Newton step would divide by this slope; where it is nearly flat, the bisection below
        // takes over, as it does when eight steps are not enough.
        if (std::abs(d) < 1e-6)
            break;
        u = std::clamp(u - e / d, 0.0, 1.0);
    }
    double lo = 0, hi = 1, v = X;
    for (int i = 0; i < 40; ++i) {
        const double x = bezierCoord(x1, x2, v);
        if (std::abs(x - X) < 1e-7)
            break;
        if (x >= X)
            hi = v;
        else
            lo = v;
        v = (lo + hi) / 2;
    }
    return bezierCoord(y1, y2, v);
}

double Keyframe::easeAt(double t) const
{
    if (ease == EaseBezier)
        return cubicBezier(x1, y1, x2, y2, t);
    // The member ease hides the function of that name, hence the namespace.
    return editor::ease(ease, t);
}

double Param::loopedFrame(double x) const
{
    // LoopContinue is not folded: valueAt extends the line itself.
    if (keys.size() < 2 || loop == LoopNone || loop == LoopContinue)
        return x;
    const double first = double(keys.first().frame);
    const double last = double(keys.last().frame);
    if (x <= last)
        return x;
    const double span = last - first;
    if (!(span > 0))
        return x;
    // With keys at 10 and 30, frame 35 is 5 into lap 1: cycle gives 15, ping-pong runs odd laps
    // backwards and gives 25. Frame 55 is in lap 2 and gives 15 for both.
    const double d = std::fmod(x - first, span);
    if (loop != LoopCycle) {
        const double lap = std::floor((x - first) / span);
        if (std::fmod(lap, 2.0) != 0)
            return last - d;
    }
    return first + d;
}

double Param::valueAt(double x) const
{
    const qsizetype n = keys.size();
    if (n == 0)
        return value;
    const Keyframe& first = keys.first();
    // Loops work only past the last key; before the first one its value holds.
    if (x <= double(first.frame))
        return first.value;
    const Keyframe& last = keys.last();
    const double lastFrame = double(last.frame);
    if (x > lastFrame && n >= 2) {
        if (loop == LoopContinue) {
            const Keyframe& prev = keys.at(n - 2);
            // Follows the straight line through the last two keys, whatever their ease: 0 at frame
            // 10 and 5 at frame 20 give 8 at frame 26.
            const double span = std::max(lastFrame - double(prev.frame), 1.0);
            return last.value + (last.value - prev.value) / span * (x - lastFrame);
        }
        x = loopedFrame(x);
    }
    if (x >= lastFrame)
        return last.value;
    // The first key past x; the left key's ease governs the stretch.
    qsizetype right = 1;
    // Stops with a.frame <= x < b.frame, so the divisor below is above zero.
    while (right < n && double(keys.at(right).frame) <= x)
        ++right;
    if (right >= n)
        return last.value;
    const Keyframe& a = keys.at(right - 1);
    const Keyframe& b = keys.at(right);
    const double t = (x - double(a.frame)) / (double(b.frame) - double(a.frame));
    return a.value + (b.value - a.value) * a.easeAt(t);
}

int Param::keyIndex(int64_t frame) const
{
    for (qsizetype i = 0; i < keys.size(); ++i)
        if (keys.at(i).frame == frame)
            return int(i);
    return -1;
}

void Param::setValueAt(int64_t frame, double v)
{
    // Without keys the parameter stays unanimated and only its base value changes.
    if (keys.isEmpty()) {
        value = v;
        return;
    }
    const int at = keyIndex(frame);
    if (at >= 0) {
        keys[at].value = v;
        return;
    }
    qsizetype pos = 0;
    while (pos < keys.size() && keys.at(pos).frame <= frame)
        ++pos;
    // A key put inside a stretch takes over the ease that governed it, but starts with the default
    // handles; one before all others is linear.
    const int32_t e = pos > 0 ? keys.at(pos - 1).ease : EaseLinear;
    keys.insert(pos, newKey(frame, v, e));
}

void Param::setAnimated(bool on, int64_t frame)
{
    if (on) {
        // The first key carries the base value, so switching animation on changes nothing visible.
        // Existing keys are left alone.
        if (keys.isEmpty())
            keys.append(newKey(frame, value, EaseLinear));
        return;
    }
    if (keys.isEmpty())
        return;
    // Must come before the clear, since it reads the keys: the value at this frame becomes the
    // constant.
    value = valueAt(double(frame));
    keys.clear();
}

bool Param::removeKey(int64_t frame)
{
    const int at = keyIndex(frame);
    if (at < 0)
        return false;
    // With the last key gone the base value counts again, so it takes over that key's value.
    if (keys.size() == 1)
        value = keys.first().value;
    keys.removeAt(at);
    return true;
}

bool Param::operator==(const Param& o) const
{
    if (!(value == o.value) || loop != o.loop || keys.size() != o.keys.size())
        return false;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Keyframe& a = keys.at(i);
        const Keyframe& b = o.keys.at(i);
        if (a.frame != b.frame || !(a.value == b.value) || a.ease != b.ease)
            return false;
        // Handles count only where the ease uses them; unused ones may differ between equal
        // parameters.
        if (a.ease == EaseBezier && !(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2))
            return false;
    }
    return true;
}

namespace {
// Indexed by the enum numbers, so the order here must match Ease and Loop.
const char* const EaseNames[] = {"linear", "in", "out", "inout", "hold", "back", "bounce", "elastic", "bezier"};
const char* const LoopNames[] = {"", "cycle", "pingpong", "continue"};
} // namespace

int easeFromName(const QString& name)
{
    for (int i = 1; i <= EaseBezier; ++i)
        if (name == QLatin1String(EaseNames[i]))
            return i;
    return EaseLinear;
}

QString easeName(int e)
{
    // Shared texts: the project writer asks once per key.
    static const QList<QString> names = [] {
        QList<QString> n;
        for (const char* name : EaseNames)
            n.append(QString::fromLatin1(name));
        return n;
    }();
    if (e < 1 || e > EaseBezier)
        e = EaseLinear;
    return names.at(e);
}

int loopFromName(const QString& name)
{
    // Starts at 1 to pass over the empty name; no match means no loop.
    for (int i = 1; i <= LoopContinue; ++i)
        if (name == QLatin1String(LoopNames[i]))
            return i;
    return LoopNone;
}

QString loopName(int loop)
{
    if (loop < 1 || loop > LoopContinue)
        return QString();
    return QString::fromLatin1(LoopNames[loop]);
}

const QList<EasePreset>& easePresets()
{
    // The number after the name is an Ease value. Handles matter only for 8, EaseBezier; a y
    // outside 0..1, such as -0.56 in "anticipate", makes the value swing past its keys.
    static const QList<EasePreset> presets = {
        {"linear", "Linear", 0, 0, 0, 1, 1},
        {"ease", "Ease (smooth both ends)", 8, 0.25, 0.1, 0.25, 1},
        {"in", "Ease in", 1, 0, 0, 1, 1},
        {"out", "Ease out", 2, 0, 0, 1, 1},
        {"inout", "Ease in and out", 3, 0, 0, 1, 1},
        {"sineIn", "Sine in", 8, 0.12, 0, 0.39, 0},
        {"sineOut", "Sine out", 8, 0.61, 1, 0.88, 1},
        {"sineInOut", "Sine in and out", 8, 0.37, 0, 0.63, 1},
        {"quadIn", "Quad in", 8, 0.11, 0, 0.5, 0},
        {"quadOut", "Quad out", 8, 0.5, 1, 0.89, 1},
        {"quartInOut", "Quart in and out", 8, 0.76, 0, 0.24, 1},
        {"expoIn", "Expo in", 8, 0.7, 0, 0.84, 0},
        {"expoOut", "Expo out", 8, 0.16, 1, 0.3, 1},
        {"expoInOut", "Expo in and out", 8, 0.87, 0, 0.13, 1},
        {"circOut", "Circ out", 8, 0, 0.55, 0.45, 1},
        {"anticipate", "Anticipate (pull back first)", 8, 0.36, 0, 0.66, -0.56},
        {"overshoot", "Overshoot", 8, 0.34, 1.56, 0.64, 1},
        {"snap", "Snap (fast start, long settle)", 8, 0.05, 0.9, 0.1, 1},
        {"back", "Back", 5, 0, 0, 1, 1},
        {"bounce", "Bounce", 6, 0, 0, 1, 1},
        {"elastic", "Elastic", 7, 0, 0, 1, 1},
        {"hold", "Hold (jump at the next keyframe)", 4, 0, 0, 1, 1},
    };
    return presets;
}

} // namespace editor

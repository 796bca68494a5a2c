/*
 * Writes a chosen effect as keyframes into a clip's animation and keeps enough of the old state to
 * take it off again. One table gives an effect's label, group, default ease and seconds; a second,
 * under the same ids, gives the function that writes its keys through Ctx. applyUse fills a Ctx,
 * runs that function, then stores the former state of each changed parameter in the use's record.
 * The records form a stack, each one restoring the state just below it, so a use in the middle
 * cannot simply be pulled out. rebuildFrom therefore takes uses off from the top down to an index
 * and puts the wanted tail on in order; apply and remove both go through it.
 */
#include "editor/graphics/motion/motionfx.h"

#include "editor/model/project.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace editor::MotionFx {

const QList<Entry> &list()
{
    // QT_TRANSLATE_NOOP only marks a text for the translators and leaves the plain literal in the
    // table. The lookup happens in displayName at each call, so the table may be built before a
    // translator is installed.
    static const QList<Entry> entries = {
        {"fadeIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Fade in"), 0, 2, 0.6},
        {"zoomIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Zoom in"), 0, 2, 0.7},
        {"shrinkIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Shrink in"), 0, 2, 0.7},
        {"slideInLeft", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide in from the left"), 0, 2, 0.7},
        {"slideInRight", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide in from the right"), 0, 2, 0.7},
        {"slideInTop", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide in from the top"), 0, 2, 0.7},
        {"slideInBottom", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide in from the bottom"), 0, 2, 0.7},
        {"popIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Pop in"), 0, 5, 0.5},
        {"bounceIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Bounce in"), 0, 6, 0.9},
        {"elasticIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Elastic in"), 0, 7, 1.0},
        {"spinIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Spin in"), 0, 2, 0.8},
        {"rollIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Roll in"), 0, 2, 0.8},
        {"blurIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Blur in"), 0, 2, 0.7},
        {"swingIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Swing in"), 0, 7, 1.0},
        {"dropIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Drop in"), 0, 6, 1.0},
        {"riseUp", QT_TRANSLATE_NOOP("editor::MotionFx", "Rise up"), 0, 2, 0.6},
        {"flipInX", QT_TRANSLATE_NOOP("editor::MotionFx", "Flip in (down)"), 0, 2, 0.8},
        {"flipInY", QT_TRANSLATE_NOOP("editor::MotionFx", "Flip in (across)"), 0, 2, 0.8},
        {"whipIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Whip in"), 0, 2, 0.35},
        {"glitchIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Glitch in"), 0, 2, 0.5},
        {"fadeOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Fade out"), 1, 1, 0.6},
        {"zoomOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Zoom out"), 1, 1, 0.7},
        {"growOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Grow out"), 1, 1, 0.7},
        {"slideOutLeft", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide out to the left"), 1, 1, 0.7},
        {"slideOutRight", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide out to the right"), 1, 1, 0.7},
        {"slideOutTop", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide out to the top"), 1, 1, 0.7},
        {"slideOutBottom", QT_TRANSLATE_NOOP("editor::MotionFx", "Slide out to the bottom"), 1, 1, 0.7},
        {"popOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Pop out"), 1, 1, 0.4},
        {"fallOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Fall away"), 1, 1, 0.8},
        {"flyAway", QT_TRANSLATE_NOOP("editor::MotionFx", "Fly away"), 1, 1, 0.9},
        {"spinOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Spin out"), 1, 1, 0.8},
        {"rollOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Roll out"), 1, 1, 0.8},
        {"blurOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Blur out"), 1, 1, 0.7},
        {"swingOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Swing out"), 1, 1, 0.8},
        {"sinkDown", QT_TRANSLATE_NOOP("editor::MotionFx", "Sink down"), 1, 1, 0.6},
        {"flipOutX", QT_TRANSLATE_NOOP("editor::MotionFx", "Flip out (down)"), 1, 1, 0.8},
        {"flipOutY", QT_TRANSLATE_NOOP("editor::MotionFx", "Flip out (across)"), 1, 1, 0.8},
        {"whipOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Whip out"), 1, 1, 0.35},
        {"glitchOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Glitch out"), 1, 1, 0.5},
        {"spiralOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Spiral out"), 1, 1, 1.0},
        {"pulse", QT_TRANSLATE_NOOP("editor::MotionFx", "Pulse"), 2, 3, 1.0},
        {"heartbeat", QT_TRANSLATE_NOOP("editor::MotionFx", "Heartbeat"), 2, 3, 1.0},
        {"shake", QT_TRANSLATE_NOOP("editor::MotionFx", "Shake"), 2, 0, 0.25},
        {"wiggle", QT_TRANSLATE_NOOP("editor::MotionFx", "Wiggle"), 2, 3, 1.2},
        {"wobble", QT_TRANSLATE_NOOP("editor::MotionFx", "Wobble"), 2, 3, 0.8},
        {"float", QT_TRANSLATE_NOOP("editor::MotionFx", "Float"), 2, 3, 3.0},
        {"sway", QT_TRANSLATE_NOOP("editor::MotionFx", "Sway"), 2, 3, 4.0},
        {"breathe", QT_TRANSLATE_NOOP("editor::MotionFx", "Breathe"), 2, 3, 4.0},
        {"flash", QT_TRANSLATE_NOOP("editor::MotionFx", "Flash"), 2, 3, 0.6},
        {"blink", QT_TRANSLATE_NOOP("editor::MotionFx", "Blink"), 2, 4, 0.8},
        {"jello", QT_TRANSLATE_NOOP("editor::MotionFx", "Jello"), 2, 3, 0.9},
        {"spinLoop", QT_TRANSLATE_NOOP("editor::MotionFx", "Keep spinning"), 2, 0, 4.0},
        {"kenBurnsIn", QT_TRANSLATE_NOOP("editor::MotionFx", "Slow push in"), 2, 0, 1.0},
        {"kenBurnsOut", QT_TRANSLATE_NOOP("editor::MotionFx", "Slow pull out"), 2, 0, 1.0},
        {"panLeft", QT_TRANSLATE_NOOP("editor::MotionFx", "Slow pan to the left"), 2, 0, 1.0},
        {"panRight", QT_TRANSLATE_NOOP("editor::MotionFx", "Slow pan to the right"), 2, 0, 1.0},
        {"tilt3d", QT_TRANSLATE_NOOP("editor::MotionFx", "Turn in depth"), 2, 3, 4.0},
        {"rock3d", QT_TRANSLATE_NOOP("editor::MotionFx", "Rock in depth"), 2, 3, 3.0},
        {"flicker", QT_TRANSLATE_NOOP("editor::MotionFx", "Glitch flicker"), 2, 4, 0.7},
        {"cameraShake", QT_TRANSLATE_NOOP("editor::MotionFx", "Camera shake"), 2, 3, 0.4},
    };
    return entries;
}

QString groupName(int group)
{
    static const char *const names[] = {QT_TRANSLATE_NOOP("editor::MotionFx", "Coming in"),
                                        QT_TRANSLATE_NOOP("editor::MotionFx", "Going out"),
                                        QT_TRANSLATE_NOOP("editor::MotionFx", "All the time")};
    if (group < 0 || group > 2)
        return QString();
    return QCoreApplication::translate("editor::MotionFx", names[group]);
}

// Scans the whole list and returns null for an unknown id. The pointer aims into the static list,
// so it stays valid for later use and must not be deleted.
const Entry *find(const QString &id)
{
    const QList<Entry> &all = list();
    const auto it = std::find_if(all.begin(), all.end(), [&id](const Entry &e) { return id == QLatin1String(e.id); });
    return it == all.end() ? nullptr : &*it;
}

QString displayName(const QString &id)
{
    const Entry *e = find(id);
    return e ? QCoreApplication::translate("editor::MotionFx", e->name) : id;
}

double Ctx::valueAt(int param, double frame) const
{
    return anim.params.at(param).valueAt(frame);
}

// Both end frames are included, so a ramp can write new keys on exactly those frames without
// leaving a second key there. Keys outside the span stay.
void Ctx::clearKeys(int param, int64_t from, int64_t to)
{
    QList<Keyframe> &keys = anim.params[param].keys;
    keys.removeIf([from, to](const Keyframe &k) { return k.frame >= from && k.frame <= to; });
}

void Ctx::addKey(int param, int64_t frame, double value, int32_t keyEase)
{
    // Held to the range the file reader enforces, so a saved project plays the same.
    const ParamInfo &info = paramInfo(param);
    // This test has to come before the clamp: comparisons with NaN are false, so std::clamp would
    // hand NaN through. Infinite values need no such care, as the clamp brings them to the nearer
    // limit.
    if (std::isnan(value))
        value = 0;
    value = std::clamp(value, info.minimum, info.maximum);
    QList<Keyframe> &keys = anim.params[param].keys;
    // Finds the first key that is not earlier than the frame. A key already on that frame is not
    // replaced, the new one goes in before it, which is why the callers clear their span first.
    const auto at =
        std::lower_bound(keys.begin(), keys.end(), frame, [](const Keyframe &k, int64_t f) { return k.frame < f; });
    Keyframe key;
    key.frame = frame;
    key.value = value;
    key.ease = keyEase;
    keys.insert(at, key);
}

// Moves from f(v) at the first frame to v, the value the parameter already has where the ramp
// ends. With first 0, last 99 and frames 15 the keys land on 0 and 15, and later keys are left
// alone.
void Ctx::rampIn(int param, const Transform &f)
{
    const int64_t t1 = std::min(first + frames, last);
    // Read before clearKeys, since the keys about to go are the ones that shape this value. The
    // same order holds in the other ramps and in oscillate.
    const double v = valueAt(param, double(t1));
    clearKeys(param, first, t1);
    addKey(param, first, f(v), ease);
    addKey(param, t1, v, EaseLinear);
}

// The mirror of rampIn: it leaves from the value at t0 and ends on f of that value. With first 0,
// last 99 and frames 15 the keys land on 84 and 99.
void Ctx::rampOut(int param, const Transform &f)
{
    const int64_t t0 = std::max(first, last - frames);
    const double v = valueAt(param, double(t0));
    clearKeys(param, t0, last);
    addKey(param, t0, v, ease);
    addKey(param, last, f(v), EaseLinear);
}

// Both ends are worked out from the value at the first frame, so movement the parameter had inside
// the clip is replaced, not added to.
void Ctx::rampWhole(int param, const Transform &fStart, const Transform &fEnd)
{
    const double v = valueAt(param, double(first));
    clearKeys(param, first, last);
    addKey(param, first, fStart(v), ease);
    addKey(param, last, fEnd(v), EaseLinear);
}

// Steps through the offsets again and again over the whole clip, each added to the value at the
// first frame. With a period of 25, two offsets and one cycle the step is 12.5, so keys fall on
// frames 0, 13, 25, 38 and so on.
void Ctx::oscillate(int param, const QList<double> &offsets, int32_t keyEase, double cycles)
{
    // An empty list becomes one zero offset, so n is at least 1 for the division and the modulo
    // below.
    const QList<double> steps = offsets.isEmpty() ? QList<double>{0.0} : offsets;
    const qsizetype n = steps.size();
    const double c = valueAt(param, double(first));
    clearKeys(param, first, last);
    double step = period / cycles / double(n);
    // Written as a negation so that NaN is caught too. A step of at least one frame makes the loop
    // end and keeps two keys from rounding to the same frame.
    if (!(step >= 1.0))
        step = 1.0;
    double t = double(first);
    qsizetype k = 0;
    // t is summed unrounded and only rounded for the key, so half frames do not add up to a drift.
    while (!(t > double(last))) {
        addKey(param, std::llround(t), c + steps.at(k % n) * strength, keyEase);
        ++k;
        t += step;
    }
    // A step longer than the clip writes a single key, which would hold still; the next offset on
    // the last frame gives it something to move to.
    if (anim.params.at(param).keys.size() < 2)
        addKey(param, last, c + steps.at(1 % n) * strength, keyEase);
}

// The other end of the ramp is the opacity already set, so a clip at 60 fades between 0 and 60,
// not up to 100.
void Ctx::fade(bool in)
{
    const auto none = [](double) { return 0.0; };
    if (in)
        rampIn(Opacity, none);
    else
        rampOut(Opacity, none);
}

namespace {

// Factors whose difference is taken first, as the looks were tuned with.
constexpr double kGrow = 2.2 - 1;
// Used as 1 + kPush * strength: about 1.15 times the scale at strength 1, and 1.075 at 0.5.
constexpr double kPush = 1.15 - 1;
constexpr double kPan = 1.12 - 1;

// The makers hold only the shape of each effect; span, size, strength and ease come from the Ctx
// at call time, so one table serves every clip and project.
QHash<QString, Maker> buildMakers()
{
    QHash<QString, Maker> m;
    // These helpers and the makers capture by value because they live on in the table after this
    // function has returned; a captured reference would then point at a dead local.
    const auto times = [](double factor) { return [factor](double v) { return v * factor; }; };
    const auto plus = [](double d) { return [d](double v) { return v + d; }; };
    // A blur of 50 raised by 80 stops at 100 instead of aiming at 130.
    const auto upTo100 = [](double d) { return [d](double v) { return std::min(v + d, 100.0); }; };
    const auto same = [](double v) { return v; };
    // The floor keeps a strong setting from turning the factor negative. With k 0.7 a strength of
    // 1 gives 0.3, while 2 would give -0.4 and is held at the floor.
    const auto shrink = [](double k, double s, double floor) { return std::max(1 - k * s, floor); };

    // Coming in.
    m.insert(QStringLiteral("fadeIn"), [](Ctx &c) { c.fade(true); });
    m.insert(QStringLiteral("zoomIn"), [=](Ctx &c) {
        // At strength 1 the scale starts at 0.3 of its own value. The fade writes another
        // parameter, so the order of the two calls does not matter.
        c.rampIn(Scale, times(shrink(0.7, c.strength, 0.01)));
        c.fade(true);
    });
    m.insert(QStringLiteral("shrinkIn"), [=](Ctx &c) {
        c.rampIn(Scale, times(1 + kGrow * c.strength));
        c.fade(true);
    });
    // Distances are a share of the project's size: at width 1920 and strength 0.5 the clip starts
    // 960 to the left of its place.
    m.insert(QStringLiteral("slideInLeft"), [=](Ctx &c) { c.rampIn(PosX, plus(-c.strength * c.width)); });
    m.insert(QStringLiteral("slideInRight"), [=](Ctx &c) { c.rampIn(PosX, plus(c.strength * c.width)); });
    m.insert(QStringLiteral("slideInTop"), [=](Ctx &c) { c.rampIn(PosY, plus(-c.strength * c.height)); });
    m.insert(QStringLiteral("slideInBottom"), [=](Ctx &c) { c.rampIn(PosY, plus(c.strength * c.height)); });
    // popIn, bounceIn and elasticIn write the same two keys and differ here only in how far the
    // scale shrinks; the rest of the difference is their ease and seconds in the catalogue.
    m.insert(QStringLiteral("popIn"), [=](Ctx &c) { c.rampIn(Scale, times(shrink(1, c.strength, 0))); });
    m.insert(QStringLiteral("bounceIn"), [=](Ctx &c) { c.rampIn(Scale, times(shrink(0.6, c.strength, 0))); });
    m.insert(QStringLiteral("elasticIn"), [=](Ctx &c) { c.rampIn(Scale, times(shrink(0.8, c.strength, 0))); });
    m.insert(QStringLiteral("spinIn"), [=](Ctx &c) {
        c.rampIn(Rotation, plus(-360 * c.strength));
        c.rampIn(Scale, times(shrink(0.8, c.strength, 0.01)));
        c.fade(true);
    });
    // Both ramps cover the same frames with the same ease, so the turning keeps pace with the
    // travel: one full turn per project width.
    m.insert(QStringLiteral("rollIn"), [=](Ctx &c) {
        c.rampIn(PosX, plus(-c.strength * c.width));
        c.rampIn(Rotation, plus(-360 * c.strength));
    });
    m.insert(QStringLiteral("blurIn"), [=](Ctx &c) {
        c.rampIn(Blur, upTo100(80 * c.strength));
        c.fade(true);
    });
    m.insert(QStringLiteral("swingIn"), [=](Ctx &c) {
        c.rampIn(Rotation, plus(-35 * c.strength));
        c.fade(true);
    });
    m.insert(QStringLiteral("dropIn"), [=](Ctx &c) { c.rampIn(PosY, plus(-c.strength * c.height)); });
    m.insert(QStringLiteral("riseUp"), [=](Ctx &c) {
        c.rampIn(PosY, plus(0.08 * c.height * c.strength));
        c.fade(true);
    });
    m.insert(QStringLiteral("flipInX"), [=](Ctx &c) {
        // Changes nothing on a clip that is already 3D. applyUse compares the flag before and
        // after, and only a real change is recorded for takeOff to undo.
        c.anim.is3d = true;
        c.rampIn(RotX, plus(90 * c.strength));
        c.fade(true);
    });
    m.insert(QStringLiteral("flipInY"), [=](Ctx &c) {
        c.anim.is3d = true;
        c.rampIn(RotY, plus(-90 * c.strength));
        c.fade(true);
    });
    m.insert(QStringLiteral("whipIn"), [=](Ctx &c) {
        c.rampIn(PosX, plus(-c.strength * c.width));
        c.rampIn(Blur, upTo100(60 * c.strength));
    });
    m.insert(QStringLiteral("glitchIn"), [=](Ctx &c) {
        c.rampIn(Glitch, upTo100(100 * c.strength));
        c.fade(true);
    });

    // Going out.
    m.insert(QStringLiteral("fadeOut"), [](Ctx &c) { c.fade(false); });
    m.insert(QStringLiteral("zoomOut"), [=](Ctx &c) {
        c.rampOut(Scale, times(shrink(0.7, c.strength, 0.01)));
        c.fade(false);
    });
    m.insert(QStringLiteral("growOut"), [=](Ctx &c) {
        c.rampOut(Scale, times(1 + kGrow * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("slideOutLeft"), [=](Ctx &c) { c.rampOut(PosX, plus(-c.strength * c.width)); });
    m.insert(QStringLiteral("slideOutRight"), [=](Ctx &c) { c.rampOut(PosX, plus(c.strength * c.width)); });
    m.insert(QStringLiteral("slideOutTop"), [=](Ctx &c) { c.rampOut(PosY, plus(-c.strength * c.height)); });
    m.insert(QStringLiteral("slideOutBottom"), [=](Ctx &c) { c.rampOut(PosY, plus(c.strength * c.height)); });
    m.insert(QStringLiteral("popOut"), [=](Ctx &c) { c.rampOut(Scale, times(shrink(1, c.strength, 0))); });
    m.insert(QStringLiteral("fallOut"), [=](Ctx &c) {
        c.rampOut(PosY, plus(c.strength * c.height));
        c.rampOut(Rotation, plus(25 * c.strength));
    });
    m.insert(QStringLiteral("flyAway"), [=](Ctx &c) {
        c.rampOut(PosY, plus(-0.6 * c.height * c.strength));
        c.rampOut(Scale, times(shrink(0.8, c.strength, 0.01)));
        c.fade(false);
    });
    m.insert(QStringLiteral("spinOut"), [=](Ctx &c) {
        c.rampOut(Rotation, plus(360 * c.strength));
        c.rampOut(Scale, times(shrink(0.8, c.strength, 0.01)));
        c.fade(false);
    });
    m.insert(QStringLiteral("rollOut"), [=](Ctx &c) {
        c.rampOut(PosX, plus(c.strength * c.width));
        c.rampOut(Rotation, plus(360 * c.strength));
    });
    m.insert(QStringLiteral("blurOut"), [=](Ctx &c) {
        c.rampOut(Blur, upTo100(80 * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("swingOut"), [=](Ctx &c) {
        c.rampOut(Rotation, plus(35 * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("sinkDown"), [=](Ctx &c) {
        c.rampOut(PosY, plus(0.08 * c.height * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("flipOutX"), [=](Ctx &c) {
        c.anim.is3d = true;
        c.rampOut(RotX, plus(-90 * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("flipOutY"), [=](Ctx &c) {
        c.anim.is3d = true;
        c.rampOut(RotY, plus(90 * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("whipOut"), [=](Ctx &c) {
        c.rampOut(PosX, plus(c.strength * c.width));
        c.rampOut(Blur, upTo100(60 * c.strength));
    });
    m.insert(QStringLiteral("glitchOut"), [=](Ctx &c) {
        c.rampOut(Glitch, upTo100(100 * c.strength));
        c.fade(false);
    });
    m.insert(QStringLiteral("spiralOut"), [=](Ctx &c) {
        c.rampOut(Rotation, plus(720 * c.strength));
        // Ignores both the old value and the strength, so the clip shrinks towards nothing at any
        // setting while turn and drift still scale.
        c.rampOut(Scale, [](double) { return 0.0; });
        c.rampOut(PosX, plus(0.25 * c.width * c.strength));
        c.fade(false);
    });

    // All the time: offsets that scale with the parameter read its value at the first frame.
    const auto wave = [](int param, std::function<QList<double>(double)> offsets) {
        return [param, offsets](Ctx &c) {
            // Read before oscillate clears the keys. oscillate reads the same frame again as its
            // centre, so offsets made from v are a share of that centre.
            const double v = c.valueAt(param, double(c.first));
            c.oscillate(param, offsets(v), c.ease, 1.0);
        };
    };
    // Ignores the current value: these offsets are amounts in the parameter's own unit, scaled
    // only by the strength.
    const auto fixed = [](QList<double> offsets) { return [offsets](double) { return offsets; }; };
    // b runs on what a has left. The pairs below work on different parameters; given the same one,
    // the second oscillate would clear the first one's keys.
    const auto both = [](Maker a, Maker b) {
        return [a, b](Ctx &c) {
            a(c);
            b(c);
        };
    };
    m.insert(QStringLiteral("pulse"), wave(Scale, [](double v) { return QList<double>{0, 0.08 * v}; }));
    // Six equal steps a period: a beat of 14 percent, a weaker one of 9, and two zeros at the end
    // that make the rest between beats.
    m.insert(QStringLiteral("heartbeat"),
             wave(Scale, [](double v) { return QList<double>{0, 0.14 * v, 0, 0.09 * v, 0, 0}; }));
    m.insert(QStringLiteral("shake"), wave(PosX, fixed({0, 14, -12, 9, -14, 6})));
    m.insert(QStringLiteral("wiggle"),
             both(wave(PosX, fixed({0, 10, -6, 8, -10, 4})), wave(PosY, fixed({0, -6, 9, -8, 5, -3}))));
    m.insert(QStringLiteral("wobble"), wave(Rotation, fixed({0, 6, 0, -6})));
    m.insert(QStringLiteral("float"), wave(PosY, fixed({0, -14, 0, 14})));
    // There is no zero among these offsets, so the clip is already turned by -3 on its first frame
    // at strength 1.
    m.insert(QStringLiteral("sway"), wave(Rotation, fixed({-3, 3})));
    m.insert(QStringLiteral("breathe"), wave(Scale, [](double v) { return QList<double>{0, 0.04 * v}; }));
    m.insert(QStringLiteral("flash"), wave(Brightness, fixed({0, 45})));
    // The offset is the opacity itself, negated: strength 1 reaches zero, 0.5 only half way, and
    // anything above 1 is stopped by the range check in addKey.
    m.insert(QStringLiteral("blink"), wave(Opacity, [](double v) { return QList<double>{0, -v}; }));
    // Both lists have six offsets, so the scale and rotation keys fall on the same frames.
    m.insert(QStringLiteral("jello"),
             both(wave(Scale, [](double v) { return QList<double>{0, 0.06 * v, -0.04 * v, 0.03 * v, -0.02 * v, 0}; }),
                  wave(Rotation, fixed({0, -3, 2.5, -1.5, 1, 0}))));
    m.insert(QStringLiteral("spinLoop"), [=](Ctx &c) {
        // A span of 100 frames with a period of 50 gives 2 turns, 720 degrees at strength 1. The
        // period is never below 2, so the division holds.
        const double turns = double(c.last - c.first) / c.period;
        c.rampWhole(Rotation, same, plus(turns * 360 * c.strength));
    });
    m.insert(QStringLiteral("kenBurnsIn"), [=](Ctx &c) { c.rampWhole(Scale, same, times(1 + kPush * c.strength)); });
    m.insert(QStringLiteral("kenBurnsOut"), [=](Ctx &c) { c.rampWhole(Scale, times(1 + kPush * c.strength), same); });
    m.insert(QStringLiteral("panLeft"), [=](Ctx &c) {
        c.rampWhole(PosX, plus(0.05 * c.width * c.strength), plus(-0.05 * c.width * c.strength));
        // Both ends get the same factor, so the scale stays constant. A picture that fills the
        // frame and is scaled about its centre gains 6 percent of the width on each side, enough
        // to cover the shift of 5 percent.
        c.rampWhole(Scale, times(1 + kPan * c.strength), times(1 + kPan * c.strength));
    });
    m.insert(QStringLiteral("panRight"), [=](Ctx &c) {
        c.rampWhole(PosX, plus(-0.05 * c.width * c.strength), plus(0.05 * c.width * c.strength));
        c.rampWhole(Scale, times(1 + kPan * c.strength), times(1 + kPan * c.strength));
    });
    const auto in3d = [](Maker inner) {
        return [inner](Ctx &c) {
            c.anim.is3d = true;
            inner(c);
        };
    };
    m.insert(QStringLiteral("tilt3d"), in3d(wave(RotY, fixed({-14, 14}))));
    m.insert(QStringLiteral("rock3d"), in3d(wave(RotX, fixed({-10, 10}))));
    m.insert(QStringLiteral("flicker"), wave(Glitch, fixed({0, 0, 70, 0, 0, 40, 0})));
    m.insert(QStringLiteral("cameraShake"),
             both(both(wave(PosX, fixed({0, 7, -5, 4, -7, 3})), wave(PosY, fixed({0, -4, 6, -5, 3, -2}))),
                  wave(Rotation, fixed({0, 0.6, -0.5, 0.4, -0.6, 0}))));
    return m;
}

// Ids in a use's record may come from a build with other parameters, so they are checked before
// they index params.
bool validParam(int id)
{
    return id >= 0 && id < ParamCount;
}

// Puts back every parameter the use changed as it was before the use.
void takeOff(Animation &anim, const MotionFxUse &use)
{
    const Animation before = readAnimation(use.base);
    // The whole parameter is replaced, with anything written to it since. Uses must therefore come
    // off newest first; taking a lower one off early would wipe the keys of those above it.
    for (int32_t id : use.props)
        if (validParam(id))
            anim.params[id] = before.params.at(id);
    // Only the use that switched 3D on switches it off, so a clip that was 3D beforehand stays so.
    if (use.made3d)
        anim.is3d = false;
}

// The parameters a use from a newer build left, as they stood just after it.
struct Kept
{
    MotionFxUse use;
    Animation after;
    // Set once a tail entry has claimed this one, so two equal uses each get their own snapshot
    // back.
    bool taken = false;
};

// A use this build cannot make again goes back on as it was: its parameters get
// the keys they had after it, and its record is taken anew on the state below.
void putBack(Animation &anim, MotionFxUse use, const Animation &after)
{
    // Holds the state now underneath, which can differ from the one first recorded when a lower
    // use has been changed or removed. It has to be written to the record before the parameters
    // are overwritten below.
    Animation base;
    for (int32_t id : use.props)
        if (validParam(id))
            base.params[id] = anim.params.at(id);
    use.base = writeAnimation(base);
    for (int32_t id : use.props)
        if (validParam(id))
            anim.params[id] = after.params.at(id);
    const bool was3d = anim.is3d;
    if (use.made3d)
        anim.is3d = true;
    // The flag stays only if this use is again the one that made the clip 3D. If a lower use has
    // done so by now, removing this one must not flatten the clip.
    use.made3d = use.made3d && !was3d;
    anim.motionFx.append(use);
}

// The same two conditions as in applyUse, so a use that passes here is sure to be put on there.
bool knows(const QString &id)
{
    return find(id) && makers().contains(id);
}

} // namespace

const QHash<QString, Maker> &makers()
{
    // Built on the first call and never changed afterwards, so iterators and references into it
    // stay valid.
    static const QHash<QString, Maker> all = buildMakers();
    return all;
}

void applyUse(Clip &clip, const Project &project, const MotionFxUse &use)
{
    const Entry *entry = find(use.id);
    const auto maker = makers().constFind(use.id);
    if (!entry || maker == makers().constEnd())
        return;
    const Animation before = clip.fx;

    const int64_t first = clip.in;
    // At least one frame after first, so a ramp has two different frames to stand on. In 10 with
    // length 50 gives 59; length 1 gives 11.
    const int64_t last = std::max(first + clip.sourceLength() - 1, first + 1);
    // Percent to factor: 150 becomes 1.5 and anything over 500 becomes 5. Values below 1, and NaN,
    // count as 100 percent.
    const double strength = (use.strength >= 1 ? std::min(use.strength, 500.0) : 1.0) / 100.0;
    const double secs = use.seconds > 0 ? use.seconds : entry->seconds;
    const int32_t fps = std::max(1, project.fps);
    // Keys are counted in source frames, so the speed multiplies: 0.6 seconds at 25 fps and speed
    // 2 take 30 frames.
    const double raw = double(fps) * secs * clip.speed;
    // Half the span at most, so an entrance and an exit do not cross: with frames 0 to 99 the cap
    // is 49, one ends on 49 and the other starts on 50.
    const int64_t cap = std::max<int64_t>((last - first) / 2, 1);
    int64_t frames = 1;
    // Compared as doubles before rounding, so a huge duration never reaches llround. Below 1, or
    // NaN, the count stays at 1.
    if (raw >= double(cap))
        frames = cap;
    else if (raw >= 1)
        frames = std::clamp<int64_t>(std::llround(raw), 1, cap);
    // The values go in by position and must follow the order of the fields in Ctx. The period
    // takes raw without the cap, so a slow oscillation may last longer than the clip; a negative
    // ease means the entry's own.
    Ctx ctx{*clip.fx,
            first,
            last,
            fps,
            double(project.size.width()),
            double(project.size.height()),
            strength,
            frames,
            raw >= 2.0 ? raw : 2.0,
            use.ease >= 0 ? use.ease : entry->ease};
    (*maker)(ctx);

    MotionFxUse done = use;
    done.props.clear();
    Animation base;
    for (int id = 0; id < ParamCount; ++id) {
        // Finding the changes by comparison means no maker has to declare what it touches. A
        // parameter rewritten to an equal state is not recorded.
        if (before.params.at(id) != clip.fx->params.at(id)) {
            done.props.append(id);
            base.params[id] = before.params.at(id);
        }
    }
    // Only the changed parameters carry their old state here; the rest are defaults, which takeOff
    // leaves aside because it goes by props.
    done.base = writeAnimation(base);
    done.made3d = !before.is3d && clip.fx->is3d;
    clip.fx->motionFx.append(done);
}

void rebuildFrom(Clip &clip, const Project &project, int index, const QList<MotionFxUse> &tail)
{
    QList<MotionFxUse> &uses = clip.fx->motionFx;
    // An index at or past the end takes nothing off, so the tail is simply added on top.
    index = std::clamp<int>(index, 0, int(uses.size()));
    QList<Kept> kept;
    for (int i = int(uses.size()) - 1; i >= index; --i) {
        // The snapshot must be made before takeOff, while the keys of this use are still on the
        // clip.
        if (!knows(uses.at(i).id))
            kept.append({uses.at(i), clip.fx, false});
        takeOff(*clip.fx, uses.at(i));
    }
    uses.resize(index);
    // The tail has to be a list of its own, not the clip's, since that one has just been cut. For
    // uses A, B, C a call with index 1 and tail C leaves A, with C made anew on top of it.
    for (const MotionFxUse &u : tail) {
        if (knows(u.id)) {
            applyUse(clip, project, u);
            continue;
        }
        const auto had = std::find_if(kept.begin(), kept.end(), [&u](const Kept &k) { return !k.taken && k.use == u; });
        // A use that cannot be made here and was not on the clip before has no keys to bring back,
        // so it is left out.
        if (had == kept.end())
            continue;
        had->taken = true;
        putBack(*clip.fx, u, had->after);
    }
}

void apply(Clip &clip, const Project &project, const MotionFxUse &use)
{
    if (!find(use.id))
        return;
    const QList<MotionFxUse> uses = clip.fx->motionFx;
    qsizetype at = -1;
    // Takes the topmost use of the id, whereas remove takes the lowest.
    for (qsizetype i = uses.size() - 1; i >= 0 && at < 0; --i)
        if (uses.at(i).id == use.id)
            at = i;
    if (at < 0) {
        rebuildFrom(clip, project, int(uses.size()), {use});
        return;
    }
    // With fadeIn, pulse, fadeOut on the clip, a new pulse gives index 1 and the tail pulse,
    // fadeOut, so the later effect is worked out again on the new state.
    rebuildFrom(clip, project, int(at), QList<MotionFxUse>{use} + uses.mid(at + 1));
}

void remove(Clip &clip, const Project &project, const QString &id)
{
    // A copy, because rebuildFrom cuts the clip's list while the tail is still needed.
    const QList<MotionFxUse> uses = clip.fx->motionFx;
    for (qsizetype i = 0; i < uses.size(); ++i) {
        if (uses.at(i).id == id) {
            rebuildFrom(clip, project, int(i), uses.mid(i + 1));
            return;
        }
    }
}

} // namespace editor::MotionFx

/*
 * Holds the table of fixed settings and the operations on one clip's animated state: looking up a
 * setting, testing for defaults, collecting and shifting keyframes, resetting, and working out the
 * position. Ids below ParamCount index both the table and an object's own params list, while ids
 * from kEffectParamBase up are split into an effect slot and a setting number. Lookups with an id
 * that leads nowhere still return a usable Param, so callers need no null check. The tests for
 * plain geometry and neutral colour evaluate settings at a given frame, whereas isDefault looks at
 * what is stored.
 */
#include "editor/model/animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace editor {

namespace {

// The row number is the setting's id, so rows must stay in the order of the id enum. Loops such as
// PosX to CropBottom, Brightness to Glitch and Pin1X to Pin4Y also rely on these runs staying
// unbroken. After the key and label come default, minimum and maximum; the closing flag marks
// settings that resetLook restores, and volume alone has it false.
const ParamInfo FixedParams[ParamCount] = {
    {"posX", QT_TRANSLATE_NOOP("editor::EffectControls", "Position X"), 0, -20000, 20000, 1, 1, true},
    {"posY", QT_TRANSLATE_NOOP("editor::EffectControls", "Position Y"), 0, -20000, 20000, 1, 1, true},
    {"scale", QT_TRANSLATE_NOOP("editor::EffectControls", "Scale"), 100, 0, 2000, 1, 1, true},
    {"rotation", QT_TRANSLATE_NOOP("editor::EffectControls", "Rotation"), 0, -36000, 36000, 1, 1, true},
    {"anchorX", QT_TRANSLATE_NOOP("editor::EffectControls", "Anchor X"), 0, -20000, 20000, 1, 1, true},
    {"anchorY", QT_TRANSLATE_NOOP("editor::EffectControls", "Anchor Y"), 0, -20000, 20000, 1, 1, true},
    {"opacity", QT_TRANSLATE_NOOP("editor::EffectControls", "Opacity"), 100, 0, 100, 1, 1, true},
    {"cropLeft", QT_TRANSLATE_NOOP("editor::EffectControls", "Crop left"), 0, 0, 100, 0.5, 1, true},
    {"cropTop", QT_TRANSLATE_NOOP("editor::EffectControls", "Crop top"), 0, 0, 100, 0.5, 1, true},
    {"cropRight", QT_TRANSLATE_NOOP("editor::EffectControls", "Crop right"), 0, 0, 100, 0.5, 1, true},
    {"cropBottom", QT_TRANSLATE_NOOP("editor::EffectControls", "Crop bottom"), 0, 0, 100, 0.5, 1, true},
    {"brightness", QT_TRANSLATE_NOOP("editor::EffectControls", "Brightness"), 0, -100, 100, 1, 0, true},
    {"contrast", QT_TRANSLATE_NOOP("editor::EffectControls", "Contrast"), 0, -100, 100, 1, 0, true},
    {"saturation", QT_TRANSLATE_NOOP("editor::EffectControls", "Saturation"), 0, -100, 100, 1, 0, true},
    {"temperature", QT_TRANSLATE_NOOP("editor::EffectControls", "Temperature"), 0, -100, 100, 1, 0, true},
    {"hue", QT_TRANSLATE_NOOP("editor::EffectControls", "Hue"), 0, -180, 180, 1, 0, true},
    {"vignette", QT_TRANSLATE_NOOP("editor::EffectControls", "Vignette"), 0, 0, 100, 1, 0, true},
    {"liftR", QT_TRANSLATE_NOOP("editor::EffectControls", "Lift red"), 0, -0.5, 0.5, 0.01, 2, true},
    {"liftG", QT_TRANSLATE_NOOP("editor::EffectControls", "Lift green"), 0, -0.5, 0.5, 0.01, 2, true},
    {"liftB", QT_TRANSLATE_NOOP("editor::EffectControls", "Lift blue"), 0, -0.5, 0.5, 0.01, 2, true},
    {"gammaR", QT_TRANSLATE_NOOP("editor::EffectControls", "Gamma red"), 0, -0.5, 0.5, 0.01, 2, true},
    {"gammaG", QT_TRANSLATE_NOOP("editor::EffectControls", "Gamma green"), 0, -0.5, 0.5, 0.01, 2, true},
    {"gammaB", QT_TRANSLATE_NOOP("editor::EffectControls", "Gamma blue"), 0, -0.5, 0.5, 0.01, 2, true},
    {"gainR", QT_TRANSLATE_NOOP("editor::EffectControls", "Gain red"), 1, 0, 2, 0.01, 2, true},
    {"gainG", QT_TRANSLATE_NOOP("editor::EffectControls", "Gain green"), 1, 0, 2, 0.01, 2, true},
    {"gainB", QT_TRANSLATE_NOOP("editor::EffectControls", "Gain blue"), 1, 0, 2, 0.01, 2, true},
    {"lutAmount", QT_TRANSLATE_NOOP("editor::EffectControls", "Look strength"), 100, 0, 100, 1, 0, true},
    {"blur", QT_TRANSLATE_NOOP("editor::EffectControls", "Blur"), 0, 0, 100, 1, 0, true},
    {"sharpen", QT_TRANSLATE_NOOP("editor::EffectControls", "Sharpen"), 0, 0, 100, 1, 0, true},
    {"glow", QT_TRANSLATE_NOOP("editor::EffectControls", "Glow"), 0, 0, 100, 1, 0, true},
    {"grain", QT_TRANSLATE_NOOP("editor::EffectControls", "Film grain"), 0, 0, 100, 1, 0, true},
    {"mosaic", QT_TRANSLATE_NOOP("editor::EffectControls", "Mosaic"), 0, 0, 100, 1, 0, true},
    {"glitch", QT_TRANSLATE_NOOP("editor::EffectControls", "Glitch"), 0, 0, 100, 1, 0, true},
    {"keyTolerance", QT_TRANSLATE_NOOP("editor::EffectControls", "Key tolerance"), 40, 1, 100, 1, 0, true},
    {"keySoftness", QT_TRANSLATE_NOOP("editor::EffectControls", "Key softness"), 40, 0, 100, 1, 0, true},
    {"keySpill", QT_TRANSLATE_NOOP("editor::EffectControls", "Spill removal"), 100, 0, 100, 1, 0, true},
    {"volume", QT_TRANSLATE_NOOP("editor::EffectControls", "Volume"), 0, -60, 15, 0.5, 1, false},
    {"rotX", QT_TRANSLATE_NOOP("editor::EffectControls", "X rotation"), 0, -36000, 36000, 1, 1, true},
    {"rotY", QT_TRANSLATE_NOOP("editor::EffectControls", "Y rotation"), 0, -36000, 36000, 1, 1, true},
    {"posZ", QT_TRANSLATE_NOOP("editor::EffectControls", "Position Z"), 0, -20000, 50000, 1, 1, true},
    {"camZoom", QT_TRANSLATE_NOOP("editor::EffectControls", "Zoom"), 100, 10, 1000, 1, 0, true},
    {"maskFeather", QT_TRANSLATE_NOOP("editor::EffectControls", "Mask feather"), 0, 0, 500, 1, 0, true},
    {"maskExpand", QT_TRANSLATE_NOOP("editor::EffectControls", "Mask expansion"), 0, -500, 500, 1, 0, true},
    {"maskOpacity", QT_TRANSLATE_NOOP("editor::EffectControls", "Mask opacity"), 100, 0, 100, 1, 0, true},
    {"textSize", QT_TRANSLATE_NOOP("editor::EffectControls", "Text size"), 160, 4, 2000, 1, 0, true},
    {"textDepth", QT_TRANSLATE_NOOP("editor::EffectControls", "3D depth"), 24, 0, 300, 1, 0, true},
    {"textSpacing", QT_TRANSLATE_NOOP("editor::EffectControls", "Letter spacing"), 0, -100, 400, 1, 0, true},
    {"textReveal", QT_TRANSLATE_NOOP("editor::EffectControls", "Letters shown"), 100, 0, 100, 1, 0, true},
    {"partRate", QT_TRANSLATE_NOOP("editor::EffectControls", "Birth rate"), 60, 0, 400, 1, 0, true},
    {"partSize", QT_TRANSLATE_NOOP("editor::EffectControls", "Particle size"), 12, 0.5, 400, 0.5, 1, true},
    {"partSpeed", QT_TRANSLATE_NOOP("editor::EffectControls", "Speed"), 200, 0, 3000, 5, 0, true},
    {"partGravity", QT_TRANSLATE_NOOP("editor::EffectControls", "Gravity"), 100, -2000, 2000, 5, 0, true},
    {"partWind", QT_TRANSLATE_NOOP("editor::EffectControls", "Wind"), 0, -2000, 2000, 5, 0, true},
    {"partSpread", QT_TRANSLATE_NOOP("editor::EffectControls", "Spread"), 30, 0, 360, 1, 0, true},
    {"partLife", QT_TRANSLATE_NOOP("editor::EffectControls", "Life"), 4, 0.1, 30, 0.1, 1, true},
    {"partTurbulence", QT_TRANSLATE_NOOP("editor::EffectControls", "Turbulence"), 20, 0, 500, 1, 0, true},
    {"partEmitX", QT_TRANSLATE_NOOP("editor::EffectControls", "Emitter X"), 50, -50, 150, 0.5, 1, true},
    {"partEmitY", QT_TRANSLATE_NOOP("editor::EffectControls", "Emitter Y"), 0, -50, 150, 0.5, 1, true},
    {"partAreaW", QT_TRANSLATE_NOOP("editor::EffectControls", "Emitter width"), 100, 0, 200, 1, 0, true},
    {"partAreaH", QT_TRANSLATE_NOOP("editor::EffectControls", "Emitter height"), 0, 0, 200, 1, 0, true},
    {"pin1X", QT_TRANSLATE_NOOP("editor::EffectControls", "Top left X"), 0, -20000, 20000, 1, 1, true},
    {"pin1Y", QT_TRANSLATE_NOOP("editor::EffectControls", "Top left Y"), 0, -20000, 20000, 1, 1, true},
    {"pin2X", QT_TRANSLATE_NOOP("editor::EffectControls", "Top right X"), 0, -20000, 20000, 1, 1, true},
    {"pin2Y", QT_TRANSLATE_NOOP("editor::EffectControls", "Top right Y"), 0, -20000, 20000, 1, 1, true},
    {"pin3X", QT_TRANSLATE_NOOP("editor::EffectControls", "Bottom right X"), 0, -20000, 20000, 1, 1, true},
    {"pin3Y", QT_TRANSLATE_NOOP("editor::EffectControls", "Bottom right Y"), 0, -20000, 20000, 1, 1, true},
    {"pin4X", QT_TRANSLATE_NOOP("editor::EffectControls", "Bottom left X"), 0, -20000, 20000, 1, 1, true},
    {"pin4Y", QT_TRANSLATE_NOOP("editor::EffectControls", "Bottom left Y"), 0, -20000, 20000, 1, 1, true},
    {"lensDistort", QT_TRANSLATE_NOOP("editor::EffectControls", "Lens distortion"), 0, -100, 100, 1, 0, true},
    {"lensChroma", QT_TRANSLATE_NOOP("editor::EffectControls", "Colour fringe"), 0, -20, 20, 0.1, 1, true},
    {"exposure", QT_TRANSLATE_NOOP("editor::EffectControls", "Exposure"), 0, -4, 4, 0.05, 2, true},
    {"tint", QT_TRANSLATE_NOOP("editor::EffectControls", "Tint"), 0, -100, 100, 1, 0, true},
    {"highlights", QT_TRANSLATE_NOOP("editor::EffectControls", "Highlights"), 0, -100, 100, 1, 0, true},
    {"shadows", QT_TRANSLATE_NOOP("editor::EffectControls", "Shadows"), 0, -100, 100, 1, 0, true},
    {"secHue", QT_TRANSLATE_NOOP("editor::EffectControls", "Hue to change"), 120, 0, 360, 1, 0, true},
    {"secRange", QT_TRANSLATE_NOOP("editor::EffectControls", "Hue range"), 40, 4, 180, 1, 0, true},
    {"secSoftness", QT_TRANSLATE_NOOP("editor::EffectControls", "Range softness"), 50, 0, 100, 1, 0, true},
    {"secSatMin", QT_TRANSLATE_NOOP("editor::EffectControls", "Least saturation"), 12, 0, 100, 1, 0, true},
    {"secHueShift", QT_TRANSLATE_NOOP("editor::EffectControls", "Hue shift"), 0, -180, 180, 1, 0, true},
    {"secSaturation", QT_TRANSLATE_NOOP("editor::EffectControls", "Saturation change"), 0, -100, 100, 1, 0, true},
    {"secLightness", QT_TRANSLATE_NOOP("editor::EffectControls", "Lightness change"), 0, -100, 100, 1, 0, true},
    {"skinTone", QT_TRANSLATE_NOOP("editor::EffectControls", "Skin tone line"), 0, 0, 100, 1, 0, true},
};

// Interpolated values can miss their target by a rounding error, so the per-frame tests accept a
// gap this small.
constexpr double kPlainTolerance = 1e-9;

// Built once from the table on first use. Each new Animation starts from this list, and Qt's
// implicit sharing delays the real copy until one of them is changed.
const QList<Param>& defaultParams()
{
    static const QList<Param> params = [] {
        QList<Param> p(ParamCount);
        for (int i = 0; i < ParamCount; ++i)
            p[i].value = FixedParams[i].defaultValue;
        return p;
    }();
    return params;
}

const Param& emptyParam()
{
    // Static, so that the reference handed out stays valid after the call.
    static const Param p;
    return p;
}

// Adds two frame numbers and stops at the int64_t limits instead of wrapping, which would throw a
// very late key to the far negative end.
int64_t saturatingAdd(int64_t a, int64_t b)
{
    int64_t r = 0;
    // Overflow needs both operands to have the same sign, so the sign of b alone tells which limit
    // was crossed: the maximum plus 5 stays the maximum, the minimum plus -5 stays the minimum.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return r;
}

// A single point in one of the four curves is enough, even if it leaves the picture unchanged.
bool anyCurvePoint(const std::array<QList<QPointF>, 4>& curves)
{
    return std::any_of(curves.cbegin(), curves.cend(), [](const QList<QPointF>& c) { return !c.isEmpty(); });
}

bool paramHasKeys(const QList<Param>& params)
{
    return std::any_of(params.cbegin(), params.cend(), [](const Param& p) { return !p.keys.isEmpty(); });
}

// All keys move by the same amount, so their order and spacing hold, except that keys pushed past
// the int64_t limits end up together on the limit.
void shiftParam(Param& p, int64_t offset)
{
    for (Keyframe& k : p.keys)
        k.frame = saturatingAdd(k.frame, offset);
}

void shiftShapes(QList<ShapeKey>& shapes, int64_t offset)
{
    for (ShapeKey& s : shapes)
        s.frame = saturatingAdd(s.frame, offset);
}

// Keeps the list free of duplicates with a linear search; the order is left to the caller, which
// sorts at the end.
void addFrame(QList<int64_t>& out, int64_t f)
{
    if (!out.contains(f))
        out.append(f);
}

// Written as a negated "close enough" so that NaN, for which every such comparison is false,
// counts as far from the target.
bool farFrom(double v, double target) { return !(std::abs(v - target) <= kPlainTolerance); }

} // namespace

// Does not fail on a bad id below kEffectParamBase: a negative one gives the first row, and one
// from ParamCount up gives the last.
const ParamInfo& paramInfo(int id)
{
    if (id > kEffectParamBase - 1)
        return effectParamInfo(id);
    return FixedParams[std::clamp(id, 0, ParamCount - 1)];
}

// Scales a to the largest size that fits inside b with its proportions kept: 1920x1080 into
// 1000x1000 gives 1000x562. An empty a has no proportions to keep, so b is returned whole.
QSize fitSize(QSize a, QSize b)
{
    if (a.isEmpty())
        return b;
    return a.scaled(b, Qt::KeepAspectRatio);
}

Animation::Animation()
    : params(defaultParams())
{
}

// Read access for both kinds of id. A negative id, or a fixed one beyond the end of a shorter
// params list, yields the shared empty Param, whose value need not be the table default.
const Param& Animation::param(int id) const
{
    if (id >= 0 && id < ParamCount && id < params.size())
        return params.at(id);
    if (id >= ParamCount)
        return extraParam(id);
    return emptyParam();
}

// Write access to an effect's setting. The reference points into the effects list, so it must not
// be kept across changes to that list.
Param& Animation::extraParam(int id)
{
    if (id > kEffectParamBase - 1) {
        int slot = 0, effect = 0, number = 0;
        splitEffectParamId(id, &slot, &effect, &number);
        if (slot >= 0 && slot < effects.size() && number < effects.at(slot).params.size())
            return effects[slot].params[number];
    }
    // Writes to a stale id must not land anywhere.
    thread_local Param scratch;
    // Cleared on each such call, so a value written through one stale id is not seen through the
    // next. Two stale references on the same thread are the same object.
    scratch = Param();
    return scratch;
}

// The reading twin of the method above: a stale id gives the constant empty Param, so no scratch
// object is needed.
const Param& Animation::extraParam(int id) const
{
    if (id > kEffectParamBase - 1) {
        int slot = 0, effect = 0, number = 0;
        splitEffectParamId(id, &slot, &effect, &number);
        if (slot >= 0 && slot < effects.size() && number < effects.at(slot).params.size())
            return effects.at(slot).params.at(number);
    }
    return emptyParam();
}

// Masks count only while marked keyed, and the flex warp only while it is also switched on;
// keyFrames applies the same conditions, so the two agree.
bool Animation::hasKeyframes() const
{
    if (paramHasKeys(params))
        return true;
    for (const FxEffect& e : effects)
        if (paramHasKeys(e.params))
            return true;
    for (const Mask& m : masks)
        if (m.keyed)
            return true;
    return flex.on && flex.lattice.keyed;
}

// True only when nothing stored differs from a new clip's state, as tested here. Unlike isPlainAt,
// it looks at no frame: a switched-off flex warp that still holds shapes makes the clip
// non-default, because those shapes would have to be saved.
bool Animation::isDefault() const
{
    if (anyCurvePoint(curves) || secondary || inputSpace != 0 || !tools.isEmpty() || !effects.isEmpty()
        || !nodes.isEmpty() || flex.on || !lut.isEmpty() || keyOn || is3d || blend != 0 || matte != 0
        || !masks.isEmpty() || !text.isEmpty() || particles != 0 || overlay != 0 || overlayColor.isValid()
        || overlayColor2.isValid() || !drawing.strokes.isEmpty() || !designCode.isEmpty() || !scene.isEmpty()
        || !motionFx.isEmpty() || sound != AudioFxSettings() || pitch != 0 || pitchCorrect != 0 || keepPitch)
        return false;
    // What the clip effects writer stores beside the members above; leaving the
    // clip out for any of these would lose the value on the next open.
    if (keyMode != 0 || secondaryMatte || curvedPath || motionBlur > 0 || !design.isEmpty()
        || !flex.lattice.shapes.isEmpty())
        return false;
    // Values are compared exactly, and a setting with keys is never default, even if every key
    // holds the default value. Both bounds are needed because params may be shorter or longer than
    // the table.
    for (qsizetype i = 0; i < params.size() && i < ParamCount; ++i) {
        const Param& p = params.at(i);
        if (!p.keys.isEmpty() || p.value != FixedParams[i].defaultValue)
            return false;
    }
    return true;
}

// Returns each frame that has a key once, in ascending order. Position keys at 30 and 10 with mask
// shapes at 10 and 20 give 10, 20, 30.
QList<int64_t> Animation::keyFrames() const
{
    QList<int64_t> out;
    for (const Param& p : params)
        for (const Keyframe& k : p.keys)
            addFrame(out, k.frame);
    for (const FxEffect& e : effects)
        for (const Param& p : e.params)
            for (const Keyframe& k : p.keys)
                addFrame(out, k.frame);
    for (const Mask& m : masks)
        if (m.keyed)
            for (const ShapeKey& s : m.shapes)
                addFrame(out, s.frame);
    if (flex.on && flex.lattice.keyed)
        for (const ShapeKey& s : flex.lattice.shapes)
            addFrame(out, s.frame);
    std::sort(out.begin(), out.end());
    return out;
}

// Moves every key in step. Shapes of masks that are not keyed and of a switched-off flex warp move
// too, though keyFrames leaves them out, so they still line up if they are turned on later.
void Animation::shiftKeys(int64_t offset)
{
    if (offset == 0)
        return;
    for (Param& p : params)
        shiftParam(p, offset);
    for (FxEffect& e : effects)
        for (Param& p : e.params)
            shiftParam(p, offset);
    for (Mask& m : masks)
        shiftShapes(m.shapes, offset);
    shiftShapes(flex.lattice.shapes, offset);
}

// Puts the picture side back to its defaults but leaves volume and the other sound members to
// resetSound. Text, drawing, overlay and design members are not touched, so isDefault may still be
// false afterwards.
void Animation::resetLook()
{
    for (qsizetype i = 0; i < params.size() && i < ParamCount; ++i) {
        if (!FixedParams[i].picture)
            continue;
        // Value, keys and loop mode go together: with keys left behind, the setting would still be
        // animated.
        Param& p = params[i];
        p.value = FixedParams[i].defaultValue;
        p.keys.clear();
        p.loop = LoopNone;
    }
    lut.clear();
    keyOn = false;
    keyColor = QColor(0, 177, 64);
    keyMode = 0;
    for (QList<QPointF>& c : curves)
        c.clear();
    secondary = false;
    secondaryMatte = false;
    inputSpace = 0;
    is3d = false;
    tools.clear();
    effects.clear();
    motionFx.clear();
    nodes = QJsonObject();
    blend = 0;
    matte = 0;
    masks.clear();
    // Replacing the whole object also drops stored lattice shapes, which isDefault would otherwise
    // still count.
    flex = FlexWarp();
}

// The counterpart of resetLook for sound. The size check covers a params list too short to contain
// the volume row.
void Animation::resetSound()
{
    if (Volume < params.size()) {
        Param& v = params[Volume];
        v.value = 0;
        v.keys.clear();
        v.loop = LoopNone;
    }
    sound = AudioFxSettings();
    soundLook.clear();
    pitch = 0;
    pitchCorrect = 0;
    keepPitch = false;
}

// Position at a frame, either as two independent settings or, with curvedPath on, along a smooth
// Catmull-Rom curve through the keyed points. The curve needs at least three keys on each axis,
// because two points only make a straight line; in all other cases the plain values are returned.
std::pair<double, double> Animation::positionAt(double frame) const
{
    const Param& px = param(PosX);
    const Param& py = param(PosY);
    const std::pair<double, double> plain {px.valueAt(frame), py.valueAt(frame)};
    const qsizetype n = px.keys.size();
    if (!curvedPath || n < 3 || py.keys.size() != n)
        return plain;
    // A point on the path pairs the X and Y keys of the same index, which only makes sense if they
    // sit on the same frames.
    for (qsizetype i = 0; i < n; ++i)
        if (px.keys.at(i).frame != py.keys.at(i).frame)
            return plain;

    const double last = double(px.keys.last().frame);
    double f = frame;
    // Past the last key, the two modes that do not repeat keep the plain result. Other modes fold
    // the frame back into the keyed range, so that repeats follow the curve as well; the loop mode
    // of X decides for both axes.
    if (f > last) {
        if (px.loop == LoopNone || px.loop == LoopContinue)
            return plain;
        f = px.loopedFrame(f);
    }
    // From here on f lies strictly between the first and last key, so there is a segment to find.
    // At the end keys themselves the plain values apply.
    if (f <= double(px.keys.first().frame) || f >= last)
        return plain;

    // Finds the last key at or before f. With keys at 0, 10 and 20 and f = 12, j becomes 1. If
    // several keys share a frame the last of them is taken, so the next key is always later than f
    // and the division below never has a zero divisor.
    qsizetype j = 0;
    while (j + 1 < n && double(px.keys.at(j + 1).frame) <= f)
        ++j;
    if (j + 1 >= n)
        return plain;
    const Keyframe& kj = px.keys.at(j);
    auto at = [&](qsizetype i) { return QPointF(px.keys.at(i).value, py.keys.at(i).value); };
    // A hold key keeps its point until the next key, so no curve is worked out; both axes follow
    // the ease of the X key.
    if (kj.ease == EaseHold)
        return {kj.value, py.keys.at(j).value};

    // The share of the segment covered, from 0 up to but not including 1: f = 12 between 10 and 20
    // gives 0.2. The ease then turns time into progress along the curve.
    const double t = (f - double(kj.frame)) / (double(px.keys.at(j + 1).frame) - double(kj.frame));
    const double s = kj.easeAt(t);
    const QPointF p1 = at(j);
    const QPointF p2 = at(j + 1);
    // The curve needs a neighbour on either side of the segment. At the ends one is made by
    // mirroring: points (0,0) and (100,0) at the start give (-100,0).
    const QPointF p0 = j > 0 ? at(j - 1) : 2 * at(0) - at(1);
    const QPointF p3 = j + 2 < n ? at(j + 2) : 2 * at(n - 1) - at(n - 2);
    const double s2 = s * s;
    const double s3 = s2 * s;
    // For points (0,0), (100,0), (100,100), halfway through the first segment with s = 0.5, this
    // gives (56.25, -6.25), where a straight line would give (50, 0). At s = 0 it yields p1 and at
    // s = 1 p2, so the path passes through every key.
    const QPointF r = 0.5
        * (2 * p1 + (p2 - p0) * s + (2 * p0 - 5 * p1 + 4 * p2 - p3) * s2 + (3 * p1 - p0 - 3 * p2 + p3) * s3);
    return {r.x(), r.y()};
}

// Tells whether geometry, opacity, crop, blending, masks and warp all leave the clip as it is at
// this frame. Settings are evaluated there, so an animated clip can be plain at one frame and not
// at the next.
bool Animation::isPlainAt(double frame) const
{
    if (is3d || blend != 0 || matte != 0 || !masks.isEmpty() || flex.isActiveAt(frame))
        return false;
    for (int id = PosX; id <= CropBottom; ++id)
        if (farFrom(param(id).valueAt(frame), FixedParams[id].defaultValue))
            return false;
    for (int id = Pin1X; id <= Pin4Y; ++id)
        if (farFrom(param(id).valueAt(frame), 0))
            return false;
    return true;
}

// The colour and picture-effect counterpart of isPlainAt. Keying and secondary settings such as
// keyTolerance or secHue are not compared, since their defaults are not zero and the keyOn and
// secondary switches already answer for them.
bool Animation::isColorNeutralAt(double frame) const
{
    if (keyOn || !lut.isEmpty())
        return false;
    // Compared with the table and not with zero, because the gains are neutral at 1. LutAmount is
    // skipped: with no lut set, as checked above, its strength has nothing to act on.
    for (int id = Brightness; id <= Glitch; ++id)
        if (id != LutAmount && farFrom(param(id).valueAt(frame), FixedParams[id].defaultValue))
            return false;
    for (int id : {LensDistort, LensChroma, Exposure, Tint, Highlights, Shadows, SkinTone})
        if (farFrom(param(id).valueAt(frame), 0))
            return false;
    return !(anyCurvePoint(curves) || secondary || inputSpace != 0 || !nodes.isEmpty());
}

// Compares member by member, without the tolerance used in the per-frame tests. The list is kept
// by hand, so a new member must be added here or two objects that differ only in it will compare
// equal.
bool Animation::operator==(const Animation& o) const
{
    return params == o.params && lut == o.lut && keyOn == o.keyOn && keyColor == o.keyColor
        && curves == o.curves && secondary == o.secondary && secondaryMatte == o.secondaryMatte
        && inputSpace == o.inputSpace && keyMode == o.keyMode && is3d == o.is3d && blend == o.blend
        && matte == o.matte && masks == o.masks && text == o.text && font == o.font && bold == o.bold
        && italic == o.italic && style == o.style && design == o.design && particles == o.particles
        && overlay == o.overlay && overlayColor == o.overlayColor && overlayColor2 == o.overlayColor2
        && drawing == o.drawing && designCode == o.designCode && scene == o.scene && motionFx == o.motionFx
        && sound == o.sound && soundLook == o.soundLook && pitch == o.pitch && pitchCorrect == o.pitchCorrect
        && keepPitch == o.keepPitch && curvedPath == o.curvedPath && motionBlur == o.motionBlur
        && blurSamples == o.blurSamples && tools == o.tools && effects == o.effects && nodes == o.nodes
        && flex == o.flex;
}

} // namespace editor

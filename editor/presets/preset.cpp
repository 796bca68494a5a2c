/*
 * Builds the catalogue of animation presets and applies a preset to a clip. The category table
 * calls one build function per row, each of which adds presets to a Builder; presets() does this
 * once and keeps the list. Preset::apply measures the clip, puts its frame range, ramp length and
 * picture size into a PresetContext and hands that to the preset's body. The body then changes the
 * clip's effects through the context's helpers, most of which end in writeKeys, where frames and
 * values are limited.
 */
#include "editor/presets/preset.h"
#include "editor/presets/presetbuilder.h"

#include "editor/model/project.h"
#include "editor/render/placement.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int64_t nearest(double x)
{
    return int64_t(std::llround(x));
}

const ParamInfo &infoOf(int id)
{
    return paramInfo(id);
}

} // namespace

// The y axis points down, so top is -1. The diagonals are not unit vectors: a move along one
// covers the full step on both axes.
const Direction kDirections[8] = {
    {"left", -1, 0},       {"right", 1, 0},      {"top", 0, -1},         {"bottom", 0, 1},
    {"top left", -1, -1},  {"top right", 1, -1}, {"bottom left", -1, 1}, {"bottom right", 1, 1},
};

Param &PresetContext::param(int id)
{
    // Checks the list's real size as well as ParamCount, since the list may be shorter; any other
    // id goes to extraParam.
    if (id >= 0 && id < ParamCount && id < anim.params.size())
        return anim.params[id];
    return anim.extraParam(id);
}

namespace {

// The kept keys plus the added ones, each added key clamped into the clip
// and the parameter's range; an added key replaces any key on its frame.
void writeKeys(PresetContext &c, int id, QList<Keyframe> keys, const QList<PresetContext::Key> &added)
{
    const ParamInfo &info = infoOf(id);
    for (const PresetContext::Key &k : added) {
        Keyframe key;
        key.frame = std::clamp(k.frame, c.first, c.last);
        key.value = std::clamp(k.value, info.minimum, info.maximum);
        key.ease = k.ease;
        // Compares the clamped frame, so keys pushed onto the same edge do not pile up. With last
        // at 9, added keys at 9 and 12 both land on 9 and the later one wins.
        keys.removeIf([&](const Keyframe &o) { return o.frame == key.frame; });
        keys.append(key);
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe &a, const Keyframe &b) { return a.frame < b.frame; });
    c.param(id).keys = keys;
}

// Keeps the keys outside [from, to] and adds the new ones.
void replaceRange(PresetContext &c, int id, int64_t from, int64_t to, const QList<PresetContext::Key> &added)
{
    // Both ends of the range are cleared. Keys outside it survive, which lets a rampIn and a
    // rampOut share one parameter in a clip long enough for both.
    QList<Keyframe> kept = c.param(id).keys;
    kept.removeIf([&](const Keyframe &k) { return k.frame >= from && k.frame <= to; });
    writeKeys(c, id, kept, added);
}

double clampedValue(int id, double v)
{
    const ParamInfo &info = infoOf(id);
    return std::clamp(v, info.minimum, info.maximum);
}

} // namespace

void PresetContext::replaceKeys(int id, const QList<Key> &keys)
{
    // Starts from an empty list, so earlier keys outside the clip go as well.
    writeKeys(*this, id, {}, keys);
}

void PresetContext::rampIn(int id, double from, double to, int ease)
{
    // With first 0, last 99 and ramp 24 the keys lie on 0 and 24. The plain value becomes the one
    // the ramp settles on.
    const int64_t end = std::min(first + std::max<int64_t>(ramp, 1), last);
    replaceRange(*this, id, first, end, {{first, from, ease}, {end, to, 0}});
    param(id).value = clampedValue(id, to);
}

void PresetContext::rampOut(int id, double from, double to, int ease)
{
    // Mirrors rampIn: last 99 and ramp 24 start at 75. Here the plain value is the one held before
    // the ramp.
    const int64_t start = std::max(first, last - std::max<int64_t>(ramp, 1));
    replaceRange(*this, id, start, last, {{start, from, ease}, {last, to, 0}});
    param(id).value = clampedValue(id, from);
}

void PresetContext::sweep(int id, double from, double to, int ease)
{
    // Asks for two separate frames, which works because apply keeps last at least one above first;
    // writeKeys would otherwise clamp both onto one.
    replaceKeys(id, {{first, from, ease}, {std::max(first + 1, last), to, 0}});
    param(id).value = clampedValue(id, from);
}

void PresetContext::cycle(int id, const QList<double> &values, double seconds, int ease)
{
    if (values.isEmpty())
        return;
    const qsizetype count = values.size();
    // Frames between two keys: 4 values over 2 seconds at 30 fps give 15, so the first value
    // returns at frame 60. The floor of 1 keeps a very short cycle from crowding several keys onto
    // a frame.
    const double step = std::max(double(fps) * seconds / double(count), 1.0);
    QList<Key> keys;
    int i = 0;
    // Each time is computed from the index, not summed, so rounding does not build up: a step of
    // 7.5 from 0 gives frames 0, 8, 15, 23.
    for (double t = double(first); t <= double(last) && i < kMaxCycleKeys; t = double(first) + double(++i) * step)
        keys.append({nearest(t), values[i % count], ease});
    // When the step is longer than the clip only one key fits, so the next value is placed at the
    // end. With a single value, 1 % 1 picks that same value again.
    if (keys.size() == 1)
        keys.append({std::max(first + 1, last), values[1 % count], ease});
    replaceKeys(id, keys);
    param(id).value = clampedValue(id, values[0]);
}

void PresetContext::setConstant(int id, double value)
{
    Param &p = param(id);
    p.value = clampedValue(id, value);
    // Keys and loop are cleared so that nothing but the plain value is left.
    p.keys.clear();
    p.loop = LoopNone;
}

void PresetContext::maskRamp(const QList<QPointF> &fromShape, const QList<QPointF> &toShape, bool atEnd, bool smooth,
                             int ease)
{
    Mask m;
    m.smooth = smooth;
    m.keyed = true;
    int64_t t0 = first;
    int64_t t1 = std::min(first + std::max<int64_t>(ramp, 1), last);
    if (atEnd) {
        t0 = std::max(first, last - std::max<int64_t>(ramp, 1));
        t1 = last;
    }
    ShapeKey a;
    a.frame = t0;
    a.points = fromShape;
    a.ease = ease;
    ShapeKey b;
    b.frame = t1;
    b.points = toShape;
    m.shapes = {a, b};
    // Replaces every mask the clip had.
    anim.masks = {m};
}

void Preset::apply(Clip &clip, const Project &project) const
{
    // Keys count source frames from clip.in: length 100 at speed 2 with in 50 covers frames 50 to
    // 249.
    const int64_t n = nearest(double(clip.length) * clip.speed);
    const int64_t first = clip.in;
    // The clip is not const, so this dereference detaches the effects first; other clips that
    // shared them stay unchanged.
    PresetContext c{*clip.fx};
    c.first = first;
    c.last = std::max(first + 1, first + std::max<int64_t>(n, 1) - 1);
    c.fps = std::max(project.fps, 1);
    c.width = project.size.width();
    c.height = project.size.height();
    // The shorter of half the clip and 0.8 seconds, at least 1. At 30 fps a clip of 100 gets 24
    // and one of 20 gets 10.
    c.ramp = std::min(std::max<int64_t>(clip.length / 2, 1), std::max<int64_t>(nearest(0.8 * c.fps), 1));
    const QSizeF picture = clipSourceSize(project, clip);
    c.pictureWidth = picture.width();
    c.pictureHeight = picture.height();
    if (body)
        body(c);
}

void Builder::add(const QString &id, int category, const QString &name, Body body, bool forSound)
{
    m_presets.append(Preset{id, category, name, std::move(body), forSound});
}

void Builder::add2d(const QString &id, const QString &name, Body body)
{
    add(id, 1, name, std::move(body), false);
}

void Builder::add3d(const QString &id, const QString &name, Body body)
{
    add(id, 2, name,
        [body = std::move(body)](PresetContext &c) {
            // Set before the body runs, so that the body finds the effects already in 3D.
            c.anim.is3d = true;
            body(c);
        },
        false);
}

QString presetText(const char *text)
{
    // The context has to match the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds
    // no translation.
    return QCoreApplication::translate("editor::Presets", text);
}

QString easeStyleName(int ease)
{
    switch (Ease(ease)) {
    case EaseIn:
    case EaseOut:
    case EaseInOut:
        return presetText("smooth");
    case EaseBack:
        return presetText("overshoot");
    case EaseBounce:
        return presetText("bounce");
    case EaseElastic:
        return presetText("elastic");
    default:
        return presetText("even");
    }
}

QString joinPresetName(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts) {
        // Skipping empty parts avoids a doubled separator.
        if (!p.isEmpty())
            kept.append(p);
    }
    return kept.join(QStringLiteral(" \u00B7 "));
}

QString presetNumber(double value)
{
    // Gives the fewest digits that read back as the same number, with a point as decimal sign in
    // any locale.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QList<QPointF> rectPoints(double left, double top, double right, double bottom)
{
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

QList<QPointF> ellipsePoints(double rx, double ry, int count)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i) {
        // Starts at the right and goes clockwise with y down. Radii under 0.5 are raised, so a
        // zero radius still spans an area.
        const double a = double(i) * 2.0 * M_PI / double(count);
        points.append({std::cos(a) * std::max(rx, 0.5), std::sin(a) * std::max(ry, 0.5)});
    }
    return points;
}

namespace {

// The position of a row is its category number. add2d passes 1 and add3d passes 2, so reordering
// rows would put their presets under the wrong name.
struct CategoryRow
{
    const char *name;
    void (*build)(Builder &);
};

// Audio effects (7) wait for the sound-effects catalogue; its row stays empty.
const CategoryRow kCategories[] = {
    {QT_TRANSLATE_NOOP("editor::Presets", "Basics"), buildBasics},
    {QT_TRANSLATE_NOOP("editor::Presets", "2D animation"), build2d},
    {QT_TRANSLATE_NOOP("editor::Presets", "3D animation"), build3d},
    {QT_TRANSLATE_NOOP("editor::Presets", "Green screen animation"), buildGreenScreen},
    {QT_TRANSLATE_NOOP("editor::Presets", "Color looks"), buildLooks},
    {QT_TRANSLATE_NOOP("editor::Presets", "VFX"), buildVfx},
    {QT_TRANSLATE_NOOP("editor::Presets", "Sound"), buildSound},
    {QT_TRANSLATE_NOOP("editor::Presets", "Audio effects"), buildReadyMadeSounds},
    {QT_TRANSLATE_NOOP("editor::Presets", "Image and video animation"), buildAnimate},
    {QT_TRANSLATE_NOOP("editor::Presets", "Camera animation"), buildCamera},
};

} // namespace

QList<Preset> buildAllPresets()
{
    Builder b;
    for (const CategoryRow &row : kCategories) {
        if (row.build)
            row.build(b);
    }
    return b.take();
}

const QList<Preset> &presets()
{
    // Built on first use and never changed, so the pointers findPreset returns stay valid.
    static const QList<Preset> all = buildAllPresets();
    return all;
}

const Preset *findPreset(const QString &id)
{
    // A linear search; if two presets share an id, the first one built is found.
    for (const Preset &p : presets()) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}

QString presetCategoryName(int index)
{
    if (index < 0 || index >= int(std::size(kCategories)))
        return QString();
    return presetText(kCategories[index].name);
}

} // namespace editor

#pragma once

#include "editor/model/animation.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The one-click motion effects: the catalogue, the makers that write each
// effect's keys, and putting uses on a clip, re-tuning and taking them off so
// that the clip comes back exactly as it was without them. No widgets.
namespace editor {
struct Clip;
class Project;
} // namespace editor

namespace editor::MotionFx {

struct Entry
{
    const char *id;
    // Untranslated; shown translated in the context "editor::MotionFx".
    const char *name;
    // 0 coming in, 1 going out, 2 all the time.
    int group;
    int ease;
    double seconds;
};

// In display order, 60 entries.
const QList<Entry> &list();
// Translated "Coming in", "Going out" or "All the time"; empty for other numbers.
QString groupName(int group);
// Translated display name, or the id itself when unknown.
QString displayName(const QString &id);
const Entry *find(const QString &id);

// What a maker works on for one call; filled from the clip, project and use.
struct Ctx
{
    Animation &anim;
    int64_t first = 0;
    int64_t last = 1;
    int32_t fps = 25;
    double width = 1920;
    double height = 1080;
    double strength = 1;
    int64_t frames = 1;
    double period = 2;
    int32_t ease = EaseLinear;

    using Transform = std::function<double(double)>;

    void clearKeys(int param, int64_t from, int64_t to);
    // Keeps frame order; the value is held inside the parameter's range.
    void addKey(int param, int64_t frame, double value, int32_t keyEase);
    void rampIn(int param, const Transform &f);
    void rampOut(int param, const Transform &f);
    void rampWhole(int param, const Transform &fStart, const Transform &fEnd);
    void oscillate(int param, const QList<double> &offsets, int32_t keyEase, double cycles);
    void fade(bool in);
    double valueAt(int param, double frame) const;
};

using Maker = std::function<void(Ctx &)>;
// Exactly the catalogue's ids.
const QHash<QString, Maker> &makers();

// Puts one use on top of the clip's animation and records it at the end of the
// list; an id without an entry or maker changes nothing.
void applyUse(Clip &clip, const Project &project, const MotionFxUse &use);
// Takes off every use from index on, then puts the tail on in order.
void rebuildFrom(Clip &clip, const Project &project, int index, const QList<MotionFxUse> &tail);
// Puts the effect on, or on again in its place with the new settings.
void apply(Clip &clip, const Project &project, const MotionFxUse &use);
// Takes off the first use of the id; nothing when the clip has none.
void remove(Clip &clip, const Project &project, const QString &id);

} // namespace editor::MotionFx

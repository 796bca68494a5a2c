#pragma once

#include "editor/model/animation.h"

#include <QList>
#include <QString>

// The ready motion effects as the effect controls use them: the catalogue of
// ids, names, groups and own lengths, and putting a use on a clip or taking it
// off. The keyframe makers belong to the motion kit: until it lands, apply
// keeps the use and its settings but writes no keyframes (so the use changes
// no parameter and records none), and remove puts back what a use read from a
// file recorded. When the kit lands these move there, the callers unchanged.
namespace editor {
struct Clip;
}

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
// Keeps the use in the clip's list, in place of the first use of its id, else
// appended; false (nothing changed) for an unknown id.
bool apply(Clip &clip, const MotionFxUse &use);
// Removes the first use of the id and puts the parameters it recorded back;
// false when the clip has none.
bool remove(Clip &clip, const QString &id);

} // namespace editor::MotionFx

/*
 * Holds the fixed table of motion effects and edits the list of effects in use on a clip.
 * Everything is keyed by the effect's id: find() looks it up in the table, displayName() and
 * apply() build on that, and remove() matches the clip's own list instead. apply() only records a
 * use, while remove() also puts back the parameter values saved in that use. Both report by their
 * result whether the clip was changed or the id was refused.
 */
#include "editor/ui/motionfxcatalogue.h"

#include "editor/model/project.h"

#include <QCoreApplication>

#include <algorithm>

namespace editor::MotionFx {

// The table is built on the first call and never changes afterwards, so references and the
// pointers from find() stay valid while the program runs. The third value in each row is the
// group, 0 to 2, as groupName() numbers them. Names are only marked for translation here and stay
// plain literals; the lookup happens when they are shown.
const QList<Entry> &list()
{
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
    // The bounds match the three names above, so a further group needs both changed. Group 0 gives
    // "Coming in", while -1 or 3 gives an empty string.
    if (group < 0 || group > 2)
        return QString();
    return QCoreApplication::translate("editor::MotionFx", names[group]);
}

// Exact, case-sensitive match by linear search; null when the id is not in the table.
const Entry *find(const QString &id)
{
    const QList<Entry> &all = list();
    const auto it = std::find_if(all.begin(), all.end(), [&id](const Entry &e) { return id == QLatin1String(e.id); });
    return it == all.end() ? nullptr : &*it;
}

// An unknown id comes back unchanged, so a list still has something to show for it. The
// translation is looked up on each call and so follows the language in force.
QString displayName(const QString &id)
{
    const Entry *e = find(id);
    return e ? QCoreApplication::translate("editor::MotionFx", e->name) : id;
}

bool apply(Clip &clip, const MotionFxUse &use)
{
    // Unknown ids are refused before the clip is touched.
    if (!find(use.id))
        return false;
    QList<MotionFxUse> &uses = clip.fx.motionFx;
    const auto same = std::find_if(uses.begin(), uses.end(), [&use](const MotionFxUse &u) { return u.id == use.id; });
    // A clip holds one use per id: applying "pulse" twice leaves a single entry with the second
    // call's settings, in its old place in the list. The whole entry is replaced, saved base
    // included, so a later remove() restores from the newer one.
    if (same == uses.end())
        uses.append(use);
    else
        *same = use;
    return true;
}

// The id is not checked against the table, so a use whose id the table lacks can still be removed.
// Returns false, with the clip untouched, when no such use exists.
bool remove(Clip &clip, const QString &id)
{
    QList<MotionFxUse> &uses = clip.fx.motionFx;
    const auto it = std::find_if(uses.begin(), uses.end(), [&id](const MotionFxUse &u) { return u.id == id; });
    if (it == uses.end())
        return false;
    // The use carries the animation saved as its base. Only the parameters listed in props are
    // copied back, so edits to the others survive the removal.
    const Animation before = readAnimation(it->base);
    for (int32_t p : it->props)
        if (p >= 0 && p < before.params.size() && p < clip.fx.params.size())
            clip.fx.params[p] = before.params.at(p);
    // 3D is switched off only if this use is marked as having turned it on; otherwise the clip
    // keeps its setting.
    if (it->made3d)
        clip.fx.is3d = false;
    // Must come last, as erasing invalidates the iterator that the steps above read from.
    uses.erase(it);
    return true;
}

} // namespace editor::MotionFx

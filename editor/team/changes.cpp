/*
 * Compares two states of a project and words the differences for a reader. Clips are paired by id:
 * their whole saved records decide whether a clip changed, and single fields then say how. Clip
 * lines are gathered apart and sorted by frame before they join the lines on format and length,
 * with files, tracks and markers last.
 */
#include "editor/team/changes.h"

#include "editor/effects/transitioncatalogue.h"
#include "editor/model/project.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QString tr(const char *source)
{
    return QCoreApplication::translate("editor::describeChanges", source);
}

QString timecode(qint64 count, int rate)
{
    // Rates below 2 count as 1, which also keeps zero out of the divisions. At 25 fps, frame 3661
    // is 146 full seconds and 11 frames: 00:02:26:11.
    const qint64 r = rate < 2 ? 1 : rate;
    const qint64 f = std::max<qint64>(0, count);
    const qint64 s = f / r;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1:%2:%3:%4").arg(two(s / 3600), two(s / 60 % 60), two(s % 60), two(f % r));
}

QString label(const Project &p, const Clip &c)
{
    const Media *m = p.mediaById(c.media);
    return (m ? m->displayName() : tr("clip")) + QStringLiteral(" (") + p.trackLabel(c.track) + QLatin1Char(')');
}

// A clip keeps the record its entry put on it, not the entry's id.
QString transitionName(const Transition &transition)
{
    const auto entry = Transitions::findApplied(transition);
    return entry ? Transitions::shownName(*entry) : transition.kind;
}

long percent(double speed)
{
    return std::lround(speed * 100);
}

} // namespace

QMap<int, QJsonObject> clipsById(const Project &project)
{
    QMap<int, QJsonObject> map;
    // Goes through the written document so that whatever a clip saves takes part in the
    // comparison, with no list of fields to keep up here. A repeated id keeps its last record.
    const QJsonObject doc = QJsonDocument::fromJson(project.writeDocument()).object();
    for (const QJsonValue &v : doc.value(QStringLiteral("clips")).toArray()) {
        const QJsonObject o = v.toObject();
        map.insert(o.value(QStringLiteral("id")).toInt(0), o);
    }
    return map;
}

QList<ChangeLine> describeChanges(const Project &older, const Project &newer)
{
    QList<ChangeLine> head;
    // Frames of the older project are counted at this rate too, so the times in the lines share
    // one scale even when the rate itself has changed.
    const int rate = newer.fps;
    if (older.size != newer.size || older.fps != newer.fps)
        head.append({tr("Format: %1×%2 %3 fps → %4×%5 %6 fps")
                         .arg(older.size.width())
                         .arg(older.size.height())
                         .arg(older.fps)
                         .arg(newer.size.width())
                         .arg(newer.size.height())
                         .arg(newer.fps),
                     -1});
    if (older.endFrame() != newer.endFrame())
        head.append(
            {tr("Length: %1 → %2").arg(timecode(older.endFrame(), rate), timecode(newer.endFrame(), rate)), -1});

    const QMap<int, QJsonObject> before = clipsById(older);
    const QMap<int, QJsonObject> after = clipsById(newer);
    QList<ChangeLine> clips;
    for (const Clip &n : newer.clips) {
        const Clip *o = older.clip(n.id);
        if (!o) {
            clips.append({tr("Added: %1 at %2").arg(label(newer, n), timecode(n.start, rate)), n.start});
            continue;
        }
        // Equal records end it here. Past this point something differs, even if none of the tests
        // below finds it, and the empty parts list then gets the general wording.
        if (after.value(n.id) == before.value(o->id))
            continue;
        QStringList parts;
        if (n.start != o->start || n.track != o->track)
            parts << tr("moved from %1").arg(timecode(o->start, rate));
        if (n.length != o->length || n.in != o->in)
            parts << tr("trimmed (%1 → %2)").arg(timecode(o->length, rate), timecode(n.length, rate));
        if (!(n.speed == o->speed) || n.reverse != o->reverse)
            parts << tr("speed %1% → %2%").arg(percent(o->speed)).arg(percent(n.speed));
        if (n.transition.kind != o->transition.kind || n.transition.length != o->transition.length)
            parts << (n.transition.kind.isEmpty() || n.transition.length < 1
                          ? tr("transition removed")
                          : tr("transition %1").arg(transitionName(n.transition)));
        if (n.enabled != o->enabled)
            parts << (n.enabled ? tr("switched on") : tr("switched off"));
        if (parts.isEmpty())
            parts << tr("effects or settings changed");
        clips.append({tr("%1: %2").arg(label(newer, n), parts.join(QStringLiteral(", "))), n.start});
    }
    // The label and the frame come from the older project, the one that still has the clip.
    for (const Clip &o : older.clips) {
        if (!newer.clip(o.id))
            clips.append({tr("Removed: %1 from %2").arg(label(older, o), timecode(o.start, rate)), o.start});
    }
    // Stable, so on one frame the added and changed clips stay in the project's order and ahead of
    // the removed ones.
    std::stable_sort(clips.begin(), clips.end(),
                     [](const ChangeLine &a, const ChangeLine &b) { return a.frame < b.frame; });

    QList<ChangeLine> lines = head + clips;
    for (const Media &m : newer.media) {
        // Media with a generator get no line, and neither do files that only the older project
        // has.
        if (m.generator.isEmpty() && !older.mediaById(m.id))
            lines.append({tr("New file: %1").arg(m.displayName()), -1});
    }
    // Only the counts are compared: replacing one track with another gives no line here.
    if (older.tracks.size() != newer.tracks.size())
        lines.append({tr("Tracks: %1 → %2").arg(older.tracks.size()).arg(newer.tracks.size()), -1});
    if (older.markers.size() != newer.markers.size())
        lines.append({tr("Markers: %1 → %2").arg(older.markers.size()).arg(newer.markers.size()), -1});
    return lines;
}

} // namespace editor

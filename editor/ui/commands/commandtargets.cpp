/*
 * Turns a selection, a playhead and a target track into the clips a command works on, or into a
 * message saying why there are none. The lookups try the selection first, in ascending id order,
 * and then the playhead. Selected ids are looked up in the project each time, so one whose clip no
 * longer exists is passed over.
 */
#include "editor/ui/commands/commandtargets.h"

#include <QCoreApplication>

#include <algorithm>

namespace editor {

QList<int32_t> ascendingIds(const QSet<int32_t> &ids)
{
    QList<int32_t> list(ids.cbegin(), ids.cend());
    std::sort(list.begin(), list.end());
    return list;
}

int32_t toolTarget(const Project &project, const EditSpot &spot, int32_t kind)
{
    // A selected clip on a matching track wins even when the playhead is elsewhere.
    for (int32_t id : ascendingIds(spot.selection)) {
        const Clip *c = project.clip(id);
        const Track *t = c ? project.track(c->track) : nullptr;
        if (t && t->kind == kind)
            return c->id;
    }
    for (auto t = project.tracks.crbegin(); t != project.tracks.crend(); ++t) {
        if (t->kind != kind)
            continue;
        if (const Clip *c = project.clipAt(t->id, spot.playhead))
            return c->id;
    }
    return 0;
}

int32_t drawingClipAt(const Project &project, const QSet<int32_t> &selection, qint64 frame)
{
    // The end frame is outside the clip: a start of 10 and a length of 5 cover frames 10 to 14. A
    // selected clip must pass this test too, unlike in toolTarget.
    const auto isDrawing = [&project, frame](const Clip *c) {
        const Media *m = c ? project.mediaById(c->media) : nullptr;
        const Track *t = c ? project.track(c->track) : nullptr;
        return m && t && !t->locked && m->generator == QLatin1String("drawing") && c->start <= frame
            && frame < c->start + c->length;
    };
    for (int32_t id : ascendingIds(selection)) {
        if (isDrawing(project.clip(id)))
            return id;
    }
    const QList<int32_t> video = project.trackIds(0);
    for (auto t = video.crbegin(); t != video.crend(); ++t) {
        const Clip *c = project.clipAt(*t, frame);
        if (isDrawing(c))
            return c->id;
    }
    return 0;
}

QList<int32_t> selectedOrUnderPlayhead(const Project &project, const EditSpot &spot)
{
    QList<int32_t> ids;
    for (int32_t id : ascendingIds(spot.selection)) {
        if (project.clip(id))
            ids.append(id);
    }
    if (!ids.isEmpty())
        return ids;
    int32_t track = spot.targetTrack;
    const Track *t = project.track(track);
    // A target track that is missing or not a video track gives way to the first video track.
    if (!t || t->kind != 0) {
        const QList<int32_t> video = project.trackIds(0);
        track = video.isEmpty() ? 0 : video.constFirst();
    }
    if (const Clip *c = project.clipAt(track, spot.playhead))
        ids.append(c->id);
    return ids;
}

QString missingTarget(const Project &project, const EditSpot &spot, EditNeeds needs)
{
    const char *const context = "editor::EditTargets";
    if (needs == EditNeeds::Nothing)
        return {};
    // Tested after Nothing has returned, so commands on the sequence as a whole still work on an
    // empty timeline.
    if (project.clips.isEmpty())
        return QCoreApplication::translate(context, "The timeline is empty");
    switch (needs) {
    case EditNeeds::Selection:
        if (std::none_of(spot.selection.cbegin(), spot.selection.cend(),
                         [&project](int32_t id) { return project.clip(id) != nullptr; }))
            return QCoreApplication::translate(context, "Select a clip first");
        break;
    case EditNeeds::SelectionOrClipHere:
        // Uses the same lookup as the edits that fall back to the playhead, so the message and the
        // edit agree on what is there.
        if (selectedOrUnderPlayhead(project, spot).isEmpty())
            return QCoreApplication::translate(context, "Select a clip first");
        break;
    case EditNeeds::ClipAtPlayhead:
        if (std::none_of(project.tracks.cbegin(), project.tracks.cend(),
                         [&](const Track &t) { return project.clipAt(t.id, spot.playhead) != nullptr; }))
            return QCoreApplication::translate(context, "Put the playhead over a clip first");
        break;
    // Nothing has returned above and is listed to keep the switch complete; Clips is met by the
    // test for an empty timeline.
    case EditNeeds::Nothing:
    case EditNeeds::Clips:
        break;
    }
    return {};
}

QString changedNothing(const QString &what)
{
    return QCoreApplication::translate("editor::EditTargets", "%1: nothing to change here").arg(what);
}

} // namespace editor

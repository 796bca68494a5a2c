/*
 * Collects the frames where clips and markers meet the timeline, and finds the next, previous or
 * nearest one to the playhead.
 */
#include "editor/ui/commands/cutpoints.h"

#include <algorithm>

namespace editor {

QList<qint64> cutPoints(const Project &project)
{
    QList<qint64> points{0, project.endFrame()};
    for (const Clip &c : std::as_const(project.clips)) {
        points.append(c.start);
        points.append(c.start + c.length);
    }
    for (const Marker &m : std::as_const(project.markers))
        points.append(m.frame);
    std::sort(points.begin(), points.end());
    // unique drops only neighbouring equals, so the sort must come first.
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

qint64 cutFrom(const Project &project, qint64 playhead, bool forward)
{
    const QList<qint64> points = cutPoints(project);
    if (forward) {
        // A cut under the playhead is skipped both ways: with cuts 0, 50 and 80 and the playhead
        // at 50, forward gives 80 and back gives 0.
        const auto it = std::upper_bound(points.cbegin(), points.cend(), playhead);
        return it != points.cend() ? *it : playhead;
    }
    const auto it = std::lower_bound(points.cbegin(), points.cend(), playhead);
    return it != points.cbegin() ? *(it - 1) : playhead;
}

qint64 nearestCutOnTrack(const Project &project, int32_t trackId, qint64 playhead)
{
    qint64 best = -1;
    qint64 distance = 0;
    for (const Clip *c : project.clipsOnTrack(trackId)) {
        for (qint64 edge : {c->start, c->start + c->length}) {
            const qint64 d = edge > playhead ? edge - playhead : playhead - edge;
            // A negative best means no edge yet. On a tie the edge met first stays.
            if (best < 0 || d < distance) {
                best = edge;
                distance = d;
            }
        }
    }
    return best;
}

} // namespace editor

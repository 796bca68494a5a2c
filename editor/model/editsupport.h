#pragma once

// Small steps shared by the edit operations: frame sums that cannot overflow,
// rounding, speed limits and the one rule for locked tracks.
#include "editor/model/project.h"

#include <algorithm>
#include <cmath>

namespace editor::edit {

constexpr double kMinSpeed = 0.1;
constexpr double kMaxSpeed = 10.0;

// Every frame value an edit computes stays within +-UnboundedFrames, so a sum
// of two of them always fits in 64 bits.
inline int64_t clampFrames(int64_t v) { return std::clamp(v, -UnboundedFrames, UnboundedFrames); }

inline int64_t addFrames(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r))
        r = b > 0 ? INT64_MAX : INT64_MIN;
    return clampFrames(r);
}

inline int64_t subFrames(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_sub_overflow(a, b, &r))
        r = b < 0 ? INT64_MAX : INT64_MIN;
    return clampFrames(r);
}

// Nearest whole frame, halves away from zero; NaN counts as 0.
inline int64_t nearest(double x)
{
    if (std::isnan(x))
        return 0;
    return std::llround(std::clamp(x, -double(UnboundedFrames), double(UnboundedFrames)));
}

inline int64_t floorFrames(double x)
{
    if (std::isnan(x))
        return 0;
    return int64_t(std::floor(std::clamp(x, -double(UnboundedFrames), double(UnboundedFrames))));
}

inline double clampSpeed(double s)
{
    if (std::isnan(s))
        return 1.0;
    return std::clamp(s, kMinSpeed, kMaxSpeed);
}

inline int64_t clipEnd(const Clip& c) { return addFrames(c.start, c.length); }

// The lock rule of every edit: a clip on a locked track is never changed,
// removed, split or moved, and nothing is put onto a locked track.
inline bool lockedTrack(const Project& p, int32_t trackId)
{
    const Track* t = p.track(trackId);
    return t && t->locked;
}

// A track an edit may write: it exists and is not locked.
inline bool editableTrack(const Project& p, int32_t trackId)
{
    const Track* t = p.track(trackId);
    return t && !t->locked;
}

inline int trackKind(const Project& p, int32_t trackId)
{
    const Track* t = p.track(trackId);
    return t ? t->kind : -1;
}

inline qsizetype indexOfClip(const ClipList &clips, int32_t id)
{
    for (qsizetype i = 0; i < clips.size(); ++i) {
        if (clips.at(i).id == id)
            return i;
    }
    return -1;
}

// The ids of a set that name clips an edit may change, in clip-list order, so
// that every edit walks its set the same way.
QList<int32_t> editableInOrder(const Project& p, const QSet<int32_t>& ids);

// Ids of the tracks a running edit ripples.
QSet<int32_t> rippleTrackSet(const Project& p);

// The in-point rule for an edge move of d frames.
void moveStartEdge(Clip& c, int64_t d);
void moveEndEdge(Clip& c, int64_t d);

// Smallest start of the other clips on the clip's track at or after `from`;
// UnboundedFrames when none.
int64_t nextStartOnTrack(const Project& p, const Clip& c, int64_t from);
// Latest end of the other clips on the clip's track that end at or before `to`; 0 when none.
int64_t previousEndOnTrack(const Project& p, const Clip& c, int64_t to);

void sortMarkers(QList<Marker>& markers);

// The smallest room over the tracks that have a clip at or after the frame: the
// gap between that clip and the latest end of the clips starting before the
// frame. False when no track has a clip there.
bool roomAfter(const Project& p, const QSet<int32_t>& tracks, int64_t frame, int64_t& room);

// Calls change on each clip of those tracks that starts at or after the
// frame, without reading the chunks that can hold none (a ripple's shift).
template <typename Change>
qsizetype changeRippled(ClipList &clips, const QSet<int32_t> &tracks, int64_t frame, Change change)
{
    const auto may = [&](const ClipList::Summary &s) {
        return s.highStart >= frame && std::any_of(tracks.cbegin(), tracks.cend(), [&s](int32_t t) {
                   return t >= s.lowTrack && t <= s.highTrack;
               });
    };
    return clips.updateIfIn(
        may, [&](const Clip &c) { return tracks.contains(c.track) && c.start >= frame; }, change);
}

} // namespace editor::edit

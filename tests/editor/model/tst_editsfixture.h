#pragma once

// Small timelines for the edit tests, and a short text form of a cut so that
// table rows can state the expected result in one line.
#include "editor/model/project.h"

#include <QMetaType>
#include <QStringList>

#include <functional>

namespace edits {

using editor::Clip;
using editor::Media;
using editor::Project;

// Tracks of a new project.
constexpr int32_t V1 = 1;
constexpr int32_t V2 = 2;
constexpr int32_t A1 = 3;
constexpr int32_t A2 = 4;

// A file of `frames` frames at the project's 25 fps.
inline int32_t addFile(Project& p, int64_t frames, bool video = true, bool audio = true)
{
    Media m;
    m.path = QStringLiteral("/media/take.mov");
    m.hasVideo = video;
    m.hasAudio = audio;
    m.durationUs = frames * 1000000 / p.fps;
    return p.addMedia(m);
}

inline int32_t addStill(Project& p)
{
    Media m;
    m.path = QStringLiteral("/media/still.png");
    m.hasVideo = true;
    m.still = true;
    return p.addMedia(m);
}

inline int32_t put(Project& p, int32_t media, int32_t track, int64_t start, int64_t length, int64_t in = 0,
                   int32_t link = 0)
{
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = track;
    c.start = start;
    c.length = length;
    c.in = in;
    c.link = link;
    p.clips.append(c);
    p.sortClips();
    return c.id;
}

// "V1:0-50@100 A1:0-50@100r": track label, start-end, in, and r when reversed,
// xS for a speed other than 1, in clip-list order.
inline QString cut(const Project& p)
{
    QStringList out;
    for (const Clip& c : p.clips) {
        QString s = QStringLiteral("%1:%2-%3@%4").arg(p.trackLabel(c.track)).arg(c.start).arg(c.start + c.length).arg(c.in);
        if (c.reverse)
            s += QLatin1Char('r');
        if (c.speed != 1.0)
            s += QStringLiteral("x%1").arg(c.speed);
        out.append(s);
    }
    return out.join(QLatin1Char(' '));
}

inline QString markerFrames(const Project& p)
{
    QStringList out;
    for (const editor::Marker& m : p.markers)
        out.append(QString::number(m.frame));
    return out.join(QLatin1Char(' '));
}

// Two different clips on one track sharing at least one frame.
inline bool overlaps(const Clip& a, const Clip& b)
{
    return a.id != b.id && a.track == b.track && a.start < b.start + b.length && b.start < a.start + a.length;
}

inline void lock(Project& p, int32_t track) { p.track(track)->locked = true; }

using Edit = std::function<void(Project&)>;

} // namespace edits

Q_DECLARE_METATYPE(edits::Edit)

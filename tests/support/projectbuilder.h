#pragma once

// Projects for the editor's tests, made in code: the sample that sets every
// member of every record, small timelines for the edit tests, and large
// documents for the reader's scale checks.
#include "editor/model/project.h"

#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

namespace testsupport {

// A plug-in slot with a module path and a class id (a reader keeps only those).
editor::PluginSlot pluginSlot(const QString& path, const QString& cid);

// A project that sets every member of every record at least once, with a
// stored sequence nested in the open one and a rundown.
editor::Project sampleProject();

// Tracks of a new project.
constexpr int32_t V1 = 1;
constexpr int32_t V2 = 2;
constexpr int32_t A1 = 3;
constexpr int32_t A2 = 4;

// A file of `frames` frames at the project's frame rate.
int32_t addFile(editor::Project& p, int64_t frames, bool video = true, bool audio = true);
int32_t addStill(editor::Project& p);
// A project of `size` at 25 frames a second with one clip of `length` frames
// of each picture file, the first on V1 and each next on the track above
// (added as needed), each file's recorded size as given.
editor::Project stillsOnTracks(QSize size, const QList<QPair<QString, QSize>>& stills, int64_t length);
// A clip on the open sequence, kept in clip order; gives its id.
int32_t put(editor::Project& p, int32_t media, int32_t track, int64_t start, int64_t length, int64_t in = 0,
            int32_t link = 0);
void lock(editor::Project& p, int32_t track);
// A clip record with the given id, not yet in any sequence.
editor::Clip makeClip(int32_t id, int32_t media, int32_t track, int64_t start, int64_t length);

// "V1:0-50@100 A1:0-50@100r": track label, start-end, in, and r when reversed,
// xS for a speed other than 1, in clip-list order.
QString cut(const editor::Project& p);
// The open sequence's marker frames, space separated.
QString markerFrames(const editor::Project& p);
// Two different clips on one track sharing at least one frame.
bool overlaps(const editor::Clip& a, const editor::Clip& b);

// `mediaCount` files and `storedCount` stored sequences, each with a video
// and an audio track and one clip of the next file.
editor::Project manySequencesProject(int mediaCount, int storedCount);
// An open sequence of `trackCount` audio tracks, each sent to one of
// `busCount` buses, each track with one clip.
editor::Project manyBusesProject(int trackCount, int busCount);

// A project at the file's size and 25 frames a second whose open sequence
// shows the first `frames` frames of a real media file (made by the test),
// on V1 and, when the file has sound, on A1.
editor::Project filmProject(const QString& mediaPath, QSize size, int64_t frames, bool withSound);

// A 2 s, 25 fps, 320 x 180 picture file on V1 and a sound file on A1, one clip
// of 50 frames each (the player tests' projects).
editor::Project pictureAndToneProject(const QString& video, const QString& tone);

} // namespace testsupport

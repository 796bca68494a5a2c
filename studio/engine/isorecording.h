#pragma once

#include <QList>
#include <QString>

// One file of an ISO recording: its label (before any change for the file
// name), its path and the scene it draws (0 for Program and for inputs).
struct IsoFile
{
    QString label;
    QString path;
    qint64 sceneId = 0;
};

// From this time (ms from the common start) on, this scene was on Program;
// the closing cut names scene 0.
struct IsoCut
{
    qint64 ms = 0;
    qint64 sceneId = 0;
};

// Every file of an ISO recording starts this long after the start is asked for.
inline constexpr qint64 kIsoLeadMs = 1500;

// "HH:MM:SS:FF" of a frame count at a rate, non-drop-frame, wrapping at 24 hours.
QString isoTimecodeText(qint64 frame, int fps);
// The frame count of "HH:MM:SS:FF" (";" counts as ":"); 0 unless it has four fields.
qint64 isoTimecodeFrame(const QString &timecode, int fps);
// The frame of a recording that shows the engine's frame of that time (ms from the common start).
qint64 isoFrameOfMs(qint64 ms, int fps);
// The start timecode: the timecode source's answer moved on by the lead, or,
// without an answer, the time of day the lead from now.
QString isoStartTimecode(const QString &answer, int fps, qint64 msSinceMidnight);
// The file of a safe label in the folder: "<label>.<format>", else
// "<label> 2.<format>", "<label> 3.<format>" ... while the name is taken by
// a file of the list or already lies on the disk.
QString isoFilePath(const QString &folder, const QString &safeLabel, const QString &format,
                    const QList<IsoFile> &files);
// "Program cuts.edl": one event per cut that has a clip (the scene's own
// file, else Program), numbered over the events written.
QString isoCutListText(const QString &folderName, const QString &startTimecode, int fps, const QList<IsoFile> &files,
                       const QList<IsoCut> &cuts);
// "ISO.txt": the start timecode, the rate, the files and the sound folder.
QString isoDescriptionText(const QString &startTimecode, int fps, const QList<IsoFile> &files, bool withSound);
// Writes both files into the folder with LF line ends; neither when the cut
// list cannot be written (false with why).
bool writeIsoLists(const QString &folder, const QString &startTimecode, int fps, const QList<IsoFile> &files,
                   const QList<IsoCut> &cuts, QString *why);

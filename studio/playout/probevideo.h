#pragma once

#include <QImage>
#include <QString>

#include <memory>

class StudioClock;

// Bounds on the measuring of one clip, so a hostile or broken file costs a
// known amount of work whatever it holds.
struct ProbeLimits
{
    int maxPackets = 900;                     // packets read looking for a picture, of any stream
    qint64 maxBytes = 256LL * 1024 * 1024;    // bytes read from the file in all
    qint64 maxMillis = 10000;                 // steady time for the whole measurement
    qint64 maxPixels = 8192LL * 8192;         // larger pictures are not decoded
    std::shared_ptr<const StudioClock> clock; // null: the system clock
};

struct VideoProbe
{
    qint64 ms = 0;  // the container's length; 0 when none was found
    QImage picture; // 192 pixels wide; null when none was taken
};

// The clip's length and a small picture a quarter in (from the start for
// clips of 4 s or less), skipping a dark opening of up to 90 frames. Runs on
// a worker thread; touches nothing but the file.
VideoProbe probeVideo(const QString &path, const ProbeLimits &limits = {});

// The rules of the picture, apart for testing.
constexpr int kProbePictureWidth = 192;
constexpr int kProbeDarkMean = 14;      // a mean luma below this is dark
constexpr int kProbeMaxDarkFrames = 90; // the next frame is taken however dark
int probePictureHeight(int frameWidth, int frameHeight);
int probeBrightness(const QImage &picture);
// Where the picture is looked for, in milliseconds; 0: no seek.
qint64 probeSeekMs(qint64 ms);

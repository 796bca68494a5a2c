#pragma once

#include <QString>
#include <QtGlobal>

// A SMPTE timecode label. A default one is all zero and not valid.
struct Timecode
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;
    bool dropFrame = false;
    bool valid = false;

    // The label of a frame count at a rate, wrapping at 24 hours; a negative
    // count counts back from midnight. Drop frame counts at 30 and skips the
    // labels 00 and 01 at every minute except every tenth.
    static Timecode fromFrameCount(qint64 count, int rate, bool dropFrame);
    // The frame count of the label; drop frame counts at 30 less the skipped labels.
    qint64 toFrameCount(int rate) const;
    qint64 frameCount(int rate) const { return toFrameCount(rate); }
    // "10:04:59:24", ";" before the frames for drop frame, "--:--:--:--" when not valid.
    QString toString() const;
};

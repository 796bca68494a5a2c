#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The analysis of one input's pictures: the last thumbnail and the runs of
// black and unchanged pictures. Times are steady milliseconds.
struct VideoState
{
    double mean = 0;      // luma 0..255 of the last thumbnail
    double deviation = 0; // its standard deviation
    double change = 255;  // mean grey difference to the thumbnail before; 255 without one
    QImage previous;      // 32 x 18, RGB32
    qint64 blackSinceMs = 0;
    qint64 stillSinceMs = 0;
    bool blackAlerted = false;
    bool frozenAlerted = false;
};

// Updates the state from one sampled picture; a null picture changes nothing.
void analysePicture(VideoState &state, const QImage &picture, qint64 nowMs);
// "16:9", "4:3", "17:9 (DCI)", ... or the reduced ratio; "—" for no size.
QString aspectName(QSize size);
// "1080p50", "1080i50", "720p59.94", "1080p"; "—" for no size.
QString videoFormatName(QSize size, double rate, bool interlaced);
// "SD-SDI" to "12G-SDI" by the load the format needs; empty for no size.
QString sdiLinkName(QSize size, double rate, bool interlaced);
// A camera device whose name tells a capture card's maker or line.
bool isCaptureCard(const QString &deviceName);

#pragma once

#include <QDateTime>

// The local time of the frame being drawn. The compositor's graphics hooks
// set it from the studio clock around each draw, so the painters of one layer
// read one moment and tests drive it with a manual clock; outside such a
// draw it is the machine's time.
QDateTime gfxFrameNow();

// Sets the frame time on this thread while it lives.
class GfxFrameTime
{
public:
    explicit GfxFrameTime(const QDateTime &now);
    ~GfxFrameTime();
    GfxFrameTime(const GfxFrameTime &) = delete;
    GfxFrameTime &operator=(const GfxFrameTime &) = delete;

private:
    QDateTime m_previous;
};

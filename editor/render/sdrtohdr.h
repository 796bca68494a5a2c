#pragma once

#include "common/avholders.h"
#include "common/hdrtransfer.h"
#include "editor/render/widepicture.h"

#include <QImage>

#include <deque>

namespace editor {

// Pictures drawn in SDR (titles, generated pictures, still images) brought
// to an HDR film's coding as its video files are (HdrTransfer, the same
// conversion): their white at the HDR reference white. One thread at a time.
class SdrToHdr
{
public:
    explicit SdrToHdr(int transfer);

    // In place: the picture keeps its size and alpha and becomes wide (see
    // widepicture.h); widened as it stands when this FFmpeg cannot convert it. A picture drawn again unchanged (a
    // still, a title between its changes) is converted once.
    void map(QImage &picture);

private:
    static constexpr int kKept = 8;
    struct Kept
    {
        qint64 key = 0;
        QImage mapped;
    };
    void convert(QImage &picture);
    std::deque<Kept> m_kept; // the newest last

    HdrTransfer m_transfer;
    av::Sws m_in;
    WideFromYuv m_wide;
    av::Frame m_rgb;
};

} // namespace editor

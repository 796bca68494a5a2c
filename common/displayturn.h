#pragma once

#include <QImage>
#include <QSize>

extern "C" {
#include <libavcodec/packet.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <cstdint>

// How a film's pictures are turned for display, from its display matrix
// (phones record portrait video lying on its side with a matrix that turns it
// upright): a quarter turn or half turn, possibly mirrored. A displayed pixel
// (x', y') is the stored pixel (x, y) with x' = a*x + c*y and y' = b*x + d*y,
// moved back into the picture; a, b, c and d are -1, 0 or 1.
struct DisplayTurn
{
    int a = 1;
    int b = 0;
    int c = 0;
    int d = 1;

    bool isNone() const { return a == 1 && b == 0 && c == 0 && d == 1; }
    bool swapsSides() const { return a == 0; }
    // The displayed size of a stored picture of that size.
    QSize turned(QSize stored) const { return swapsSides() ? stored.transposed() : stored; }
    bool operator==(const DisplayTurn &o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }

    // From FFmpeg's 3 x 3 display matrix (16.16 fixed point); a matrix that is
    // not a turn by a multiple of 90 degrees (or no matrix) turns nothing.
    static DisplayTurn fromMatrix(const int32_t *matrix);
    static DisplayTurn ofStream(const AVStream *stream)
    {
        return fromMatrix(reinterpret_cast<const int32_t *>(
            av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr)));
    }
    static DisplayTurn ofFrame(const AVFrame *frame)
    {
        const AVFrameSideData *sd = av_frame_get_side_data(frame, AV_FRAME_DATA_DISPLAYMATRIX);
        return fromMatrix(sd && sd->size >= int(9 * sizeof(int32_t)) ? reinterpret_cast<const int32_t *>(sd->data)
                                                                      : nullptr);
    }
};

// Writes source turned for display into out, which must be a 32-bit picture of
// the turned size in the source's format. Rows are shared out in bands.
void turnPicture(const QImage &source, const DisplayTurn &turn, QImage &out);
// The same into a new picture.
QImage turnedPicture(const QImage &source, const DisplayTurn &turn);

#pragma once

#include "common/avholders.h"
#include "common/hdrtosdr.h"
#include "common/picturebuffers.h"

#include <QImage>
#include <QString>

// Turns decoded frames into the studio's 32-bit pictures, their colours read
// as each frame gives them (av::readsAsBt709, av::fullRange); HDR frames are
// mapped to the SDR programme first. One converter is used by one thread at a
// time; it keeps its scaler and its mapping between frames.
class FrameConverter
{
public:
    // A 32-bit picture (RGB32, or ARGB32 when the frame carries transparency),
    // turned upright by the frame's display matrix; null when the frame
    // cannot be converted.
    QImage convert(const AVFrame *frame);

private:
    av::Sws m_sws;
    int m_width = 0;
    int m_height = 0;
    int m_format = -1;
    int m_colours = -1; // how the scaler reads colour: its coefficients and range
    bool m_alpha = false;
    QImage m_kept[3];
    // Pictures for when every kept one is still held (an encoder or the
    // replay store behind): buffers handed back are written again instead of
    // fresh pages faulted in, which a busy machine can least afford.
    PictureBuffers m_spare{4, qint64(64) << 20};
    QImage m_grouped; // staging for av::scaleInto
    HdrToSdr m_toSdr;
};

// Colour words of a frame: "BT.2020", "BT.601" or "BT.709" and "PQ (HDR)",
// "HLG (HDR)" or "SDR".
QString colorSpaceName(const AVFrame *frame);
QString transferName(const AVFrame *frame);
// "%1 %2": space then transfer, as the diagnostics show frames.
QString frameColorText(const AVFrame *frame);
// "%1 %2": transfer then space, as a stream describes itself.
QString streamColorText(const AVFrame *frame);
QString pixelFormatName(const AVFrame *frame);

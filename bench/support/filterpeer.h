#pragma once

// An FFmpeg filter graph, the peer our drawing is read against: buffer
// sources of one pixel format, size and rate each, the chain, one buffersink.
// Pictures are turned into frames before the timing, so what is timed is the
// graph alone.

#include "common/avholders.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <span>
#include <vector>

namespace benchpeer {

class FilterPeer
{
public:
    struct Input
    {
        // The label in the description ("in0" for "[in0]xfade..."); empty for
        // the chain's one unlabelled open input.
        QByteArray label;
        AVPixelFormat format = AV_PIX_FMT_BGRA;
        QSize size;
        int fps = 25;
    };

    FilterPeer(const std::vector<Input> &inputs, const QString &description, int threads);
    // A chain with one unlabelled input ("gblur=sigma=6").
    FilterPeer(const Input &input, const QString &description, int threads);
    ~FilterPeer();
    bool ok() const;
    QString why() const;

    // Frame numbers (the pts handed in) start at first.
    void setFirstFrame(qint64 first);
    // Hands frames[i] to input i, all stamped with the next frame number, and
    // takes every frame the graph has ready (counted in *got), keeping the
    // last. The frames keep their buffers. False on an error.
    bool run(std::span<AVFrame *const> frames, int *got = nullptr);
    bool run(AVFrame *frame, int *got = nullptr);
    // One frame from a graph that makes its own (a test source).
    bool take();
    // The last frame taken, or null.
    const AVFrame *output() const;

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};

// A frame of the picture in the format, scaled to size when one is given
// (BGRA and planar RGB are copied exactly, other formats go through swscale).
av::Frame pictureFrame(const QImage &picture, AVPixelFormat format, QSize size = QSize());
// A read-only BGRA frame over the picture's own pixels, holding a reference
// to it: for long runs of pictures that would not fit twice in memory.
av::Frame wrapPicture(const QImage &picture);
// A frame as an ARGB32 picture.
QImage framePicture(const AVFrame *frame);
// A frame of the format and size with every byte of its first plane set.
av::Frame blankFrame(AVPixelFormat format, QSize size, uint8_t value);
// Sets every byte of the frame's first plane, making the frame writable first.
void fillFrame(AVFrame *frame, uint8_t value);

// Frame n of FFmpeg's "testsrc2" pattern at the size, or a null picture.
QImage testPicture(QSize size, int n);

} // namespace benchpeer

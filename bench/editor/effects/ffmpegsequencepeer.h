#pragma once

// An FFmpeg filter graph fed a sequence of frames on one or two inputs (the
// peer for filters that work across frames: xfade, framerate, minterpolate),
// and FFmpeg's own test pictures.

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

namespace benchpeer {

class SequencePeer
{
public:
    // inputs: one list of pictures per input ("in0", "in1" in the description),
    // cycled as frames are pushed; the frames are planar RGB.
    SequencePeer(const QList<QList<QImage>> &inputs, const QString &description, int threads);
    ~SequencePeer();
    bool ok() const;
    QString why() const;
    // Pushes the next frame on every input and pulls every frame ready; false on an error.
    bool runOnce(int *frames = nullptr);

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};

// Frame n of FFmpeg's "testsrc2" pattern at the size, or a null picture.
QImage testPicture(QSize size, int n);

} // namespace benchpeer

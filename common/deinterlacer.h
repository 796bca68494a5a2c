#pragma once

#include "common/avholders.h"

#include <memory>

class FilterChain;

// Weaves the two fields of interlaced frames into whole progressive pictures
// with bwdif, one picture for each frame: a frame goes in and comes out one
// frame later, when the one after it is known. One thread at a time.
class Deinterlacer
{
public:
    Deinterlacer();
    ~Deinterlacer();
    Deinterlacer(const Deinterlacer &) = delete;
    Deinterlacer &operator=(const Deinterlacer &) = delete;

    // Takes a decoded frame (keeping its own reference); false when it cannot,
    // and the frame is then shown as it is.
    bool push(const AVFrame *frame);
    // Pushes an interlaced frame, or any frame once an interlaced one came
    // (mixed content keeps its order; bwdif passes progressive frames
    // through). False when the frame is to be shown as it is: a progressive
    // film, or one this FFmpeg cannot weave.
    bool offer(const AVFrame *frame);
    // The next whole picture, its best-effort time that of its frame; false
    // when none is ready yet.
    bool pull(AVFrame *out);
    // No more frames follow (the end of the file): the last one comes out.
    void finish();
    // After a seek the frames inside belong to another place.
    void reset();

private:
    std::unique_ptr<FilterChain> m_chain;
    av::Frame m_input;
    bool m_weaving = false;
};

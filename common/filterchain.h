#pragma once

#include "common/avholders.h"

#include <QByteArray>

#include <memory>

// One FFmpeg filter chain ("bwdif=mode=send_frame") between a buffer source
// made for one shape of frame and a buffersink. One thread at a time.
class FilterChain
{
public:
    FilterChain();
    ~FilterChain();
    FilterChain(const FilterChain &) = delete;
    FilterChain &operator=(const FilterChain &) = delete;

    // (Re)builds the chain for frames shaped as this one; false when this
    // FFmpeg cannot build it. A failed shape is remembered and not tried again.
    bool build(const AVFrame *shape, const QByteArray &chain);
    // Built for frames of this size, format and transfer, and working.
    bool madeFor(const AVFrame *frame) const;
    bool failedFor(const AVFrame *frame) const;
    // Hands the chain a frame (it keeps its own reference), or with null the
    // end of the input; false on an error, after which frames of this shape
    // are refused as a failed build's are.
    bool push(const AVFrame *frame);
    // The next frame out of the chain into out (unreferenced first); false
    // when none is ready.
    bool pull(AVFrame *out);
    // One picture through a chain that gives one for each it takes: a
    // reference to it in scratch, stamped with pts (which only needs to rise
    // and is counted on), the result in out.
    bool passOne(const AVFrame *frame, AVFrame *scratch, AVFrame *out, int64_t *pts);
    // A time of a pulled frame in the units of the times pushed (filters that
    // may double the rate count in halves).
    int64_t pushedTime(int64_t pulledTime) const;
    // Forgets the frames inside; the next push builds the chain again
    // unless its shape failed.
    void reset();

private:
    struct Graph;
    std::unique_ptr<Graph> m_graph;
};

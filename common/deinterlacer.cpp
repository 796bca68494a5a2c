#include "common/deinterlacer.h"

#include "common/filterchain.h"

namespace {

// One picture for each frame, the field order read from each frame; the
// progressive frames of mixed content pass through as they are.
const char kWeave[] = "bwdif=mode=send_frame:parity=auto:deint=interlaced";

} // namespace

Deinterlacer::Deinterlacer()
    : m_chain(std::make_unique<FilterChain>()),
      m_input(av_frame_alloc())
{
}

Deinterlacer::~Deinterlacer() = default;

bool Deinterlacer::push(const AVFrame *frame)
{
    if (!m_input || m_chain->failedFor(frame))
        return false;
    if (!m_chain->madeFor(frame) && !m_chain->build(frame, kWeave))
        return false;
    av_frame_unref(m_input.get());
    if (av_frame_ref(m_input.get(), frame) < 0)
        return false;
    m_input->pts = frame->best_effort_timestamp;
    const bool taken = m_chain->push(m_input.get());
    av_frame_unref(m_input.get());
    return taken;
}

bool Deinterlacer::offer(const AVFrame *frame)
{
    if (!frame->interlaced_frame && !m_weaving)
        return false;
    m_weaving = true;
    if (push(frame))
        return true;
    // The frame is shown as it is: the ones held inside would come out after it.
    reset();
    return false;
}

bool Deinterlacer::pull(AVFrame *out)
{
    if (!m_chain->pull(out))
        return false;
    out->pts = out->best_effort_timestamp = m_chain->pushedTime(out->pts);
    return true;
}

void Deinterlacer::finish()
{
    m_chain->push(nullptr);
}

void Deinterlacer::reset()
{
    m_chain->reset();
}

/*
 * Keeps references to decoded frames between the reads announced for them. A frame enters through
 * offer() while reads of it are owed and the budget has room, and leaves through letGo() after its
 * last read or on destruction. Both ways change the shared budget by the byte count stored with
 * the frame.
 */
#include "editor/render/heldframes.h"

namespace editor {

namespace {

int64_t bytesOf(const AVFrame &frame)
{
    int64_t bytes = 0;
    for (const AVBufferRef *b : frame.buf)
        if (b)
            bytes += int64_t(b->size);
    for (int i = 0; i < frame.nb_extended_buf; ++i)
        bytes += int64_t(frame.extended_buf[i]->size);
    return bytes;
}

} // namespace

HeldFrames::HeldFrames(std::shared_ptr<HeldFrameBudget> budget)
    : m_budget(budget ? std::move(budget) : std::make_shared<HeldFrameBudget>())
{
}

// The budget can be shared and outlive this object, so what is still held must be given back to
// it.
HeldFrames::~HeldFrames()
{
    while (!m_held.empty())
        letGo(m_held.begin()->first);
}

void HeldFrames::read(int64_t key)
{
    const auto left = m_reads.find(key);
    if (left != m_reads.end() && --*left > 0)
        return;
    // A finished count leaves the table: two expected reads go 2, 1, gone.
    if (left != m_reads.end())
        m_reads.erase(left);
    letGo(key);
}

const AVFrame *HeldFrames::find(int64_t key) const
{
    const auto it = m_held.find(key);
    return it == m_held.end() ? nullptr : it->second.frame.get();
}

void HeldFrames::offer(int64_t key, const AVFrame *decoded)
{
    if (!decoded || readsLeft(key) <= 0 || holds(key))
        return;
    const int64_t bytes = bytesOf(*decoded);
    if (m_budget->bytes.load() + bytes > m_budget->mostBytes)
        return;
    av::Frame ref(av_frame_clone(decoded));
    if (!ref)
        return;
    m_held.emplace(key, Held{std::move(ref), bytes});
    m_budget->bytes += bytes;
    ++m_budget->frames;
}

void HeldFrames::letGo(int64_t key)
{
    const auto it = m_held.find(key);
    if (it == m_held.end())
        return;
    m_budget->bytes -= it->second.bytes;
    --m_budget->frames;
    m_held.erase(it);
}

} // namespace editor

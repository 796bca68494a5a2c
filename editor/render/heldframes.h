#pragma once

#include "common/avholders.h"

#include <QHash>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

namespace editor {

// What the held frames of several files take together, and how much they may.
struct HeldFrameBudget
{
    explicit HeldFrameBudget(int64_t most = kMostBytes)
        : mostBytes(most)
    {
    }
    // Room for three takes' dissolves of 1080p 4:2:0 (35 frames each, 3.1 MB a frame).
    static constexpr int64_t kMostBytes = int64_t(384) << 20;
    const int64_t mostBytes;
    std::atomic<int64_t> bytes{0};
    std::atomic<int> frames{0};
};

// Decoded frames of one video file kept for the reads of them still to
// come: a film's reads are told first, and a frame decoded while reads of it
// remain is held (a reference to the decoder's own frame, nothing copied)
// until its last read, while the budget allows. A later clip of the same take
// (the next piece cut from it, the incoming side of a dissolve) then takes
// it instead of seeking back to decode it again. Frames are keyed as the
// user counts them (frame numbers or times). Not locked: its user guards it.
class HeldFrames
{
public:
    explicit HeldFrames(std::shared_ptr<HeldFrameBudget> budget);
    ~HeldFrames();
    HeldFrames(const HeldFrames &) = delete;
    HeldFrames &operator=(const HeldFrames &) = delete;

    // One read of the frame still to come.
    void expect(int64_t key) { ++m_reads[key]; }
    // One read of it made; lets go of it if that was the last.
    void read(int64_t key);
    int readsLeft(int64_t key) const { return m_reads.value(key, 0); }
    // The frame held; null when none. Valid until it is let go.
    const AVFrame *find(int64_t key) const;
    bool holds(int64_t key) const { return m_held.count(key) != 0; }
    // Holds a reference to the decoded frame while reads of it remain.
    void offer(int64_t key, const AVFrame *decoded);

private:
    void letGo(int64_t key);

    std::shared_ptr<HeldFrameBudget> m_budget;
    QHash<int64_t, int> m_reads;
    struct Held
    {
        av::Frame frame;
        int64_t bytes = 0;
    };
    std::map<int64_t, Held> m_held;
};

} // namespace editor

/*
 * Hands queued stereo samples to the sound sink and keeps count of where the sound stands. Blocks
 * are appended under the lock, and each read takes what is queued, fills the rest with silence and
 * records the shortfall as owed. Later appends pay that debt by dropping their first frames.
 * Queue, debt and history share one lock, while peaks and counters are atomics.
 */
#include "editor/render/soundout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor {

SoundOut::SoundOut(QObject *parent)
    : QIODevice(parent)
{
    // Unbuffered: the sink must see exactly what each read hands out.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

int SoundOut::queuedFrames()
{
    std::lock_guard guard(lock);
    return int(m_queue.size() / 2);
}

void SoundOut::clear()
{
    // The history, the peaks and the two frame counters keep their values.
    std::lock_guard guard(lock);
    m_queue.clear();
    m_owed = 0;
}

void SoundOut::skip(qint64 frames)
{
    if (frames <= 0)
        return;
    std::lock_guard guard(lock);
    const qint64 queued = std::min<qint64>(qint64(m_queue.size() / 2), frames);
    m_queue.erase(m_queue.begin(), m_queue.begin() + 2 * queued);
    // With 100 frames queued, skipping 150 empties the queue and leaves 50 owed; a following
    // append of 120 frames then queues only its last 70.
    m_owed += frames - queued;
    framesTaken += frames;
}

void SoundOut::appendLocked(const float *samples, int floats)
{
    const qint64 dropped = std::min<qint64>(m_owed, floats / 2);
    m_owed -= dropped;
    m_queue.insert(m_queue.end(), samples + 2 * dropped, samples + floats);
}

std::vector<float> SoundOut::recent(int frames)
{
    std::vector<float> out;
    if (frames < 0)
        return out;
    frames = std::min(frames, kHistoryFrames);
    std::lock_guard guard(lock);
    out.resize(2 * size_t(frames));
    const qint64 size = qint64(m_history.size());
    qint64 at = m_historyIndex - 2 * qint64(frames);
    // The index goes below zero until enough has been played, and the double remainder wraps it
    // into the ring. Places not yet written read as silence.
    for (size_t i = 0; i < out.size(); ++i, ++at)
        out[i] = m_history[size_t(((at % size) + size) % size)];
    return out;
}

qint64 SoundOut::readData(char *data, qint64 maxlen)
{
    // Read once, so that the frame size and the sample format agree for the whole call even if the
    // flag changes meanwhile.
    const bool asFloat = isFloat.load();
    const int frameBytes = asFloat ? 8 : 4;
    const qint64 frames = maxlen / frameBytes;
    float peak[2] = {0, 0};
    {
        std::lock_guard guard(lock);
        const qint64 n = std::min<qint64>(qint64(m_queue.size() / 2), frames);
        auto *f = reinterpret_cast<float *>(data);
        auto *s = reinterpret_cast<int16_t *>(data);
        for (qint64 i = 0; i < 2 * frames; ++i) {
            float x = 0;
            if (i < 2 * n) {
                x = m_queue[size_t(i)];
                m_history[size_t(m_historyIndex % qint64(m_history.size()))] = x;
                ++m_historyIndex;
                peak[i & 1] = std::max(peak[i & 1], std::fabs(x));
            }
            if (asFloat)
                std::memcpy(f + i, &x, sizeof x);
            else
                s[i] = int16_t(std::lroundf(std::clamp(x, -1.0f, 1.0f) * 32767.0f));
        }
        m_queue.erase(m_queue.begin(), m_queue.begin() + 2 * n);
        m_owed += frames - n;
        framesPlayed += n;
        framesTaken += frames;
    }
    float old = peakLeft.load();
    // Raises the stored peak only if this read was louder; a failed exchange reloads old, so a
    // change made by another thread is compared again.
    while (peak[0] > old && !peakLeft.compare_exchange_weak(old, peak[0])) {
    }
    old = peakRight.load();
    while (peak[1] > old && !peakRight.compare_exchange_weak(old, peak[1])) {
    }
    // The full length is reported even when part of it is padding.
    return frames * frameBytes;
}

} // namespace editor

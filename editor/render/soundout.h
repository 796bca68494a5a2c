#pragma once

#include <QIODevice>

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

namespace editor {

// The pull device the sound sink reads: mixed blocks wait in a queue, an
// underrun is padded with silence, and what went out is kept for scopes.
// The sound keeps its place on the run's time line: each padded frame, and
// each frame skipped to catch up with the clock, drops a frame of the mix
// still to come, so what follows plays when it is due rather than late.
class SoundOut : public QIODevice
{
    Q_OBJECT

public:
    static constexpr int kHistoryFrames = 8192;

    explicit SoundOut(QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 65536; }

    int queuedFrames();
    // Empties the queue and forgets what was owed (a new run).
    void clear();
    // Moves the sound on by frames it can no longer play in time: queued
    // frames first, then as many of those appended next.
    void skip(qint64 frames);
    // Appends interleaved stereo samples; the caller holds lock.
    void appendLocked(const float *samples, int floats);
    // The last frames handed out, oldest first (frames clamped to 0..8192).
    std::vector<float> recent(int frames);

    std::mutex lock;
    std::atomic<bool> isFloat {true};
    std::atomic<float> peakLeft {0};
    std::atomic<float> peakRight {0};
    // Queued sample frames the sink has taken (padding not counted): where
    // the sound itself has got, which an underrun holds back too.
    std::atomic<qint64> framesPlayed {0};
    // Where the sound stands on the run's time line: every frame the sink
    // took, padding included, and every frame skipped.
    std::atomic<qint64> framesTaken {0};

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::deque<float> m_queue;
    qint64 m_owed = 0; // frames of the mix to drop as they come
    std::array<float, 2 * kHistoryFrames> m_history {};
    qint64 m_historyIndex = 0;
};

} // namespace editor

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
class SoundOut : public QIODevice
{
    Q_OBJECT

public:
    static constexpr int kHistoryFrames = 8192;

    explicit SoundOut(QObject *parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 65536; }

    int queuedFrames();
    void clear();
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

protected:
    qint64 readData(char *data, qint64 maxlen) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::deque<float> m_queue;
    std::array<float, 2 * kHistoryFrames> m_history {};
    qint64 m_historyIndex = 0;
};

} // namespace editor

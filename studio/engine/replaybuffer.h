#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Keeps the last seconds of a picture stream as JPEG frames in memory for
// instant replay. Compression runs on the store's own workers; handing in a
// picture costs a sample hash and a queue append.
class ReplayBuffer
{
public:
    struct Frame
    {
        qint64 ms = 0;
        QByteArray jpeg;
    };
    struct Range
    {
        qint64 first = 0;
        qint64 last = 0;
        qint64 bytes = 0;
        bool empty = true;
    };

    static constexpr int kPendingLimit = 8;
    static constexpr qint64 kStillRepeatMs = 500;
    static constexpr int kJpegQuality = 85;
    // All stores of the process together keep at most this much JPEG data.
    static constexpr qint64 kDefaultMemoryBudget = 3221225472LL;

    ReplayBuffer(int height, int workers);
    ~ReplayBuffer();
    ReplayBuffer(const ReplayBuffer &) = delete;
    ReplayBuffer &operator=(const ReplayBuffer &) = delete;

    void add(const QImage &picture, qint64 ms);
    void setEnabled(bool on);
    bool isEnabled() const;
    void setSeconds(int seconds);
    QList<Frame> frames(qint64 from, qint64 to) const;
    Frame frameAt(qint64 ms) const;
    Range range() const;

    static void setMemoryBudget(qint64 bytes);
    static qint64 memoryBudget();
    static qint64 totalBytes();
    // True once every picture handed in has been compressed or dropped.
    bool idle() const;

private:
    struct Pending
    {
        QImage picture;
        qint64 ms;
    };

    void workerLoop();
    QByteArray compress(const QImage &picture) const;
    void trim();
    void clearFrames();

    const int m_height;
    qint64 m_lastHash = 0;
    qint64 m_lastHashMs = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Pending> m_pending;
    std::deque<Frame> m_frames;
    qint64 m_bytes = 0;
    qint64 m_keepMs = 30000;
    bool m_enabled = false;
    bool m_stopping = false;
    int m_busy = 0;
    std::vector<std::thread> m_workers;
};

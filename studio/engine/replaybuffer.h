#pragma once

#include "common/avholders.h"
#include "common/picturemark.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The JPEG memory that a group of replay stores and the frames held beside
// them (kept highlights) share: one total against one limit. Beyond it a
// store gives up its oldest frames while it holds more than its share of
// what the held frames leave.
class ReplayBudget
{
public:
    static constexpr qint64 kDefaultLimit = 3221225472LL;

    explicit ReplayBudget(qint64 limit = kDefaultLimit) : m_limit(limit) {}

    void setLimit(qint64 bytes) { m_limit = bytes; }
    qint64 limit() const { return m_limit.load(); }
    // What the stores keep between them.
    qint64 totalBytes() const { return m_totalBytes.load(); }
    // Frames kept in memory outside the stores; the stores trim to make room
    // for them from their next frame on.
    void setHeldBytes(qint64 bytes) { m_heldBytes = std::max<qint64>(0, bytes); }
    qint64 heldBytes() const { return m_heldBytes.load(); }
    // What the stores may keep while the held frames stay.
    qint64 storeLimit() const { return std::max<qint64>(0, limit() - heldBytes()); }

private:
    friend class ReplayBuffer;

    std::atomic<qint64> m_limit;
    std::atomic<qint64> m_totalBytes{0};
    std::atomic<qint64> m_heldBytes{0};
    std::atomic<int> m_enabledStores{0};
};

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

    // A store handed no budget has one of its own.
    ReplayBuffer(int height, int workers, std::shared_ptr<ReplayBudget> budget = nullptr);
    ~ReplayBuffer();
    ReplayBuffer(const ReplayBuffer &) = delete;
    ReplayBuffer &operator=(const ReplayBuffer &) = delete;

    // The decoded 4:2:0 frame the picture was converted from, when there is
    // one, is compressed in its place: the same picture without a round trip
    // through 32 bits.
    void add(const QImage &picture, qint64 ms, av::SharedFrame decoded = {});
    void setEnabled(bool on);
    bool isEnabled() const;
    void setSeconds(int seconds);
    QList<Frame> frames(qint64 from, qint64 to) const;
    Frame frameAt(qint64 ms) const;
    Range range() const;

    // True once every picture handed in has been compressed or dropped.
    bool idle() const;
    // Pictures handed in while enabled that were dropped because the workers
    // still had kPendingLimit others to compress.
    qint64 overflowed() const;

private:
    struct Pending
    {
        QImage picture;
        qint64 ms;
        av::SharedFrame decoded;
    };

    void workerLoop();
    QByteArray compress(const QImage &picture, const AVFrame *decoded) const;
    void trim();
    void clearFrames();

    const int m_height;
    const std::shared_ptr<ReplayBudget> m_budget;
    qint64 m_lastHash = 0;
    qint64 m_lastHashMs = 0;
    PictureMark m_last; // the picture last sampled, unchanged while its mark stays

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Pending> m_pending;
    std::deque<Frame> m_frames;
    qint64 m_bytes = 0;
    qint64 m_keepMs = 30000;
    bool m_enabled = false;
    bool m_stopping = false;
    int m_busy = 0;
    qint64 m_overflowed = 0;
    std::vector<std::thread> m_workers;
};

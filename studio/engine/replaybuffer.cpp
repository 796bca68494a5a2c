#include "studio/engine/replaybuffer.h"

#include <QBuffer>

#include <algorithm>
#include <atomic>

namespace {

constexpr quint64 kFnvOffset = 1469598103934665603ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;
constexpr int kSampledRows = 90;
constexpr int kColumnStep = 13;
constexpr int kColumnShifts = 7;

} // namespace

ReplayBuffer::ReplayBuffer(int height, int workers, std::shared_ptr<ReplayBudget> budget)
    : m_height(height), m_budget(budget ? std::move(budget) : std::make_shared<ReplayBudget>())
{
    for (int i = 0; i < std::max(1, workers); ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

ReplayBuffer::~ReplayBuffer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.clear();
        if (m_enabled)
            --m_budget->m_enabledStores;
        m_enabled = false;
    }
    m_wake.notify_all();
    for (std::thread &t : m_workers)
        t.join();
    std::lock_guard lock(m_mutex);
    clearFrames();
}

void ReplayBuffer::add(const QImage &picture, qint64 ms)
{
    if (picture.depth() == 32 && !picture.isNull()) {
        const int step = std::max(1, picture.height() / kSampledRows);
        quint64 hash = kFnvOffset;
        for (int r = step / 2; r < picture.height(); r += step) {
            const auto *row = reinterpret_cast<const quint32 *>(picture.constScanLine(r));
            for (int c = (r / step) % kColumnShifts; c < picture.width(); c += kColumnStep)
                hash = (hash ^ row[c]) * kFnvPrime;
        }
        if (qint64(hash) == m_lastHash && ms - m_lastHashMs < kStillRepeatMs)
            return;
        m_lastHash = qint64(hash);
        m_lastHashMs = ms;
    }
    std::lock_guard lock(m_mutex);
    if (!m_enabled || int(m_pending.size()) >= kPendingLimit)
        return;
    m_pending.push_back({picture, ms});
    m_wake.notify_one();
}

void ReplayBuffer::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_pending.empty(); });
        if (m_stopping)
            return;
        Pending item = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_busy;
        lock.unlock();
        QByteArray jpeg = compress(item.picture);
        item.picture = QImage();
        lock.lock();
        --m_busy;
        if (m_enabled && !jpeg.isEmpty()) {
            auto at = m_frames.end();
            while (at != m_frames.begin() && std::prev(at)->ms > item.ms)
                --at;
            const qint64 size = jpeg.size();
            m_frames.insert(at, Frame{item.ms, std::move(jpeg)});
            m_bytes += size;
            m_budget->m_totalBytes += size;
            trim();
        }
    }
}

QByteArray ReplayBuffer::compress(const QImage &picture) const
{
    const QImage scaled = picture.height() > m_height
        ? picture.scaledToHeight(m_height, Qt::FastTransformation)
        : picture;
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!scaled.save(&buffer, "JPG", kJpegQuality))
        return {};
    return out;
}

void ReplayBuffer::trim()
{
    // Beyond the shared budget, less what is held beside the stores, a store
    // gives up its oldest frames while it holds more than its share, so one
    // busy store cannot starve the others.
    const qint64 available = m_budget->storeLimit();
    const int stores = std::max(1, m_budget->m_enabledStores.load());
    auto overShared = [&] { return m_budget->totalBytes() > available && m_bytes > available / stores; };
    while (!m_frames.empty()
           && (m_frames.back().ms - m_frames.front().ms > m_keepMs || m_bytes > available || overShared())) {
        m_bytes -= m_frames.front().jpeg.size();
        m_budget->m_totalBytes -= m_frames.front().jpeg.size();
        m_frames.pop_front();
    }
}

void ReplayBuffer::clearFrames()
{
    m_budget->m_totalBytes -= m_bytes;
    m_bytes = 0;
    m_frames.clear();
}

void ReplayBuffer::setEnabled(bool on)
{
    std::lock_guard lock(m_mutex);
    if (on != m_enabled)
        m_budget->m_enabledStores += on ? 1 : -1;
    m_enabled = on;
    if (!on) {
        m_pending.clear();
        clearFrames();
    }
}

bool ReplayBuffer::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void ReplayBuffer::setSeconds(int seconds)
{
    std::lock_guard lock(m_mutex);
    m_keepMs = qint64(seconds) * 1000;
    trim();
}

QList<ReplayBuffer::Frame> ReplayBuffer::frames(qint64 from, qint64 to) const
{
    std::lock_guard lock(m_mutex);
    QList<Frame> out;
    auto it = std::lower_bound(m_frames.begin(), m_frames.end(), from,
                               [](const Frame &f, qint64 t) { return f.ms < t; });
    for (; it != m_frames.end() && it->ms <= to; ++it)
        out.append(*it);
    return out;
}

ReplayBuffer::Frame ReplayBuffer::frameAt(qint64 ms) const
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        return {};
    auto it = std::lower_bound(m_frames.begin(), m_frames.end(), ms,
                               [](const Frame &f, qint64 t) { return f.ms < t; });
    if (it == m_frames.end())
        return m_frames.back();
    if (it == m_frames.begin())
        return *it;
    auto before = std::prev(it);
    return (it->ms - ms < ms - before->ms) ? *it : *before;
}

ReplayBuffer::Range ReplayBuffer::range() const
{
    std::lock_guard lock(m_mutex);
    if (m_frames.empty())
        return {0, 0, m_bytes, true};
    return {m_frames.front().ms, m_frames.back().ms, m_bytes, false};
}

bool ReplayBuffer::idle() const
{
    std::lock_guard lock(m_mutex);
    return m_pending.empty() && m_busy == 0;
}

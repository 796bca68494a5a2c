#include "common/picturebuffers.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct Kept
{
    qsizetype capacity;
    uchar *data;
};

} // namespace

struct PictureBuffers::State
{
    std::mutex mutex;
    std::vector<Kept> kept; // the oldest first
    qint64 bytes = 0;
    Rules rules;
    bool open = true;

    // Under the mutex: whether a buffer of the capacity may be kept, after
    // dropping into freed the buffers kept longest that stand in its way.
    bool makeRoom(qsizetype capacity, std::vector<Kept> &freed)
    {
        const auto same = [capacity](const Kept &k) { return k.capacity == capacity; };
        if (!open || kept.size() >= size_t(rules.count)
            || std::count_if(kept.begin(), kept.end(), same) >= rules.perSize)
            return false;
        while (bytes + capacity > rules.maxBytes && !kept.empty())
            dropOldest(freed);
        return bytes + capacity <= rules.maxBytes;
    }

    void dropOldest(std::vector<Kept> &freed)
    {
        freed.push_back(kept.front());
        bytes -= kept.front().capacity;
        kept.erase(kept.begin());
    }
};

namespace {

void freeAll(const std::vector<Kept> &buffers)
{
    for (const Kept &k : buffers)
        std::free(k.data);
}

// Capacities in steps of 1/32 of their power of two, so that pictures a few
// pixels apart, as one title's layers from frame to frame, share buffers; at
// most 1/32 more than asked for is held.
qsizetype capacityFor(qsizetype bytes, const PictureBuffers::Rules &rules)
{
    if (rules.exactSizes)
        return bytes;
    const qsizetype step = qsizetype(std::bit_floor(quint64(bytes))) / 32;
    return (bytes + step - 1) / step * step;
}

struct Lent
{
    std::shared_ptr<PictureBuffers::State> state;
    Kept buffer;
};

void giveBack(void *info)
{
    const std::unique_ptr<Lent> lent(static_cast<Lent *>(info));
    std::vector<Kept> freed;
    {
        PictureBuffers::State &s = *lent->state;
        const std::lock_guard lock(s.mutex);
        if (s.makeRoom(lent->buffer.capacity, freed)) {
            s.kept.push_back(lent->buffer);
            s.bytes += lent->buffer.capacity;
        } else {
            freed.push_back(lent->buffer);
        }
    }
    freeAll(freed);
}

} // namespace

PictureBuffers::PictureBuffers(const Rules &rules)
    : m_state(std::make_shared<State>())
{
    m_state->rules = rules;
}

PictureBuffers::PictureBuffers(int perSize, qint64 maxBytes)
    : PictureBuffers([&] {
          Rules rules;
          rules.perSize = perSize;
          rules.maxBytes = maxBytes;
          return rules;
      }())
{
}

PictureBuffers::~PictureBuffers()
{
    std::vector<Kept> freed;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = false;
        freed.swap(m_state->kept);
        m_state->bytes = 0;
    }
    freeAll(freed);
}

QImage PictureBuffers::take(QSize size, QImage::Format format)
{
    const Rules &rules = m_state->rules;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0 || depth % 8 != 0)
        return QImage(size, format);
    // QImage's own rows: whole 32-bit words.
    const qsizetype stride = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const qint64 bytes = qint64(stride) * size.height();
    if (bytes < rules.leastBytes || bytes > rules.maxBytes)
        return QImage(size, format);
    const qsizetype capacity = capacityFor(bytes, rules);
    Kept buffer{capacity, nullptr};
    std::vector<Kept> freed;
    {
        State &s = *m_state;
        const std::lock_guard lock(s.mutex);
        // The one kept last: the likeliest still in the processor's caches.
        const auto it =
            std::find_if(s.kept.rbegin(), s.kept.rend(), [&](const Kept &k) { return k.capacity == capacity; });
        if (it != s.kept.rend()) {
            buffer = *it;
            s.kept.erase(std::prev(it.base()));
            s.bytes -= capacity;
        } else if (s.kept.size() >= size_t(rules.count)) {
            // A store full of other sizes (the output size changed) makes room.
            s.dropOldest(freed);
        }
    }
    freeAll(freed);
    if (!buffer.data) {
        buffer.data = static_cast<uchar *>(
            rules.alignment > 0
                ? std::aligned_alloc(size_t(rules.alignment),
                                     size_t((capacity + rules.alignment - 1) / rules.alignment * rules.alignment))
                : std::malloc(size_t(capacity)));
    }
    if (!buffer.data)
        return QImage();
    auto *lent = new Lent{m_state, buffer};
    QImage picture(buffer.data, size.width(), size.height(), stride, format, &giveBack, lent);
    if (picture.isNull()) {
        giveBack(lent);
        return QImage();
    }
    return picture;
}

qint64 PictureBuffers::keptBytes() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->bytes;
}

PictureBuffers &PictureBuffers::shared()
{
    // Never destroyed: pictures in static caches may go after it would.
    static PictureBuffers *pool = new PictureBuffers(4, qint64(48) << 20);
    return *pool;
}

#include "common/picturebuffers.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Smaller pictures come from the allocator's own reused memory anyway.
constexpr qsizetype kLeastBytes = 256 * 1024;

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
    int perSize = 0;
    qint64 maxBytes = 0;
    bool open = true;

    // Under the mutex: whether a buffer of the capacity may be kept, after
    // dropping into freed the buffers kept longest that stand in its way.
    bool makeRoom(qsizetype capacity, std::vector<uchar *> &freed)
    {
        const auto same = [capacity](const Kept &k) { return k.capacity == capacity; };
        if (!open || std::count_if(kept.begin(), kept.end(), same) >= perSize)
            return false;
        while (bytes + capacity > maxBytes && !kept.empty()) {
            freed.push_back(kept.front().data);
            bytes -= kept.front().capacity;
            kept.erase(kept.begin());
        }
        return bytes + capacity <= maxBytes;
    }
};

namespace {

void freeAll(const std::vector<uchar *> &buffers)
{
    for (uchar *data : buffers)
        std::free(data);
}

// Capacities in steps of 1/32 of their power of two, so that pictures a few
// pixels apart, as one title's layers from frame to frame, share buffers; at
// most 1/32 more than asked for is held.
qsizetype capacityFor(qsizetype bytes)
{
    const qsizetype step = qsizetype(std::bit_floor(quint64(bytes))) / 32;
    return (bytes + step - 1) / step * step;
}

struct Lent
{
    std::shared_ptr<PictureBuffers::State> state;
    uchar *data;
    qsizetype capacity;
};

void giveBack(void *info)
{
    const std::unique_ptr<Lent> lent(static_cast<Lent *>(info));
    std::vector<uchar *> freed;
    {
        PictureBuffers::State &s = *lent->state;
        const std::lock_guard lock(s.mutex);
        if (s.makeRoom(lent->capacity, freed)) {
            s.kept.push_back({lent->capacity, lent->data});
            s.bytes += lent->capacity;
        } else {
            freed.push_back(lent->data);
        }
    }
    freeAll(freed);
}

} // namespace

PictureBuffers::PictureBuffers(int perSize, qint64 maxBytes)
    : m_state(std::make_shared<State>())
{
    m_state->perSize = perSize;
    m_state->maxBytes = maxBytes;
}

PictureBuffers::~PictureBuffers()
{
    std::vector<uchar *> freed;
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = false;
        for (const Kept &k : m_state->kept)
            freed.push_back(k.data);
        m_state->kept.clear();
        m_state->bytes = 0;
    }
    freeAll(freed);
}

QImage PictureBuffers::take(QSize size)
{
    constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;
    const qint64 bytes = size.isEmpty() ? 0 : qint64(size.width()) * 4 * size.height();
    if (bytes < kLeastBytes || bytes > m_state->maxBytes)
        return QImage(size, kFormat);
    const qsizetype capacity = capacityFor(bytes);
    uchar *data = nullptr;
    {
        State &s = *m_state;
        const std::lock_guard lock(s.mutex);
        // The one kept last: the likeliest still in the processor's caches.
        const auto it =
            std::find_if(s.kept.rbegin(), s.kept.rend(), [&](const Kept &k) { return k.capacity == capacity; });
        if (it != s.kept.rend()) {
            data = it->data;
            s.kept.erase(std::prev(it.base()));
            s.bytes -= capacity;
        }
    }
    // From the allocator as QImage's own buffers, so pictures start at the
    // same alignment.
    if (!data)
        data = static_cast<uchar *>(std::malloc(size_t(capacity)));
    if (!data)
        return QImage();
    auto *lent = new Lent{m_state, data, capacity};
    QImage picture(data, size.width(), size.height(), qsizetype(size.width()) * 4, kFormat, &giveBack, lent);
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

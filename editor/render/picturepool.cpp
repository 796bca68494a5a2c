#include "editor/render/picturepool.h"

#include <cstdlib>
#include <mutex>
#include <vector>

namespace editor {

namespace {

// Below this a picture is not worth keeping; above it, a 1080p frame is 8 MB.
constexpr qsizetype kSmallestKept = qsizetype(1) << 20;
// Buffers waiting at a time: the frames a few renderers have in hand.
constexpr size_t kKeptBuffers = 8;
// The buffer's own size is kept in front of its pixels, a cache line apart.
constexpr qsizetype kHeader = 64;

struct Store
{
    std::mutex lock;
    std::vector<void *> free; // each a block of kHeader plus its pixels
};

Store &store()
{
    // Never destroyed: pictures let go of during exit still hand theirs back.
    static Store *s = new Store;
    return *s;
}

qsizetype blockBytes(void *block)
{
    return *static_cast<qsizetype *>(block);
}

void handBack(void *block)
{
    Store &s = store();
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (s.free.size() < kKeptBuffers) {
            s.free.push_back(block);
            return;
        }
    }
    std::free(block);
}

void *takeBlock(qsizetype bytes)
{
    Store &s = store();
    {
        std::lock_guard<std::mutex> lock(s.lock);
        for (size_t i = s.free.size(); i-- > 0;)
            if (blockBytes(s.free[i]) == bytes) {
                void *block = s.free[i];
                s.free.erase(s.free.begin() + qsizetype(i));
                return block;
            }
        // A store full of other sizes (the output size changed) makes room.
        if (s.free.size() >= kKeptBuffers) {
            std::free(s.free.front());
            s.free.erase(s.free.begin());
        }
    }
    void *block = std::aligned_alloc(size_t(kHeader), size_t((kHeader + bytes + kHeader - 1) / kHeader * kHeader));
    if (block)
        *static_cast<qsizetype *>(block) = bytes;
    return block;
}

} // namespace

QImage reusedPicture(QSize size, QImage::Format format)
{
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    if (size.isEmpty() || depth <= 0)
        return QImage(size, format);
    // QImage's own rows: whole 32-bit words.
    const qsizetype stride = (qsizetype(size.width()) * depth + 31) / 32 * 4;
    const qsizetype bytes = stride * size.height();
    if (bytes < kSmallestKept || depth % 8 != 0)
        return QImage(size, format);
    void *block = takeBlock(bytes);
    if (!block)
        return {};
    return QImage(static_cast<uchar *>(block) + kHeader, size.width(), size.height(), stride, format, handBack, block);
}

} // namespace editor

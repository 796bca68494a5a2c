/*
 * Converts a picture once per size and format and hands out references to the result. take finds
 * or adds an entry under m_mutex, then converts under that entry's own mutex, so different
 * pictures can be converted at the same time.
 */
#include "studio/engine/convertedpictures.h"

#include "common/avholders.h"
#include "common/picturemark.h"

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {
constexpr int kLineAlign = 32;
}

struct ConvertedPictures::Entry
{
    PictureMark picture;
    Shape shape;
    // Held while the conversion runs, so an encoder asking for the same
    // picture meanwhile waits for it instead of converting again.
    std::mutex mutex;
    av::Frame frame;
    int error = 0;
    bool done = false;
};

ConvertedPictures::ConvertedPictures() = default;

ConvertedPictures::~ConvertedPictures()
{
    // Dropping the entries returns their buffers first. A pool whose buffers are still referenced
    // elsewhere is freed by FFmpeg when the last one comes back.
    m_entries.clear();
    for (auto &[shape, pool] : m_pools)
        av_buffer_pool_uninit(&pool);
}

ConvertedPictures &ConvertedPictures::shared()
{
    static ConvertedPictures pictures;
    return pictures;
}

AVFrame *ConvertedPictures::allocate(const Shape &shape)
{
    const auto [width, height, format] = shape;
    // Refers to the map's slot, so the pool made below is stored for the next call with this
    // shape.
    AVBufferPool *&pool = m_pools[shape];
    const int size = av_image_get_buffer_size(AVPixelFormat(format), width, height, kLineAlign);
    if (size <= 0)
        return nullptr;
    if (!pool)
        pool = av_buffer_pool_init(size_t(size), av_buffer_alloc);
    if (!pool)
        return nullptr;
    av::Frame frame(av_frame_alloc());
    if (!frame)
        return nullptr;
    frame->buf[0] = av_buffer_pool_get(pool);
    if (!frame->buf[0])
        return nullptr;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_image_fill_arrays(frame->data, frame->linesize, frame->buf[0]->data, AVPixelFormat(format), width, height,
                             kLineAlign)
        < 0)
        return nullptr;
    return frame.release();
}

int ConvertedPictures::take(const QImage &picture, int width, int height, int format, const Convert &convert,
                            AVFrame *out)
{
    const Shape shape{width, height, format};
    const PictureMark key = PictureMark::of(picture);
    std::shared_ptr<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &e : m_entries)
            if (e->picture == key && e->shape == shape) {
                // The shared pointer keeps the entry alive for this caller even if newer pictures
                // push it out of the deque.
                entry = e;
                break;
            }
        if (!entry) {
            entry = std::make_shared<Entry>();
            entry->picture = key;
            entry->shape = shape;
            entry->frame.reset(allocate(shape));
            if (!entry->frame)
                entry->error = AVERROR(ENOMEM);
            m_entries.push_back(entry);
            while (int(m_entries.size()) > kKept)
                m_entries.pop_front();
        }
    }
    std::lock_guard lock(entry->mutex);
    if (!entry->done) {
        // A failed allocation skips convert. Its error, like one from convert, stays with the
        // entry and is returned to later callers until the entry is pushed out.
        if (entry->error >= 0) {
            entry->error = convert(picture, entry->frame.get());
            // m_mutex is taken here inside the entry's mutex; the reverse nesting must not occur,
            // or two callers could deadlock. Failed conversions are counted too.
            std::lock_guard count(m_mutex);
            ++m_conversions;
        }
        entry->done = true;
    }
    if (entry->error < 0)
        return entry->error;
    av_frame_unref(out);
    // Shares the entry's buffers without copying the pixels, so out must be treated as read-only.
    return av_frame_ref(out, entry->frame.get());
}

qint64 ConvertedPictures::conversions() const
{
    std::lock_guard lock(m_mutex);
    return m_conversions;
}

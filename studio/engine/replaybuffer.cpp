#include "studio/engine/replaybuffer.h"

#include "studio/engine/yuvconversion.h"

#include "common/framecolour.h"

#include <QBuffer>
#include <QColorSpace>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace {

constexpr quint64 kFnvOffset = 1469598103934665603ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;
constexpr int kSampledRows = 90;
constexpr int kColumnStep = 13;
constexpr int kColumnShifts = 7;

struct JpegFailure
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

void jpegSilent(j_common_ptr)
{
}

// The compressed bytes grow in one buffer per worker, kept between pictures.
struct JpegBuffer
{
    jpeg_destination_mgr manager;
    JOCTET *bytes = nullptr;
    size_t capacity = 0;

    static constexpr size_t kFirst = size_t(1) << 20;

    ~JpegBuffer() { std::free(bytes); }

    static JpegBuffer &of(j_compress_ptr info) { return *reinterpret_cast<JpegBuffer *>(info->dest); }
    static void start(j_compress_ptr info)
    {
        JpegBuffer &b = of(info);
        b.manager.next_output_byte = b.bytes;
        b.manager.free_in_buffer = b.capacity;
    }
    static boolean grow(j_compress_ptr info)
    {
        JpegBuffer &b = of(info);
        const size_t used = b.capacity; // the library asks only when the buffer is full
        auto *bigger = static_cast<JOCTET *>(std::realloc(b.bytes, 2 * b.capacity));
        if (!bigger)
            ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
        b.bytes = bigger;
        b.capacity *= 2;
        b.manager.next_output_byte = b.bytes + used;
        b.manager.free_in_buffer = b.capacity - used;
        return TRUE;
    }
    static void end(j_compress_ptr) {}
    size_t used() const { return capacity - manager.free_in_buffer; }
};

// The JFIF density QImage::save writes: dots per inch or per centimetre,
// whichever is nearer to whole.
void setDensity(jpeg_compress_struct &info, const QImage &picture)
{
    const int dpmX = picture.dotsPerMeterX();
    const int dpmY = picture.dotsPerMeterY();
    const qreal diffInch =
        qAbs(dpmX * 2.54 / 100. - qRound(dpmX * 2.54 / 100.)) + qAbs(dpmY * 2.54 / 100. - qRound(dpmY * 2.54 / 100.));
    const qreal diffCm = (qAbs(dpmX / 100. - qRound(dpmX / 100.)) + qAbs(dpmY / 100. - qRound(dpmY / 100.))) * 2.54;
    if (diffInch < diffCm) {
        info.density_unit = 1;
        info.X_density = UINT16(qRound(dpmX * 2.54 / 100.));
        info.Y_density = UINT16(qRound(dpmY * 2.54 / 100.));
    } else {
        info.density_unit = 2;
        info.X_density = UINT16((dpmX + 50) / 100);
        info.Y_density = UINT16((dpmY + 50) / 100);
    }
}

// Whether QImage::save(device, "JPG", quality) writes nothing but the
// pixels and the density: a 32-bit picture with neither texts nor a colour space.
bool plainPicture(const QImage &picture)
{
    const QImage::Format format = picture.format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32
            || format == QImage::Format_ARGB32_Premultiplied)
        && !picture.isNull() && picture.textKeys().isEmpty() && !picture.colorSpace().isValid();
}

// Compresses as QImage::save(device, "JPG", quality) does, into a buffer
// kept for the next picture: describe() sets the input's form and feed()
// hands over every row. False when the library fails.
template <typename Describe, typename Feed>
bool compressJpeg(const QImage &picture, int quality, QByteArray *out, Describe describe, Feed feed)
{
    thread_local JpegBuffer buffer;
    if (!buffer.bytes) {
        buffer.bytes = static_cast<JOCTET *>(std::malloc(JpegBuffer::kFirst));
        if (!buffer.bytes)
            return false;
        buffer.capacity = JpegBuffer::kFirst;
    }
    buffer.manager.init_destination = JpegBuffer::start;
    buffer.manager.empty_output_buffer = JpegBuffer::grow;
    buffer.manager.term_destination = JpegBuffer::end;
    // Nothing below owns memory across the jump.
    jpeg_compress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.output_message = jpegSilent;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    info.dest = &buffer.manager;
    info.image_width = JDIMENSION(picture.width());
    info.image_height = JDIMENSION(picture.height());
    describe(info);
    jpeg_set_defaults(&info);
    setDensity(info, picture);
    jpeg_set_quality(&info, std::min(quality, 100), TRUE);
    feed(info);
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    *out = QByteArray(reinterpret_cast<const char *>(buffer.bytes), qsizetype(buffer.used()));
    return true;
}

// What QImage::save writes of a plain picture, byte for byte: the library
// reads the pixels where they are instead of a copy of every row as RGB.
bool writeJpeg(const QImage &picture, int quality, QByteArray *out)
{
    if (!plainPicture(picture))
        return false;
    const int height = picture.height();
    thread_local std::vector<JSAMPROW> rows;
    rows.resize(size_t(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = const_cast<JSAMPROW>(picture.constScanLine(y)); // only read
    return compressJpeg(
        picture, quality, out,
        [](jpeg_compress_struct &info) {
            info.input_components = 4;
            info.in_color_space =
                Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB; // a 32-bit QImage's bytes
        },
        [&](jpeg_compress_struct &info) {
            jpeg_start_compress(&info, TRUE);
            while (info.next_scanline < info.image_height)
                jpeg_write_scanlines(&info, rows.data() + info.next_scanline, info.image_height - info.next_scanline);
        });
}

// The picture as its decoded 4:2:0 frame gives it, written as JPEG keeps
// colour (BT.601, full range): the library's own 4:2:0 layout takes the
// planes, without making the picture's 32 bits into them again. A frame the
// sources' scaler read with BT.601's weights only widens its range; one read
// with BT.709's is remixed. False unless the frame is a limited-range one of
// the picture's size.
bool writeJpegFromFrame(const QImage &picture, const AVFrame &frame, int quality, QByteArray *out)
{
    if (!plainPicture(picture) || frame.format != AV_PIX_FMT_YUV420P || frame.width != picture.width()
        || frame.height != picture.height() || av::fullRange(&frame))
        return false;
    const bool bt709 = av::readsAsBt709(&frame);
    const int width = frame.width, height = frame.height;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    // The library takes 16 luma and 8 chroma rows at a time, each a whole
    // number of 16-pixel blocks wide; the edges are repeated past the picture,
    // as it repeats them itself.
    const int stripWidth = (width + 15) & ~15;
    thread_local std::vector<JSAMPLE> strip;
    strip.resize(size_t(stripWidth) * 32);
    JSAMPROW luma[16], blue[8], red[8];
    for (int i = 0; i < 16; ++i)
        luma[i] = strip.data() + size_t(i) * stripWidth;
    for (int i = 0; i < 8; ++i) {
        blue[i] = strip.data() + size_t(16 + i) * stripWidth;
        red[i] = strip.data() + size_t(24 + i) * stripWidth;
    }
    JSAMPARRAY planes[3] = {luma, blue, red};
    const auto line = [&](int plane, int row) {
        const int rows = plane == 0 ? height : chromaHeight;
        return frame.data[plane] + std::ptrdiff_t(std::min(row, rows - 1)) * frame.linesize[plane];
    };
    const auto pad = [&](JSAMPROW row, int n, int room) { std::memset(row + n, row[n - 1], size_t(room - n)); };
    return compressJpeg(
        picture, quality, out,
        [](jpeg_compress_struct &info) {
            info.input_components = 3;
            info.in_color_space = JCS_YCbCr;
        },
        [&](jpeg_compress_struct &info) {
            info.raw_data_in = TRUE;
            jpeg_start_compress(&info, TRUE);
            for (int top = 0; top < height; top += 16) {
                for (int i = 0; i < 8; ++i) {
                    const int c = std::min(top / 2 + i, chromaHeight - 1);
                    const uint8_t *u = line(1, c), *v = line(2, c);
                    if (bt709) {
                        yuvconversion::bt709ChromaToJpeg(u, v, chromaWidth, blue[i], red[i]);
                        yuvconversion::bt709LumaToJpeg(line(0, top + 2 * i), line(0, top + 2 * i + 1), u, v, width,
                                                       luma[2 * i], luma[2 * i + 1]);
                    } else {
                        yuvconversion::chromaToFullRange(u, chromaWidth, blue[i]);
                        yuvconversion::chromaToFullRange(v, chromaWidth, red[i]);
                        for (int k = 0; k < 2; ++k)
                            yuvconversion::lumaToFullRange(line(0, top + 2 * i + k), width, luma[2 * i + k]);
                    }
                    pad(blue[i], chromaWidth, stripWidth / 2);
                    pad(red[i], chromaWidth, stripWidth / 2);
                    pad(luma[2 * i], width, stripWidth);
                    pad(luma[2 * i + 1], width, stripWidth);
                }
                jpeg_write_raw_data(&info, planes, 16);
            }
        });
}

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

void ReplayBuffer::add(const QImage &picture, qint64 ms, av::SharedFrame decoded)
{
    // A store that keeps nothing reads none of the picture: sampling it for
    // repeats touches some 13,000 cache lines a frame.
    if (!isEnabled())
        return;
    if (picture.depth() == 32 && !picture.isNull()) {
        // A still handed on as it is comes back as the very same picture.
        const PictureMark mark = PictureMark::of(picture);
        if (mark == m_last && ms - m_lastHashMs < kStillRepeatMs)
            return;
        m_last = mark;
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
    if (!m_enabled)
        return;
    if (int(m_pending.size()) >= kPendingLimit) {
        ++m_overflowed;
        return;
    }
    m_pending.push_back({picture, ms, std::move(decoded)});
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
        QByteArray jpeg = compress(item.picture, item.decoded.get());
        item.picture = QImage();
        item.decoded.reset();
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

QByteArray ReplayBuffer::compress(const QImage &picture, const AVFrame *decoded) const
{
    QByteArray out;
    if (decoded && picture.height() <= m_height && writeJpegFromFrame(picture, *decoded, kJpegQuality, &out))
        return out;
    const QImage scaled =
        picture.height() > m_height ? picture.scaledToHeight(m_height, Qt::FastTransformation) : picture;
    if (writeJpeg(scaled, kJpegQuality, &out))
        return out;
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

qint64 ReplayBuffer::overflowed() const
{
    std::lock_guard lock(m_mutex);
    return m_overflowed;
}

/*
 * Gives the picture of an animated file that belongs to a point in time, from a cache keyed by
 * path. The first request for a path judges the file, stores an entry and hands the decoding to
 * the global thread pool; until that is done callers get a null image and ask again. The decoder
 * fills lists of its own and moves them into the entry at the end. One lock guards the cache and
 * the entries' contents, and file reading is kept outside it. The first frame for a still view
 * bypasses the cache and is decoded on the caller's thread.
 */
#include "studio/sources/animatedimages.h"

#include "studio/sources/frameconvert.h"
#include "studio/sources/mediadecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <vector>

namespace {

struct Animation
{
    // Set before the entry enters the cache and not changed afterwards.
    bool still = false;
    // Also set when decoding failed; the entry then has no frames and frameAt keeps giving a null
    // image.
    bool done = false;
    std::vector<QImage> frames;
    // Begins with 0 and rises strictly, one start for each frame; the search in frameAt depends on
    // it.
    std::vector<qint64> starts; // ms
    qint64 length = 0;
};

QMutex g_lock;
QHash<QString, std::shared_ptr<Animation>> g_cache;
constexpr qint64 kDefaultFrameMs = 100;
constexpr int kPngScanBytes = 1 << 20;
std::atomic<qint64> g_memoryLimit {AnimatedImages::kDefaultMemoryLimit};

bool isWebm(const QString &path)
{
    return path.endsWith(QLatin1String(".webm"), Qt::CaseInsensitive);
}

bool isPng(const QString &path)
{
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)
        || path.endsWith(QLatin1String(".apng"), Qt::CaseInsensitive);
}

// An APNG names its animation control chunk before the first picture data.
bool pngIsAnimated(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // Only the first mebibyte is searched for the chunk names. If no picture data lies within it,
    // finding the control chunk is enough.
    const QByteArray head = f.read(kPngScanBytes);
    const int actl = head.indexOf("acTL");
    const int idat = head.indexOf("IDAT");
    return actl >= 0 && (idat < 0 || actl < idat);
}

void decodeAll(const QString &path, const std::shared_ptr<Animation> &anim)
{
    MediaDecoder decoder;
    if (isPng(path))
        decoder.setInputFormat("apng");
    std::vector<QImage> frames;
    std::vector<qint64> starts;
    qint64 lastPts = -1;
    // Every frame is kept whole: a long clip would take all memory, so the
    // animation ends with the last frame that fits.
    const qint64 limit = g_memoryLimit.load();
    qint64 kept = 0;
    bool full = false;
    if (decoder.open(path, MediaDecoder::localFileOptions(), {}, nullptr)) {
        FrameConverter converter;
        const auto onVideo = [&](const AVFrame *f, qint64 pts) {
            if (full)
                return;
            QImage p = converter.convert(f);
            if (p.isNull())
                return;
            // The first frame is kept whatever its size, so even a tiny limit leaves something to
            // show.
            if (!frames.empty() && kept + p.sizeInBytes() > limit) {
                full = true;
                return;
            }
            kept += p.sizeInBytes();
            // Keeps the starts rising when a time stamp repeats or runs back: stamps 0, 40, 40
            // become 0, 40, 140.
            if (pts <= lastPts)
                pts = lastPts + (lastPts < 0 ? 1 : kDefaultFrameMs);
            if (starts.empty())
                pts = 0;
            frames.push_back(p);
            starts.push_back(pts);
            lastPts = pts;
        };
        while (!full && decoder.step(onVideo, {}) == MediaDecoder::Step::Ok) {
        }
    }
    // The lock is taken only now, so callers of frameAt are not held up while the file is decoded.
    QMutexLocker g(&g_lock);
    if (!frames.empty()) {
        // The last frame has no successor to end it, so it lasts as long as the one before. Starts
        // of 0, 40 and 140 give a length of 240; a single frame lasts 100 ms.
        const qint64 lastDuration = starts.size() > 1 ? starts.back() - starts[starts.size() - 2] : kDefaultFrameMs;
        anim->length = starts.back() + qMax<qint64>(1, lastDuration);
    }
    anim->frames = std::move(frames);
    anim->starts = std::move(starts);
    anim->done = true;
}

} // namespace

bool AnimatedImages::looksAnimated(const QString &path)
{
    if (isWebm(path))
        return true;
    if (isPng(path))
        return pngIsAnimated(path);
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
        QImageReader r(path);
        return r.imageCount() > 1;
    }
    return false;
}

bool AnimatedImages::frameAt(const QString &path, qint64 ms, QImage &out)
{
    std::shared_ptr<Animation> anim;
    {
        QMutexLocker g(&g_lock);
        anim = g_cache.value(path);
    }
    if (!anim) {
        anim = std::make_shared<Animation>();
        // Judged without the lock because it reads the file. Two threads may both do so for a new
        // path, and the second lookup below settles which entry counts.
        anim->still = !looksAnimated(path);
        QMutexLocker g(&g_lock);
        if (const auto known = g_cache.value(path)) {
            anim = known; // another thread was first
        } else {
            g_cache.insert(path, anim);
            // The task shares ownership of the entry, so clear() during decoding is harmless to
            // it; a later request then starts a new entry.
            if (!anim->still)
                QThreadPool::globalInstance()->start([path, anim] { decodeAll(path, anim); });
        }
    }
    QMutexLocker g(&g_lock);
    if (anim->still)
        return false;
    // Emptied first, so a caller's older picture does not pass for the current frame.
    out = QImage();
    if (!anim->done || anim->frames.empty())
        return true;
    // Adding the length once more brings negative times into range: with a length of 240, -10
    // becomes 230.
    const qint64 t = anim->length > 0 ? ((ms % anim->length) + anim->length) % anim->length : 0;
    // Finds the first start after t; the frame before it is on show. With starts 0, 40, 140 and t
    // = 40 it finds 140, which gives index 1.
    const auto it = std::upper_bound(anim->starts.begin(), anim->starts.end(), t);
    const size_t index = it == anim->starts.begin() ? 0 : size_t(it - anim->starts.begin() - 1);
    out = anim->frames[index];
    return true;
}

QImage AnimatedImages::firstFrame(const QString &path)
{
    if (isWebm(path) || (isPng(path) && pngIsAnimated(path))) {
        MediaDecoder decoder;
        if (isPng(path))
            decoder.setInputFormat("apng");
        if (!decoder.open(path, MediaDecoder::localFileOptions(), {}, nullptr))
            return {};
        FrameConverter converter;
        QImage first;
        const auto onVideo = [&](const AVFrame *f, qint64) {
            if (first.isNull())
                first = converter.convert(f);
        };
        // Goes on past frames that cannot be converted, until one succeeds or the decoder stops.
        while (first.isNull() && decoder.step(onVideo, {}) == MediaDecoder::Step::Ok) {
        }
        return first;
    }
    QImageReader r(path);
    // Turns a photo upright by the orientation stored in it. GIFs are read here too, where the
    // reader gives their first image.
    r.setAutoTransform(true);
    return r.read();
}

void AnimatedImages::setMemoryLimit(qint64 bytes)
{
    // Zero or less becomes 1, which leaves each later animation its first frame only.
    g_memoryLimit = qMax<qint64>(1, bytes);
}

void AnimatedImages::clear()
{
    QMutexLocker g(&g_lock);
    g_cache.clear();
}

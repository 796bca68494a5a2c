/*
 * Decodes a thumbnail and waveform peaks for each media path on a small thread pool of its own. A
 * request marks the path as pending and queues a job with a copy of the decoders, so other
 * decoders must be set before the first request. The job posts its result to the application's
 * thread, where it is stored, the pending mark goes and listeners are told.
 */
#include "editor/ui/timeline/mediacache.h"

#include "editor/render/audiodecoder.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/mediareader.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRunnable>

namespace editor {

MediaCache::MediaCache(QObject *parent)
    : QObject(parent)
{
    m_pool.setMaxThreadCount(kMaxThreads);
    m_decoders.picture = [](const QString &path, qint64 timeUs, QSize size) {
        return decodeVideoFrame(path, timeUs, size);
    };
    m_decoders.peaks = [](const QString &path) { return waveformPeaks(path); };
}

MediaCache::~MediaCache()
{
    // Jobs still queued would only find the cache gone; running ones finish.
    m_pool.clear();
    m_pool.waitForDone();
}

// A 5 s file gives 0.5 s; a 60 s file would give 6 s and is held to 2 s.
qint64 MediaCache::thumbnailTimeUs(const Media &entry)
{
    return entry.still ? 0 : std::min<qint64>(entry.durationUs / 10, kLatestThumbnailUs);
}

void MediaCache::request(const Media &entry)
{
    if (!entry.generator.isEmpty())
        return;
    const QString path = entry.path;
    // Empty results are stored as well, so a file that failed to decode is not tried again.
    if (m_pending.contains(path) || m_thumbnails.contains(path) || m_waveforms.contains(path))
        return;
    m_pending.insert(path);
    const qint64 timeUs = thumbnailTimeUs(entry);
    const bool video = entry.hasVideo;
    const bool audio = entry.hasAudio;
    QPointer<MediaCache> self(this);
    const Decoders decoders = m_decoders;
    m_pool.start([self, path, video, audio, timeUs, decoders] {
        // Imports give way to playback and the interface.
        lowerThreadPriority();
        QImage picture = video ? decoders.picture(path, timeUs, kThumbnailSize) : QImage();
        auto peaks = std::make_shared<const std::vector<float>>(audio ? decoders.peaks(path) : std::vector<float>());
        // The cache may be gone by the time this runs, hence the test of self.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, path, picture, peaks] {
            if (self)
                self->store(path, picture, peaks);
        });
    });
}

void MediaCache::store(const QString &path, const QImage &picture, std::shared_ptr<const std::vector<float>> peaks)
{
    m_pending.remove(path);
    m_thumbnails.insert(path, picture);
    m_waveforms.insert(path, std::move(peaks));
    emit updated(path);
}

} // namespace editor

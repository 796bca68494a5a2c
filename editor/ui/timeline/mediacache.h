#pragma once

#include "editor/model/project.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

namespace editor {

// Thumbnails and waveforms of the project's media files, each made once in
// the background the first time a file is asked for and kept while the
// cache lives. Tables are touched only on the GUI thread.
class MediaCache : public QObject
{
    Q_OBJECT
public:
    // What a job runs; the program's decoders unless a test hands others.
    struct Decoders
    {
        std::function<QImage(const QString &path, qint64 timeUs, QSize size)> picture;
        std::function<std::vector<float>(const QString &path)> peaks;
    };
    static constexpr int kMaxThreads = 2;
    static constexpr qint64 kLatestThumbnailUs = 2000000;
    static constexpr QSize kThumbnailSize{256, 144};

    explicit MediaCache(QObject *parent = nullptr);
    ~MediaCache() override;

    void setDecoders(Decoders decoders) { m_decoders = std::move(decoders); }
    // Starts a job for a file that has neither pictures nor a job yet.
    void request(const Media &entry);
    QImage thumbnail(const QString &path) const { return m_thumbnails.value(path); }
    std::shared_ptr<const std::vector<float>> waveform(const QString &path) const { return m_waveforms.value(path); }
    bool isPending(const QString &path) const { return m_pending.contains(path); }
    // Where a file's thumbnail is taken: a tenth in, never past 2 s; 0 for stills.
    static qint64 thumbnailTimeUs(const Media &entry);
    // The pool of the cache's own jobs (niced, at most two threads), apart
    // from the pool that playback and picture bands use.
    QThreadPool *pool() { return &m_pool; }

signals:
    void updated(const QString &path);

private:
    void store(const QString &path, const QImage &picture, std::shared_ptr<const std::vector<float>> peaks);

    QHash<QString, QImage> m_thumbnails;
    QHash<QString, std::shared_ptr<const std::vector<float>>> m_waveforms;
    QSet<QString> m_pending;
    Decoders m_decoders;
    QThreadPool m_pool;
};

} // namespace editor

/*
 * Makes proxy files in the background by exporting a one-clip project for each queued media entry.
 * The owner's calls put jobs in a queue guarded by m_mutex; work() takes them one by one on the
 * thread started in the constructor and runs the exporter there. The same mutex guards the id of
 * the job in hand, which keeps duplicates out and counts as pending. Results travel back as queued
 * calls, and the destructor cancels the running export before it joins the thread.
 */
#include "editor/export/proxymaker.h"

#include "editor/export/exporter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>

#include <cmath>

namespace editor {

namespace {

constexpr int kMaxWidth = 960;

} // namespace

ProxyMaker::ProxyMaker(QObject *parent)
    : QObject(parent)
{
    // Started in the body, when the mutex, queue and flags that work() uses already exist.
    m_thread = std::thread([this] { work(); });
}

ProxyMaker::~ProxyMaker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    // Set after m_stopping, and the order matters: work() resets m_cancel under the lock and only
    // while m_stopping is false, so this request to stop cannot be overwritten by a job just being
    // taken.
    m_cancel = true;
    m_wake.notify_all();
    m_thread.join();
}

void ProxyMaker::request(const Media &media, double fps, const QString &path)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (media.id == m_currentMediaId)
            return;
        for (const Job &j : m_queue)
            if (j.media.id == media.id)
                return;
        m_queue.push_back(Job{media, fps, path});
    }
    m_wake.notify_all();
}

int ProxyMaker::pendingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queue.size()) + (m_currentMediaId != 0 ? 1 : 0);
}

void ProxyMaker::make(const QList<Media> &media, double fps, const QString &projectPath, const QString &dataFolder)
{
    // Never the machine's shared temporary folder: a proxy there is gone (or
    // another user's) after a restart.
    const QString folder =
        dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) : dataFolder;
    for (const Media &m : media)
        request(m, m.fps > 0 ? m.fps : fps, proxyPath(m, projectPath, folder));
}

QString ProxyMaker::proxyPath(const Media &media, const QString &projectPath, const QString &dataFolder)
{
    const QString folder = projectPath.isEmpty() ? dataFolder + QStringLiteral("/proxies")
                                                 : QFileInfo(projectPath).absolutePath() + QStringLiteral("/Proxies");
    // Eight hex digits from the full source path keep files of the same name in different folders
    // apart.
    const QString tag =
        QString::fromLatin1(QCryptographicHash::hash(media.path.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
    return folder + QLatin1Char('/') + QFileInfo(media.path).completeBaseName() + QLatin1Char('_') + tag
        + QStringLiteral("_proxy.mp4");
}

QSize ProxyMaker::proxySize(QSize source)
{
    // Wide pictures shrink to 960 across, and both sides are then rounded down to even numbers for
    // 4:2:0 video: 4096 × 2160 becomes 960 × 506, and 853 × 480 becomes 852 × 480. An empty size
    // counts as 960 × 540.
    QSize size = source.isEmpty() ? QSize(960, 540) : source;
    if (size.width() > kMaxWidth)
        size = QSize(kMaxWidth, int(std::lround(double(size.height()) * kMaxWidth / size.width())));
    return QSize(std::max(2, size.width() / 2 * 2), std::max(2, size.height() / 2 * 2));
}

void ProxyMaker::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            job = m_queue.front();
            m_queue.pop_front();
            m_currentMediaId = job.media.id;
            m_cancel = false;
        }
        const QPointer<ProxyMaker> self(this);
        // Emitted by way of the object's event loop, because this code runs on the worker thread.
        QMetaObject::invokeMethod(
            this,
            [self, id = job.media.id, name = job.media.displayName()] {
                if (self)
                    emit self->started(id, name);
            },
            Qt::QueuedConnection);

        // The 1000/1001 rates (23.976, 29.97, 59.94) run as they are; the
        // sequence counts the whole rate above them.
        const int whole = std::max(1, int(std::ceil(job.fps - 0.01)));
        // For 29.97 the whole rate is 30, and 30 × 1000 / 1001 = 29.970 matches. For 25 it is 25,
        // whose slowed rate 24.975 is 0.025 away, so 25 stays a plain rate.
        const bool ntsc = job.fps > 1 && std::fabs(job.fps - whole * 1000.0 / 1001.0) < 0.005;
        Project project;
        project.size = proxySize(job.media.size);
        project.fps = ntsc ? whole : std::max(1, int(std::lround(job.fps)));
        Media media = job.media;
        media.proxy.clear();
        project.media.append(media);
        // Keeps the next id above the media's own before takeId() is called for the clip.
        project.nextId = std::max(project.nextId, media.id + 1);
        bool placed = false;
        const int64_t frames = project.mediaFrames(media);
        if ((media.hasVideo || media.still) && !project.trackIds(0).isEmpty() && frames >= 1) {
            Clip c;
            c.id = project.takeId();
            c.media = media.id;
            c.track = project.trackIds(0).constFirst();
            c.start = 0;
            c.in = 0;
            c.length = frames;
            project.clips.append(c);
            placed = true;
        }
        bool ok = false;
        QString message;
        const QFileInfo made(job.path), source(media.path);
        if (!placed) {
            message = QStringLiteral("The file could not be read");
        } else if (made.isFile() && made.size() > 0 && source.isFile()
                   && made.lastModified() >= source.lastModified()) {
            ok = true; // made before, as the exporter names a file only once it is complete
        } else {
            QDir().mkpath(QFileInfo(job.path).absolutePath());
            EncodeSettings s;
            s.path = job.path;
            s.container = QStringLiteral("mp4");
            s.size = project.size;
            s.fps = project.fps;
            s.ntsc = ntsc;
            s.codec = QStringLiteral("h264");
            s.rateMode = QStringLiteral("quality");
            s.quality = 55;
            s.audioCodec = QStringLiteral("none");
            s.background = true;
            ok = exportRun(project, s, &m_cancel, {}, &message);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Cleared before done is queued, so a receiver of done no longer finds this job
            // counted and may request the same media again.
            m_currentMediaId = 0;
        }
        QMetaObject::invokeMethod(
            this,
            [self, id = job.media.id, path = job.path, ok, message] {
                if (self)
                    emit self->done(id, path, ok, message);
            },
            Qt::QueuedConnection);
    }
}

} // namespace editor

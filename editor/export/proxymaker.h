#pragma once

#include "editor/model/project.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace editor {

// Makes small H.264 stand-ins of footage, one at a time on a worker thread
// of its own; started and done arrive on the owner's thread.
class ProxyMaker : public QObject
{
    Q_OBJECT
public:
    struct Job
    {
        Media media;
        double fps = 25;
        QString path;
    };

    explicit ProxyMaker(QObject *parent = nullptr);
    ~ProxyMaker() override;

    // Queues a proxy at that rate unless one for the same media is queued or
    // being made; a finished proxy newer than its source is taken as it is.
    void request(const Media &media, double fps, const QString &path);
    // Queued proxies plus the one being made.
    int pendingCount() const;
    int waiting() const { return pendingCount(); }
    // Requests for several entries, each at its own rate (the given one when
    // the file gives none), into the proxy folder of the project (or of the
    // data folder while it is unsaved).
    void make(const QList<Media> &media, double fps = 25, const QString &projectPath = {},
              const QString &dataFolder = {});

    static QString proxyPath(const Media &media, const QString &projectPath, const QString &dataFolder);
    // The proxy's picture size for a source size.
    static QSize proxySize(QSize source);

signals:
    void started(int mediaId, const QString &name);
    void done(int mediaId, const QString &path, bool ok, const QString &message);

private:
    void work();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    int m_currentMediaId = 0;
    bool m_stopping = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

} // namespace editor

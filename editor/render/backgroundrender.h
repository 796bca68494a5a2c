#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"

#include <QObject>
#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace editor {

// Makes the frames after the program monitor's playhead ready in the frame
// caches while nothing plays, with the player's size, proxy choice and keys.
class BackgroundRenderer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kQuietMs = 700;
    static constexpr int kWaitMs = 250;

    // Without a context: the empty one.
    explicit BackgroundRenderer(std::shared_ptr<const EditorContext> context = {}, QObject *parent = nullptr);
    ~BackgroundRenderer() override;

    void setProject(const Project &project, const QString &mediaFolder = {});
    void setPosition(qint64 frame);
    void setPlaying(bool playing);
    void setTarget(QSize pictureSize, bool useProxies);
    // The largest picture it renders; the sequence and the playback scale fit within it.
    QSize target() const;

    qint64 readyAhead() const { return m_readyAhead; }
    bool isWorking() const { return m_working; }
    // Frames drawn (not found in a cache) since construction.
    qint64 rendered() const { return m_rendered; }

signals:
    void progress(qint64 readyAhead, bool working);

private:
    void changed(bool quiet);
    void workerLoop();
    void report(qint64 ready, bool working);

    std::shared_ptr<const EditorContext> m_context;
    std::thread m_worker;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock.
    bool m_stop = false;
    std::optional<Project> m_project;
    QString m_folder;
    qint64 m_projectGeneration = 0;
    qint64 m_playhead = 0;
    bool m_playing = false;
    QSize m_target {1280, 720};
    bool m_useProxies = false;
    qint64 m_generation = 0;
    qint64 m_done = -1;
    std::chrono::steady_clock::time_point m_lastChange = std::chrono::steady_clock::now();
    // Shared.
    std::atomic<qint64> m_readyAhead {0};
    std::atomic<bool> m_working {false};
    std::atomic<qint64> m_rendered {0};
};

// Lowers the calling thread below normal priority (nice 10).
void lowerThreadPriority();

} // namespace editor

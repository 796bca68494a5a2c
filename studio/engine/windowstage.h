#pragma once

#include "studio/model/scene.h"

#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CaptureHub;
class Compositor;
struct CompositorTables;

// The window pictures: Preview, the scene thumbnails and the multiview
// grid, drawn on window ticks by one job at a time at the program's nice
// value. Each picture waits for its window to clear its busy flag; the grid
// tiles are under the stage's own lock.
class WindowStage
{
    Q_DECLARE_TR_FUNCTIONS(LiveEngine)
public:
    static constexpr int kThumbnails = 8;
    static constexpr QSize kPreviewSize{640, 360};
    static constexpr QSize kThumbnailSize{320, 180};
    static constexpr QSize kGridSize{480, 270};
    // How far the job's thread is niced above the program. Not further: the
    // job shares short locks with the frame thread (the capture hub's, the
    // GUI thread's event queue), and niced 5 or 10 it was measured to hold
    // the frame thread's tick up to 35-156 ms while it waited for a turn.
    static constexpr int kJobNiceSteps = 0;

    using BusyFlags = std::array<std::atomic<bool>, kThumbnails>;
    // Where the pictures go, called on the job's thread.
    struct Handoff
    {
        std::function<void(const QImage &)> preview;
        std::function<void(int, const QImage &)> thumbnail;
        std::function<void(int, const QImage &)> grid;
    };

    WindowStage(CaptureHub *hub, Compositor &preview, std::atomic<bool> &previewBusy, BusyFlags &thumbnailBusy,
                Handoff handoff);
    ~WindowStage();
    WindowStage(const WindowStage &) = delete;
    WindowStage &operator=(const WindowStage &) = delete;

    void setThumbnailScenes(const QList<Scene> &scenes);
    void setGridScenes(const QList<Scene> &scenes);
    // What the thumbnails and grid tiles draw from, now and when made later.
    void setCompositorTables(std::shared_ptr<const CompositorTables> tables);
    void releaseGridTile(int index);
    // The size the grid tiles are drawn at (the windows' tile size, so the GUI
    // thread draws them unscaled), clamped to 64x36..1280x720; kGridSize until set.
    void setGridSize(const QSize &size);
    QSize gridSize() const;

    // Engine thread, on window ticks: starts a job unless the last one still runs.
    void startJob(qint64 nowMs);
    // Waits for the job, logging when it is late.
    void waitForJobs();

private:
    struct GridTile
    {
        std::unique_ptr<Compositor> compositor;
        std::atomic<bool> busy{false};
    };

    void runJob(qint64 nowMs);

    CaptureHub *m_hub = nullptr;
    Compositor &m_preview;
    std::atomic<bool> &m_previewBusy;
    BusyFlags &m_thumbnailBusy;
    const Handoff m_handoff;

    std::vector<std::unique_ptr<Compositor>> m_thumbnails;
    std::atomic<int> m_thumbnailCount{0};
    int m_thumbnailCursor = 0;
    mutable std::mutex m_gridMutex;
    std::shared_ptr<const CompositorTables> m_tables; // under m_gridMutex
    std::vector<std::unique_ptr<GridTile>> m_gridTiles;
    quint64 m_gridCursor = 0;
    QSize m_gridSize = kGridSize; // under m_gridMutex
    std::atomic<bool> m_jobBusy{false};
    // Last, so that it is stopped before the compositors its job draws with are freed.
    QThreadPool m_pool;
};

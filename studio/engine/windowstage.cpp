/*
 * Draws the preview, the thumbnails and the grid tiles on a one-thread pool and passes each
 * picture to its Handoff callback. startJob() queues runJob() unless one is pending, and the job
 * raises a picture's busy flag before rendering it. The flag stays up after the handoff, so that
 * picture is skipped until it is cleared, for grid tiles by releaseGridTile(). The setters may run
 * beside the job: grid state is guarded by m_gridMutex, the thumbnail count is atomic.
 */
#include "studio/engine/windowstage.h"

#include "platform/threadpriority.h"
#include "studio/engine/compositor.h"
#include "studio/engine/liveenginepool.h"

#include <algorithm>

WindowStage::WindowStage(CaptureHub *hub, Compositor &preview, std::atomic<bool> &previewBusy,
                         BusyFlags &thumbnailBusy, Handoff handoff)
    : m_hub(hub),
      m_preview(preview),
      m_previewBusy(previewBusy),
      m_thumbnailBusy(thumbnailBusy),
      m_handoff(std::move(handoff))
{
    // All the thumbnail compositors are made here, so later calls change only scenes and the
    // count, and the job can index the vector without a lock.
    for (int i = 0; i < kThumbnails; ++i) {
        auto c = std::make_unique<Compositor>(hub);
        c->useVirtualCamera = false;
        m_thumbnails.push_back(std::move(c));
    }
    m_pool.setMaxThreadCount(1);
}

WindowStage::~WindowStage()
{
    // The job captures this, so it must end before any member goes.
    waitForJobs();
}

void WindowStage::waitForJobs()
{
    waitForPoolJobs(m_pool, kPoolWaitLimitMs,
                    tr("The window pictures were not finished within %1 s of the stop; still waiting."));
}

void WindowStage::setThumbnailScenes(const QList<Scene> &scenes)
{
    const int n = std::min<int>(scenes.size(), kThumbnails);
    for (int i = 0; i < n; ++i)
        m_thumbnails[i]->setScene(scenes[i]);
    // Stored after the scenes are set, so a job that sees a larger count finds them in place.
    m_thumbnailCount = n;
}

void WindowStage::setCompositorTables(std::shared_ptr<const CompositorTables> tables)
{
    std::lock_guard lock(m_gridMutex);
    m_tables = std::move(tables);
    for (auto &c : m_thumbnails)
        c->setTables(m_tables);
    for (auto &tile : m_gridTiles)
        tile->compositor->setTables(m_tables);
}

void WindowStage::setGridScenes(const QList<Scene> &scenes)
{
    std::lock_guard lock(m_gridMutex);
    // Shrinks from the end, so remaining tiles keep their compositor and busy flag. The job
    // renders under the same lock, so this can wait for up to four tiles.
    while (int(m_gridTiles.size()) > scenes.size())
        m_gridTiles.pop_back();
    while (int(m_gridTiles.size()) < scenes.size()) {
        auto tile = std::make_unique<GridTile>();
        tile->compositor = std::make_unique<Compositor>(m_hub);
        tile->compositor->setTables(m_tables);
        m_gridTiles.push_back(std::move(tile));
    }
    for (int i = 0; i < scenes.size(); ++i)
        m_gridTiles[i]->compositor->setScene(scenes[i]);
}

void WindowStage::releaseGridTile(int index)
{
    std::lock_guard lock(m_gridMutex);
    // The grid may have shrunk since the picture was handed over, so a stale index is ignored.
    if (index >= 0 && index < int(m_gridTiles.size()))
        m_gridTiles[index]->busy = false;
}

void WindowStage::setGridSize(const QSize &size)
{
    // Each side is clamped alone, so the shape can change: 2000x100 becomes 1280x100.
    const QSize clamped(std::clamp(size.width(), 64, 1280), std::clamp(size.height(), 36, 720));
    std::lock_guard lock(m_gridMutex);
    m_gridSize = clamped;
}

QSize WindowStage::gridSize() const
{
    std::lock_guard lock(m_gridMutex);
    return m_gridSize;
}

void WindowStage::startJob(qint64 nowMs)
{
    // A tick that finds the flag up is dropped, not queued.
    if (!m_jobBusy.exchange(true))
        m_pool.start([this, nowMs] { runJob(nowMs); });
}

void WindowStage::runJob(qint64 nowMs)
{
    // The job's thread was started by the raised frame thread and would
    // share its priority, ahead of the encoders; at the program's instead, so
    // on a full machine these pictures (each skipped while its window still
    // holds the last) come later rather than an output losing one.
    static thread_local const bool niced = platform::setCurrentThreadNiceFromProgram(kJobNiceSteps);
    Q_UNUSED(niced);
    if (!m_previewBusy.exchange(true))
        m_handoff.preview(m_preview.render(kPreviewSize, nowMs));
    const int n = m_thumbnailCount.load();
    // Two per job in turn, so eight thumbnails take four jobs; with n at 0 the modulo is not
    // reached.
    for (int k = 0; k < std::min(n, 2); ++k) {
        // Wraps a cursor left over from a larger count: 6 with n = 4 gives 2.
        const int index = m_thumbnailCursor % n;
        m_thumbnailCursor = (m_thumbnailCursor + 1) % n;
        if (!m_thumbnailBusy[index].exchange(true))
            m_handoff.thumbnail(index, m_thumbnails[index]->render(kThumbnailSize, nowMs));
    }
    QList<std::pair<int, QImage>> tiles; // handed over after the lock is released
    {
        std::lock_guard lock(m_gridMutex);
        const quint64 m = m_gridTiles.size();
        for (quint64 k = 0; k < std::min<quint64>(m, 4); ++k) {
            const int index = int(m_gridCursor % m);
            ++m_gridCursor;
            GridTile &tile = *m_gridTiles[index];
            if (!tile.busy.exchange(true))
                tiles.append({index, tile.compositor->render(m_gridSize, nowMs)});
        }
    }
    // releaseGridTile() takes m_gridMutex, so a callback calling it directly would deadlock if the
    // lock were still held.
    for (const auto &[index, picture] : tiles)
        m_handoff.grid(index, picture);
    // Cleared last, as the cursors are plain integers that rely on jobs not overlapping.
    m_jobBusy = false;
}

#include "editor/render/backgroundrender.h"

#include "editor/render/framecache.h"
#include "editor/render/placement.h"
#include "editor/render/player.h"
#include "editor/render/renderer.h"
#include "platform/threadpriority.h"

#include <memory>

namespace editor {

void lowerThreadPriority()
{
    // The nice value of the thread itself is what gives way to the player
    // and the interface.
    platform::setCurrentThreadNice(10);
}

BackgroundRenderer::BackgroundRenderer(std::shared_ptr<const EditorContext> context, QObject *parent)
    : QObject(parent)
    , m_context(context ? std::move(context) : EditorContext::empty())
{
    m_worker = std::thread([this] { workerLoop(); });
}

BackgroundRenderer::~BackgroundRenderer()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    m_project.reset();
}

void BackgroundRenderer::changed(bool quiet)
{
    ++m_generation;
    if (quiet)
        m_lastChange = std::chrono::steady_clock::now();
}

void BackgroundRenderer::setProject(const Project &project, const QString &mediaFolder)
{
    {
        std::lock_guard lock(m_lock);
        m_project = project;
        m_folder = mediaFolder;
        ++m_projectGeneration;
        changed(true);
    }
    m_wake.notify_all();
}

void BackgroundRenderer::setPosition(qint64 frame)
{
    {
        std::lock_guard lock(m_lock);
        // The player reports its position again on every seek and project
        // change; the same frame must not restart the quiet time or a run.
        if (frame == m_playhead)
            return;
        m_playhead = frame;
        changed(true);
    }
    m_wake.notify_all();
}

void BackgroundRenderer::setPlaying(bool playing)
{
    {
        std::lock_guard lock(m_lock);
        m_playing = playing;
        changed(true);
    }
    m_wake.notify_all();
}

void BackgroundRenderer::setTarget(QSize pictureSize, bool useProxies)
{
    {
        std::lock_guard lock(m_lock);
        m_target = pictureSize;
        m_useProxies = useProxies;
        changed(false);
    }
    m_wake.notify_all();
}

QSize BackgroundRenderer::target() const
{
    std::lock_guard lock(m_lock);
    return m_target;
}

void BackgroundRenderer::report(qint64 ready, bool working)
{
    QMetaObject::invokeMethod(this, [this, ready, working] { emit progress(ready, working); }, Qt::QueuedConnection);
}

void BackgroundRenderer::workerLoop()
{
    lowerThreadPriority();
    std::unique_ptr<Renderer> renderer;
    qint64 rendererGeneration = -1;
    FrameSignature signature;
    qint64 signatureGeneration = -1;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait_for(lock, std::chrono::milliseconds(kWaitMs));
        if (m_stop)
            return;
        const PerformanceSettings settings = m_context->performance().settings();
        const bool quiet = std::chrono::steady_clock::now() - m_lastChange >= std::chrono::milliseconds(kQuietMs);
        // Without caches nothing drawn ahead would be kept.
        FrameCaches *caches = m_context->frameCaches();
        if (!caches || !m_project || m_playing || !settings.backgroundRender || !quiet || m_done == m_generation) {
            if (m_working.exchange(false))
                report(m_readyAhead, false);
            continue;
        }
        const Project project = *m_project;
        const QString folder = m_folder;
        const qint64 g = m_generation;
        const qint64 pg = m_projectGeneration;
        const qint64 h = m_playhead;
        const QSize size = renderSize(m_target, project.size, settings.playbackScale);
        const bool proxies = m_useProxies;
        lock.unlock();

        if (pg != signatureGeneration) {
            frameSignature(signature, project, folder, *m_context);
            signatureGeneration = pg;
        }
        if (!renderer || rendererGeneration != pg) {
            if (!renderer)
                renderer = std::make_unique<Renderer>(size, m_context);
            renderer->setMediaFolder(folder);
            renderer->setProject(project);
            rendererGeneration = pg;
        }
        renderer->size = size;
        renderer->setUseProxies(proxies);
        const qint64 end = project.endFrame();
        const int fps = std::max(1, int(project.fps));
        qint64 n = (qint64(m_context->performance().memoryCacheLimitMb()) * 1048576 / 2) / std::max<qint64>(1, qint64(size.width()) * size.height() * 4);
        n = std::min<qint64>(n, 10 * qint64(fps));
        const qint64 last = std::min(h + n, end);
        m_working = true;
        bool finished = true;
        for (qint64 i = 1; h + i - 1 < last; ++i) {
            const qint64 f = h + i - 1;
            {
                std::lock_guard guard(m_lock);
                if (m_stop || m_playing || m_generation != g) {
                    finished = false;
                    break;
                }
            }
            const QByteArray key = frameKey(signature, f, size, proxies);
            if (!caches->memory.contains(key)) {
                cachedFrame(*renderer, signature, f, proxies, fps, settings.diskCache, true);
                ++m_rendered;
            }
            // As the player does: only the files read near the frame stay
            // open, each decoder with its threads, not every file a
            // session's runs ahead have read.
            renderer->releaseClipsAway(f, Player::kKeepBehindSeconds * fps, Player::kPrepareAheadFrames + 1);
            m_readyAhead = i;
            if (i % 10 == 0)
                report(i, true);
        }
        lock.lock();
        if (finished && m_generation == g)
            m_done = g;
        m_working = false;
        report(m_readyAhead, false);
    }
}

} // namespace editor

// One programme picture: Program, the transition, the video layout, the
// replay, squeeze-back and overlays, the intro and fade to black.
#include "studio/engine/liveengine.h"

#include "common/bands.h"
#include "studio/engine/liveenginepool.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

// Mixes a and b into destination, weight counting 256ths of b; a null b stands for black. With
// weight 64 and no b, a channel of 200 becomes 200 * 192 >> 8 = 150. Alpha is not mixed: each
// pixel comes out opaque. Both pictures must hold 32-bit pixels and be at least as large as
// destination.
void blendFrames(QImage &destination, const QImage &a, const QImage *b, int weight)
{
    const quint32 w = quint32(std::clamp(weight, 0, 256));
    const quint32 v = 256 - w;
    const int width = destination.width();
    bands::run(destination.height(), 0, [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            auto *out = reinterpret_cast<quint32 *>(destination.scanLine(y));
            const auto *pa = reinterpret_cast<const quint32 *>(a.constScanLine(y));
            const auto *pb = b ? reinterpret_cast<const quint32 *>(b->constScanLine(y)) : nullptr;
            for (int x = 0; x < width; ++x) {
                const quint32 A = pa[x];
                const quint32 B = pb ? pb[x] : 0;
                // Red and blue are mixed in one multiplication. The weights add up to 256, so a
                // channel reaches at most 255 * 256 and stays within its own 16 bits; weights with
                // a larger sum would spill blue into red.
                const quint32 rb = (((A & 0xff00ffu) * v + (B & 0xff00ffu) * w) >> 8) & 0xff00ffu;
                const quint32 g = (((A & 0x00ff00u) * v + (B & 0x00ff00u) * w) >> 8) & 0x00ff00u;
                out[x] = 0xff000000u | rb | g;
            }
        }
    });
}

QThreadPool &incomingScenePool()
{
    // The pool is never deleted, so no static destructor joins its thread at exit. The negative
    // expiry keeps that thread alive between ticks.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

QFuture<QImage> runOnPool(QThreadPool &pool, std::function<QImage()> work)
{
    // QPromise can only be moved; the shared pointer keeps the job copyable and the promise alive
    // until the work has run. It is started before the job is queued, so the caller gets a future
    // that is already running.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    pool.start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

namespace {

// Copying a frame is bound by memory: beyond this many threads it only takes
// processor time from the rest of the studio.
constexpr int kCopyBands = 4;

// The picture under what is drawn next, as drawing it in the Source mode puts
// it down; a picture of the canvas's size and format is copied row by row in
// bands (a whole frame is more than one thread copies in a tick's share).
void putUnder(QImage &canvas, const QImage &picture)
{
    if (picture.size() != canvas.size() || picture.format() != canvas.format() || canvas.depth() != 32) {
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture);
        return;
    }
    // bits() detaches a shared canvas once, here, before the bands start; they then write through
    // the raw pointer to separate rows.
    uchar *const out = canvas.bits();
    const qsizetype stride = canvas.bytesPerLine();
    const size_t row = size_t(canvas.width()) * 4;
    bands::run(canvas.height(), std::min(kCopyBands, bands::idealBandCount()), [&](int first, int end) {
        for (int y = first; y < end; ++y)
            std::memcpy(out + y * stride, picture.constScanLine(y), row);
    });
}

int nearest(double x)
{
    return int(std::lround(x));
}

int even(int x)
{
    return x & ~1;
}

} // namespace

// Builds the picture from the bottom up: scene, transition, layout, replay, squeeze and overlays,
// intro, fade. Each step takes result and leaves its own picture there, so the order of the blocks
// is the stacking order. feedOutputs comes back here for other frame sizes within the same tick.
QImage LiveEngine::compose(const QSize &size, qint64 nowMs, const std::optional<ActiveTransition> &transition,
                           double position, bool withOverlays)
{
    const bool layout = layoutActive();
    QSize sceneSize = size;
    // Above 1080 lines, a layout's scenes are drawn at half height but not below 1080: 3840x2160
    // gives 1920x1080, and 2560x1440 also gives 1920x1080. A lane that is whole needs the full
    // size, which drawSize restores.
    if (layout && size.height() > 1080) {
        const int h = even(std::max(1080, size.height() / 2));
        sceneSize = QSize(even(size.width() * h / size.height()), h);
    }
    const QSize drawSize = (layout && !m_layout.laneIsWhole()) ? sceneSize : size;

    const std::shared_ptr<const EngineHooks> services = hooks();
    QFuture<QImage> incomingJob;
    const bool needIncoming = transition && TransitionStage::needsIncoming(*transition, position);
    // The incoming scene renders on the pool while this thread renders Program, each with its own
    // compositor. The job holds its own reference to the hooks, and it is waited for below before
    // its picture is used.
    if (needIncoming)
        incomingJob = runOnPool(incomingScenePool(), [this, drawSize, nowMs, services] {
            markAirThread(*services);
            return incomingCompositor.render(drawSize, nowMs);
        });
    QImage result = programCompositor.render(drawSize, nowMs);
    QImage incoming;
    if (needIncoming) {
        incomingJob.waitForFinished();
        incoming = incomingJob.result();
    }

    if (transition) {
        QImage &canvas = programCompositor.scenePicture(drawSize);
        TransitionStage::draw(canvas, drawSize, result, incoming, *transition, position, m_hub);
        result = canvas;
    }

    if (layout)
        result = composeVideoLayout(size, sceneSize, nowMs, result);

    // Stored before the replay, overlays, intro and fade go on, so none of them is recorded into
    // later replays. Compositions of other sizes for the outputs are left out.
    if (size == canvas())
        m_replay.storeProgram(result, nowMs, m_hub);

    if (m_replay.showsOverlay())
        result = m_replay.overlay(result, size, programCompositor.scenePicture(size), *services);

    if (withOverlays) {
        QRectF squeeze;
        // The squeeze counts only when it takes more than half a pixel off the width: at 1920, the
        // area must be narrower than 1919.5. The rest of the canvas turns black.
        if (overlayCompositor.squeezeArea(size, nowMs, squeeze) && squeeze.width() < size.width() - 0.5) {
            QImage &canvas = programCompositor.scenePicture(size);
            QPainter p(&canvas);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(canvas.rect(), Qt::black);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(squeeze, result);
            // Ending the painter first matters: assigning a QImage that is still being painted on
            // makes a deep copy instead of sharing its pixels.
            p.end();
            result = canvas;
        }
        if (overlayCompositor.layerCount() > 0) {
            QImage &canvas = programCompositor.scenePicture(size);
            putUnder(canvas, result);
            QPainter p(&canvas);
            overlayCompositor.drawOverlays(p, size, nowMs);
            p.end();
            result = canvas;
        }
    }

    // This and the fade stand outside the withOverlays test, so a composition without overlays
    // shows them too.
    if (m_intro.onAir()) {
        QImage &canvas = programCompositor.scenePicture(size);
        putUnder(canvas, result);
        QPainter p(&canvas);
        m_intro.paint(p, QRectF(canvas.rect()), *services);
        p.end();
        result = canvas;
    }

    // Last, so that it darkens everything including the intro. A level of 0.5 gives weight 128,
    // and level 1 gives 256, which is full black.
    if (m_fadeLevel > 0) {
        QImage &canvas = programCompositor.scenePicture(size);
        blendFrames(canvas, result, nullptr, nearest(m_fadeLevel * 256));
        result = canvas;
    }
    return result;
}

QImage LiveEngine::composeVideoLayout(const QSize &size, const QSize &sceneSize, qint64 nowMs, const QImage &program)
{
    return m_layout.compose(size, sceneSize, nowMs, program, programCompositor);
}

QImage LiveEngine::replayOverlay(const QImage &live, const QSize &size)
{
    // The temporary pointer returned by hooks() lives until the call ends, which keeps the hooks
    // valid while the overlay is drawn.
    return m_replay.overlay(live, size, programCompositor.scenePicture(size), *hooks());
}

void LiveEngine::feedOutputs(const QImage &program, qint64 nowMs, qint64 timestampMs,
                             const std::optional<ActiveTransition> &transition, double position)
{
    // The outputs compose other frame sizes of this very tick.
    struct TickComposer final : OutputStage::Composer
    {
        // Holds references to the engine and the caller's transition, so it must not outlive
        // feedOutputs; feed() uses it only during the call.
        LiveEngine &engine;
        qint64 nowMs;
        const std::optional<ActiveTransition> &transition;
        double position;

        TickComposer(LiveEngine &e, qint64 now, const std::optional<ActiveTransition> &t, double p)
            : engine(e), nowMs(now), transition(t), position(p)
        {
        }
        QImage compose(const QSize &size, bool withOverlays) override
        {
            // The same time, transition and position go in again, so each frame size shows the
            // same moment as Program.
            return engine.compose(size, nowMs, transition, position, withOverlays);
        }
    };
    TickComposer composer(*this, nowMs, transition, position);
    m_outputs.feed(program, nowMs, timestampMs, m_rate.drawRate(), composer);
}

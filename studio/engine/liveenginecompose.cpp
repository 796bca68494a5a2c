// One programme picture: Program, the transition, the video layout, the
// replay, squeeze-back and overlays, the intro and fade to black.
#include "studio/engine/liveengine.h"

#include "common/bands.h"
#include "studio/engine/builtinstingers.h"
#include "studio/engine/liveenginepool.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/sources/capturehub.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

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
                const quint32 rb = (((A & 0xff00ffu) * v + (B & 0xff00ffu) * w) >> 8) & 0xff00ffu;
                const quint32 g = (((A & 0x00ff00u) * v + (B & 0x00ff00u) * w) >> 8) & 0x00ff00u;
                out[x] = 0xff000000u | rb | g;
            }
        }
    });
}

QThreadPool &incomingScenePool()
{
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

int nearest(double x)
{
    return int(std::lround(x));
}

int even(int x)
{
    return x & ~1;
}

} // namespace

bool LiveEngine::laneIsWhole() const
{
    return m_currentShape.videos[0].isWholeCanvas();
}

QImage LiveEngine::compose(const QSize &size, qint64 nowMs, const std::optional<ActiveTransition> &transition,
                           double position, bool withOverlays)
{
    const bool layout = layoutActive();
    QSize sceneSize = size;
    if (layout && size.height() > 1080) {
        const int h = even(std::max(1080, size.height() / 2));
        sceneSize = QSize(even(size.width() * h / size.height()), h);
    }
    const QSize drawSize = (layout && !laneIsWhole()) ? sceneSize : size;

    QFuture<QImage> incomingJob;
    const bool needIncoming = transition && (transition->kind != ActiveTransition::Stinger || position >= 0.5);
    if (needIncoming)
        incomingJob = runOnPool(incomingScenePool(), [this, drawSize, nowMs] {
            markAirThread();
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
        switch (transition->kind) {
        case ActiveTransition::Stinger: {
            QPainter p(&canvas);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, position < 0.5 ? result : incoming);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            if (transition->style.startsWith(QLatin1String("builtin:"))) {
                const int number = transition->style.section(QLatin1Char(':'), -1).toInt();
                paintStinger(p, drawSize, number, position);
            } else if (m_hub) {
                const QImage stinger = m_hub->sourcePicture(transition->style);
                if (!stinger.isNull())
                    p.drawImage(QRect(QPoint(0, 0), drawSize), stinger);
            }
            break;
        }
        case ActiveTransition::Push: {
            const int x = nearest(drawSize.width() * position);
            QPainter p(&canvas);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(-x, 0, result);
            p.drawImage(drawSize.width() - x, 0, incoming);
            break;
        }
        case ActiveTransition::Style:
            TransitionLibrary::renderTransition(transition->value, canvas, result, incoming, position);
            break;
        default:
            blendFrames(canvas, result, incoming.size() == drawSize ? &incoming : nullptr, nearest(position * 256));
            break;
        }
        result = canvas;
    }

    if (layout)
        result = composeVideoLayout(size, sceneSize, nowMs, result);

    if (size == canvas() && nowMs != m_lastStoredMs) {
        m_lastStoredMs = nowMs;
        m_programStore->add(result, nowMs);
    }

    if (m_currentClip && m_replayMix > 0)
        result = replayOverlay(result, size);

    if (withOverlays) {
        QRectF squeeze;
        if (overlayCompositor.squeezeArea(size, nowMs, squeeze) && squeeze.width() < size.width() - 0.5) {
            QImage &canvas = programCompositor.scenePicture(size);
            QPainter p(&canvas);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(canvas.rect(), Qt::black);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.drawImage(squeeze, result);
            p.end();
            result = canvas;
        }
        if (overlayCompositor.layerCount() > 0) {
            QImage &canvas = programCompositor.scenePicture(size);
            QPainter p(&canvas);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, result);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            overlayCompositor.drawOverlays(p, size, nowMs);
            p.end();
            result = canvas;
        }
    }

    if (m_currentIntro) {
        QImage &canvas = programCompositor.scenePicture(size);
        QPainter p(&canvas);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, result);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const auto hooks = engineHooks();
        if (hooks->paintIntro)
            hooks->paintIntro(p, QRectF(canvas.rect()), *m_currentIntro, m_introPositionMs, m_introPicture, false);
        p.end();
        result = canvas;
    }

    if (m_fadeLevel > 0) {
        QImage &canvas = programCompositor.scenePicture(size);
        blendFrames(canvas, result, nullptr, nearest(m_fadeLevel * 256));
        result = canvas;
    }
    return result;
}

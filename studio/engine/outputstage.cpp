// The engine's outputs: Program outputs cut from shared compositions, and
// jobs for Preview outputs and outputs with a scene of their own.
#include "studio/engine/outputstage.h"

#include "studio/engine/compositor.h"
#include "studio/engine/liveenginepool.h"
#include "studio/engine/streamencoder.h"
#include "studio/sources/capturehub.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>

#include <algorithm>

namespace {

std::atomic<int> &outputSerial()
{
    static std::atomic<int> serial{0};
    return serial;
}

// Reached only through encoderSerial, which holds isoTimingMutex around each access.
QHash<StreamEncoder *, int> &encoderSerials()
{
    static QHash<StreamEncoder *, int> serials;
    return serials;
}

std::mutex &isoTimingMutex()
{
    static std::mutex m;
    return m;
}

// A number per encoder for the timing lines, fresh for each new output entry
// so that an encoder address reused later never shares lines with an old one.
int encoderSerial(StreamEncoder *encoder, bool fresh)
{
    std::lock_guard lock(isoTimingMutex());
    if (fresh || !encoderSerials().contains(encoder))
        encoderSerials()[encoder] = ++outputSerial();
    return encoderSerials().value(encoder);
}

} // namespace

OutputStage::OutputStage(CaptureHub *hub, StreamEncoder *mainEncoder) : m_hub(hub), m_mainEncoder(mainEncoder)
{
    // Half the processor's threads, within 2 to 8: 12 give 6, and 32 give 8.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 2, 8));
}

OutputStage::~OutputStage()
{
    // Jobs use this object, its hub and raw encoder pointers, so they must end before the members
    // go.
    waitForJobs();
}

void OutputStage::waitForJobs()
{
    waitForPoolJobs(m_pool, kPoolWaitLimitMs,
                    tr("The output pictures were not finished within %1 s; still waiting."));
}

void OutputStage::setCompositorTables(std::shared_ptr<const CompositorTables> tables)
{
    // Storing the tables and handing them to the present outputs happen under one lock, so an
    // output added by setOutputs at the same time gets either these tables at once or this update.
    std::lock_guard lock(m_mutex);
    m_tables = std::move(tables);
    for (Entry &e : m_outputs)
        e.compositor->setTables(m_tables);
}

// Replaces the list, matching old and new outputs by encoder. A match keeps its compositor and
// busy flag, so a job still running for it stays accounted for.
void OutputStage::setOutputs(const QList<OutputConfig> &outputs)
{
    QList<Entry> released;
    {
        std::lock_guard lock(m_mutex);
        QList<Entry> next;
        for (const OutputConfig &config : outputs) {
            auto kept = std::find_if(m_outputs.begin(), m_outputs.end(),
                                     [&](const Entry &e) { return e.config.encoder == config.encoder; });
            if (kept != m_outputs.end()) {
                next.append(*kept);
                // Taking the match out leaves only dropped outputs in m_outputs at the end, and
                // lets an old entry be matched just once, even if an encoder is listed twice.
                m_outputs.erase(kept);
                continue;
            }
            Entry e;
            e.config = config;
            e.compositor = std::make_shared<Compositor>(m_hub);
            e.compositor->setTables(m_tables);
            e.compositor->setScene(config.scene);
            e.busy = std::make_shared<std::atomic<bool>>(false);
            encoderSerial(config.encoder, true);
            next.append(e);
        }
        released = std::move(m_outputs);
        m_outputs = std::move(next);
    }
    // Waiting happens outside the lock, so feed() is not held up by it. Once this returns, no job
    // of a dropped output can still push to its encoder, since feed() starts jobs only from the
    // new list.
    released.clear();
    waitForJobs();
}

void OutputStage::setPreviewScene(const Scene &scene)
{
    std::lock_guard lock(m_mutex);
    for (Entry &e : m_outputs)
        if (e.config.kind == OutputConfig::Preview) {
            e.config.scene = scene;
            e.compositor->setScene(scene);
        }
}

void OutputStage::refreshScenes(const QList<Scene> &scenes)
{
    std::lock_guard lock(m_mutex);
    for (Entry &e : m_outputs) {
        if (e.config.kind != OutputConfig::OwnScene)
            continue;
        // Scenes are matched by id and the first match wins; an output whose scene is not in the
        // list keeps the one it has.
        for (const Scene &s : scenes)
            if (s.id == e.config.scene.id) {
                e.config.scene = s;
                e.compositor->setScene(s);
                break;
            }
    }
}

// Holds the lock throughout, compositions included, so the list cannot change within a tick;
// setters called meanwhile wait for it.
void OutputStage::feed(const QImage &program, qint64 nowMs, qint64 timestampMs, int rate, Composer &composer)
{
    std::lock_guard lock(m_mutex);
    const bool mainIsOutput = std::any_of(m_outputs.begin(), m_outputs.end(),
                                          [this](const Entry &e) { return e.config.encoder == m_mainEncoder; });
    // When the main encoder is also in the list, the loop below feeds it, and pushing here as well
    // would give it two pictures for one timestamp.
    if (!mainIsOutput && m_mainEncoder)
        m_mainEncoder->pushFrame(program, timestampMs, rate, decodedFrame(program));

    // Compositions are cached by frame size, width in the upper 32 bits of the key and height in
    // the lower. The programme is entered first, so outputs of its size cost no new composition,
    // and two 1080x1920 outputs share one 3412x1920 frame. Clean pictures have their own cache
    // because the same size looks different without overlays.
    QHash<quint64, QImage> withOverlays{{(quint64(program.width()) << 32) | quint64(program.height()), program}};
    QHash<quint64, QImage> clean;
    for (const Entry &e : m_outputs) {
        const OutputConfig &c = e.config;
        if (c.kind == OutputConfig::Preview || c.kind == OutputConfig::OwnScene) {
            // exchange() sets the flag and tells whether it was already set. If the previous job
            // has not finished, this tick is reported to the encoder as missed instead of queued,
            // so an output has at most one job and slow drawing builds no backlog.
            if (!e.busy->exchange(true))
                startJob(e, nowMs, timestampMs, rate);
            else if (c.encoder)
                c.encoder->missPicture(timestampMs, rate);
            continue;
        }
        const QSize frameSize = outputFrameSize(c.size);
        const quint64 key = (quint64(frameSize.width()) << 32) | quint64(frameSize.height());
        QHash<quint64, QImage> &cache = c.lookClean ? clean : withOverlays;
        auto it = cache.find(key);
        if (it == cache.end())
            it = cache.insert(key, composer.compose(frameSize, !c.lookClean));
        const QImage &frame = *it;
        const QImage picture = outputPicture(c, frame, *e.compositor, nowMs);
        if (c.encoder)
            c.encoder->pushFrame(picture, timestampMs, rate, decodedFrame(picture));
    }
}

void OutputStage::miss(double fromMs, double periodMs, qint64 count, int rate)
{
    std::lock_guard lock(m_mutex);
    // Each encoder is collected once, so a main encoder that is also an output does not count the
    // same gap twice.
    QList<StreamEncoder *> encoders;
    if (m_mainEncoder)
        encoders.append(m_mainEncoder);
    for (const Entry &e : m_outputs)
        if (e.config.encoder && !encoders.contains(e.config.encoder))
            encoders.append(e.config.encoder);
    for (StreamEncoder *encoder : std::as_const(encoders))
        for (qint64 i = 0; i < count; ++i)
            encoder->missPicture(qint64(fromMs + double(i) * periodMs), rate);
}

void OutputStage::startJob(const Entry &entry, qint64 nowMs, qint64 timestampMs, int rate)
{
    // The job takes copies instead of the entry, which may leave the list while the job runs. The
    // shared pointers keep the compositor and flag alive; the encoder is a plain pointer, covered
    // by the wait in setOutputs.
    std::shared_ptr<Compositor> compositor = entry.compositor;
    std::shared_ptr<std::atomic<bool>> busy = entry.busy;
    StreamEncoder *encoder = entry.config.encoder;
    const QSize size = entry.config.size;
    m_pool.start([this, compositor, busy, encoder, size, nowMs, timestampMs, rate] {
        QThread::currentThread()->setPriority(QThread::LowPriority);
        // Read once, by the first job; while it is empty, no timing is written.
        static const QString timing = qEnvironmentVariable("JORV_ISO_TIMING");
        QElapsedTimer watch;
        watch.start();
        const QImage picture = compositor->render(size, nowMs);
        // Taken before the push, so the time covers drawing alone.
        const qint64 us = watch.nsecsElapsed() / 1000;
        if (encoder)
            encoder->pushFrame(picture, timestampMs, rate, decodedFrame(picture));
        if (!timing.isEmpty()) {
            // encoderSerial locks isoTimingMutex itself, so it must be called before the lock
            // below; the other way round would deadlock.
            const int id = encoderSerial(encoder, false);
            std::lock_guard lock(isoTimingMutex());
            QFile file(timing);
            if (file.open(QIODevice::Append | QIODevice::Text))
                file.write(QStringLiteral("draw %1 %2\n").arg(id).arg(us).toUtf8());
        }
        *busy = false;
    });
}

av::SharedFrame OutputStage::decodedFrame(const QImage &picture) const
{
    return m_hub ? m_hub->decodedFrame(picture) : av::SharedFrame();
}

QImage OutputStage::outputPicture(const OutputConfig &c, const QImage &frame, Compositor &ownGraphics, qint64 nowMs)
{
    const bool graphics = ownGraphics.layerCount() > 0;
    if (c.hasDefaultLook() && !graphics) {
        // A portrait output takes the middle of its landscape frame at full height: for 1080x1920
        // out of 3412x1920 the cut starts at x = (3412 - 1080) / 2 = 1166. A landscape output gets
        // the frame itself, with no pixels copied.
        if (c.size.height() > c.size.width())
            return frame.copy((frame.width() - c.size.width()) / 2, 0, c.size.width(), c.size.height());
        return frame;
    }
    // The new image starts with undefined pixels; drawing the frame over its whole area in Source
    // mode replaces them. SourceOver then lets the graphics blend, drawn at the output's own size
    // and so unaffected by the zoom.
    QImage picture(c.size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    // At zoom 100 the source area is as large as the output, so nothing is scaled and smoothing is
    // left off.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, c.lookZoom > 100);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(c.size)), frame, outputSourceRect(c, frame.size()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (graphics)
        ownGraphics.drawOverlays(painter, c.size, nowMs);
    return picture;
}

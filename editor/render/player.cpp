#include "editor/render/player.h"

#include "common/sounddevice.h"
#include "editor/render/placement.h"

#include "editor/model/document.h"
#include "editor/render/batchline.h"
#include "editor/render/framecache.h"
#include "editor/render/playerloudness.h"
#include "editor/render/renderer.h"
#include "editor/render/soundmix.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMediaDevices>

#include <algorithm>
#include <chrono>

namespace editor {

namespace {

// Per drawn frame while playing: how long it took and where the playhead was
// ("jorv.editor.player.timing.debug=true" in QT_LOGGING_RULES shows it).
Q_LOGGING_CATEGORY(lcPlayerTiming, "jorv.editor.player.timing", QtWarningMsg)

// Whether the frame of the key is drawn already and waits in memory.
bool inMemory(const Renderer &renderer, const QByteArray &key)
{
    FrameCaches *caches = renderer.context()->frameCaches();
    return caches && caches->memory.contains(key);
}

// The picture memory holds of the frame nearest `frame`, up to
// Player::kNearbyCachedFrames away and showing the same clips (no clip
// begins or ends between them); null when none.
QImage nearbyCachedFrame(const Renderer &renderer, const FrameSignature &signature, qint64 frame, qint64 end,
                         bool proxies)
{
    FrameCaches *caches = renderer.context()->frameCaches();
    if (!caches || renderer.hasCameraOverride() || cameraOverrideActive())
        return {};
    qint64 lo = std::max<qint64>(frame - Player::kNearbyCachedFrames, 0);
    qint64 hi = std::min<qint64>(frame + Player::kNearbyCachedFrames, end - 1);
    for (const Clip &c : renderer.currentProject().clips) {
        for (const qint64 cut : {qint64(c.start), qint64(c.start + c.length)}) {
            if (cut <= frame)
                lo = std::max(lo, cut);
            else
                hi = std::min(hi, cut - 1);
        }
    }
    QImage picture;
    for (qint64 d = 0; d <= Player::kNearbyCachedFrames; ++d) {
        for (const qint64 f : {frame - d, frame + d}) {
            if (f < lo || f > hi)
                continue;
            const QByteArray key = frameKey(signature, f, renderer.size, proxies);
            if (caches->memory.contains(key) && caches->memory.get(key, &picture))
                return picture;
        }
    }
    return {};
}

} // namespace

QSize renderSize(QSize limit, QSize frameSize, int scale)
{
    QSize s = frameSize.isValid() && !frameSize.isEmpty() ? frameSize : QSize(2, 2);
    if (limit.isValid() && !limit.isEmpty())
        s = s.scaled(limit.boundedTo(s), Qt::KeepAspectRatio);
    if (scale > 1)
        s /= scale;
    return QSize(std::max(2, s.width() & ~1), std::max(2, s.height() & ~1));
}

Player::Player(QSize pictureSize, std::shared_ptr<const EditorContext> context, QObject *parent)
    : QObject(parent)
    , m_context(context ? std::move(context) : EditorContext::empty())
    , m_pictureSize(pictureSize)
    , m_soundOut(new SoundOut(this))
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(4);
    connect(&m_timer, &QTimer::timeout, this, &Player::tick);
    m_worker = std::thread([this] { workerLoop(); });
}

Player::~Player()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        ++m_generation; // ends a drawing under way
    }
    m_wake.notify_all();
    m_worker.join();
    stopSink();
    // The sink goes from the event loop with the device it reads.
    if (m_sink)
        m_soundOut->setParent(m_sink);
    releaseSoundDevice(m_sink);
    if (m_cameraOverride)
        editor::setCameraOverride(nullptr);
    m_frames.clear();
}

void Player::setProject(const Project &project, const QString &mediaFolder)
{
    const int fps = std::max(1, int(project.fps));
    // The run's clock and its sound position are counted in frames of its
    // rate: only a new rate, or another sequence (whose sound must not play
    // on), needs a new run.
    const bool swap = m_playing && fps == m_fps && project.sequenceId == m_sequenceId;
    m_length = project.endFrame();
    m_fps = fps;
    m_sequenceId = project.sequenceId;
    {
        std::lock_guard lock(m_mutex);
        m_pendingProject = Pending {project, mediaFolder};
        ++m_revision;
    }
    if (swap) {
        // A project that ends before the playhead stops the run at the next tick.
        m_wake.notify_all();
        return;
    }
    seek(m_playing ? m_position : std::min(m_position, m_length));
}

qint64 Player::firstStaleLocked() const
{
    for (const Ahead &a : m_frames) {
        if (a.revision != m_revision)
            return a.frame;
    }
    return -1;
}

qint64 Player::nextToDrawLocked()
{
    // New frames first: drawing an old one again while the lead is short
    // would make the next one late. A frame the owner took is never drawn again.
    if (m_frames.size() < size_t(kAheadFrames)) {
        const qint64 next = std::max({m_renderNext, m_playhead.load(), m_lastTaken + 1});
        m_renderNext = next + 1;
        return next;
    }
    return firstStaleLocked();
}

void Player::startRun()
{
    if (m_position >= m_length - 1)
        m_position = 0;
    stopSink();
    m_soundOut->clear();
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_workerPlaying = true;
        m_singleFrame = -1;
        m_renderNext = m_position;
        m_samplePosition = m_position * (kSoundRate / m_fps);
        m_frames.clear();
        m_playhead = m_position;
        m_lastTaken = m_position - 1;
    }
    m_wake.notify_all();
    makeSink();
    m_playStart = m_position;
    m_lastShown = -1;
    m_shown = 0;
    m_dropped = 0;
    m_clockStarted = false;
    m_runClock.restart();
    m_timer.start();
    if (!m_playing) {
        m_playing = true;
        emit playingChanged(true);
    }
}

void Player::play()
{
    if (m_length <= 0)
        return;
    startRun();
}

void Player::stop()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_timer.stop();
    stopSink();
    if (m_shown > 0)
        emit playbackReport(m_shown, m_dropped);
    {
        std::lock_guard lock(m_mutex);
        m_workerPlaying = false;
        m_frames.clear();
        ++m_generation;
        m_singleFrame = m_position;
    }
    m_soundOut->clear();
    m_wake.notify_all();
    m_soundOut->peakLeft = 0;
    m_soundOut->peakRight = 0;
    emit levels(0, 0);
    emit playingChanged(false);
}

void Player::seek(qint64 frame)
{
    m_position = m_length < 1 ? 0 : std::clamp<qint64>(frame, 0, m_length);
    emit positionChanged(m_position);
    if (m_playing) {
        startRun();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_singleFrame = m_position;
    }
    m_wake.notify_all();
}

void Player::setPlaybackScale(int scale)
{
    const int s = scale == 2 || scale == 4 ? scale : 1;
    if (m_playbackScale.exchange(s) != s)
        seek(m_position);
}

void Player::setUseProxies(bool on)
{
    if (m_useProxies.exchange(on) != on)
        seek(m_position);
}

void Player::setCameraOverride(const CameraPose *pose)
{
    // The same pose for every other placement in the process.
    editor::setCameraOverride(pose);
    {
        std::lock_guard lock(m_mutex);
        if (pose)
            m_cameraOverride = *pose;
        else
            m_cameraOverride.reset();
        ++m_cameraRevision;
        if (!m_workerPlaying) {
            ++m_generation;
            m_singleFrame = m_position;
        }
    }
    m_wake.notify_all();
}

bool Player::hasCameraOverride() const
{
    std::lock_guard lock(m_mutex);
    return m_cameraOverride.has_value();
}

std::vector<float> Player::recentSound(int frames)
{
    return m_soundOut->recent(frames);
}

void Player::makeSink()
{
    if (!m_sinkTried) {
        m_sinkTried = true;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (!device.isNull()) {
            QAudioFormat format;
            format.setSampleRate(kSoundRate);
            format.setChannelCount(2);
            format.setSampleFormat(QAudioFormat::Float);
            if (!device.isFormatSupported(format))
                format.setSampleFormat(QAudioFormat::Int16);
            m_soundOut->isFloat = format.sampleFormat() == QAudioFormat::Float;
            m_sink = new QAudioSink(device, format);
            m_sink->setBufferSize(format.bytesForDuration(kSinkBufferUs));
        }
    }
}

void Player::startSink()
{
    makeSink();
    m_latencyMs = 0;
    m_soundOut->framesPlayed = 0;
    m_soundOut->framesTaken = 0;
    m_soundClock.start();
    if (m_sink) {
        m_sink->start(m_soundOut);
        m_latencyMs = int(m_sink->format().durationForBytes(m_sink->bufferSize()) / 1000);
    }
    m_clockStarted = true;
}

void Player::stopSink()
{
    if (m_sink)
        m_sink->stop();
}

qint64 Player::soundBehindFrames(qint64 framesTaken, qint64 elapsedMs)
{
    const qint64 due = elapsedMs * kSoundRate / 1000;
    return due - framesTaken > qint64(kSoundSlackMs) * kSoundRate / 1000 ? due - framesTaken : 0;
}

bool Player::prerollDone(int queuedFrames, bool queuedToEnd, qint64 soundFrames, qint64 elapsedMs)
{
    const bool lead = queuedFrames >= kAheadFrames || queuedToEnd;
    return (lead && soundFrames >= kPrerollSoundFrames) || elapsedMs >= kPrerollMs;
}

// Real time: a device that starts late, stalls or pulls in large blocks, and
// a mix that falls behind, would each hold a clock read from the sound's
// position back, and every picture after with it. The sound follows the
// clock instead (SoundOut keeps its place; a sink behind it skips ahead).
qint64 Player::clockMs() const
{
    return runClockMs(m_soundClock.elapsed(), m_latencyMs);
}

// A sink that could not open its stream, or lost it, takes no more sound.
bool Player::sinkWorking() const
{
    return m_sink && !(m_sink->state() == QAudio::StoppedState && m_sink->error() != QAudio::NoError);
}

void Player::tick()
{
    if (!m_clockStarted) {
        int queued = 0;
        bool toEnd = false;
        {
            std::lock_guard lock(m_mutex);
            queued = int(m_frames.size());
            toEnd = queued > 0 && m_frames.back().frame >= m_length - 1;
        }
        if (prerollDone(queued, toEnd, m_soundOut->queuedFrames(), m_runClock.elapsed()))
            startSink();
        else
            return;
    }
    if (sinkWorking())
        m_soundOut->skip(soundBehindFrames(m_soundOut->framesTaken.load(), m_soundClock.elapsed()));
    const qint64 current = std::max<qint64>(clockMs(), 0) * m_fps / 1000 + m_playStart;
    m_playhead = current;
    if (current >= m_length) {
        // The frames after the last one shown went by unseen.
        if (m_lastShown >= 0 && m_lastShown < m_length - 1) {
            m_dropped += m_length - 1 - m_lastShown;
            emit frameStats(m_shown, m_dropped);
        }
        stop();
        seek(m_length < 2 ? 0 : m_length - 1);
        return;
    }
    std::optional<Ahead> taken;
    {
        std::lock_guard lock(m_mutex);
        while (!m_frames.empty() && m_frames.front().frame <= current) {
            taken = std::move(m_frames.front());
            m_frames.pop_front();
            m_lastTaken = taken->frame;
        }
    }
    m_wake.notify_all();
    if (taken) {
        if (m_lastShown >= 0 && taken->frame > m_lastShown + 1)
            m_dropped += taken->frame - m_lastShown - 1;
        m_lastShown = taken->frame;
        ++m_shown;
        emit frameShown(taken->frame, taken->picture);
        emit frameStats(m_shown, m_dropped);
    }
    if (current != m_position) {
        m_position = current;
        emit positionChanged(m_position);
    }
    emit levels(m_soundOut->peakLeft.exchange(0), m_soundOut->peakRight.exchange(0));
    emit loudness(m_momentary, m_shortTerm, m_integrated, m_truePeak);
}

void Player::showStill(qint64 g, qint64 revision, qint64 cameraRevision, qint64 frame, const QImage &picture)
{
    QMetaObject::invokeMethod(
        this,
        [this, g, revision, cameraRevision, frame, picture] {
            bool current = false;
            {
                std::lock_guard guard(m_mutex);
                current = m_generation == g
                    || (!m_workerPlaying && m_revision == revision && m_cameraRevision == cameraRevision);
            }
            if (current && !m_playing)
                emit frameShown(frame, picture);
        },
        Qt::QueuedConnection);
}

void Player::workerLoop()
{
    // The generation the drawing under way is for: a seek, a play or a stop
    // since interrupts it between two packets of its files.
    std::atomic<qint64> drawingFor{0};
    std::unique_ptr<Renderer> renderer;
    // Draws the quick pictures of a dragged playhead, with readers of its own
    // so that those of the exact pictures stay where they are.
    std::unique_ptr<Renderer> quick;
    qint64 quickRevision = -1;
    bool scrubbing = false;
    QString folder;
    LoudnessMeter meter;
    qint64 lastLoudnessGeneration = -1;
    FrameSignature signature;
    int lastScale = -1;
    std::vector<float> block;
    std::vector<std::pair<qint64, QByteArray>> queuedKeys;
    // The frame after the last stopped picture: its files are opened and read
    // once no other picture is asked for a while, so that a play from there
    // starts on open readers even when the picture came from a cache.
    qint64 idleNext = -1;
    QElapsedTimer sinceStill;
    qint64 revision = 0;
    qint64 cameraRevision = 0;
    std::optional<CameraPose> camera;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait_for(lock, std::chrono::milliseconds(8), [this] {
            return m_stopRequested || m_pendingProject || m_singleFrame >= 0
                || (m_workerPlaying && (m_frames.size() < size_t(kAheadFrames) || firstStaleLocked() >= 0));
        });
        if (m_stopRequested)
            break;
        std::optional<Pending> pending = std::move(m_pendingProject);
        m_pendingProject.reset();
        const bool playing = m_workerPlaying;
        const qint64 g = m_generation;
        if (pending)
            revision = m_revision;
        const bool cameraChanged = cameraRevision != m_cameraRevision;
        if (cameraChanged) {
            cameraRevision = m_cameraRevision;
            camera = m_cameraOverride;
        }
        qint64 frame = -1;
        if (playing) {
            m_singleFrame = -1;
            // Taking a new project, first keep the queued frames it draws alike.
            if (!pending)
                frame = nextToDrawLocked();
        } else {
            frame = m_singleFrame;
            m_singleFrame = -1;
        }
        lock.unlock();

        const bool proxies = m_useProxies;
        if (!renderer) {
            renderer = std::make_unique<Renderer>(m_pictureSize, m_context);
            // Queued frames drawn again after an edit take their pictures from
            // these instead of going back through their files.
            renderer->setKeptSourcePictures(kAheadFrames + 1);
            renderer->setInterrupt([this, &drawingFor] { return m_generation.load() != drawingFor.load(); });
        }
        renderer->setUseProxies(proxies);
        if (cameraChanged)
            renderer->setCameraOverride(camera ? &*camera : nullptr);
        if (pending) {
            folder = pending->folder;
            renderer->setMediaFolder(pending->folder);
            renderer->setProject(pending->project);
            frameSignature(signature, pending->project, pending->folder, *m_context);
        }
        const int scale = m_playbackScale;
        if (pending || scale != lastScale) {
            renderer->size = renderSize(m_pictureSize, renderer->currentProject().size, scale);
            lastScale = scale;
        }
        const int fps = std::max(1, int(renderer->currentProject().fps));
        const int spf = samplesPerFrame(fps);
        const bool diskCache = m_context->performance().settings().diskCache;
        const qint64 end = renderer->currentProject().endFrame();
        if (pending && playing) {
            // Queued frames the new project draws alike (same key) stay; the
            // key is made outside the lock, which the owner's tick also takes.
            queuedKeys.clear();
            {
                std::lock_guard guard(m_mutex);
                for (const Ahead &a : m_frames)
                    queuedKeys.emplace_back(a.frame, a.key);
            }
            for (auto &[f, key] : queuedKeys)
                key = key == frameKey(signature, f, renderer->size, proxies) ? key : QByteArray();
            std::lock_guard guard(m_mutex);
            for (Ahead &a : m_frames) {
                const auto same = std::find_if(queuedKeys.cbegin(), queuedKeys.cend(), [&a](const auto &k) {
                    return k.first == a.frame && !k.second.isEmpty() && k.second == a.key;
                });
                if (same != queuedKeys.cend() && m_revision == revision)
                    a.revision = revision;
            }
            // Frames past the new end are never shown (the run stops there) nor drawn again.
            const qint64 last = std::max<qint64>(end, 1);
            m_frames.erase(std::remove_if(m_frames.begin(), m_frames.end(),
                                          [last](const Ahead &a) { return a.frame >= last; }),
                           m_frames.end());
        }

        if (!playing && frame >= 0 && scrubbing
            && !inMemory(*renderer, frameKey(signature, frame, renderer->size, proxies))) {
            QImage picture = nearbyCachedFrame(*renderer, signature, frame, end, proxies);
            if (picture.isNull()) {
                if (!quick) {
                    quick = std::make_unique<Renderer>(m_pictureSize, m_context);
                    quick->setKeyFramesOnly(true);
                    // A proxy, where there is one, is the quicker read.
                    quick->setUseProxies(true);
                    // A clip's first frame decoded whole gives way to the next seek.
                    quick->setInterrupt([this, &drawingFor] { return m_generation.load() != drawingFor.load(); });
                }
                if (quickRevision != revision) {
                    quick->setMediaFolder(folder);
                    quick->setProject(renderer->currentProject());
                    quickRevision = revision;
                }
                quick->size = renderer->size;
                quick->setCameraOverride(camera ? &*camera : nullptr);
                drawingFor = g;
                picture = quick->renderFrame(frame);
                if (quick->interrupted())
                    picture = QImage();
                quick->releaseClipsAway(frame, kKeepBehindSeconds * fps, kPrepareAheadFrames + 1);
            }
            // No quick picture (a file that did not open) leaves the last one up.
            if (!picture.isNull())
                showStill(g, revision, cameraRevision, frame, picture);
            lock.lock();
            const bool next = m_wake.wait_for(lock, std::chrono::milliseconds(kScrubRestMs), [this] {
                return m_stopRequested || m_pendingProject || m_singleFrame >= 0 || m_workerPlaying;
            });
            if (next) {
                pending.reset();
                continue; // with the lock, to the next seek
            }
            lock.unlock();
        }
        if (!playing && frame >= 0) {
            drawingFor = g;
            const QImage picture = cachedFrame(*renderer, signature, frame, proxies, fps, diskCache);
            if (renderer->interrupted()) {
                std::lock_guard guard(m_mutex);
                scrubbing = !m_pendingProject && m_singleFrame >= 0 && m_singleFrame != frame;
            } else {
                scrubbing = false;
                showStill(g, revision, cameraRevision, frame, picture);
                idleNext = frame + 1 < end ? frame + 1 : -1;
                sinceStill.start();
            }
            renderer->releaseClipsAway(frame, kKeepBehindSeconds * fps, kPrepareAheadFrames + 1);
        } else if (!playing && !pending && idleNext >= 0 && sinceStill.elapsed() >= kIdlePrepareMs) {
            renderer->prepareFrames(idleNext, kPrepareAheadFrames);
            idleNext = -1;
        }
        if (playing)
            idleNext = -1;
        if (playing && frame >= 0 && frame < std::max<qint64>(end, 1)) {
            drawingFor = g;
            QByteArray key = frameKey(signature, frame, renderer->size, proxies);
            const qint64 playhead = m_playhead;
            QElapsedTimer drawing;
            drawing.start();
            if (!inMemory(*renderer, key)) {
                renderer->prepareFrames(frame, kPrepareAheadFrames);
                renderer->waitForPrepared(frame);
                // The next frame's files are read while this one is drawn.
                if (frame + 1 < end && !inMemory(*renderer, frameKey(signature, frame + 1, renderer->size, proxies)))
                    renderer->prepareFrames(frame + 1, kPrepareAheadFrames);
            }
            QImage picture = cachedFrame(*renderer, signature, frame, proxies, fps, diskCache);
            // Readers of clips left behind go; those near the playhead stay
            // for a step back and those opened ahead for the cuts to come.
            renderer->releaseClipsAway(frame, kKeepBehindSeconds * fps, kPrepareAheadFrames + 1);
            qCDebug(lcPlayerTiming) << "frame" << frame << "drawn in" << drawing.nsecsElapsed() / 1000000.0 << "ms,"
                                    << "playhead" << playhead;
            std::lock_guard guard(m_mutex);
            // A frame already shown is never shown again, and one drawn anew
            // takes the place of its old drawing.
            if (m_generation == g && frame > m_lastTaken) {
                auto at = std::lower_bound(m_frames.begin(), m_frames.end(), frame,
                                           [](const Ahead &a, qint64 f) { return a.frame < f; });
                Ahead drawn {frame, std::move(picture), revision, std::move(key)};
                if (at != m_frames.end() && at->frame == frame)
                    *at = std::move(drawn);
                else
                    m_frames.insert(at, std::move(drawn));
            }
        }
        if (playing) {
            block.resize(4 * size_t(spf));
            while (m_soundOut->queuedFrames() < kSoundAheadFrames) {
                qint64 pos = 0;
                {
                    std::lock_guard guard(m_mutex);
                    if (m_generation != g)
                        break;
                    pos = m_samplePosition;
                    m_samplePosition += 2 * spf;
                }
                renderer->mixSound(pos, block.data(), 2 * spf);
                if (g != lastLoudnessGeneration) {
                    meter.reset();
                    lastLoudnessGeneration = g;
                }
                meter.push(block.data(), 2 * spf);
                m_momentary = meter.momentary();
                m_shortTerm = meter.shortTerm();
                m_integrated = meter.integrated();
                m_truePeak = amplitudeToDb(meter.truePeak);
                std::lock_guard guard(m_mutex);
                std::lock_guard soundGuard(m_soundOut->lock);
                if (m_generation == g)
                    m_soundOut->appendLocked(block.data(), int(block.size()));
            }
        }
        pending.reset();
        lock.lock();
    }
    lock.unlock();
    renderer.reset();
}

int playTestMode(const std::shared_ptr<const EditorContext> &context, const QString &projectPath)
{
    Project project;
    if (!readBatchProject(projectPath, &project, nullptr))
        return 2;
    Player player(QSize(1280, 720), context);
    qint64 shown = 0;
    qint64 dropped = 0;
    float peak = 0;
    QObject::connect(&player, &Player::frameShown, &player, [&shown](qint64 frame, const QImage &image) {
        if (image.isNull())
            return;
        ++shown;
        // Which frames were shown, not only how many: a count cannot tell a
        // dropped frame from the still picture shown before the play.
        qCDebug(lcPlayerTiming) << "shown frame" << frame;
    });
    QObject::connect(&player, &Player::frameStats, &player, [&dropped](qint64, qint64 d) { dropped = d; });
    QObject::connect(&player, &Player::levels, &player, [&peak](float left, float right) {
        peak = std::max({peak, left, right});
    });
    player.setProject(project, QFileInfo(projectPath).absolutePath());
    // Precise: a coarse timer may end the three seconds 5 % early or late.
    QTimer::singleShot(200, Qt::PreciseTimer, &player, [&player] { player.play(); });
    QTimer::singleShot(3200, Qt::PreciseTimer, &player, [&] {
        printBatchLine(QStringLiteral("played to frame %1 of %2, %3 pictures shown, %4 dropped, peak level %5")
                      .arg(player.position())
                      .arg(project.endFrame())
                      .arg(shown)
                      .arg(dropped)
                      .arg(double(peak), 0, 'f', 2));
        player.stop();
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

} // namespace editor

// The programme recording: Program, Preview and ticked scenes to files.
#include "studio/ui/mainwindow.h"
#include "studio/ui/clocktext.h"

#include "common/logevent.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/audioconsole.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <utility>

// Records to files through StreamEncoder objects in two independent forms: one job that writes
// Program, Preview and the ticked scenes together, and recordings of single scenes that run beside
// it. Both get their size and path from the same two helpers, start the encoder and then pass it
// to adoptJob. Stopping goes the other way round: the engine lets go first, then the encoder is
// stopped and deleted. A failed encoder reports through its state signal, and the stop is queued
// because it deletes the sender.
QSize recordingPictureSize(int configuredHeight, int broadcastHeight)
{
    // 4:2:0 encoders need even sides: 480 lines give 852, not 853.
    const int h = (configuredHeight >= 1 ? configuredHeight : broadcastHeight) & ~1;
    // A configured height below 1 selects the broadcast height. With 0 and 1080 the result is 1920
    // by 1080; a configured 721 is first cut to 720, which gives 1280 by 720.
    return {(h * 16 / 9) & ~1, h};
}

// Counts up until the path is free both on disk and in taken. The list is needed because files
// chosen for the same run do not exist yet: two scenes named Main get Main and Main (2) after the
// same time stamp. Paths are compared as text, so taken should hold results of this function.
QString recordingFilePath(const QString &folder, const QDateTime &start, const QString &label, const QString &format,
                          const QStringList &taken)
{
    const QString base = start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char(' ') + safeFileName(label);
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        const QString path = dir.absoluteFilePath(name + QLatin1Char('.') + format);
        if (!taken.contains(path) && !QFileInfo::exists(path))
            return path;
    }
}

// Works on a copy of the active settings, kept in m_testSettings. Program is switched on, while
// the Preview and scene ticks stay as they were copied.
void MainWindow::configureTestRecording(const QString &folder, const QString &format, int height, int kbps)
{
    BroadcastSettings test = activeSettings();
    test.recordFolder = QDir(folder).absolutePath();
    test.recordFormat = format;
    test.recordHeight = height;
    test.recordKbps = kbps;
    test.recordProgram = true;
    m_testSettings = test;
}

// Builds on the shorter form and then sets the ticks from targets alone: program, preview, or
// scene: followed by a row counted from 0.
void MainWindow::configureTestRecording(const QStringList &targets, const QString &folder, const QString &format,
                                        int height, int kbps)
{
    configureTestRecording(folder, format, height, kbps);
    // The call above has just filled m_testSettings, so it can be dereferenced.
    BroadcastSettings &test = *m_testSettings;
    test.recordProgram = targets.contains(QStringLiteral("program"));
    test.recordPreview = targets.contains(QStringLiteral("preview"));
    test.recordScenes.clear();
    for (const QString &t : targets) {
        if (!t.startsWith(QLatin1String("scene:")))
            continue;
        bool ok = false;
        // scene:2 leaves 2, the third scene. Text that is not a number and rows outside the list
        // are skipped, and the tick is stored by scene id.
        const int row = t.mid(6).toInt(&ok);
        if (ok && row >= 0 && row < m_scenes.size())
            test.recordScenes.insert(m_scenes[row].id);
    }
}

// Returns true without touching the running files if a recording is already under way. A false
// return comes before any encoder is made, with the reason in the status line and, if given, in
// why.
bool MainWindow::startRecording(QString *why)
{
    const BroadcastSettings &settings = activeSettings();
    if (recording())
        return true;
    struct Item
    {
        int kind;
        Scene scene;
        QString label;
        int soundMode; // 2: the on-air sound
    };
    QList<Item> items;
    if (settings.recordPreview)
        if (const Scene *preview = selectedScene())
            items.append({OutputConfig::Preview, *preview, tr("Preview"), settings.recordPreviewSound});
    if (settings.recordProgram)
        items.append({OutputConfig::Program, Scene(), tr("Program"), 2});
    for (const Scene &scene : std::as_const(m_scenes))
        if (settings.recordScenes.contains(scene.id))
            items.append({OutputConfig::OwnScene, scene, scene.name, settings.recordSceneSound});
    if (items.isEmpty()) {
        // Never a dialog here: an unattended run would wait on it.
        const QString text = tr("Choose what to record in Settings > Recording.");
        showStatus(text, 10000);
        if (why)
            *why = text;
        return false;
    }
    const QString folder = settings.recordFolder.isEmpty() ? defaultRecordFolder() : settings.recordFolder;
    if (!QDir().mkpath(folder)) {
        const QString text = tr("Could not create the recording folder: %1").arg(folder);
        showStatus(text, 15000);
        if (why)
            *why = text;
        return false;
    }

    // One stamp for the whole run, so that its files and the folder of separate tracks carry the
    // same time.
    const QDateTime stamp = QDateTime::currentDateTime();
    // onRecordingEncoderState compares this count with the number of encoders, so each run has to
    // begin at 0.
    m_failedRecordingEncoders = 0;
    const QSize size = recordingPictureSize(settings.recordHeight, settings.height);
    QList<OutputConfig> outputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    QStringList files;
    for (const Item &item : std::as_const(items)) {
        const QString path = recordingFilePath(folder, stamp, item.label, settings.recordFormat, files);
        // Added at once, so the next item avoids this name. The size of the list also numbers the
        // encoders from 1.
        files.append(path);
        EncoderSettings run;
        run.destinations = {{item.label, path, QString()}};
        run.size = size;
        run.fps = settings.fps;
        run.videoKbps = settings.recordKbps;
        run.audioKbps = settings.recordAudioKbps >= 1 ? settings.recordAudioKbps : settings.audioKbps;
        run.encoder = settings.encoder;
        run.adaptive = false;
        // Only Program can have more than two channels; Preview and scene files are stereo.
        run.audioChannels = item.kind == OutputConfig::Program ? recordingSoundChannels() : 2;
        // Any mode but 2 gives the file its own sound, made from the captures of its scene. Mode 1
        // adds the microphones and other values leave them out. Program is listed with mode 2, so
        // its empty scene is not consulted here.
        if (item.soundMode != 2) {
            run.ownSound = true;
            const QSet<QString> ids = sceneCaptureIds(&item.scene);
            run.soundSources = QList<QString>(ids.begin(), ids.end());
            run.withMicrophones = item.soundMode == 1;
        }
        auto *encoder = new StreamEncoder(m_audio, this);
        encoder->setObjectName(QStringLiteral("recordingEncoder%1").arg(files.size()));
        encoder->setContext(m_context);
        connect(encoder, &StreamEncoder::stateChanged, this,
                [this, encoder](StreamEncoder::State state, const QString &detail) {
                    onRecordingEncoderState(encoder, state, detail);
                });
        // Listed before the start, because the state handler ignores encoders it does not find
        // here.
        m_recordingEncoders.append(encoder);
        OutputConfig c;
        c.kind = item.kind;
        c.scene = item.scene;
        c.encoder = encoder;
        c.size = size;
        outputs.append(c);
        runs.append({encoder, run});
    }
    // Encoders run before the engine feeds them, so no first picture is refused.
    for (const auto &[encoder, run] : std::as_const(runs))
        encoder->start(run);
    m_recordingFiles = files;
    // Every mixer channel beside the files, unless the sound desk already records them.
    m_recordingStartedTracks = false;
    if (settings.recordMultitrack && !m_audio->recordingTracks()) {
        QString error;
        const QString sound = QDir(folder).filePath(
            QStringLiteral("%1 Sound").arg(stamp.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))));
        // The flag records that this job began the tracks, so stopRecording ends only what was
        // started here. A failure costs the separate tracks but leaves the other files recording.
        if (m_audio->startTrackRecording(sound, &error))
            m_recordingStartedTracks = true;
        else
            showStatus(tr("Separate audio tracks could not start: %1").arg(error), 15000);
        if (m_console)
            m_console->showMultitrack(m_audio->recordingTracks());
    }
    m_recordingClock.start();
    adoptJob(OutputJob::Recording, outputs);
    showRecordingState();
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Recording started: %1 file(s) in %2").arg(runs.size()).arg(QDir::toNativeSeparators(folder)));
    return true;
}

// Returns early when the job had no outputs to stop. While the window is closing it still ends the
// encoders and the tracks, but skips the refreshes and messages that follow.
void MainWindow::stopRecording()
{
    QElapsedTimer timer;
    timer.start();
    // The engine lets go of the outputs before their encoders stop.
    if (!stopJobOutputs(OutputJob::Recording))
        return;
    // The encoders are stopped, their files closed; the window's own go with them.
    const QList<StreamEncoder *> made = std::exchange(m_recordingEncoders, {});
    for (StreamEncoder *encoder : made) {
        // Disconnected before deletion, so that a last state change does not come back into this
        // window.
        disconnect(encoder, nullptr, this, nullptr);
        delete encoder;
    }
    // restart returns the time so far and begins again at zero, which separates closing the files
    // from updating the inputs.
    const qint64 closedMs = timer.restart();
    note(QStringLiteral("recording stopped"));
    // Reads and clears the flag in one step. Tracks that were already running when the recording
    // began are left alone.
    if (std::exchange(m_recordingStartedTracks, false)) {
        m_audio->stopTrackRecording();
        if (m_console)
            m_console->showMultitrack(false);
    }
    if (m_closing)
        return;
    refreshInputs();
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Files closed in %1 ms, inputs updated in %2 ms.").arg(closedMs).arg(timer.elapsed()));
    showRecordingState();
    const BroadcastSettings &settings = activeSettings();
    showStatus(tr("Recording saved in %1")
                   .arg(settings.recordFolder.isEmpty() ? defaultRecordFolder() : settings.recordFolder),
               10000);
    updateBusyState();
    // Whole seconds, rounded down: 89999 ms is logged as 89. The clock still runs here, so the
    // time spent closing the files is included.
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Recording stopped after %1 s.").arg(m_recordingClock.elapsed() / 1000));
}

// Reacts to failures of the current run's encoders only. With three files, the first two failures
// are just shown and the rest goes on recording; when the count reaches three, the job is stopped.
void MainWindow::onRecordingEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail)
{
    if (state != StreamEncoder::Failed || !m_recordingEncoders.contains(sender))
        return;
    showStatus(tr("Recording problem: %1").arg(redactedAddress(detail)), 15000);
    // Queued, since stopRecording deletes the encoder whose signal is being handled.
    if (++m_failedRecordingEncoders >= m_recordingEncoders.size())
        QTimer::singleShot(0, this, [this] { stopRecording(); });
}

// Works as a switch: a scene that is being recorded is stopped and its file named in the status
// line, otherwise a new file is begun. Rows outside the list are ignored.
void MainWindow::startSceneRecording(int row)
{
    if (row < 0 || row >= m_scenes.size())
        return;
    const Scene scene = m_scenes[row];
    if (m_sceneRecordings.contains(scene.id)) {
        // Read before the stop, which removes the run from the map.
        const QString path = m_sceneRecordingRuns.value(scene.id).path;
        stopSceneRecording(scene.id);
        showStatus(tr("Recording of %1 saved: %2").arg(scene.name, QDir::toNativeSeparators(path)), 8000);
        return;
    }
    const BroadcastSettings &settings = activeSettings();
    // The first folder that is set wins: the one for scene recordings, then the common one, then
    // the default.
    const QString folder = !settings.sceneRecFolder.isEmpty() ? settings.sceneRecFolder
        : !settings.recordFolder.isEmpty()                    ? settings.recordFolder
                                                              : defaultRecordFolder();
    if (!QDir().mkpath(folder)) {
        showStatus(tr("Could not create the recording folder: %1").arg(folder), 15000);
        return;
    }
    // Paths of the scene recordings under way, so that two scenes with one name started in the
    // same second do not share a file.
    QStringList taken;
    for (const SceneRecordingRun &r : std::as_const(m_sceneRecordingRuns))
        taken.append(r.path);
    const QString path =
        recordingFilePath(folder, QDateTime::currentDateTime(), scene.name, settings.sceneRecFormat, taken);
    EncoderSettings run;
    run.destinations = {{scene.name, path, QString()}};
    run.size = recordingPictureSize(settings.sceneRecHeight, settings.height);
    run.fps = settings.fps;
    run.videoKbps = settings.sceneRecKbps;
    run.audioKbps = settings.recordAudioKbps >= 1 ? settings.recordAudioKbps : settings.audioKbps;
    run.encoder = settings.encoder;
    run.adaptive = false;
    run.audioChannels = 2; // never the surround channels
    if (settings.sceneRecSound != 2) {
        run.ownSound = true;
        const QSet<QString> ids = sceneCaptureIds(&scene);
        run.soundSources = QList<QString>(ids.begin(), ids.end());
        run.withMicrophones = settings.sceneRecSound == 1;
    }
    auto *encoder = new StreamEncoder(m_audio, this);
    encoder->setObjectName(QStringLiteral("sceneRecording%1").arg(scene.id));
    encoder->setContext(m_context);
    // The handler keeps the id and name, not the row, as the list can change while the recording
    // runs.
    const qint64 id = scene.id;
    connect(encoder, &StreamEncoder::stateChanged, this,
            [this, id, name = scene.name](StreamEncoder::State state, const QString &detail) {
                if (state != StreamEncoder::Failed)
                    return;
                showStatus(tr("Recording of %1 stopped: %2").arg(name, redactedAddress(detail)), 15000);
                QTimer::singleShot(0, this, [this, id] { stopSceneRecording(id); });
            });
    SceneRecordingRun record;
    record.path = path;
    record.clock.start();
    // Tells stopSceneRecording that the encoder was made here and has to be disconnected and
    // deleted; without it the encoder is only stopped.
    record.owned = true;
    m_sceneRecordingRuns.insert(id, record);
    encoder->start(run);
    // One timer serves all scene recordings. Starting it again while it runs merely begins its
    // interval anew.
    if (!m_sceneRecordingTimer) {
        m_sceneRecordingTimer = new QTimer(this);
        connect(m_sceneRecordingTimer, &QTimer::timeout, this, [this] { emit sceneRecordingsTicked(); });
    }
    m_sceneRecordingTimer->start(kSceneRecordingTickMs);
    adoptJob(OutputJob::SceneRecording, {OutputConfig{.encoder = encoder}}, id);
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Scene recording started: %1").arg(QDir::toNativeSeparators(path)));
}

// A queued failure can arrive for a scene that was stopped in the meantime; take then gives null
// and nothing more happens. Both maps lose the scene before updateEngineOutputs runs.
void MainWindow::stopSceneRecording(qint64 sceneId)
{
    StreamEncoder *encoder = m_sceneRecordings.take(sceneId);
    if (!encoder)
        return;
    const SceneRecordingRun run = m_sceneRecordingRuns.take(sceneId);
    // The engine stops drawing the scene for the encoder before it stops.
    updateEngineOutputs();
    note(QStringLiteral("stop encoder %1").arg(encoder->objectName()));
    if (run.owned)
        disconnect(encoder, nullptr, this, nullptr);
    encoder->stop();
    if (run.owned)
        delete encoder;
    note(QStringLiteral("scene recording %1 stopped").arg(sceneId));
    if (m_closing)
        return;
    // The shared timer has to go on while any other scene is still being recorded.
    if (m_sceneRecordings.isEmpty() && m_sceneRecordingTimer)
        m_sceneRecordingTimer->stop();
    refreshInputs();
    // A last tick by hand, since the timer may just have been stopped and listeners would not hear
    // of the end.
    emit sceneRecordingsTicked();
    if (run.owned)
        logEvent(LogLevel::Info, QStringLiteral("record"),
                 tr("Scene recording stopped after %1 s: %2")
                     .arg(run.clock.elapsed() / 1000)
                     .arg(QDir::toNativeSeparators(run.path)));
}

// Empty unless the scene has both a run, which holds the clock, and an entry among the current
// recordings.
QString MainWindow::sceneRecordingTime(qint64 sceneId) const
{
    const auto it = m_sceneRecordingRuns.constFind(sceneId);
    if (it == m_sceneRecordingRuns.constEnd() || !m_sceneRecordings.contains(sceneId))
        return {};
    return elapsedClockText(it->clock.elapsed());
}

QString MainWindow::sceneRecordingPath(qint64 sceneId) const
{
    // An unknown scene yields a default run, whose path is empty.
    return m_sceneRecordingRuns.value(sceneId).path;
}

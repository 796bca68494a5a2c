// The recordings and the engine outputs of the jobs: Program, Preview and
// ticked scenes to files, single scenes, the ISO recording (Program, clean
// inputs, chosen scenes and the mixer's channels from one instant with one
// timecode, and the cut list of Program beside them) and the recording for
// montage, whose project the editor opens.
#include "studio/ui/onair/recordingsarea.h"

#include "common/avholders.h"
#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/editorlink.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/shell/mainwindow_p.h"
#include "studio/ui/widgets/clocktext.h"
#include "studio/ui/widgets/scenerules.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

using namespace mainwindow;

namespace {

// startIso wraps each clean input in a made-up scene and counts the ids down from here: the first
// gets -1000000001, the next -1000000002, so two inputs of one run never share an id.
constexpr qint64 kFirstInputSceneId = -1000000001;

// Source kinds that isoItems lists as clean inputs. A video file is not among them, though
// keyedLive does count it.
bool offeredClean(int kind)
{
    return kind == int(SourceKind::Camera) || kind == int(SourceKind::Screen) || kind == int(SourceKind::Network)
        || kind == int(SourceKind::ProgramWindow);
}

// Source kinds whose text startIso reads as a colour key. For other kinds the text is left as it
// stands, so a kind added here must really keep its key there.
bool keyedLive(int kind)
{
    return offeredClean(kind) || kind == int(SourceKind::VideoFile);
}

// The name a Program recording carries: the scene on Program as it starts.
QString programSceneName(const QList<Scene> &scenes, qint64 programId)
{
    for (const Scene &scene : scenes)
        if (scene.id == programId)
            return scene.name;
    return {};
}

// The scene's own sound for a recording that does not take the on-air
// sound: its inputs, with the microphones when the mode asks for them.
void takeSceneSound(EncoderSettings &run, const Scene &scene, int soundMode)
{
    // Mode 1 adds the microphones and other values leave them out. Mode 2, the on-air sound, must
    // not come here, because ownSound would then replace it; the callers test for 2 first.
    run.ownSound = true;
    const QSet<QString> ids = sceneCaptureIds(&scene);
    run.soundSources = QList<QString>(ids.begin(), ids.end());
    run.withMicrophones = soundMode == 1;
}

} // namespace

namespace {

constexpr int kMontageTickMs = 1000;

// The container's duration and the video stream's size, where the file tells them.
bool readBack(const QString &path, qint64 *durationUs, QSize *size)
{
    AVFormatContext *raw = nullptr;
    // A failed open frees its context and leaves raw null, so there is nothing to close on this
    // return.
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    av::Format format(raw);
    // When the stream details cannot be found the outputs keep what the caller put in them, and
    // the result is still true. fileProblem therefore starts from an empty size and rejects it,
    // while stopMontageRecording starts from its clock and the settings as fallbacks.
    if (avformat_find_stream_info(format.get(), nullptr) >= 0) {
        // FFmpeg gives the duration in microseconds and uses a negative value for an unknown one,
        // which this test keeps out.
        if (format->duration > 0)
            *durationUs = format->duration;
        const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && format->streams[video]->codecpar->width > 0)
            *size = {format->streams[video]->codecpar->width, format->streams[video]->codecpar->height};
    }
    return true;
}

} // namespace

namespace {

void stopEncoders(const QList<OutputConfig> &outputs, const std::function<void(const QString &)> &note)
{
    // One encoder may serve several outputs. Remembering the ones already done stops it once, and
    // outputs without an encoder are passed over.
    QList<StreamEncoder *> done;
    for (const OutputConfig &c : outputs) {
        if (!c.encoder || done.contains(c.encoder))
            continue;
        done.append(c.encoder);
        note(QStringLiteral("stop encoder %1").arg(c.encoder->objectName()));
        c.encoder->stop();
    }
}

} // namespace

RecordingsArea::RecordingsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(services),
      m_host(std::move(host))
{
    // noteProgramScene writes down a cut when it is made; this signal later corrects that entry to
    // the time of the frame that really showed the scene.
    if (m_services.engine)
        connect(m_services.engine, &LiveEngine::programSceneShown, this, &RecordingsArea::noteProgramSceneShown);
}

QSize recordingPictureSize(int configuredHeight, int broadcastHeight)
{
    // 4:2:0 encoders need even sides: 480 lines give 852, not 853.
    const int h = (configuredHeight >= 1 ? configuredHeight : broadcastHeight) & ~1;
    // A configured height below 1 takes the broadcast height. An odd 481 is first lowered to 480;
    // then 480 * 16 / 9 gives 853, and clearing the lowest bit makes it 852.
    return {(h * 16 / 9) & ~1, h};
}

QString recordingFilePath(const QString &folder, const QDateTime &start, const QString &label, const QString &format,
                          const QStringList &taken)
{
    const QString base = start.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + QLatin1Char(' ') + safeFileName(label);
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? base : QStringLiteral("%1 (%2)").arg(base).arg(n);
        const QString path = dir.absoluteFilePath(name + QLatin1Char('.') + format);
        // Files handed out earlier in the same run may not be on disk yet, so the disk alone
        // cannot tell that a name is used; taken covers them and must hold paths as returned here.
        // Two scenes called Talk, recorded in the same second as mp4, end in "Talk.mp4" and "Talk
        // (2).mp4".
        if (!taken.contains(path) && !QFileInfo::exists(path))
            return path;
    }
}

void RecordingsArea::configureTestRecording(const QString &folder, const QString &format, int height, int kbps)
{
    // Works on a copy of the active settings, so whatever is not set below, such as the frame rate
    // or the ticked scenes, stays as it was.
    BroadcastSettings test = activeSettings();
    test.recordFolder = QDir(folder).absolutePath();
    test.recordFormat = format;
    test.recordHeight = height;
    test.recordKbps = kbps;
    test.recordProgram = true;
    m_host.setTestSettings(test);
}

void RecordingsArea::configureTestRecording(const QStringList &targets, const QString &folder, const QString &format,
                                            int height, int kbps)
{
    configureTestRecording(folder, format, height, kbps);
    // Read again on purpose: the other overload has just given the host new settings, and this
    // copy has to start from them or the folder, format, height and bitrate would be lost when it
    // is handed over.
    BroadcastSettings test = activeSettings();
    test.recordProgram = targets.contains(QStringLiteral("program"));
    test.recordPreview = targets.contains(QStringLiteral("preview"));
    test.recordScenes.clear();
    for (const QString &t : targets) {
        if (!t.startsWith(QLatin1String("scene:")))
            continue;
        bool ok = false;
        // "scene:2" means the third row of the rundown. The row is turned into a scene id here, so
        // moving rows later does not change which scene is recorded. Text that is no number and
        // rows outside the list are skipped without a message.
        const int row = t.mid(6).toInt(&ok);
        if (ok && row >= 0 && row < scenes().size())
            test.recordScenes.insert(scenes()[row].id);
    }
    m_host.setTestSettings(test);
}

bool RecordingsArea::startRecording(QString *why)
{
    const BroadcastSettings &settings = activeSettings();
    // A running recording counts as success and is left alone; why is not touched.
    if (recording())
        return true;
    // One file to be made. The scene is a copy, so the item does not depend on the rundown staying
    // as it is. Program has an empty scene, and its title is looked up from the scene on air
    // instead.
    struct Item
    {
        int kind;
        Scene scene;
        QString label;
        int soundMode; // 2: the on-air sound
    };
    // The order matters: Preview, Program, then scenes in rundown order. The first item gives the
    // path that recordingStarted and recordingStopped carry.
    QList<Item> items;
    if (settings.recordPreview)
        if (const Scene *preview = m_host.selectedScene())
            items.append({OutputConfig::Preview, *preview, tr("Preview"), settings.recordPreviewSound});
    if (settings.recordProgram)
        items.append({OutputConfig::Program, Scene(), tr("Program"), 2});
    for (const Scene &scene : std::as_const(scenes()))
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

    const QDateTime stamp = QDateTime::currentDateTime();
    // onRecordingEncoderState compares this count with the number of encoders. A count left from
    // the last run would end this one before all of its encoders had failed.
    m_failedRecordingEncoders = 0;
    const QSize size = recordingPictureSize(settings.recordHeight, settings.height);
    QList<OutputConfig> outputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    QStringList files;
    // This loop only prepares; nothing starts yet. Files and m_recordingEncoders grow together, so
    // index i means the same recording in both, and stopRecording relies on that when it asks an
    // encoder about its file.
    for (const Item &item : std::as_const(items)) {
        const QString path = recordingFilePath(folder, stamp, item.label, settings.recordFormat, files);
        files.append(path);
        EncoderSettings run;
        run.destinations = {{item.label, path, QString()}};
        run.size = size;
        run.fps = settings.fps;
        run.videoKbps = settings.recordKbps;
        // A recording bitrate below 1 means none was chosen, and the broadcast's audio bitrate is
        // used.
        run.audioKbps = settings.recordAudioKbps >= 1 ? settings.recordAudioKbps : settings.audioKbps;
        run.encoder = settings.encoder;
        run.adaptive = false;
        // Program follows the host's channel count, since it carries the on-air sound. Preview and
        // single scenes are always stereo, whichever sound they take.
        run.audioChannels = item.kind == OutputConfig::Program ? m_host.recordingSoundChannels() : 2;
        run.title =
            item.kind == OutputConfig::Program ? programSceneName(scenes(), m_host.programSceneId()) : item.scene.name;
        // For mode 2 the sound fields keep their defaults, which gives the on-air sound.
        if (item.soundMode != 2)
            takeSceneSound(run, item.scene, item.soundMode);
        auto *encoder = new StreamEncoder(m_services.audio, this);
        encoder->setObjectName(QStringLiteral("recordingEncoder%1").arg(files.size()));
        encoder->setContext(m_services.context);
        // Connected before start, so that a failure while the file is being opened is heard as
        // well. stopRecording cuts this connection before it deletes the encoder.
        connect(encoder, &StreamEncoder::stateChanged, this,
                [this, encoder](StreamEncoder::State state, const QString &detail) {
                    onRecordingEncoderState(encoder, state, detail);
                });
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
    if (settings.recordMultitrack && !m_services.audio->recordingTracks()) {
        QString error;
        const QString sound = QDir(folder).filePath(
            QStringLiteral("%1 Sound").arg(stamp.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))));
        // Only a start made here sets the flag, and stopRecording ends the tracks by that flag
        // alone, so tracks begun at the sound desk run on. A failure is shown and the films go on
        // without separate tracks.
        if (m_services.audio->startTrackRecording(sound, &error))
            m_recordingStartedTracks = true;
        else
            showStatus(tr("Separate audio tracks could not start: %1").arg(error), 15000);
        showMultitrack(m_services.audio->recordingTracks());
    }
    m_recordingClock.start();
    // From here the engine feeds the encoders, and the job's list is no longer empty, which
    // stopRecording needs to find something to stop.
    adoptJob(OutputJob::Recording, outputs);
    m_host.showRecordingState();
    logOnceWriting(m_recordingEncoders,
                   tr("Recording started: %n file(s) in %1", nullptr, int(runs.size()))
                       .arg(QDir::toNativeSeparators(folder)));
    emit recordingStarted(m_recordingFiles.value(0));
    return true;
}

void RecordingsArea::followPreviewInRecording()
{
    const Scene *preview = m_host.selectedScene();
    const int soundMode = activeSettings().recordPreviewSound;
    // With mode 2 the Preview file has the on-air sound, which does not depend on the selected
    // scene, so there is nothing to follow.
    if (!preview || soundMode == 2)
        return;
    // Used only to collect the sources through takeSceneSound, so that the running encoder gets
    // the same choice as a newly started one. These settings are never started.
    EncoderSettings sound;
    takeSceneSound(sound, *preview, soundMode);
    for (const OutputConfig &c : jobOutputs(OutputJob::Recording))
        if (c.kind == OutputConfig::Preview && c.encoder)
            c.encoder->setSoundSources(sound.soundSources, sound.withMicrophones);
}

void RecordingsArea::stopRecording()
{
    // Measures two stretches for the log: closing the files up to the restart below, then the
    // refresh of the inputs.
    QElapsedTimer timer;
    timer.start();
    // The engine lets go of the outputs before their encoders stop.
    if (!stopJobOutputs(OutputJob::Recording))
        return;
    // The encoders are stopped, their files closed; the area's own go with them.
    const QList<StreamEncoder *> made = std::exchange(m_recordingEncoders, {});
    // Has to run before the encoders are deleted, because fileProblem asks them for their first
    // error. While the studio closes, the files are not read back and no verdict is given on them.
    const QStringList unsavedFilms = m_closing ? QStringList() : unsavedFiles(m_recordingFiles, made);
    QStringList unsaved = unsavedFilms; // and the channels' WAV files, when they failed
    for (StreamEncoder *encoder : made) {
        // Cut before the delete, so a late state change cannot come back into this object.
        disconnect(encoder, nullptr, this, nullptr);
        m_encoderProblems.remove(encoder);
        delete encoder;
    }
    const qint64 closedMs = timer.restart();
    note(QStringLiteral("recording stopped"));
    // Clearing the flag in the same step keeps a later stop from ending tracks that this recording
    // did not start.
    if (std::exchange(m_recordingStartedTracks, false)) {
        QString why;
        if (!m_services.audio->stopTrackRecording(&why))
            unsaved.append(why);
        showMultitrack(false);
    }
    // Listeners are told during shutdown too; what follows only concerns the interface and the
    // log, and is left out then.
    emit recordingStopped(m_recordingFiles.value(0));
    if (m_closing)
        return;
    refreshInputs();
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Files closed in %1 ms, inputs updated in %2 ms.").arg(closedMs).arg(timer.elapsed()));
    m_host.showRecordingState();
    const QString folder = m_recordingFiles.isEmpty()
        ? QString()
        : QDir::toNativeSeparators(QFileInfo(m_recordingFiles.first()).absolutePath());
    updateBusyState();
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Recording stopped after %1 s.").arg(m_recordingClock.elapsed() / 1000));
    if (made.isEmpty())
        return; // outputs adopted from elsewhere: their files are not the area's to judge
    if (unsaved.isEmpty()) {
        showStatus(tr("Recording saved in %1").arg(folder), 10000);
        return;
    }
    // Compares films with films, since unsaved may also hold a line about the channels' WAV files.
    // With three films, one of them bad, and a sound failure, unsaved has two lines but
    // unsavedFilms one, so the text says saved, with two exceptions.
    const QString text = unsavedFilms.size() == m_recordingFiles.size()
        ? tr("Recording not saved: %1").arg(unsaved.join(QStringLiteral("; ")))
        : tr("Recording saved in %1, except %2").arg(folder, unsaved.join(QStringLiteral("; ")));
    showStatus(text, 30000);
    logEvent(LogLevel::Error, QStringLiteral("record"), text);
}

QString RecordingsArea::fileProblem(const QString &path, StreamEncoder *encoder)
{
    // An empty result means the file is good. Reasons are tried from the most telling to the most
    // general: the failure that was reported, the encoder's first error, then the file itself. The
    // stored problem is taken out, so a second call for the same encoder no longer finds it.
    QString told = m_encoderProblems.take(encoder);
    if (told.isEmpty() && encoder)
        told = encoder->firstError();
    if (!told.isEmpty())
        return redactedAddress(told);
    const QFileInfo file(path);
    if (!file.exists())
        return tr("the file was not made");
    if (file.size() == 0)
        return tr("the file is empty");
    qint64 durationUs = 0;
    QSize size;
    // An empty size means that no picture stream with a width was found, so a file that opens but
    // holds only sound is reported as unplayable too. The duration is read but not judged.
    if (!readBack(path, &durationUs, &size) || size.isEmpty())
        return tr("the file cannot be played");
    return {};
}

QStringList RecordingsArea::unsavedFiles(const QStringList &paths, const QList<StreamEncoder *> &encoders)
{
    QStringList unsaved;
    // Paths and encoders are paired by index. Where there are fewer encoders, value(i) gives null
    // and the file is judged from the disk alone.
    for (int i = 0; i < paths.size(); ++i)
        if (const QString why = fileProblem(paths[i], encoders.value(i)); !why.isEmpty())
            unsaved.append(QStringLiteral("%1: %2").arg(QFileInfo(paths[i]).fileName(), why));
    return unsaved;
}

// True as soon as one encoder is Live, even while others are still opening or have failed. A job
// that has been started but has no Live encoder yet gives false.
bool RecordingsArea::recordingWritten() const
{
    // Outputs adopted from elsewhere have no encoders here to ask.
    return recording()
        && (m_recordingEncoders.isEmpty()
            || std::any_of(m_recordingEncoders.cbegin(), m_recordingEncoders.cend(),
                           [](const StreamEncoder *e) { return e->state() == StreamEncoder::Live; }));
}

void RecordingsArea::logOnceWriting(const QList<StreamEncoder *> &encoders, const QString &text)
{
    // The flag is shared by the copies of say that the connections hold, so it outlives this call.
    // Whichever encoder goes Live first writes the line, and the rest find the flag set.
    auto said = std::make_shared<bool>(false);
    const auto say = [said, text] {
        if (!std::exchange(*said, true))
            logEvent(LogLevel::Info, QStringLiteral("record"), text);
    };
    for (StreamEncoder *encoder : encoders) {
        connect(encoder, &StreamEncoder::stateChanged, this, [say](StreamEncoder::State state, const QString &) {
            if (state == StreamEncoder::Live)
                say();
        });
        // A file opened before the connection told it by its state alone.
        if (encoder->state() == StreamEncoder::Live)
            say();
    }
    // Without encoders no state change will ever come, as in an ISO run that records only the
    // sound, so the line is written at once.
    if (encoders.isEmpty())
        say();
}

void RecordingsArea::onRecordingEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail)
{
    // stopRecording empties the list before it deletes the encoders, so an encoder that is already
    // being put away is no longer counted here.
    if (state != StreamEncoder::Failed || !m_recordingEncoders.contains(sender))
        return;
    m_encoderProblems.insert(sender, detail);
    const QString problem = tr("Recording problem: %1").arg(redactedAddress(detail));
    showStatus(problem, 15000);
    emit recordingFailed(problem);
    // One failure does not end the others: with three encoders the first two failures leave the
    // rest running and the third stops the recording. The stop waits for the event loop, because
    // it deletes the encoder whose signal is being handled right now.
    if (++m_failedRecordingEncoders >= m_recordingEncoders.size())
        QTimer::singleShot(0, this, [this] { stopRecording(); });
}

void RecordingsArea::startSceneRecording(int row)
{
    if (row < 0 || row >= scenes().size())
        return;
    // A copy, because the steps below refresh the inputs and outputs while the scene is still
    // needed.
    const Scene scene = scenes()[row];
    // The same call works as a switch: for a scene that is already being recorded it stops the
    // recording and starts no new one.
    if (m_sceneRecordings.contains(scene.id)) {
        stopSceneRecording(scene.id);
        return;
    }
    const BroadcastSettings &settings = activeSettings();
    // The scene recordings' own folder comes first, then the general recording folder, then the
    // default one.
    const QString folder = !settings.sceneRecFolder.isEmpty() ? settings.sceneRecFolder
        : !settings.recordFolder.isEmpty()                    ? settings.recordFolder
                                                              : defaultRecordFolder();
    if (!QDir().mkpath(folder)) {
        showStatus(tr("Could not create the recording folder: %1").arg(folder), 15000);
        return;
    }
    QStringList taken;
    // Files of running scene recordings may not be on disk yet. Without their names, two scenes of
    // the same name started in the same second could get one path.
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
    run.title = scene.name;
    if (settings.sceneRecSound != 2)
        takeSceneSound(run, scene, settings.sceneRecSound);
    auto *encoder = new StreamEncoder(m_services.audio, this);
    encoder->setObjectName(QStringLiteral("sceneRecording%1").arg(scene.id));
    encoder->setContext(m_services.context);
    // The handler keeps the id and not the scene. If the recording has already been stopped when
    // the delayed call arrives, stopSceneRecording finds no encoder under that id and returns.
    const qint64 id = scene.id;
    connect(encoder, &StreamEncoder::stateChanged, this,
            [this, id, encoder](StreamEncoder::State state, const QString &detail) {
                if (state != StreamEncoder::Failed)
                    return;
                m_encoderProblems.insert(encoder, detail);
                QTimer::singleShot(0, this, [this, id] { stopSceneRecording(id); });
            });
    SceneRecordingRun record;
    record.path = path;
    record.name = scene.name;
    record.clock.start();
    // Tells stopSceneRecording that file and encoder were made here: it then checks the file,
    // reports the result and deletes the encoder. Without the mark the encoder is only stopped.
    record.owned = true;
    // Stored before adoptJob, which emits sceneRecordingsTicked; a listener asking for the
    // recording's time then finds its clock.
    m_sceneRecordingRuns.insert(id, record);
    encoder->start(run);
    // Only the encoder is passed on. updateEngineOutputs builds the real output from the scene in
    // the rundown and the size in the settings.
    adoptJob(OutputJob::SceneRecording, {OutputConfig{.encoder = encoder}}, id);
    logOnceWriting({encoder}, tr("Scene recording started: %1").arg(QDir::toNativeSeparators(path)));
}

void RecordingsArea::stopSceneRecording(qint64 sceneId)
{
    // Taken out before the outputs are updated, so the rebuilt list leaves this scene out. It also
    // makes a repeated call harmless: the second one gets null and returns.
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
    // Placed between stop and delete: the file must be closed before it is read back, and the
    // encoder must still exist to be asked for its first error.
    const QString problem = run.owned && !m_closing ? fileProblem(run.path, encoder) : QString();
    m_encoderProblems.remove(encoder);
    if (run.owned)
        delete encoder;
    note(QStringLiteral("scene recording %1 stopped").arg(sceneId));
    if (m_closing)
        return;
    // The tick serves all scene recordings, so it stops only with the last one.
    if (m_sceneRecordings.isEmpty() && m_sceneRecordingTimer)
        m_sceneRecordingTimer->stop();
    refreshInputs();
    emit sceneRecordingsTicked();
    if (!run.owned)
        return;
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Scene recording stopped after %1 s: %2")
                 .arg(run.clock.elapsed() / 1000)
                 .arg(QDir::toNativeSeparators(run.path)));
    if (problem.isEmpty()) {
        showStatus(tr("Recording of %1 saved: %2").arg(run.name, QDir::toNativeSeparators(run.path)), 8000);
        return;
    }
    const QString text = tr("Recording of %1 not saved: %2").arg(run.name, problem);
    showStatus(text, 30000);
    logEvent(LogLevel::Error, QStringLiteral("record"), text);
}

QString RecordingsArea::sceneRecordingTime(qint64 sceneId) const
{
    const auto it = m_sceneRecordingRuns.constFind(sceneId);
    // Both maps must know the scene: one has the clock, the other shows that an encoder is at
    // work. Otherwise the text is empty.
    if (it == m_sceneRecordingRuns.constEnd() || !m_sceneRecordings.contains(sceneId))
        return {};
    return elapsedClockText(it->clock.elapsed());
}

QString RecordingsArea::sceneRecordingPath(qint64 sceneId) const
{
    return m_sceneRecordingRuns.value(sceneId).path;
}

QList<IsoChoice> RecordingsArea::isoItems() const
{
    // The first field of an item is what startIso reads back: "program", "input:" with a capture
    // id, "scene:" with a scene id, or "sound". A change of spelling here has to be made there
    // too.
    QList<IsoChoice> items{{QStringLiteral("program"), tr("Program: the air, with its sound"), 0}};
    QSet<QString> seen;
    for (const Scene &scene : std::as_const(scenes()))
        for (const Source &source : scene.sources) {
            const QString id = sourceCaptureId(source);
            // An input used in several scenes is offered once, under the first scene that has it.
            // Sources without a capture id are left out, since there would be nothing to find them
            // by later.
            if (!offeredClean(source.kind) || id.isEmpty() || seen.contains(id))
                continue;
            seen.insert(id);
            // Chosen items are stored: the public id, without a stream key or passphrase.
            items.append({QStringLiteral("input:") + publicCaptureId(id),
                          QStringLiteral("%1 (%2)").arg(source.name, scene.name), 1});
        }
    for (const Scene &scene : std::as_const(scenes()))
        items.append({QStringLiteral("scene:%1").arg(scene.id), scene.name, 2});
    items.append({QStringLiteral("sound"), tr("Every mixer channel to its own WAV file"), 3});
    return items;
}

void RecordingsArea::setIsoWindow(IsoWindow *window)
{
    // The window must not be null, as it is used right away. The functions given to it keep a
    // pointer to this object, so it has to live as long as the window may call them.
    m_isoWindow = window;
    m_isoWindow->defaultFolder = [] { return defaultRecordFolder(); };
    m_isoWindow->startIso = [this](const QStringList &items, const QString &folder, QString *why) {
        return startIso(items, folder, why);
    };
    m_isoWindow->stopIso = [this] { stopIso(); };
}

bool RecordingsArea::startIso(const QStringList &items, const QString &folder, QString *why)
{
    // One ISO run at a time, whether its encoders were made here or its outputs were adopted. This
    // refusal gives no reason in why.
    if (!m_isoEncoders.isEmpty() || !m_jobOutputs[size_t(OutputJob::Iso)].isEmpty())
        return false;
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    if (items.isEmpty())
        return fail(tr("Tick what to record."));
    const BroadcastSettings &settings = activeSettings();
    // One reading of the clock serves both the folder name and the time of day offered for the
    // timecode, so the two cannot fall on different seconds.
    const QDateTime now = m_services.context->clock().localNow();
    const QString isoFolder =
        QDir(folder).filePath(QStringLiteral("ISO ") + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    if (!QDir().mkpath(isoFolder))
        return fail(tr("Could not create the recording folder: %1").arg(QDir::toNativeSeparators(isoFolder)));

    const int fps = settings.fps;
    // The common start lies kIsoLeadMs ahead, and each film gets this same instant on the
    // monotonic clock. Encoders started one after another can so still begin together.
    const qint64 startMs = monotonicMs() + kIsoLeadMs;
    const QString answer = m_host.timecode(fps);
    const QString timecode = isoStartTimecode(answer, fps, now.time().msecsSinceStartOfDay());

    QList<IsoFile> files;
    QList<OutputConfig> outputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    qint64 nextInputScene = kFirstInputSceneId;
    const QSize size = recordingPictureSize(settings.recordHeight, settings.height);
    // Each call adds one entry to files, runs, outputs and m_isoEncoders, so an index means the
    // same film in all of them; noteProgramScene and stopIso depend on that. An empty ownSound
    // leaves the on-air sound. The references it captures are good only inside startIso, which is
    // why the handler further down copies what it needs.
    const auto addFile = [&](int kind, const Scene &scene, const QString &label, qint64 sceneId,
                             const std::function<void(EncoderSettings &)> &ownSound) {
        IsoFile file{label, isoFilePath(isoFolder, safeFileName(label), settings.recordFormat, files), sceneId};
        EncoderSettings run;
        run.destinations = {{label, file.path, QString()}};
        run.size = size;
        run.fps = fps;
        run.videoKbps = settings.recordKbps;
        run.audioKbps = settings.audioKbps;
        run.encoder = settings.encoder;
        run.adaptive = false;
        run.timecode = timecode;
        run.startMs = startMs;
        // Files with their own sound are stereo; Program as in the programme recording.
        run.audioChannels = kind == OutputConfig::Program ? m_host.recordingSoundChannels() : 2;
        run.title = kind == OutputConfig::Program ? programSceneName(scenes(), m_host.programSceneId()) : scene.name;
        if (ownSound)
            ownSound(run);
        auto *encoder = new StreamEncoder(m_services.audio, this);
        encoder->setObjectName(QStringLiteral("isoEncoder%1").arg(files.size() + 1));
        encoder->setContext(m_services.context);
        // A failed film is reported and the others go on. Unlike the programme recording, nothing
        // here counts failures or ends the run when all have failed.
        connect(encoder, &StreamEncoder::stateChanged, this,
                [this, label, encoder](StreamEncoder::State state, const QString &detail) {
                    if (state != StreamEncoder::Failed)
                        return;
                    m_encoderProblems.insert(encoder, detail);
                    const QString problem = tr("JORV ISO: %1 stopped: %2").arg(label, redactedAddress(detail));
                    showStatus(problem, 15000);
                    emit recordingFailed(problem);
                });
        m_isoEncoders.append(encoder);
        OutputConfig c;
        c.kind = kind;
        c.scene = scene;
        c.encoder = encoder;
        c.size = size;
        outputs.append(c);
        runs.append({encoder, run});
        files.append(file);
    };

    for (const QString &item : items) {
        if (item == QLatin1String("program")) {
            addFile(OutputConfig::Program, Scene(), QStringLiteral("Program"), 0, {});
        } else if (item.startsWith(QLatin1String("input:"))) {
            const QString id = item.mid(6);
            const Source *found = nullptr;
            for (const Scene &scene : std::as_const(scenes())) {
                // The item may hold the full capture id or its public form, so both are compared.
                // The first match in rundown order is used.
                for (const Source &source : scene.sources)
                    if (const QString capture = sourceCaptureId(source);
                        capture == id || publicCaptureId(capture) == id) {
                        found = &source;
                        break;
                    }
                if (found)
                    break;
            }
            if (!found)
                continue;
            // Changed on a copy, so the rundown keeps its layout. The input fills the frame, is
            // shown even where its scene hides it, and has an enabled colour key replaced by a
            // default one. A camera that its scene shows small in a corner is recorded full size.
            Source clean = *found;
            clean.rect = QRectF(0, 0, 1, 1);
            clean.visible = true;
            if (keyedLive(clean.kind) && ColorKey::fromString(clean.text).enabled)
                clean.text = ColorKey::toString(ColorKey());
            Scene scene;
            scene.id = nextInputScene--;
            scene.name = found->name;
            scene.sources = {clean};
            addFile(OutputConfig::OwnScene, scene, QStringLiteral("CAM %1").arg(found->name), 0,
                    [id](EncoderSettings &run) {
                        run.ownSound = true;
                        run.soundSources = {id};
                    });
        } else if (item.startsWith(QLatin1String("scene:"))) {
            bool number = false;
            const qint64 sceneId = item.mid(6).toLongLong(&number);
            const auto it =
                std::find_if(scenes().cbegin(), scenes().cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
            // The item may be older than the rundown. A scene that is gone is skipped, and the
            // rest of the list is still recorded.
            if (!number || it == scenes().cend())
                continue;
            const Scene scene = *it;
            addFile(OutputConfig::OwnScene, scene, QStringLiteral("SCENE %1").arg(scene.name), scene.id,
                    [scene](EncoderSettings &run) {
                        run.ownSound = true;
                        // Takes the captures of the scene's own inputs and leaves the microphones
                        // out, whatever sound mode the other scene recordings use.
                        const QSet<QString> ids = sceneCaptureIds(&scene);
                        run.soundSources = QList<QString>(ids.begin(), ids.end());
                        run.withMicrophones = false;
                    });
        }
    }

    QString warning;
    // True only for tracks started by this run. When the sound desk is already recording, it stays
    // false and stopIso leaves those tracks alone.
    m_isoSound = false;
    if (items.contains(QStringLiteral("sound"))) {
        if (m_services.audio->recordingTracks()) {
            warning = tr("The sound channels are already being recorded from the sound desk: %1")
                          .arg(QDir::toNativeSeparators(m_services.audio->trackFolder()));
        } else {
            const QString sound = QDir(isoFolder).filePath(QStringLiteral("Sound"));
            QString error;
            // Started now, not at the common start, so that a failure is known before the run is
            // announced. The timer below then begins the files again.
            m_isoSound = m_services.audio->startTrackRecording(sound, &error);
            if (!m_isoSound)
                warning = error;
            if (m_isoSound)
                showMultitrack(true);
            // The WAV files begin again at the common start.
            if (m_isoSound)
                QTimer::singleShot(kIsoLeadMs, this, [this, sound, timecode, fps] {
                    // stopIso may have come during the lead time; it clears the flag, and no new
                    // WAV files are begun then.
                    if (!m_isoSound || !m_services.audio->recordingTracks())
                        return;
                    m_services.audio->stopTrackRecording();
                    QString again;
                    // Stamped with the start timecode the films and the cut list carry.
                    const qint64 samples = isoTimecodeFrame(timecode, fps) * AudioCapture::kRate / std::max(1, fps);
                    // The start stamp counts samples, not frames: frame 90000 at 25 fps is 3600
                    // seconds, so the stamp is 3600 * kRate. Multiplying before dividing keeps the
                    // part of a second. If this second start fails, the flag turns false and the
                    // run goes on without sound tracks.
                    m_isoSound = m_services.audio->startTrackRecording(sound, &again, samples);
                });
        }
    }
    // Nothing could be started. A failure of the sound is the better reason when there is one;
    // otherwise the ticked items no longer exist.
    if (runs.isEmpty() && !m_isoSound) {
        m_isoEncoders.clear();
        return fail(!warning.isEmpty() ? warning : tr("Nothing that was ticked is in the rundown any more."));
    }

    // Set before adoptJob, which uses m_isoLeadMs to work out the start of the cut list.
    m_isoFolder = isoFolder;
    m_isoFiles = files;
    m_isoTimecode = timecode;
    m_isoFps = fps;
    m_isoLeadMs = kIsoLeadMs;
    // Encoders run before the engine feeds them.
    for (const auto &[encoder, run] : std::as_const(runs))
        encoder->start(run);
    // A run of sound alone has no outputs to hand over, and m_isoSound is then what tells stopIso
    // that it is running.
    if (!outputs.isEmpty())
        adoptJob(OutputJob::Iso, outputs);
    // The cut list starts with the scene on air, also when only the sound records.
    m_isoCuts = {{0, m_host.programSceneId()}};
    // -1 means that no cut is waiting for the time of its first frame.
    m_isoUnshownCut = -1;
    m_isoClock.start();
    // Replaces the value that adoptJob worked out from a slightly later moment. Cuts must be
    // counted from the very instant the encoders were given, or they would stand a little too
    // early in the list.
    m_isoStartMs = startMs;
    // The sound channels count as one here, however many WAV files they make.
    const int fileCount = int(runs.size()) + (m_isoSound ? 1 : 0);
    if (m_isoWindow)
        m_isoWindow->setRecording(timecode, fps, fileCount, kIsoLeadMs);
    if (!warning.isEmpty())
        showStatus(warning, 10000);
    QList<StreamEncoder *> isoEncoders;
    for (const auto &[encoder, run] : std::as_const(runs))
        isoEncoders.append(encoder);
    logOnceWriting(isoEncoders, QStringLiteral("JORV ISO started: %1 files from %2 in %3")
                                    .arg(runs.size())
                                    .arg(timecode, QDir::toNativeSeparators(isoFolder)));
    return true;
}

void RecordingsArea::stopIso()
{
    // Read before anything is stopped, so the time spent closing the files does not lengthen the
    // cut list.
    const qint64 elapsed = m_isoClock.isValid() ? m_isoClock.elapsed() : 0;
    const bool hadOutputs = stopJobOutputs(OutputJob::Iso);
    // A run of sound alone has no outputs, so both must be missing before there is nothing to
    // stop.
    if (!hadOutputs && !m_isoSound)
        return;
    note(QStringLiteral("iso stopped"));
    const QList<StreamEncoder *> made = std::exchange(m_isoEncoders, {});
    for (StreamEncoder *encoder : made) {
        disconnect(encoder, nullptr, this, nullptr);
        encoder->stop();
    }
    QStringList isoPaths;
    for (const IsoFile &f : std::as_const(m_isoFiles))
        isoPaths.append(f.path);
    // The encoders are stopped by now, so the films can be read back; they are deleted only
    // afterwards, because fileProblem still asks them.
    const QStringList unsavedFilms = m_closing || m_isoFolder.isEmpty() ? QStringList() : unsavedFiles(isoPaths, made);
    QStringList unsaved = unsavedFilms;
    for (StreamEncoder *encoder : made) {
        m_encoderProblems.remove(encoder);
        delete encoder;
    }
    if (std::exchange(m_isoSound, false)) {
        QString why;
        if (!m_services.audio->stopTrackRecording(&why))
            unsaved.append(why);
        showMultitrack(false);
    }
    if (m_isoFolder.isEmpty()) { // outputs adopted from elsewhere: no lists of their own
        if (!m_closing)
            updateBusyState();
        return;
    }
    // The clock began at the start of the lead time, which is not in the files. Stopping during
    // the lead would give a negative length, so it is held at 0.
    const qint64 duration = std::max<qint64>(0, elapsed - kIsoLeadMs);
    // A last entry with scene 0 marks the end of the final scene. It is no cut, which is why the
    // message below counts one less: a single scene throughout makes two entries and is reported
    // as one.
    m_isoCuts.append({duration, 0});
    QList<IsoCut> cuts;
    for (const auto &[ms, scene] : std::as_const(m_isoCuts))
        cuts.append({ms, scene});
    QString why;
    // Written during shutdown too, so the films keep their cut list; only the messages to the
    // window are dropped then.
    const bool listed = writeIsoLists(m_isoFolder, m_isoTimecode, m_isoFps, m_isoFiles, cuts, &why);
    if (!listed)
        logEvent(LogLevel::Warning, QStringLiteral("record"), why);
    const QString folder = QDir::toNativeSeparators(m_isoFolder);
    logEvent(LogLevel::Info, QStringLiteral("record"),
             QStringLiteral("JORV ISO stopped after %1 s: %2").arg(duration / 1000).arg(folder));
    if (m_closing)
        return;
    refreshInputs();
    updateBusyState();
    if (!m_isoWindow)
        return;
    if (listed && unsaved.isEmpty()) {
        m_isoWindow->setStopped(m_isoFolder,
                                tr("Saved: %1 files and the montage list of %2 cuts (Program cuts.edl) "
                                   "in %3")
                                    .arg(m_isoFiles.size())
                                    .arg(cuts.size() - 1)
                                    .arg(folder));
        return;
    }
    QStringList lines;
    if (!unsaved.isEmpty())
        lines.append(tr("Not saved: %1").arg(unsaved.join(QStringLiteral("; "))));
    if (!listed)
        lines.append(tr("The montage list was not saved: %1").arg(why));
    // Counts films only. With four films and one bad it says 3 of 4, and a failure of the WAV
    // files shows only in the line above.
    if (unsavedFilms.size() < m_isoFiles.size())
        lines.append(tr("Saved: %1 of %2 files in %3")
                         .arg(m_isoFiles.size() - unsavedFilms.size())
                         .arg(m_isoFiles.size())
                         .arg(folder));
    const QString text = lines.join(QLatin1Char('\n'));
    logEvent(LogLevel::Error, QStringLiteral("record"), text);
    m_isoWindow->setStopped(m_isoFolder, text, false);
}

void RecordingsArea::startMontageRecording(qint64 sceneId)
{
    if (m_montageEncoder)
        return;
    const BroadcastSettings &settings = activeSettings();
    Scene scene;
    // A scene id of 0 stands for Program, under the label "Air". A scene that has left the rundown
    // starts nothing.
    int kind = OutputConfig::Program;
    QString label = QStringLiteral("Air");
    if (sceneId != 0) {
        const auto it =
            std::find_if(scenes().cbegin(), scenes().cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
        if (it == scenes().cend())
            return;
        scene = *it;
        kind = OutputConfig::OwnScene;
        label = scene.name;
    }
    const QString folder = QDir(settings.recordFolder.isEmpty() ? defaultRecordFolder() : settings.recordFolder)
                               .filePath(QStringLiteral("For montage"));
    if (!QDir().mkpath(folder)) {
        showStatus(tr("Could not create the recording folder: %1").arg(QDir::toNativeSeparators(folder)), 15000);
        return;
    }
    const QString safe = safeFileName(label);
    const QDateTime now = m_services.context->clock().localNow();
    m_montageSceneId = sceneId;
    m_montageTitle = QStringLiteral("%1 %2").arg(safe, now.toString(QStringLiteral("yyyy-MM-dd HH-mm")));
    m_montagePath = QDir(folder).filePath(
        QStringLiteral("%1 %2.mp4").arg(now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")), safe));

    const QSize size = recordingPictureSize(settings.recordHeight, settings.height);
    EncoderSettings run;
    run.destinations = {{label, m_montagePath, QString()}};
    run.size = size;
    run.fps = settings.fps;
    run.videoKbps = settings.recordKbps;
    run.audioKbps = settings.recordAudioKbps >= 1 ? settings.recordAudioKbps : settings.audioKbps;
    run.encoder = settings.encoder;
    run.adaptive = false;
    run.audioChannels = 2;
    // Program always keeps the on-air sound here. A scene follows the sound mode set for scene
    // recordings.
    if (sceneId != 0 && settings.recordSceneSound != 2)
        takeSceneSound(run, scene, settings.recordSceneSound);
    m_montageEncoder = new StreamEncoder(m_services.audio, this);
    m_montageEncoder->setObjectName(QStringLiteral("montageEncoder"));
    m_montageEncoder->setContext(m_services.context);
    connect(m_montageEncoder, &StreamEncoder::stateChanged, this,
            [this](StreamEncoder::State state, const QString &detail) {
                if (state != StreamEncoder::Failed)
                    return;
                const QString problem = tr("Recording problem: %1").arg(redactedAddress(detail));
    showStatus(problem, 15000);
    emit recordingFailed(problem);
                // After a failure neither the project is written nor the editor opened. The call
                // is delayed because it deletes the encoder that is sending this signal.
                QTimer::singleShot(0, this, [this] { stopMontageRecording(false, false); });
            });
    OutputConfig c;
    c.kind = kind;
    c.scene = scene;
    c.encoder = m_montageEncoder;
    c.size = size;
    // Started before adoptJob, so the encoder is already running when the engine gives it a first
    // picture.
    m_montageEncoder->start(run);
    adoptJob(OutputJob::Montage, {c});
    m_montageClock.start();
    // Made once and kept; later recordings only start and stop it.
    if (!m_montageTick) {
        m_montageTick = new QTimer(this);
        m_montageTick->setInterval(kMontageTickMs);
        connect(m_montageTick, &QTimer::timeout, this, &RecordingsArea::showMontageKey);
    }
    m_montageTick->start();
    showMontageKey();
    showStatus(tr("Recording %1 for montage. Press the key again to stop and open it in JORV Editor.").arg(label),
               10000);
    logOnceWriting({m_montageEncoder},
                   QStringLiteral("Recording for montage started: %1").arg(QDir::toNativeSeparators(m_montagePath)));
}

void RecordingsArea::showMontageKey()
{
    QPushButton *key = m_host.montageKey();
    if (!key)
        return;
    // The key shows what m_montageEncoder says, so that pointer must be set or cleared before this
    // is called. The same function serves the start, the tick and the stop.
    const bool on = m_montageEncoder != nullptr;
    key->setText(on ? tr("Stop %1 and edit").arg(elapsedClockText(m_montageClock.elapsed()))
                    : tr("Record for montage"));
    setLit(key, on);
    key->setStyleSheet(on ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;") : QString());
}

void RecordingsArea::stopMontageRecording(bool openEditor, bool writeProject)
{
    if (!stopJobOutputs(OutputJob::Montage))
        return;
    // Cleared at once, so that showMontageKey below draws the idle key and a new montage recording
    // can start.
    StreamEncoder *made = std::exchange(m_montageEncoder, nullptr);
    QString problem;
    if (made) {
        disconnect(made, nullptr, this, nullptr);
        made->stop();
        // Checked only when a project is to be written and the studio is not closing. It needs the
        // file closed and the encoder still there, hence its place between stop and delete.
        if (writeProject && !m_closing && !m_montagePath.isEmpty())
            problem = fileProblem(m_montagePath, made);
        m_encoderProblems.remove(made);
        delete made;
    }
    m_montageSceneId = 0;
    const qint64 ms = m_montageClock.isValid() ? m_montageClock.elapsed() : 0;
    if (m_montageTick)
        m_montageTick->stop();
    // Outputs adopted from elsewhere leave no file of the area's.
    const bool ownFile = made && !m_montagePath.isEmpty();
    // The editor opens only for a file made here and only together with a project, because the
    // project is what it is given.
    const bool editor = openEditor && ownFile && writeProject;
    note(editor ? QStringLiteral("montage stopped, editor started") : QStringLiteral("montage stopped"));
    if (!m_closing) {
        showMontageKey();
        refreshInputs();
    }
    if (!ownFile)
        return;
    logEvent(LogLevel::Info, QStringLiteral("record"),
             QStringLiteral("Recording for montage stopped after %1 s.").arg(ms / 1000));
    if (!writeProject)
        return;
    if (!problem.isEmpty()) {
        showStatus(tr("The recording for montage was not saved: %1").arg(problem), 30000);
        return;
    }
    // A closing studio writes the project too, but starts no editor.
    qint64 durationUs = ms * 1000;
    // Fallbacks for what the file does not tell: the clock's time, where 12500 ms gives 12500000
    // us, and the size from the settings. readBack overwrites only what it finds.
    QSize size = recordingPictureSize(activeSettings().recordHeight, activeSettings().height);
    if (!readBack(m_montagePath, &durationUs, &size)) {
        if (!m_closing)
            showStatus(tr("The recording for montage could not be read: %1")
                           .arg(QDir::toNativeSeparators(m_montagePath)),
                       15000);
        return;
    }
    QString refused;
    // An empty result means that no project was written. The reason in refused is shown if there
    // is one, else a general text.
    m_montageProject =
        writeMontageProject(m_montagePath, m_montageTitle, size, activeSettings().fps, durationUs, &refused);
    if (m_closing)
        return;
    if (m_montageProject.isEmpty()) {
        showStatus(refused.isEmpty() ? tr("The montage project could not be written beside %1")
                                           .arg(QDir::toNativeSeparators(m_montagePath))
                                     : refused,
                   15000);
        return;
    }
    if (!openEditor)
        return;
    // With this variable set, whatever its value, the project is written and its path shown, but
    // no editor is started.
    if (qEnvironmentVariableIsSet("JORV_NO_EDITOR_LAUNCH")) {
        showStatus(QDir::toNativeSeparators(m_montageProject), 20000);
        return;
    }
    if (m_host.openEditor(m_montageProject))
        showStatus(tr("JORV Editor is opening the recording. When the montage is ready, use \"Send to Tremola\" there: "
                      "it comes back to the JORV Editor scene."),
                   20000);
}

void RecordingsArea::adoptJob(OutputJob job, const QList<OutputConfig> &outputs, qint64 sceneId)
{
    // Scene recordings are kept by scene id, not in the list given here, because
    // updateEngineOutputs rebuilds their outputs each time. They return early and so do not touch
    // the busy state.
    if (job == OutputJob::SceneRecording) {
        for (const OutputConfig &c : outputs)
            if (c.encoder)
                m_sceneRecordings.insert(sceneId, c.encoder);
        updateEngineOutputs(); // rebuilds the scene-recording outputs
        refreshInputs();
        if (!m_sceneRecordingTimer) {
            m_sceneRecordingTimer = new QTimer(this);
            connect(m_sceneRecordingTimer, &QTimer::timeout, this, [this] { emit sceneRecordingsTicked(); });
        }
        m_sceneRecordingTimer->start(kSceneRecordingTickMs);
        emit sceneRecordingsTicked();
        return;
    }
    // Only the first outputs of a run begin a new cut list. Outputs added to a running ISO job
    // leave the cuts and the start time alone.
    if (job == OutputJob::Iso && m_jobOutputs[size_t(job)].isEmpty() && !outputs.isEmpty()) {
        // A new ISO recording: its cut list starts with the scene on air.
        m_isoCuts = {{0, m_host.programSceneId()}};
        m_isoUnshownCut = -1;
        m_isoClock.start();
        m_isoStartMs = monotonicMs() + m_isoLeadMs;
    }
    // Adds to the job's outputs, where setJobOutputs replaces them.
    m_jobOutputs[size_t(job)] += outputs;
    updateEngineOutputs();
    refreshInputs();
    updateBusyState();
}

bool RecordingsArea::stopJobOutputs(OutputJob job)
{
    QList<OutputConfig> &list = m_jobOutputs[size_t(job)];
    if (list.isEmpty())
        return false;
    // The list is emptied before the engine is updated, so the engine drops these outputs first
    // and the copy still knows which encoders to stop. In the other order the engine could hand a
    // picture to a stopped encoder.
    const QList<OutputConfig> stopped = list;
    list.clear();
    updateEngineOutputs();
    stopEncoders(stopped, [this](const QString &s) { note(s); });
    return true;
}

void RecordingsArea::updateBusyState()
{
    const int encoder = m_services.mainEncoder->state();
    // Busy means a recording, an ISO job, an output window, or a main encoder that is neither idle
    // nor failed. Scene and montage recordings alone do not count.
    const bool now = !m_jobOutputs[size_t(OutputJob::Recording)].isEmpty()
        || !m_jobOutputs[size_t(OutputJob::Iso)].isEmpty() || !m_jobOutputs[size_t(OutputJob::OutputWindow)].isEmpty()
        || (encoder != StreamEncoder::Idle && encoder != StreamEncoder::Failed);
    // The moment the studio stops being busy is stamped too, on the steady
    // clock so a change of the computer's time moves nothing; 0 means never.
    if (now || m_busy)
        m_lastBusyMs = std::max<qint64>(1, m_services.context->clock().steadyMillis());
    // Changed only after the stamp above, which needs the old value to notice the moment when the
    // work ends.
    m_busy = now;
    m_host.busyUpdated(now);
}

void RecordingsArea::setEngineOutputs(const QList<OutputConfig> &outputs)
{
    // The engine gets the whole list each time, so an output missing from it is let go.
    m_services.engine->setOutputs(outputs);
    note(QStringLiteral("engine outputs %1").arg(outputs.size()));
}

void RecordingsArea::updateEngineOutputs()
{
    // A copy of the keys, because stopSceneRecording removes entries and calls this function
    // again. That ends by itself: each nested call finds one entry fewer, and an id already
    // stopped is passed over.
    const QList<qint64> recorded = m_sceneRecordings.keys();
    for (qint64 id : recorded)
        if (!findScene(scenes(), id))
            stopSceneRecording(id);
    QList<OutputConfig> &sceneOutputs = m_jobOutputs[size_t(OutputJob::SceneRecording)];
    // Built anew from the rundown on each call, so a changed scene or recording size reaches a
    // running scene recording with the next update.
    sceneOutputs.clear();
    const QSize sceneRecordingSize = recordingPictureSize(activeSettings().sceneRecHeight, activeSettings().height);
    for (const Scene &scene : std::as_const(scenes())) {
        const auto it = m_sceneRecordings.constFind(scene.id);
        if (it == m_sceneRecordings.constEnd())
            continue;
        OutputConfig c;
        c.kind = OutputConfig::OwnScene;
        c.scene = scene;
        c.encoder = *it;
        c.size = sceneRecordingSize;
        sceneOutputs.append(c);
    }
    QList<OutputConfig> all;
    // While closing, the engine gets an empty list even if jobs still have outputs, as the stop
    // functions call this again one after another.
    if (!m_closing)
        for (const auto &list : m_jobOutputs)
            all += list;
    setEngineOutputs(all);
}

void RecordingsArea::setJobOutputs(OutputJob job, const QList<OutputConfig> &outputs)
{
    // Replaces the job's outputs without stopping the encoders of the old ones and without
    // updating the busy state; the caller has to see to both.
    m_jobOutputs[size_t(job)] = outputs;
    updateEngineOutputs();
}

bool RecordingsArea::anyJobRunning() const
{
    // Looks at all jobs, the output window and scene recordings included, so it can be true while
    // the busy state is false.
    return std::any_of(m_jobOutputs.begin(), m_jobOutputs.end(), [](const auto &list) { return !list.isEmpty(); });
}

void RecordingsArea::shutdown()
{
    // The engine lets go of every output before any encoder stops, so no
    // tick hands a picture to an encoder that is going.
    m_closing = true;
    // m_closing is set before this, so the updates made by the stops below send an empty list
    // again and no output comes back.
    setEngineOutputs({});
    stopRecording();
    const QList<qint64> recorded = m_sceneRecordings.keys();
    for (qint64 id : recorded)
        stopSceneRecording(id);
    stopMontageRecording(false);
    stopIso();
}

void RecordingsArea::noteProgramScene(qint64 sceneId)
{
    if (!m_jobOutputs[size_t(OutputJob::Iso)].isEmpty()
        && (m_isoCuts.isEmpty() || m_isoCuts.last().second != sceneId)) {
        // This time is provisional, taken when the cut is made. With a start at 5000, a cut at
        // 12000 stands at 7000 ms. Cuts during the lead time come out negative and are held at 0,
        // and the same scene twice in a row adds nothing.
        m_isoCuts.append({std::max<qint64>(0, monotonicMs() - m_isoStartMs), sceneId});
        m_isoUnshownCut = m_isoCuts.size() - 1;
    }
    // Before the files' first frame the Program file takes the new scene's name.
    if (m_isoClock.isValid() && m_isoClock.elapsed() < m_isoLeadMs)
        for (qsizetype i = 0; i < m_isoFiles.size() && i < m_isoEncoders.size(); ++i)
            if (m_isoFiles.at(i).label == QLatin1String("Program"))
                m_isoEncoders.at(i)->retitle(programSceneName(scenes(), sceneId));
}

void RecordingsArea::noteProgramSceneShown(qint64 sceneId, qint64 frameMs)
{
    // The scene reaches the engine a moment after the cut and shows from its
    // next tick on; the files have that tick's frame, not the moment's.
    if (m_isoUnshownCut < 0 || m_isoUnshownCut >= m_isoCuts.size() || m_isoCuts.at(m_isoUnshownCut).second != sceneId)
        return;
    // The corrected time may not fall before the previous cut, so the list stays in order.
    const qint64 floor = m_isoUnshownCut > 0 ? m_isoCuts.at(m_isoUnshownCut - 1).first : 0;
    // With a start at 5000 and a cut noted at 7000 ms, a first frame at 12040 moves the entry to
    // 7040.
    m_isoCuts[m_isoUnshownCut].first = std::max(floor, frameMs - m_isoStartMs);
    // The entry is settled; a repeated signal for the same scene no longer moves it.
    m_isoUnshownCut = -1;
}

void RecordingsArea::showMultitrack(bool on) const
{
    // The host may leave this function unset, and nothing is shown then.
    if (m_host.showMultitrack)
        m_host.showMultitrack(on);
}

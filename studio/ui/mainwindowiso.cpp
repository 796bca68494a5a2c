// The ISO recording: Program, clean inputs, chosen scenes and the mixer's
// channels, each into a file of its own from one instant with one timecode,
// and the cut list of Program beside them.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/audio/audiocapture.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/audioconsole.h"

#include <QDir>
#include <QTimer>

namespace {

// Scene id of the first clean input in a run. startIso counts down from here, so the second input
// gets -1000000002 and two inputs recorded together never share an id. The count begins anew with
// each run, so the same id can stand for another input next time.
constexpr qint64 kFirstInputSceneId = -1000000001;

bool offeredClean(int kind)
{
    return kind == int(SourceKind::Camera) || kind == int(SourceKind::Screen) || kind == int(SourceKind::Network)
        || kind == int(SourceKind::ProgramWindow);
}

// Kinds whose text is read as a colour key. startIso asks this before it parses the text, so a
// source of another kind keeps its text unchanged.
bool keyedLive(int kind)
{
    return offeredClean(kind) || kind == int(SourceKind::VideoFile);
}

} // namespace

// Builds the tick list. The first field of each choice is the key that startIso takes apart again,
// so the prefixes "input:" and "scene:" and the words "program" and "sound" must match in both
// places. The number at the end is the group: 0 Program, 1 inputs, 2 scenes, 3 sound.
QList<IsoChoice> MainWindow::isoItems() const
{
    QList<IsoChoice> items{{QStringLiteral("program"), tr("Program: the air, with its sound"), 0}};
    QSet<QString> seen;
    for (const Scene &scene : std::as_const(m_scenes))
        for (const Source &source : scene.sources) {
            const QString id = sourceCaptureId(source);
            if (!offeredClean(source.kind) || id.isEmpty() || seen.contains(id))
                continue;
            // A camera used in three scenes is offered once, under its name in the first of them;
            // startIso searches the scenes in the same order.
            seen.insert(id);
            items.append({QStringLiteral("input:") + id, QStringLiteral("%1 (%2)").arg(source.name, scene.name), 1});
        }
    for (const Scene &scene : std::as_const(m_scenes))
        items.append({QStringLiteral("scene:%1").arg(scene.id), scene.name, 2});
    items.append({QStringLiteral("sound"), tr("Every mixer channel to its own WAV file"), 3});
    return items;
}

void MainWindow::wireIsoWindow()
{
    m_isoWindow->defaultFolder = [] { return defaultRecordFolder(); };
    m_isoWindow->startIso = [this](const QStringList &items, const QString &folder, QString *why) {
        return startIso(items, folder, why);
    };
    m_isoWindow->stopIso = [this] { stopIso(); };
}

// Resolves the ticked keys against the present scenes, plans an encoder, an output and a file for
// each picture, and starts the encoders only when the whole plan stands. A ticked input or scene
// that has since gone is skipped and the others still record. The refusal while ISO encoders or
// outputs exist leaves why untouched; the later ones fill it if it is given.
bool MainWindow::startIso(const QStringList &items, const QString &folder, QString *why)
{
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
    const QDateTime now = m_context->clock().localNow();
    const QString isoFolder =
        QDir(folder).filePath(QStringLiteral("ISO ") + now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    if (!QDir().mkpath(isoFolder))
        return fail(tr("Could not create the recording folder: %1").arg(QDir::toNativeSeparators(isoFolder)));

    const int fps = settings.fps;
    // One start instant a little ahead, given to every encoder through run.startMs, so files whose
    // encoders need different times to open can still share their first moment. stopIso takes the
    // same lead off the duration.
    const qint64 startMs = monotonicMs() + kIsoLeadMs;
    const QString answer = m_services->timecodeProvider ? m_services->timecodeProvider(fps) : QString();
    const QString timecode = isoStartTimecode(answer, fps, now.time().msecsSinceStartOfDay());

    QList<IsoFile> files;
    QList<OutputConfig> outputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    qint64 nextInputScene = kFirstInputSceneId;
    const QSize size = recordingPictureSize(settings.recordHeight, settings.height);
    // Plans one picture file but starts nothing. It appends to files, outputs, runs and
    // m_isoEncoders in step, so the same index means the same recording in each. ownSound runs
    // after the common settings and may override them; Program passes an empty one and keeps them.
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
        run.audioChannels = kind == OutputConfig::Program ? recordingSoundChannels() : 2;
        if (ownSound)
            ownSound(run);
        auto *encoder = new StreamEncoder(m_audio, this);
        encoder->setObjectName(QStringLiteral("isoEncoder%1").arg(files.size() + 1));
        encoder->setContext(m_context);
        connect(encoder, &StreamEncoder::stateChanged, this,
                [this, label](StreamEncoder::State state, const QString &detail) {
                    if (state == StreamEncoder::Failed)
                        showStatus(tr("JORV ISO: %1 stopped: %2").arg(label, redactedAddress(detail)), 15000);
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
            for (const Scene &scene : std::as_const(m_scenes)) {
                for (const Source &source : scene.sources)
                    if (sourceCaptureId(source) == id) {
                        found = &source;
                        break;
                    }
                if (found)
                    break;
            }
            if (!found)
                continue;
            // A changed copy, so the scene in the rundown keeps its placing and key. The rectangle
            // is in fractions of the picture, so 0, 0, 1, 1 fills the frame, and a source hidden
            // in its scene is recorded all the same. An enabled colour key gives way to a default
            // ColorKey.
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
                std::find_if(m_scenes.cbegin(), m_scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
            // toLongLong gives 0 for text that is no number, so the flag is checked too: a
            // malformed key must not pick a scene whose id is 0.
            if (!number || it == m_scenes.cend())
                continue;
            const Scene scene = *it;
            addFile(OutputConfig::OwnScene, scene, QStringLiteral("SCENE %1").arg(scene.name), scene.id,
                    [scene](EncoderSettings &run) {
                        run.ownSound = true;
                        const QSet<QString> ids = sceneCaptureIds(&scene);
                        run.soundSources = QList<QString>(ids.begin(), ids.end());
                        run.withMicrophones = false;
                    });
        }
    }

    QString warning;
    m_isoSound = false;
    if (items.contains(QStringLiteral("sound"))) {
        // A track recording begun at the sound desk belongs to the desk. m_isoSound stays false,
        // so the ISO goes on without sound files of its own and stopIso leaves the desk's
        // recording running.
        if (m_audio->recordingTracks()) {
            warning = tr("The sound channels are already being recorded from the sound desk: %1")
                          .arg(QDir::toNativeSeparators(m_audio->trackFolder()));
        } else {
            const QString sound = QDir(isoFolder).filePath(QStringLiteral("Sound"));
            QString error;
            m_isoSound = m_audio->startTrackRecording(sound, &error);
            if (!m_isoSound)
                warning = error;
            if (m_isoSound && m_console)
                m_console->showMultitrack(true);
            // The WAV files begin again at the common start.
            if (m_isoSound)
                QTimer::singleShot(kIsoLeadMs, this, [this, sound] {
                    // The ISO or the track recording may have ended during the lead; starting
                    // again then would leave a recording nobody asked for.
                    if (!m_isoSound || !m_audio->recordingTracks())
                        return;
                    m_audio->stopTrackRecording();
                    QString again;
                    m_isoSound = m_audio->startTrackRecording(sound, &again);
                });
        }
    }
    if (runs.isEmpty() && !m_isoSound) {
        m_isoEncoders.clear();
        return fail(!warning.isEmpty() ? warning : tr("Nothing that was ticked is in the rundown any more."));
    }

    m_isoFolder = isoFolder;
    m_isoFiles = files;
    m_isoTimecode = timecode;
    m_isoFps = fps;
    m_isoLeadMs = kIsoLeadMs;
    // Encoders run before the engine feeds them.
    for (const auto &[encoder, run] : std::as_const(runs))
        encoder->start(run);
    // Skipped when only the sound records; stopIso then knows from m_isoSound alone that there is
    // something to stop.
    if (!outputs.isEmpty())
        adoptJob(OutputJob::Iso, outputs);
    // The cut list starts with the scene on air, also when only the sound records.
    m_isoCuts = {{0, m_programSceneId}};
    m_isoClock.start();
    const int fileCount = int(runs.size()) + (m_isoSound ? 1 : 0);
    if (m_isoWindow)
        m_isoWindow->setRecording(timecode, fps, fileCount, kIsoLeadMs);
    if (!warning.isEmpty())
        showStatus(warning, 10000);
    logEvent(LogLevel::Info, QStringLiteral("record"),
             QStringLiteral("JORV ISO started: %1 files from %2 in %3")
                 .arg(runs.size())
                 .arg(timecode, QDir::toNativeSeparators(isoFolder)));
    return true;
}

// Takes the run down in the order outputs, encoders, sound, lists, window. stopJobOutputs goes
// first because the outputs were given bare pointers to the encoders deleted below.
void MainWindow::stopIso()
{
    // Read before anything is stopped, so the time spent closing outputs and encoders is not
    // counted. A clock that was never started gives 0.
    const qint64 elapsed = m_isoClock.isValid() ? m_isoClock.elapsed() : 0;
    const bool hadOutputs = stopJobOutputs(OutputJob::Iso);
    if (!hadOutputs && !m_isoSound)
        return;
    note(QStringLiteral("iso stopped"));
    // The member is empty before the first stop(), so nothing called meanwhile finds a dying
    // encoder in it. Disconnecting first keeps a late failure from raising a status message.
    const QList<StreamEncoder *> made = std::exchange(m_isoEncoders, {});
    for (StreamEncoder *encoder : made) {
        disconnect(encoder, nullptr, this, nullptr);
        encoder->stop();
        delete encoder;
    }
    if (std::exchange(m_isoSound, false)) {
        m_audio->stopTrackRecording();
        if (m_console)
            m_console->showMultitrack(false);
    }
    if (m_isoFolder.isEmpty()) { // outputs adopted from elsewhere: no lists of their own
        if (!m_closing)
            updateBusyState();
        return;
    }
    // The clock starts about one lead before the common start. A stop within the lead would come
    // out negative and is held at 0.
    const qint64 duration = std::max<qint64>(0, elapsed - kIsoLeadMs);
    // The last entry only marks the end, with scene 0. Started on scene 7 and cut to 9 at 5000 ms,
    // a run of 12000 ms gives {0, 7}, {5000, 9}, {12000, 0}: three entries, reported below as two
    // cuts.
    m_isoCuts.append({duration, 0});
    QList<IsoCut> cuts;
    for (const auto &[ms, scene] : std::as_const(m_isoCuts))
        cuts.append({ms, scene});
    QString why;
    if (!writeIsoLists(m_isoFolder, m_isoTimecode, m_isoFps, m_isoFiles, cuts, &why))
        logEvent(LogLevel::Warning, QStringLiteral("record"), why);
    const QString folder = QDir::toNativeSeparators(m_isoFolder);
    logEvent(LogLevel::Info, QStringLiteral("record"),
             QStringLiteral("JORV ISO stopped after %1 s: %2").arg(duration / 1000).arg(folder));
    if (m_closing)
        return;
    refreshInputs();
    updateBusyState();
    if (m_isoWindow)
        m_isoWindow->setStopped(m_isoFolder,
                                tr("Saved: %1 files and the montage list of %2 cuts (Program cuts.edl) "
                                   "in %3")
                                    .arg(m_isoFiles.size())
                                    .arg(cuts.size() - 1)
                                    .arg(folder));
}

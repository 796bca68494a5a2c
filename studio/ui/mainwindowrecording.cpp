// The programme recording: Program, Preview and ticked scenes to files.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/engine/liveengine.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

QSize recordingPictureSize(int configuredHeight, int broadcastHeight)
{
    // 4:2:0 encoders need even sides: 480 lines give 852, not 853.
    const int h = (configuredHeight >= 1 ? configuredHeight : broadcastHeight) & ~1;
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
        if (!taken.contains(path) && !QFileInfo::exists(path))
            return path;
    }
}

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

    // The last recording's encoders have stopped with it.
    qDeleteAll(m_recordingEncoders);
    m_recordingEncoders.clear();
    const QDateTime stamp = QDateTime::currentDateTime();
    m_failedRecordingEncoders = 0;
    const QSize size = recordingPictureSize(settings.recordHeight, settings.height);
    QList<OutputConfig> outputs;
    QList<QPair<StreamEncoder *, EncoderSettings>> runs;
    QStringList files;
    for (const Item &item : std::as_const(items)) {
        const QString path = recordingFilePath(folder, stamp, item.label, settings.recordFormat, files);
        files.append(path);
        EncoderSettings run;
        run.destinations = {{item.label, path, QString()}};
        run.size = size;
        run.fps = settings.fps;
        run.videoKbps = settings.recordKbps;
        run.audioKbps = settings.recordAudioKbps >= 1 ? settings.recordAudioKbps : settings.audioKbps;
        run.encoder = settings.encoder;
        run.adaptive = false;
        run.audioChannels = 2;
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
    m_recordingClock.start();
    adoptJob(OutputJob::Recording, outputs);
    logEvent(LogLevel::Info, QStringLiteral("record"),
             tr("Recording started: %1 file(s) in %2").arg(runs.size()).arg(QDir::toNativeSeparators(folder)));
    return true;
}

void MainWindow::onRecordingEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail)
{
    if (state != StreamEncoder::Failed || !m_recordingEncoders.contains(sender))
        return;
    showStatus(tr("Recording problem: %1").arg(redactedAddress(detail)), 15000);
    if (++m_failedRecordingEncoders >= m_recordingEncoders.size())
        QTimer::singleShot(0, this, [this] { stopRecording(); });
}

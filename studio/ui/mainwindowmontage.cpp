// Recording for montage: the air or one scene into a file, the editor's
// project beside it and the editor started on it; the finished film comes
// back into the "JORV Editor" scene.
#include "studio/ui/mainwindow.h"

#include "common/avholders.h"
#include "common/logevent.h"
#include "common/look.h"
#include "studio/app/database.h"
#include "studio/app/datafolder.h"
#include "studio/app/editorlink.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/clocktext.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kMontageTickMs = 1000;

QPushButton *montageKey(const QWidget *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("editorRecKey"));
}

// The container's duration and the video stream's size, where the file tells them.
bool readBack(const QString &path, qint64 *durationUs, QSize *size)
{
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return false;
    av::Format format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) >= 0) {
        if (format->duration > 0)
            *durationUs = format->duration;
        const int video = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0 && format->streams[video]->codecpar->width > 0)
            *size = {format->streams[video]->codecpar->width, format->streams[video]->codecpar->height};
    }
    return true;
}

} // namespace

void MainWindow::onMontageChoice(QAction *action)
{
    if (!action->data().isValid()) {
        openEditorProgram();
        return;
    }
    startMontageRecording(action->data().toLongLong());
}

void MainWindow::startMontageRecording(qint64 sceneId)
{
    if (m_montageEncoder)
        return;
    const BroadcastSettings &settings = activeSettings();
    Scene scene;
    int kind = OutputConfig::Program;
    QString label = QStringLiteral("Air");
    if (sceneId != 0) {
        const auto it =
            std::find_if(m_scenes.cbegin(), m_scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
        if (it == m_scenes.cend())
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
    const QDateTime now = m_context->clock().localNow();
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
    if (sceneId != 0 && settings.recordSceneSound != 2) {
        run.ownSound = true;
        const QSet<QString> ids = sceneCaptureIds(&scene);
        run.soundSources = QList<QString>(ids.begin(), ids.end());
        run.withMicrophones = settings.recordSceneSound == 1;
    }
    m_montageEncoder = new StreamEncoder(m_audio, this);
    m_montageEncoder->setObjectName(QStringLiteral("montageEncoder"));
    m_montageEncoder->setContext(m_context);
    connect(m_montageEncoder, &StreamEncoder::stateChanged, this,
            [this](StreamEncoder::State state, const QString &detail) {
                if (state != StreamEncoder::Failed)
                    return;
                showStatus(tr("Recording problem: %1").arg(redactedAddress(detail)), 15000);
                QTimer::singleShot(0, this, [this] { stopMontageRecording(false, false); });
            });
    OutputConfig c;
    c.kind = kind;
    c.scene = scene;
    c.encoder = m_montageEncoder;
    c.size = size;
    m_montageEncoder->start(run);
    adoptJob(OutputJob::Montage, {c});
    m_montageClock.start();
    if (!m_montageTick) {
        m_montageTick = new QTimer(this);
        m_montageTick->setInterval(kMontageTickMs);
        connect(m_montageTick, &QTimer::timeout, this, &MainWindow::showMontageKey);
    }
    m_montageTick->start();
    showMontageKey();
    showStatus(tr("Recording %1 for montage. Press the key again to stop and open it in JORV Editor.").arg(label),
               10000);
    logEvent(LogLevel::Info, QStringLiteral("record"),
             QStringLiteral("Recording for montage started: %1").arg(QDir::toNativeSeparators(m_montagePath)));
}

void MainWindow::showMontageKey()
{
    QPushButton *key = montageKey(this);
    if (!key)
        return;
    const bool on = m_montageEncoder != nullptr;
    key->setText(on ? tr("Stop %1 and edit").arg(elapsedClockText(m_montageClock.elapsed()))
                    : tr("Record for montage"));
    setLit(key, on);
    key->setStyleSheet(on ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;") : QString());
}

void MainWindow::stopMontageRecording(bool openEditor, bool writeProject)
{
    if (!stopJobOutputs(OutputJob::Montage))
        return;
    StreamEncoder *made = std::exchange(m_montageEncoder, nullptr);
    if (made) {
        disconnect(made, nullptr, this, nullptr);
        made->stop();
        delete made;
    }
    m_montageSceneId = 0;
    const qint64 ms = m_montageClock.isValid() ? m_montageClock.elapsed() : 0;
    if (m_montageTick)
        m_montageTick->stop();
    // Outputs adopted from elsewhere leave no file of the window's.
    const bool ownFile = made && !m_montagePath.isEmpty();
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
    // A closing studio writes the project too, but starts no editor.
    qint64 durationUs = ms * 1000;
    QSize size = recordingPictureSize(activeSettings().recordHeight, activeSettings().height);
    if (!readBack(m_montagePath, &durationUs, &size)) {
        if (!m_closing)
            showStatus(tr("The recording for montage could not be read: %1")
                           .arg(QDir::toNativeSeparators(m_montagePath)),
                       15000);
        return;
    }
    m_montageProject = writeMontageProject(m_montagePath, m_montageTitle, size, activeSettings().fps, durationUs);
    if (m_closing)
        return;
    if (m_montageProject.isEmpty()) {
        showStatus(tr("The montage project could not be written beside %1")
                       .arg(QDir::toNativeSeparators(m_montagePath)),
                   15000);
        return;
    }
    if (!openEditor)
        return;
    if (qEnvironmentVariableIsSet("JORV_NO_EDITOR_LAUNCH")) {
        showStatus(QDir::toNativeSeparators(m_montageProject), 20000);
        return;
    }
    if (openEditorProgram(m_montageProject))
        showStatus(tr("JORV Editor is opening the recording. When the montage is ready, use \"Send to Tremola\" there: "
                      "it comes back to the JORV Editor scene."),
                   20000);
}

bool MainWindow::openEditorProgram(const QString &project)
{
    const QString program = m_editorProgram.isEmpty() ? editorExecutable() : m_editorProgram;
    const QStringList arguments = project.isEmpty() ? QStringList() : QStringList{project};
    if (QFileInfo::exists(program) && QProcess::startDetached(program, arguments, QString()))
        return true;
    inform(tr("JORV Editor"),
           tr("JORV Editor was not found in %1. Reinstall JORV Tremola to add it.")
               .arg(QDir::toNativeSeparators(QFileInfo(program).absolutePath())));
    return false;
}

void MainWindow::acceptMontage(const QString &title, const QString &file)
{
    Database &db = *m_database;
    const qint64 sceneId = db.setting(QStringLiteral("editor/scene"), 0).toLongLong();
    const auto scene =
        std::find_if(m_scenes.cbegin(), m_scenes.cend(), [sceneId](const Scene &s) { return s.id == sceneId; });
    qint64 target = sceneId;
    bool replaced = false;
    if (scene != m_scenes.cend()) {
        const qint64 sourceId = db.setting(QStringLiteral("editor/source"), 0).toLongLong();
        for (auto it = scene->sources.crbegin(); it != scene->sources.crend(); ++it)
            if (it->id == sourceId) {
                Source source = *it;
                source.name = title;
                source.path = file;
                db.updateSource(source);
                replaced = true;
                break;
            }
    } else {
        target = db.addScene(tr("JORV Editor"));
        db.setSetting(QStringLiteral("editor/scene"), target);
    }
    if (!replaced) {
        Source source;
        source.kind = int(SourceKind::VideoFile);
        source.name = title;
        source.rect = QRectF(0, 0, 1, 1);
        source.visible = true;
        source.color = Qt::white;
        source.path = file;
        source.fontPct = 8;
        db.setSetting(QStringLiteral("editor/source"), db.addSource(target, source));
    }
    reloadScenes(target);
    refreshScenePanels(-1);
    showStatus(tr("Montage \"%1\" arrived from JORV Editor: it is in the JORV Editor scene, in Preview.").arg(title),
               15000);
}

void MainWindow::attachEditorLink(EditorLink *link)
{
    if (link)
        connect(link, &EditorLink::montageArrived, this,
                [this](const QString &title, const QString &video, const QDateTime &) { acceptMontage(title, video); });
}

// The workspace window's services (the record its panels ask the studio
// through) and the windows made only when first needed.
#include "studio/ui/mainwindow.h"
#include "studio/ui/headerarea.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/newsroomlinkarea.h"

#include "studio/app/database.h"
#include "studio/audience/audiencehub.h"
#include "studio/control/controlwindow.h"
#include "studio/control/remoteserver.h"
#include "studio/engine/liveengine.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/browsercontrolwindow.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/clocktext.h"
#include "studio/ui/resourcegauge.h"
#include "studio/ui/sourceswindow.h"
#include "studio/ui/workspacearea.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

#include <cmath>

namespace {

constexpr qint64 kInputSilentMs = 2000;
constexpr double kSilentLevel = 0.000001;
constexpr qint64 kBytesPerGb = qint64(1) << 30;

// The state of a load figure: 0 not measured, 3 above 90 %, 2 above 75 %, else 1.
int loadState(double percent)
{
    return percent < 0 ? 0 : percent > 90 ? 3 : percent > 75 ? 2 : 1;
}

// Below 5 GB an alarm, below 20 GB a warning.
int freeSpaceState(double gb)
{
    if (gb < 5)
        return 3;
    return gb < 20 ? 2 : 1;
}

int peakState(double db)
{
    if (db > -1)
        return 3;
    if (db > -6)
        return 2;
    return db > -99 ? 1 : 0;
}

QString loadText(double percent)
{
    return percent < 0 ? QStringLiteral("-") : QStringLiteral("%1 %").arg(std::lround(percent));
}

// Every capture id of a scene's layers, shown or not.
QSet<QString> sceneIds(const Scene *scene)
{
    QSet<QString> ids;
    if (scene)
        for (const Source &s : scene->sources)
            if (const QString id = sourceCaptureId(s); !id.isEmpty())
                ids.insert(id);
    return ids;
}

} // namespace

void MainWindow::buildWorkspace()
{
    WorkspaceStudio studio;
    studio.inputs = [this] { return workspaceInputs(); };
    studio.remoteAddress = [this] { return workspaceRemoteAddress(); };
    studio.remotePin = [this] { return workspaceRemotePin(); };
    studio.showControl = [this] { openToolWindow(m_controlWindow); };
    studio.widgetNames = [this] { return workspaceWidgetNames(); };
    studio.tiles = [this] { return dashboardTiles(); };
    studio.values = [this] { return studioValues(); };
    studio.newsroom = m_newsroomLink->newsroom();
    m_workspace->buildWorkspace(std::move(studio));
}

QList<QString> MainWindow::workspaceWidgetNames() const
{
    // The audience hub has no built-in widget pages yet; the folder's pages follow them.
    QList<QString> names;
    const QString folder = m_audienceHub && !m_audienceHub->widgetsFolder().isEmpty()
        ? m_audienceHub->widgetsFolder()
        : QDir(m_database->folder()).filePath(QStringLiteral("widgets"));
    const QFileInfoList pages =
        QDir(folder).entryInfoList({QStringLiteral("*.html")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &page : pages)
        if (!names.contains(page.completeBaseName()))
            names.append(page.completeBaseName());
    return names;
}

void MainWindow::browserControlWindow(const QString &captureId, const QString &name)
{
    if (!m_pageControl) {
        m_pageControl = new BrowserControlWindow(m_hub, this);
        m_pageControl->setObjectName(QStringLiteral("browserControlWindow"));
        // Closed, it lets the page go when no scene wants it.
        connect(m_pageControl, &QDialog::finished, m_sceneState, &SceneStateArea::refreshInputs);
    }
    m_pageControl->openFor(captureId, name);
    openToolWindow(m_pageControl);
    m_sceneState->refreshInputs();
}

QList<WorkspaceStudio::Tile> MainWindow::dashboardTiles() const
{
    QList<WorkspaceStudio::Tile> tiles;
    const bool live = m_onAir->airState() == StreamEncoder::Live;
    if (live)
        tiles.append({tr("Broadcast"),
                      m_onAir->airClockRunning() ? tr("ON AIR %1").arg(m_onAir->liveTimerText()) : tr("ON AIR"), 3});
    else
        tiles.append({tr("Broadcast"), tr("Off air"), 0});
    if (m_recordings->recording())
        tiles.append({tr("Recording"), elapsedClockText(m_recordings->recordingElapsedMs()), 3});
    else
        tiles.append({tr("Recording"), tr("No"), 0});
    // The programme's own window on a screen; network outputs have their own rows elsewhere.
    const bool screen = m_outputs->outputScreen() && m_outputs->outputScreen()->isVisible();
    tiles.append({tr("Output"), screen ? tr("On") : tr("Off"), screen ? 1 : 0});
    if (live) {
        tiles.append({tr("Stream"), tr("%1 fps \u00b7 %2 kbps").arg(m_onAir->sentFps()).arg(m_onAir->sentKbps()),
                      m_onAir->sentFps() + 2 < m_settingsArea->settings().fps ? 2 : 1});
        tiles.append(
            {tr("Dropped frames"), QString::number(m_onAir->droppedFrames()), m_onAir->droppedFrames() == 0 ? 1 : 2});
    }
    // The same figures as the header's gauges.
    const ResourceUsage sample = m_header->lastResourceSample();
    const GaugeReading cpu = cpuReading(sample, QThread::idealThreadCount());
    const double processor = cpu.fraction < 0 ? -1 : cpu.fraction * 100.0;
    tiles.append({tr("Processor"), loadText(processor), loadState(processor)});
    const GaugeReading gpu = gpuReading(sample);
    const double graphics = gpu.fraction < 0 ? -1 : gpu.fraction * 100.0;
    tiles.append({tr("Graphics card"), loadText(graphics), loadState(graphics)});
    if (sample.systemMemoryTotalMb > 0) {
        const double memory = sample.processMemoryMb < 0
            ? -1
            : sample.processMemoryMb * 100.0 / sample.systemMemoryTotalMb;
        tiles.append({tr("Memory"), loadText(memory), loadState(memory)});
    }
    const QStorageInfo volume(m_settingsArea->settings().recordFolder.isEmpty()
                                  ? defaultRecordFolder()
                                  : m_settingsArea->settings().recordFolder);
    if (volume.isValid() && volume.isReady()) {
        const double gb = double(volume.bytesAvailable()) / double(kBytesPerGb);
        tiles.append({tr("Free for recording"), tr("%1 GB").arg(gb, 0, 'f', gb < 10 ? 1 : 0), freeSpaceState(gb)});
    }
    const QStringList open = m_hub->openIds();
    int silent = 0;
    for (const QString &id : open) {
        const qint64 age = m_hub->msSinceLastFrame(id);
        if (age < 0 || age > kInputSilentMs)
            ++silent;
    }
    if (silent > 0)
        tiles.append({tr("Inputs"), tr("%1 of %2 without signal").arg(silent).arg(open.size()), 3});
    else
        tiles.append({tr("Inputs"), tr("%n working", nullptr, int(open.size())), open.isEmpty() ? 0 : 1});
    float peak = 0;
    for (const float level : m_soundDesk->currentLevels())
        peak = std::max(peak, level);
    const double peakDb = peak > kSilentLevel ? 20.0 * std::log10(peak) : -100.0;
    tiles.append({tr("Sound peak"), peak > kSilentLevel ? tr("%1 dBFS").arg(peakDb, 0, 'f', 1) : tr("Silence"),
                  peakState(peakDb)});
    if (const RemoteServer *remote = m_controlWindow ? m_controlWindow->remoteServer() : nullptr;
        remote && remote->isListening())
        tiles.append({tr("Remote"), tr("%n connected", nullptr, remote->deviceCount()), 1});
    tiles.append({tr("Time"), m_context->clock().localNow().toString(QStringLiteral("HH:mm:ss")), 0});
    return tiles;
}

QString MainWindow::workspaceRemoteAddress() const
{
    const RemoteServer *remote = m_controlWindow ? m_controlWindow->remoteServer() : nullptr;
    if (!remote || !remote->isListening())
        return {};
    return QStringLiteral("http://127.0.0.1:%1/").arg(remote->port());
}

QString MainWindow::workspaceRemotePin() const
{
    const RemoteServer *remote = m_controlWindow ? m_controlWindow->remoteServer() : nullptr;
    return remote ? remote->pin() : QString();
}

QList<WorkspaceStudio::Input> MainWindow::workspaceInputs() const
{
    const QSet<QString> program = sceneIds(m_sceneState->programScene());
    const QSet<QString> preview = sceneIds(m_sceneState->selectedScene());
    QList<WorkspaceStudio::Input> inputs;
    QSet<QString> listed;
    for (const Scene &scene : m_sceneState->scenes())
        for (const Source &s : scene.sources) { // hidden layers too
            const QString id = sourceCaptureId(s);
            if (id.isEmpty() || listed.contains(id))
                continue;
            listed.insert(id);
            inputs.append({id, s.name.isEmpty() ? s.path : s.name, program.contains(id), preview.contains(id)});
        }
    return inputs;
}

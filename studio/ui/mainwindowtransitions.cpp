// The transitions panel wired to the window: the takes it asks for, the
// sound that follows them and the clocks it shows; and Preview's video bar.
#include "studio/ui/mainwindow.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/scenestatearea.h"
#include "studio/ui/settingsarea.h"
#include "studio/ui/transitionsarea.h"

#include "studio/app/database.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/previewvideobar.h"
#include "studio/ui/previewwidget.h"

TransitionsArea *MainWindow::makeTransitionsArea()
{
    TransitionsArea::Host host;
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    host.takeRunning = [this] { return m_sceneState->takeRunning(); };
    host.canTake = [this](const QString &transition) { return m_sceneState->canTake(transition); };
    host.takeWithTransition = [this](int kind, int durationMs, int stingerSlot) {
        return m_sceneState->takeWithTransition(kind, durationMs, stingerSlot);
    };
    host.cutToProgram = [this] { return m_sceneState->cutToProgram(); };
    // The sound of a source that enters or leaves with the take fades with it.
    host.followTakeSound = [this](double audioMix) { m_sceneState->fadeTakeSound(audioMix); };
    host.saveSettings = [this] { m_settingsArea->saveSettings(); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.airClockRunning = [this] { return m_onAir->airClockRunning(); };
    host.liveTimerText = [this] { return m_onAir->liveTimerText(); };
    host.airInfo = [this] { return m_airInfo; };
    return new TransitionsArea({m_context.get(), m_database, m_engine, this}, std::move(host), this);
}

QString MainWindow::previewVideoId() const
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene)
        return {};
    for (const Source &s : scene->sources)
        if (s.visible && s.kind == int(SourceKind::VideoFile))
            return sourceCaptureId(s);
    return {};
}

void MainWindow::buildPreviewVideoBar()
{
    m_previewVideoBar = new PreviewVideoBar(m_hub, m_previewMonitor);
    m_previewVideoBar->videoId = [this] { return previewVideoId(); };
    m_previewVideoBar->fromStart = [this] { return m_playFromStartOnAir; };
    m_previewVideoBar->setFromStart = [this](bool on) {
        m_playFromStartOnAir = on;
        m_database->setSetting(QStringLiteral("video/fromStartOnAir"), on);
    };
}

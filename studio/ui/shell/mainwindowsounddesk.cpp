// The sound desk and its audio inputs in the window: the callbacks they are made with.
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/automation/playlistwindow.h"
#include "studio/ui/automation/schedulewindow.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenegrid.h"
#include "studio/ui/sound/audioinputsarea.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/sound/surroundwindow.h"
#include "studio/ui/widgets/scenethumbnail.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QPushButton>
#include <QTimer>

#include <algorithm>

// The callbacks hold only the window's pointer and look its areas up at each call, so the desk
// must not call them after the window is gone.
SoundDeskArea::Host MainWindow::soundDeskHost()
{
    SoundDeskArea::Host host;
    // The return type is spelled out because a lambda would otherwise return a copy of the
    // settings, and the reference handed on would point to a temporary.
    host.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    // Changes only the record in memory; it reaches the disk through saveSettings or requestSave.
    host.setHeadphones = [this](const QString &id) { m_settingsArea->record().headphones = id; };
    host.saveSettings = [this] { m_settingsArea->saveSettings(); };
    host.requestSave = [this] { m_settingsArea->requestSave(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    // Joins the inputs of the program scene and of the layout into a set, so a shared one counts
    // once: {a, b} and {b, c} give {a, b, c}.
    host.programInputs = [this] {
        QSet<QString> onAir = sceneCaptureIds(m_sceneState->programScene());
        onAir.unite(m_sceneState->layoutCaptureIds());
        return onAir;
    };
    host.takeRunning = [this] { return m_sceneState->takeRunning(); };
    host.showSceneLevels = [this](const std::function<float(const Scene &)> &sceneLevel) {
        // The two lists can differ in length for a while: with six scenes and four thumbnails only
        // the first four are updated, and no index runs past either list.
        const qsizetype thumbnails = std::min(m_sceneState->scenes().size(), m_rundownArea->sceneThumbnails().size());
        for (qsizetype i = 0; i < thumbnails; ++i)
            m_rundownArea->sceneThumbnails()[i]->setLevel(sceneLevel(m_sceneState->scenes()[i]));
        // The first screen key is that of Screen 2, which holds the scene grid because
        // buildControlPanel() adds it first. Changing that order would tie the grid's levels to
        // the wrong key. The empty check covers the time before the keys exist.
        const bool gridOpen = !m_workspace->screenKeys().isEmpty() && m_workspace->screenKeys().first()->isChecked();
        if (gridOpen && m_workspace->sceneGrid())
            for (qsizetype i = 0; i < m_sceneState->scenes().size(); ++i)
                m_workspace->sceneGrid()->setLevel(int(i), sceneLevel(m_sceneState->scenes()[i]));
    };
    // Differs from outputsBusy: an active guest counts here but not there, while a main encoder
    // that is neither Live, Idle nor Failed counts there but not here.
    host.outputsActive = [this] {
        const bool jobs = m_recordings->anyJobRunning();
        return m_mainEncoder->state() == StreamEncoder::Live || jobs || m_guests->guestActive();
    };
    // The surround format changes nothing on air or while recording.
    host.outputsBusy = [this] {
        if (m_recordings->anyJobRunning())
            return true;
        const int encoder = m_mainEncoder->state();
        return encoder != StreamEncoder::Idle && encoder != StreamEncoder::Failed;
    };
    host.macroGeneration = [this] { return m_macros->macroGeneration(); };
    host.microphoneOnMixer = [this] { return m_audioInputs->microphoneOnMixer(); };
    host.mixerInputLabels = [this]() -> const QList<QPair<QString, QString>> & {
        return m_audioInputs->mixerInputLabels();
    };
    return host;
}

// The desk and the inputs reach each other only through callbacks, so either can be made first as
// long as neither calls the other while being made.
AudioInputsArea::Host MainWindow::audioInputsHost()
{
    AudioInputsArea::Host host;
    host.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.playStoredGain = [this](const QString &key) { m_soundDesk->playStoredGain(key); };
    host.rebuildMixer = [this] { m_soundDesk->rebuildMixer(); };
    return host;
}

// Runs after buildControlPanel(), which makes the mixer tools window and the director's key.
// findChild() gives null for a window not made yet, and that null would be passed on.
void MainWindow::wireSoundDesk()
{
    m_soundDesk->wireDesk(findChild<SurroundWindow *>(), findChild<MixerToolsWindow *>());
    connect(m_soundDesk->mixerPanel(), &AudioMixerPanel::stripMenuRequested, m_audioInputs,
            &AudioInputsArea::showStripMenu);
    // The key is found by its object name, so the name here and in buildControlPanel() must stay
    // the same.
    m_automation->wire(findChild<DirectorWindow *>(), findChild<PlaylistWindow *>(), findChild<ScheduleWindow *>(),
                       findChild<QPushButton *>(QStringLiteral("directorOnOff")));
    // After the desk's own meter tick and the surround speakers'.
    connect(m_soundDesk, &SoundDeskArea::toolsTicked, m_automation, &AutomationArea::meterTick);
    m_soundDesk->showSoundDeskChannels();
}

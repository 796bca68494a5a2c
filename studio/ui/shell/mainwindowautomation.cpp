// The director, the playlist and the calendar: what their area asks of the
// scene state, the sound desk, the intros, the air and the recordings.
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/onair/mastercontrolwindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"

// Builds the automation area from a host of callbacks, so that the area reaches scenes, sound,
// intros, air and recordings without knowing the window. The callbacks capture the window and read
// its member pointers when called, not when made, so a neighbouring area may be created later as
// long as it exists before its callback first runs. Log text comes back the other way, through
// addAsRunEntry to the master control window.
AutomationArea *MainWindow::makeAutomationArea()
{
    AutomationArea::Host host;
    // The return type is spelled out because a plain lambda would deduce a value and hand out a
    // copy of the list instead of a reference to the live one.
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    host.cutToProgram = [this] { return m_sceneState->cutToProgram(); };
    host.restartSceneMedia = [this](qint64 sceneId, bool withTransition) {
        m_sceneEdits->restartSceneMedia(sceneId, withTransition);
    };
    host.mixerChannels = [this] {
        QList<QPair<QString, QString>> list;
        const QList<SoundDeskArea::MixerChannel> channels = m_soundDesk->mixerChannels();
        for (const SoundDeskArea::MixerChannel &c : channels)
            list.append({c.key, c.name});
        return list;
    };
    host.currentLevels = [this] { return m_soundDesk->currentLevels(); };
    host.introNames = [this] {
        QStringList names;
        // One name is appended for each item and none is skipped, so a position in the returned
        // names is the same position in introItems: the third name stands at index 2.
        const QList<IntroItem> &items = m_intros->introItems();
        names.reserve(items.size());
        for (const IntroItem &item : items)
            names.append(item.name);
        return names;
    };
    host.playIntroAt = [this](int index) { m_intros->playIntroAt(index); };
    host.airState = [this] { return m_onAir->airState(); };
    host.goLive = [this] { m_onAir->goLive(); };
    host.markStopping = [this] { m_onAir->markStopping(); };
    host.recording = [this] { return m_recordings->recording(); };
    host.startRecording = [this] { m_recordings->startRecording(); };
    host.stopRecording = [this] { m_recordings->stopRecording(); };
    host.logEntry = [this](const QString &text) { addAsRunEntry(text); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    // Unlike the members used inside the callbacks, m_context and m_hub are read here and now, so
    // they must be set before this method is called.
    return new AutomationArea({m_context, m_hub}, std::move(host), this);
}

MasterControlWindow *MainWindow::masterControl() const
{
    // Gives null while the tool windows' area does not exist yet, so callers have to test the
    // result.
    return m_toolWindows ? m_toolWindows->made<MasterControlWindow>(QStringLiteral("masterControl")) : nullptr;
}

void MainWindow::addAsRunEntry(const QString &what)
{
    // With no master control window the entry is dropped; it is not kept for later.
    if (MasterControlWindow *master = masterControl())
        master->addLogEntry(what);
}

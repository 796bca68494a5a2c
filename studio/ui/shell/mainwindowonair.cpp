// The on-air area wired to the window: the record going live, the Live
// window, the header's air keys and the engine outputs the window keeps.
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/shell/mainwindow_p.h"
#include "studio/ui/workspace/workspacearea.h"

#include "studio/audio/audiocapture.h"
#include "studio/engine/ui/livewindow.h"

#include <QLabel>
#include <QPushButton>

// Joins the on-air area to the settings, the recordings, the header and the workspace. Settings
// and engine outputs stay with their own areas and are read or changed through callbacks, while
// the header receives the air text, lamp and detail. The services are read at once, so the
// context, audio, encoder and engine members must be set before this call; the callbacks' targets
// are needed only when they run.
OnAirArea *MainWindow::makeOnAirArea()
{
    OnAirArea::Services services{m_context, m_audio, m_mainEncoder, m_engine, this};
    OnAirArea::Host host;
    host.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->activeSettings(); };
    host.storedSettings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    host.setTestSettings = [this](const BroadcastSettings &test) { m_settingsArea->setTestSettings(test); };
    host.switchOffDestination = [this](int index) {
        // Taken by reference so that the switch lands in the active record itself. The index must
        // be a valid position in destinations, and nothing is saved here: saveSettings is a
        // separate call.
        BroadcastSettings &target = m_settingsArea->activeRecord();
        target.destinations[size_t(index)].enabled = false;
    };
    host.saveSettings = [this] { m_settingsArea->saveSettings(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.showProblemDestination = [this](int destination) {
        // With the main window not visible, a destination's problem does not bring up the Live
        // window.
        if (isVisible())
            m_onAir->showLiveWindow(destination);
    };
    host.record = [this]() -> BroadcastSettings & { return m_settingsArea->record(); };
    host.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    host.raiseOnScreen3 = [this](const QString &section) {
        // False tells the caller that the section is not on screen 3 and that nothing was moved;
        // true means it was placed there again.
        if (m_workspace->sectionPlace(section) != WorkspaceArea::SectionPlace::Screen3)
            return false;
        m_workspace->placeSection(section, WorkspaceArea::SectionPlace::Screen3, true);
        return true;
    };
    host.sceneSender = [this] { return m_sceneSender; };
    host.findScene = [this](qint64 id) { return mainwindow::findScene(m_sceneState->scenes(), id); };
    // Reads and replaces the outputs under the Destinations job, apart from those of other jobs
    // such as Montage.
    host.destinationOutputs = [this] { return m_recordings->jobOutputs(RecordingsArea::OutputJob::Destinations); };
    host.setDestinationOutputs = [this](const QList<OutputConfig> &outputs) {
        m_recordings->setJobOutputs(RecordingsArea::OutputJob::Destinations, outputs);
    };
    host.updateBusyState = [this] { m_recordings->updateBusyState(); };
    host.showAirText = [this](const QString &text) { m_header->showAirText(text); };
    host.showAirLamp = [this](StreamEncoder::State state) { m_header->showAirLamp(state); };
    host.showAirDetail = [this](const QString &line) { m_header->showAirDetail(line); };
    host.enableGoLive = [this](bool on) { m_header->enableGoLive(on); };
    // A screen alone is an output too, and sound alone an ISO recording.
    host.recordingOrOutput = [this] {
        // Any one of the three is enough, and the later ones are not asked once one holds.
        return m_recordings->recording() || m_recordings->isoRunning() || m_outputs->outputsRunning();
    };
    return new OnAirArea(std::move(services), std::move(host), this);
}

// The header wired to the window: its keys ask the on-air and recordings
// areas and the window's own windows.
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/workspacearea.h"

HeaderArea *MainWindow::makeHeaderArea()
{
    HeaderArea::Host host;
    host.recording = [this] { return m_recordings->recording(); };
    host.recordingElapsedMs = [this] { return m_recordings->recordingElapsedMs(); };
    host.startRecording = [this] { m_recordings->startRecording(); };
    host.stopRecording = [this] { m_recordings->stopRecording(); };
    host.goLiveButton = [this] { m_onAir->onGoLiveButton(); };
    host.showLiveWindow = [this] { m_onAir->showLiveWindow(-1); };
    host.showOutputWindow = [this] { m_outputs->showOutputWindow(); };
    host.fillPartsMenu = [this](QMenu *menu) { m_workspace->fillPartsMenu(menu); };
    host.studioIdle = [this] { return m_onAir->studioIdle(); };
    host.refreshAirStatistics = [this] {
        m_onAir->refreshAirStatistics();
        // The control window's contacts follow going live and recording.
        if (ControlWindow *control = controlWindow())
            control->setAirFlags(m_onAir->airState() == StreamEncoder::Live, m_recordings->recording());
    };
    return new HeaderArea({m_database, this}, std::move(host), this);
}

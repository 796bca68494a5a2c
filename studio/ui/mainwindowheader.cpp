// The header wired to the window: its keys ask the on-air and recordings
// areas and the window's own windows; and whether the studio may change.
#include "studio/ui/mainwindow.h"
#include "studio/ui/headerarea.h"
#include "studio/ui/onairarea.h"

#include "studio/engine/streamencoder.h"

#include <QMessageBox>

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
    host.fillPartsMenu = [this](QMenu *menu) { fillPartsMenu(menu); };
    host.studioIdle = [this] { return studioIdle(); };
    host.refreshAirStatistics = [this] { m_onAir->refreshAirStatistics(); };
    return new HeaderArea({m_database, this}, std::move(host), this);
}

bool MainWindow::studioIdle() const
{
    const int encoder = m_mainEncoder->state();
    // A screen alone is an output too, and sound alone an ISO recording.
    return !m_recordings->recording() && !m_recordings->isoRunning() && !m_outputs->outputsRunning()
        && (encoder == StreamEncoder::Idle || encoder == StreamEncoder::Failed);
}

bool MainWindow::canChangeStudio()
{
    if (studioIdle())
        return true;
    QMessageBox::information(
        this, tr("Studio"),
        tr("The studio cannot be changed while you are live, recording or showing the output. Stop first."));
    return false;
}

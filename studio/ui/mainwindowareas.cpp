// The areas the window is made of, each handed the services it uses and the
// few things it needs of the shell and of the other areas.
#include "studio/ui/mainwindow.h"

#include "studio/ui/updatesarea.h"

void MainWindow::buildAreas()
{
    m_updates = new UpdatesArea({.context = m_context.get(), .database = m_database, .window = this},
                                {.busy = [this] { return busy(); },
                                 .lastBusyMs = [this] { return m_lastBusyMs; },
                                 .refreshBusy = [this] { updateBusyState(); },
                                 .onAirOrRecording = [this] { return m_airClockRunning || recording(); },
                                 .closeWindow = [this] { close(); },
                                 .showStatus = [this](const QString &text, int ms) { showStatus(text, ms); }},
                                this);
}

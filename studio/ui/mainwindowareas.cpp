// The areas the window is made of, each handed the services it uses and the
// few things it needs of the shell and of the other areas.
#include "studio/ui/mainwindow.h"

#include "studio/ui/profilesarea.h"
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

    ProfilesArea::Host profiles;
    profiles.studioIdle = [this] { return studioIdle(); };
    profiles.askQuestion = [this](const QString &title, const QString &text) { return askQuestion(title, text); };
    profiles.inform = [this](const QString &title, const QString &text) { inform(title, text); };
    profiles.informsWarnings = [this] { return m_inform || m_unattended; };
    profiles.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    profiles.restartWithOptions = [this](const QString &message) { restartWithOptions(message); };
    profiles.addSceneTemplate = [this](int number) { reloadScenes(addSceneTemplate(number)); };
    profiles.loadWorkspaces = [this] { return loadWorkspaces(); };
    profiles.saveWorkspace = [this](const QString &name) { saveWorkspace(name); };
    profiles.deleteWorkspace = [this](const QString &name) { deleteWorkspace(name); };
    profiles.restoreWorkspace = [this](const QJsonObject &layout) { restoreWorkspace(layout); };
    profiles.applyStandardLayout = [this] { applyStandardLayout(); };
    profiles.saveStandardLayout = [this] { saveStandardLayout(); };
    profiles.applyAudioFocus = [this] { applyAudioFocus(); };
    profiles.hideSection = [this](const QString &name) {
        for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
            if (section && section->objectName() == name)
                setSectionHidden(section, true);
    };
    m_profiles = new ProfilesArea({.database = m_database, .window = this}, std::move(profiles), this);
}

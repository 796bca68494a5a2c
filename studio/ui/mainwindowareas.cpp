// The areas the window is made of, each handed the services it uses and the
// few things it needs of the shell and of the other areas.
#include "studio/ui/mainwindow.h"

#include "studio/model/studiocontext.h"
#include "studio/ui/audioconsole.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/profilesarea.h"
#include "studio/ui/updatesarea.h"

#include <QPushButton>

// Service pointers such as m_audio, m_hub, m_engine and m_mainEncoder are copied here, so the
// engines must exist first. The host callbacks capture the window and read its members when
// called, so they can name areas made further down, but must not be called before those exist.
void MainWindow::buildAreas()
{
    RecordingsArea::Services services;
    services.context = m_context;
    services.audio = m_audio;
    services.engine = m_engine;
    services.mainEncoder = m_mainEncoder;
    RecordingsArea::Host host;
    // The spelled-out return type keeps this a reference; without it the lambda would return a
    // copy, and a caller holding a reference would be left with a dead temporary.
    host.settings = [this]() -> const BroadcastSettings & { return activeSettings(); };
    host.setTestSettings = [this](const BroadcastSettings &settings) { m_testSettings = settings; };
    host.scenes = [this]() -> const QList<Scene> & { return m_scenes; };
    host.selectedScene = [this] { return selectedScene(); };
    host.programSceneId = [this] { return m_programSceneId; };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.note = [this](const QString &step) { note(step); };
    host.refreshInputs = [this] { refreshInputs(); };
    host.recordingSoundChannels = [this] { return m_soundDesk->recordingSoundChannels(); };
    host.showMultitrack = [this](bool on) {
        if (m_console)
            m_console->showMultitrack(on);
    };
    host.showRecordingState = [this] { showRecordingState(); };
    // Passes the busy state on to the updates area and has the sound desk refresh its audio
    // activity. Both areas are made later in this method, so the call must not come from the
    // RecordingsArea constructor.
    host.busyUpdated = [this](bool now) {
        m_updates->setLive(now);
        // During closing the update display is left alone.
        if (!m_recordings->closing())
            m_updates->showUpdateState();
        m_soundDesk->updateAudioActivity();
    };
    host.timecode = [this](int fps) {
        // No provider gives an empty timecode.
        return m_services->timecodeProvider ? m_services->timecodeProvider(fps) : QString();
    };
    // Looked up by object name at each call, so the key can be built after the areas; a missing
    // key gives null.
    host.montageKey = [this] { return findChild<QPushButton *>(QStringLiteral("editorRecKey")); };
    host.openEditor = [this](const QString &project) { return openEditorProgram(project); };
    m_recordings = new RecordingsArea(services, std::move(host), this);

    // services was not moved from above, so its context, audio and engine can be used again here.
    OutputsArea::Services outputServices{services.context, services.audio, services.engine};
    OutputsArea::Host outputHost;
    outputHost.settings = [this]() -> const BroadcastSettings & { return activeSettings(); };
    outputHost.scenes = [this]() -> const QList<Scene> & { return m_scenes; };
    outputHost.selectedScene = [this] { return selectedScene(); };
    outputHost.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    outputHost.showOutputWindow = [this] { showOutputWindow(); };
    outputHost.refreshInputs = [this] { refreshInputs(); };
    outputHost.outputKey = [this] { return findChild<QPushButton *>(QStringLiteral("output")); };
    // The output window's outputs run as a job of the recordings area; adopting and releasing must
    // name the same job, or the release would stop a different one.
    outputHost.adoptOutputs = [this](const QList<OutputConfig> &outputs) {
        m_recordings->adoptJob(RecordingsArea::OutputJob::OutputWindow, outputs);
    };
    outputHost.releaseOutputs = [this] { m_recordings->stopJobOutputs(RecordingsArea::OutputJob::OutputWindow); };
    outputHost.updateBusyState = [this] { m_recordings->updateBusyState(); };
    m_outputs = new OutputsArea(std::move(outputServices), std::move(outputHost), this);
    m_onAir = makeOnAirArea();

    const auto onAirOrRecording = [this] { return m_onAir->airClockRunning() || m_recordings->recording(); };
    // Designated initialisers have to follow the order in which the structs declare their fields,
    // or this does not compile.
    m_updates = new UpdatesArea({.context = m_context.get(), .database = m_database, .window = this},
                                {.busy = [this] { return m_recordings->busy(); },
                                 .lastBusyMs = [this] { return m_recordings->lastBusyMs(); },
                                 .refreshBusy = [this] { m_recordings->updateBusyState(); },
                                 .onAirOrRecording = onAirOrRecording,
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
    // Adding and reloading are one step, so the window's scenes follow the new template.
    profiles.addSceneTemplate = [this](int number) { reloadScenes(addSceneTemplate(number)); };
    profiles.loadWorkspaces = [this] { return loadWorkspaces(); };
    profiles.saveWorkspace = [this](const QString &name) { saveWorkspace(name); };
    profiles.deleteWorkspace = [this](const QString &name) { deleteWorkspace(name); };
    profiles.restoreWorkspace = [this](const QJsonObject &layout) { restoreWorkspace(layout); };
    profiles.applyStandardLayout = [this] { applyStandardLayout(); };
    profiles.saveStandardLayout = [this] { saveStandardLayout(); };
    profiles.applyAudioFocus = [this] { applyAudioFocus(); };
    // Compares the name with the sections' object names; sections not built yet are skipped and an
    // unknown name does nothing. It can only hide a section, not show it again.
    profiles.hideSection = [this](const QString &name) {
        for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
            if (section && section->objectName() == name)
                setSectionHidden(section, true);
    };
    m_profiles = new ProfilesArea({.database = m_database, .window = this}, std::move(profiles), this);

    m_soundDesk = new SoundDeskArea({m_context.get(), m_database, m_audio, m_hub}, soundDeskHost(), this);
    m_audioInputs = new AudioInputsArea({m_audio}, audioInputsHost(), this);
    // Has to come after m_soundDesk is made, since connect needs a live sender; a signal sent from
    // its constructor is not seen.
    connect(m_soundDesk, &SoundDeskArea::channelsShown, this, &MainWindow::showSoundDeskScenes);
}

// The areas the window is made of, each handed the services it uses and the
// few things it needs of the shell and of the other areas.
#include "studio/ui/cameras/camerasarea.h"
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/control/quickkeysarea.h"
#include "studio/ui/graphics/overlaysarea.h"
#include "studio/ui/graphics/videolayoutsarea.h"
#include "studio/ui/onair/headerarea.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/ui/control/controlwindow.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/graphics/titleswindow.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/virtualcamerawindow.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/effectpackswindow.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/links/editorlinkarea.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/control/shortcutsarea.h"
#include "studio/ui/automation/unattendedarea.h"
#include "studio/ui/graphics/gfxwindow.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/introsarea.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/graphics/studio3dwindow.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/outputswindow.h"
#include "studio/ui/onair/replaywindow.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/rundownarea.h"
#include "studio/ui/scenes/scenekeysarea.h"
#include "studio/ui/sound/audioconsole.h"
#include "studio/ui/workspace/profilesarea.h"
#include "studio/ui/workspace/restartarea.h"
#include "studio/ui/workspace/shutdownarea.h"
#include "studio/ui/workspace/toolwindowsarea.h"
#include "studio/ui/workspace/updatesarea.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QSplitter>

// Makes the main window's areas one after another and ties them together. An area is handed the
// objects it works on directly as pointers in a services list, so these must be made above it.
// What it needs of the others comes through host callbacks, which look up the window's members
// when they are called and so may point at areas made further down. Such a callback must not run
// before its target exists. Signal connections need both ends made. A new area therefore belongs
// below what it is handed and above whatever is handed it.
void MainWindow::buildAreas()
{
    m_shutdown = makeShutdownArea();
    m_settingsArea = new SettingsArea({m_database}, this);
    // The callbacks in this function capture only the window, never a local variable. They are
    // stored in the areas and run long after buildAreas() has returned, so a local captured by
    // reference would be gone by then.
    RestartArea::Host restart;
    // The written return type matters here and in the other callbacks that hand out lists,
    // settings or tables. Without it the lambda would return a copy, and a host field declared to
    // return a reference would then refer to a temporary that is already gone.
    restart.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    // The on-air, recordings, macros, transitions, shortcuts and sound areas named in these
    // callbacks are all made further down, so RestartArea may keep the callbacks when it is
    // constructed but can't call them yet.
    restart.studioIdle = [this] { return m_onAir->studioIdle(); };
    restart.recording = [this] { return m_recordings->recording(); };
    restart.controlWindow = [this] { return m_macros->controlWindow(); };
    restart.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    restart.liveWindow = [this] { return m_onAir->liveWindow(); };
    restart.showPanelClocks = [this] { m_transitions->showPanelClocks(); };
    restart.applyShortcuts = [this] { m_shortcuts->applyShortcuts(); };
    restart.applyHeadphones = [this] { m_soundDesk->applyHeadphones(); };
    restart.applyMicrophone = [this] { m_audioInputs->applyMicrophone(); };
    restart.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    restart.console = [this]() -> QWidget * { return m_soundDesk->console(); };
    restart.effectsDialog = [this]() -> QWidget * { return m_effectsDialog; };
    restart.equalizer = [this] { return m_soundDesk->equalizer(); };
    // The settings area goes in as a plain pointer, copied at this moment, which is why it is made
    // before this line. The host is moved in, so the local variable is not to be used afterwards.
    m_restart = new RestartArea({this, m_settingsArea, m_engine, m_sceneSender}, std::move(restart), this);
    m_sceneState = makeSceneStateArea();
    m_sceneEdits = makeSceneEditsArea();
    m_rundownArea = makeRundownArea();
    m_sceneKeys = makeSceneKeysArea();
    RecordingsArea::Services services;
    services.context = m_context;
    services.audio = m_audio;
    services.engine = m_engine;
    services.mainEncoder = m_mainEncoder;
    RecordingsArea::Host host;
    // Recordings and outputs read activeSettings(), while the studio figures, the shortcuts and
    // the unattended area read settings(). Check what each of the two returns before exchanging
    // one for the other.
    host.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->activeSettings(); };
    host.setTestSettings = [this](const BroadcastSettings &settings) { m_settingsArea->setTestSettings(settings); };
    host.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    host.selectedScene = [this] { return m_sceneState->selectedScene(); };
    host.programSceneId = [this] { return m_sceneState->programSceneId(); };
    host.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    host.note = [this](const QString &step) { m_shutdown->note(step); };
    host.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    host.recordingSoundChannels = [this] { return m_soundDesk->recordingSoundChannels(); };
    // The console pointer may be null, and the request is then dropped without a message; nothing
    // here remembers it for a console that is made later.
    host.showMultitrack = [this](bool on) {
        if (AudioConsole *console = m_soundDesk->console())
            console->showMultitrack(on);
    };
    host.showRecordingState = [this] { m_header->showRecordingState(); };
    // A change of the busy state goes out from here to two other areas. The updates area gets the
    // new value first, so that showUpdateState() already finds it. That second step is left out
    // while the recordings are closing, but the sound activity is refreshed in either case. Both
    // areas are made below, so the busy state must not be reported before they exist.
    host.busyUpdated = [this](bool now) {
        m_updates->setLive(now);
        if (!m_recordings->closing())
            m_updates->showUpdateState();
        m_soundDesk->updateAudioActivity();
    };
    // The provider is optional. Without one the timecode is an empty string, and the caller has to
    // cope with that.
    host.timecode = [this](int fps) {
        return m_services->timecodeProvider ? m_services->timecodeProvider(fps) : QString();
    };
    // The button is looked up by its object name at each call, so it may be made after this area.
    // findChild() gives null when no button has that name, and renaming the button in the
    // interface breaks the link without a compile error. The output key and the graphics key
    // further down are found the same way.
    host.montageKey = [this] { return findChild<QPushButton *>(QStringLiteral("editorRecKey")); };
    host.openEditor = [this](const QString &project) { return m_editorLink->openEditorProgram(project); };
    // The services are passed without std::move because their context, audio and engine are read
    // again below for the outputs area. The connection that follows needs the rundown area, which
    // was made above.
    m_recordings = new RecordingsArea(services, std::move(host), this);
    // The REC buttons' times move on with the recordings' own clock and go out when one stops.
    connect(m_recordings, &RecordingsArea::sceneRecordingsTicked, m_rundownArea, &RundownArea::refreshRecordingClocks);
    m_editorLink = makeEditorLinkArea();
    m_commandMenu = makeCommandMenuArea();

    // The values are matched to the fields by position, so their order here has to follow the
    // order of the fields in OutputsArea::Services.
    OutputsArea::Services outputServices{services.context, services.audio, services.engine, m_sceneSender, m_database};
    OutputsArea::Host outputHost;
    outputHost.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->activeSettings(); };
    outputHost.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    outputHost.selectedScene = [this] { return m_sceneState->selectedScene(); };
    outputHost.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    outputHost.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    outputHost.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    outputHost.outputKey = [this] { return findChild<QPushButton *>(QStringLiteral("output")); };
    // The output window doesn't run its outputs by itself: it gives them to the recordings area
    // under the job OutputWindow, and releaseOutputs stops them under the same job. The two
    // callbacks must name the same job, or the outputs adopted here would not be the ones stopped
    // there.
    outputHost.adoptOutputs = [this](const QList<OutputConfig> &outputs) {
        m_recordings->adoptJob(RecordingsArea::OutputJob::OutputWindow, outputs);
    };
    outputHost.releaseOutputs = [this] { m_recordings->stopJobOutputs(RecordingsArea::OutputJob::OutputWindow); };
    outputHost.updateBusyState = [this] { m_recordings->updateBusyState(); };
    m_outputs = new OutputsArea(std::move(outputServices), std::move(outputHost), this);
    m_onAir = makeOnAirArea();
    m_transitions = makeTransitionsArea();
    m_header = makeHeaderArea();

    // True while the air clock runs, while a recording runs, or both. It is a wider test than the
    // comparison with Live used for the figures and the remote, because it asks for the clock and
    // not for the state of the stream.
    const auto onAirOrRecording = [this] { return m_onAir->airClockRunning() || m_recordings->recording(); };
    // The named fields must stay in the order in which the structs declare them, as C++ requires
    // of designated initializers. The context goes in as a bare pointer, which doesn't keep it
    // alive; its ownership stays with the window's own pointer.
    m_updates = new UpdatesArea({.context = m_context.get(), .database = m_database, .window = this},
                                {.busy = [this] { return m_recordings->busy(); },
                                 .lastBusyMs = [this] { return m_recordings->lastBusyMs(); },
                                 .refreshBusy = [this] { m_recordings->updateBusyState(); },
                                 .onAirOrRecording = onAirOrRecording,
                                 .closeWindow = [this] { close(); },
                                 .showStatus = [this](const QString &text, int ms) { showStatus(text, ms); }},
                                this);

    ProfilesArea::Host profiles;
    profiles.studioIdle = [this] { return m_onAir->studioIdle(); };
    // Questions and notices of the profiles go through the restart area instead of opening boxes
    // here, so both areas ask in one way and a change there reaches the profiles too.
    profiles.askQuestion = [this](const QString &title, const QString &text) {
        return m_restart->askQuestion(title, text);
    };
    profiles.inform = [this](const QString &title, const QString &text) { m_restart->inform(title, text); };
    profiles.informsWarnings = [this] { return m_restart->informsWithoutBoxes(); };
    profiles.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    profiles.restartWithOptions = [this](const QString &message) { m_restart->restartWithOptions(message); };
    // Two areas share this job: the content area adds the template and returns a value, and the
    // scene state reloads the list with that value as the scene to keep. The template has to be
    // added first, or the reload would not find it.
    profiles.addSceneTemplate = [this](int number) { m_sceneState->reloadScenes(m_content->addSceneTemplate(number)); };
    profiles.loadWorkspaces = [this] { return m_workspace->loadWorkspaces(); };
    profiles.saveWorkspace = [this](const QString &name) { m_workspace->saveWorkspace(name); };
    profiles.deleteWorkspace = [this](const QString &name) { m_workspace->deleteWorkspace(name); };
    profiles.restoreWorkspace = [this](const QJsonObject &layout) { m_workspace->restoreWorkspace(layout); };
    profiles.applyStandardLayout = [this] { m_workspace->applyStandardLayout(); };
    profiles.saveStandardLayout = [this] { m_workspace->saveStandardLayout(); };
    profiles.applyAudioFocus = [this] { m_workspace->applyAudioFocus(); };
    // Only the four sections listed here can be hidden by name. The name is compared with the
    // widget's object name, a section that is not made is passed over, and an unknown name changes
    // nothing. The callback only hides; showing a section again is not done through it.
    profiles.hideSection = [this](const QString &name) {
        for (QWidget *section : {m_bankStrip, m_keysRows, m_scenesPanel, m_mixerContainer})
            if (section && section->objectName() == name)
                setSectionHidden(section, true);
    };
    m_profiles = new ProfilesArea({.database = m_database, .window = this}, std::move(profiles), this);

    WorkspaceArea::Host workspace;
    workspace.splitters = [this]() -> const QList<QSplitter *> & { return m_splitters; };
    workspace.splitter = [this](const QString &name) { return splitter(name); };
    workspace.rundownRisen = [this] { return m_sceneKeys->rundownRisen(); };
    workspace.sceneRowsPage = [this] { return m_sceneKeys->sceneRowsPage(); };
    workspace.showSceneRows = [this](bool rise) { m_sceneKeys->showSceneRows(rise); };
    workspace.setSceneRows = [this](bool on) { m_sceneKeys->setSceneRows(on); };
    workspace.setRundownGrid = [this](bool tiles) { m_rundownArea->setRundownGrid(tiles); };
    workspace.setSectionHidden = [this](QWidget *section, bool hidden) { setSectionHidden(section, hidden); };
    workspace.updateLowerSplitter = [this] { updateLowerSplitter(); };
    workspace.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    workspace.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    workspace.windowClosing = [this] { return m_shutdown->windowClosing(); };
    workspace.requestSave = [this] { m_settingsArea->requestSave(); };
    // The workspace borrows the rundown's dialog for scene names to ask for names of its own. A
    // change to that dialog therefore shows in both places.
    workspace.askName = [this](const QString &title, QString *text) { return m_rundownArea->askSceneName(title, text); };
    workspace.addStudioMenus = [this](QMenu *menu) { m_profiles->addStudioMenus(menu); };
    workspace.openEditorProgram = [this] { m_editorLink->openEditorProgram(); };
    workspace.hasMontageFolder = [this] { return !m_editorLink->montageFolder().isEmpty(); };
    workspace.openMontageFolder = [this] { m_editorLink->openMontageFolder(); };
    // Preview and cut take different roads. Previewing only moves the rundown list's current row,
    // and what follows from that hangs on the list's own signals, while a cut goes straight to the
    // scene state. The macros area further down is given the same pair.
    workspace.previewRow = [this](int row) { m_rundown->setCurrentRow(row); };
    workspace.cutToRow = [this](int row) { m_sceneState->cutToRow(row); };
    workspace.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    workspace.programScene = [this] { return m_sceneState->programScene(); };
    workspace.selectedScene = [this] { return m_sceneState->selectedScene(); };
    workspace.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    // Collects the figures from five areas into one struct returned by value. It is a snapshot:
    // the numbers don't move on afterwards, and a display that is to stay current has to ask
    // again.
    workspace.figures = [this] {
        WorkspaceArea::StudioFigures f;
        // Only the state Live counts as live, so any other state of the encoder gives false here.
        // The air clock is reported in a field of its own, because the two need not agree.
        f.live = m_onAir->airState() == StreamEncoder::Live;
        f.airClockRunning = m_onAir->airClockRunning();
        f.airTime = m_onAir->liveTimerText();
        f.sentFps = m_onAir->sentFps();
        f.sentKbps = m_onAir->sentKbps();
        f.droppedFrames = m_onAir->droppedFrames();
        f.fps = m_settingsArea->settings().fps;
        f.recording = m_recordings->recording();
        f.recordingMs = m_recordings->recordingElapsedMs();
        // The output screen may not exist yet, so the pointer is tested before isVisible() is
        // asked. A screen that exists but is hidden counts as not shown.
        f.outputScreenShown = m_outputs->outputScreen() && m_outputs->outputScreen()->isVisible();
        f.resources = m_header->lastResourceSample();
        f.recordFolder = m_settingsArea->settings().recordFolder;
        f.levels = m_soundDesk->currentLevels();
        // Maps the key of each mixer channel to its name, so that a reader of the figures can show
        // names without asking the sound desk itself.
        for (const SoundDeskArea::MixerChannel &c : m_soundDesk->mixerChannels())
            f.channelNames.insert(c.key, c.name);
        return f;
    };
    // Gives null as long as there is no control window, so users of the web remote have to test
    // the result. It is kept in a variable because the workspace and the newsroom link both get a
    // copy; that is possible since it captures nothing but the window.
    const auto webRemote = [this]() -> const RemoteServer * {
        return m_macros->controlWindow() ? m_macros->controlWindow()->remoteServer() : nullptr;
    };
    workspace.remoteServer = webRemote;
    workspace.showControl = [this] { openToolWindow(m_macros->controlWindow()); };
    workspace.audienceHub = [this] { return m_audienceHub; };
    m_workspace = new WorkspaceArea({this, m_database, m_engine, m_hub, m_context.get()}, std::move(workspace), this);
    // The callbacks of this area and of the audio inputs are put together in functions of their
    // own, soundDeskHost() and audioInputsHost(). Look there for what these two areas can reach.
    // The macros, remote and unattended areas are handed the sound desk's pointer, so it has to
    // stay above them.
    m_soundDesk = new SoundDeskArea({m_context.get(), m_database, m_audio, m_hub}, soundDeskHost(), this);
    m_audioInputs = new AudioInputsArea({m_audio}, audioInputsHost(), this);
    m_automation = makeAutomationArea();
    // The automation area is made just before this line on purpose. Given a null pointer for
    // either end, connect() would only print a warning, and the shown channels would never reach
    // showScenes().
    connect(m_soundDesk, &SoundDeskArea::channelsShown, m_automation, &AutomationArea::showScenes);
    m_overlays = makeOverlaysArea();

    GraphicsArea::Host graphics;
    graphics.rebuildOverlay = [this] { m_overlays->rebuildOverlay(); };
    graphics.rebuildOverlayLater = [this] { m_overlays->rebuildOverlayLater(); };
    graphics.requestSave = [this] { m_settingsArea->requestSave(); };
    graphics.setTicker = [this](const Source &ticker) { m_overlays->setTicker(ticker); };
    graphics.refreshQuickKeyLights = [this] { m_quickKeys->refreshQuickKeyLights(); };
    graphics.assignQuickKey = [this](int slot, const QString &action, const QString &label) {
        m_quickKeys->assignQuickKey(slot, action, label);
    };
    graphics.gfxKey = [this] { return findChild<QPushButton *>(QStringLiteral("gfxKey")); };
    // Lists the video files of all scenes in scene order, each with a label and its capture id. A
    // clip named Opener in a scene named News gets the scene's name, an arrow sign and then Opener
    // as its label. Nothing is merged, so a file used in two scenes has two entries, told apart by
    // the scene's name.
    graphics.videoList = [this] {
        QList<QPair<QString, QString>> videos;
        for (const Scene &scene : m_sceneState->scenes())
            for (const Source &s : scene.sources)
                if (s.kind == int(SourceKind::VideoFile))
                    videos.append({scene.name + QStringLiteral(" \u203A ") + s.name, sourceCaptureId(s)});
        return videos;
    };
    // A video the hub doesn't have gives -1, which keeps it apart from one standing at its start,
    // where the position is 0. Callers must test for the negative value before they calculate with
    // the result.
    graphics.videoPosition = [this](const QString &id) {
        const VideoPlayState state = m_hub->videoState(id);
        return state.present ? state.position : qint64(-1);
    };
    m_graphics = new GraphicsArea({m_context, m_database}, std::move(graphics), this);

    IntrosArea::Host intros;
    intros.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    intros.introClipId = [this] { return m_soundDesk->introClipId(); };
    intros.introPlaying = [this] { return m_soundDesk->introPlaying(); };
    // The state of the intro is kept by the sound desk, and the intros area reads it back through
    // introClipId and introPlaying above. A second copy in the intros area could drift away from
    // what the sound desk holds.
    intros.setIntroState = [this](bool playing, bool quiet, const QString &clip) {
        m_soundDesk->setIntroState(playing, quiet, clip);
    };
    intros.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    intros.selectedScene = [this] { return m_sceneState->selectedScene(); };
    intros.programScene = [this] { return m_sceneState->programScene(); };
    intros.takeRunning = [this] { return m_sceneState->takeRunning(); };
    intros.cutToProgram = [this] { return m_sceneState->cutToProgram(); };
    intros.takeWithTransition = [this](int kind, int ms) { return m_sceneState->takeWithTransition(kind, ms); };
    intros.playStinger = [this](int stinger) { return m_transitions->playStinger(stinger); };
    intros.addPlacementMenu = [this](QMenu *menu) {
        m_workspace->addSectionPlacementMenu(menu, QStringLiteral("intro"));
    };
    m_intros = new IntrosArea({m_engine, m_hub, this}, std::move(intros), this);
    // The automation area was made further up, so the calendar's intros follow the intros area
    // from here on. A change signalled inside the constructor of IntrosArea comes before this
    // connection and is not passed on.
    connect(m_intros, &IntrosArea::introItemsChanged, m_automation, &AutomationArea::showCalendarIntros);

    Studio3DArea::Host studio3D;
    studio3D.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    studio3D.selectedScene = [this] { return m_sceneState->selectedScene(); };
    studio3D.reloadScenes = [this](qint64 keepId) { m_sceneState->reloadScenes(keepId); };
    studio3D.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    studio3D.canChangeStudio = [this] { return m_onAir->canChangeStudio(); };
    studio3D.studioIdle = [this] { return m_onAir->studioIdle(); };
    studio3D.compositorTables = [this] { return m_sceneState->compositorTables(); };
    // Returns the id of the camera a 3D studio starts with, or an empty string when the content
    // area knows no video input.
    studio3D.defaultVideoInput = [this] {
        QString defaultCamera;
        const QList<ContentArea::VideoInputEntry> inputs = m_content->videoInputs();
        // The first input is taken as a fallback, and one marked as default replaces it. With A, B
        // as default and C, the result goes from empty to A, then to B, and C is skipped because
        // the result is no longer empty. Without a default it stays at A; with several, the last
        // one marked wins.
        for (const ContentArea::VideoInputEntry &input : inputs)
            if (input.isDefault || defaultCamera.isEmpty())
                defaultCamera = input.id;
        return defaultCamera;
    };
    studio3D.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    m_studio3DArea = new Studio3DArea({m_context, m_database, m_hub, this}, std::move(studio3D), this);
    m_virtualStudio = makeVirtualStudioArea();
    m_videoLayouts = makeVideoLayoutsArea();
    m_quickKeys = makeQuickKeysArea();
    // At this point the areas down to the quick keys exist, while content, shortcuts, macros,
    // remote, cameras and guests are made further down. Settings parts that use one of those
    // directly can't be added by this call.
    addSettingsParts();

    ContentArea::Host content;
    // Unlike the other areas, the content area gets the scene list in a form it can change,
    // through editScenes() instead of scenes(). It changes the studio's own list and not a copy,
    // so it also gets syncEngineScenes, requestSave and reloadScenes to pass its changes on.
    content.scenes = [this]() -> QList<Scene> & { return m_sceneState->editScenes(); };
    content.selectedScene = [this] { return m_sceneState->selectedScene(); };
    content.canChangeStudio = [this] { return m_onAir->canChangeStudio(); };
    content.syncEngineScenes = [this] { m_sceneState->syncEngineScenes(); };
    content.requestSave = [this] { m_settingsArea->requestSave(); };
    content.reloadScenes = [this](qint64 sceneId) { m_sceneState->reloadScenes(sceneId); };
    content.receiveScene = [this](qint64 sceneId) { m_sceneState->receiveScene(sceneId); };
    content.refreshScenePanels = [this](int sourceRow) { m_sceneEdits->refreshScenePanels(sourceRow); };
    content.sourcesWindow = [this]() -> QWidget * { return m_sourcesWindow; };
    // This only turns the page and doesn't bring the window up; for that the content area has
    // openToolWindow. The cameras' openSourcesWindow further down does both in one call.
    content.showSourcesPage = [this](int page) { m_sourcesWindow->showPage(page); };
    content.openWeatherSettings = [this](qint64 sourceId) { m_toolWindows->openWeatherSettings(sourceId); };
    content.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    content.tickerWindow = [this]() -> QWidget * { return m_graphics->tickerWindow(); };
    content.gfxWindow = [this]() -> QWidget * { return m_graphics->gfxWindow(); };
    content.openVideoCall = [this](int slot) { m_guests->openVideoCall(slot); };
    content.microphoneOnMixer = [this] { return m_audioInputs->microphoneOnMixer(); };
    content.mixerInputLabels = [this] { return m_audioInputs->mixerInputLabels(); };
    content.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    m_content = new ContentArea({m_services.get(), m_database, this}, std::move(content), this);
    // The add menu's 3D studio: its window shown, and its studio put into the selected scene.
    m_content->setStudio3DOpener([this] {
        // The window is opened first because the next call goes straight through the pointer that
        // studio3DWindow() returns. In the other order it would rely on the window having been
        // opened before.
        m_studio3DArea->openStudio3DWindow();
        m_studio3DArea->studio3DWindow()->putIntoPreview();
    });
    MacrosArea::Host macros;
    macros.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    macros.setPreviewRow = [this](int row) { m_rundown->setCurrentRow(row); };
    macros.cutToRow = [this](int row) { m_sceneState->cutToRow(row); };
    macros.commandShortcuts = [this]() -> const QHash<QString, QShortcut *> & {
        return m_shortcuts->commandShortcuts();
    };
    macros.commandButtons = [this]() -> const QHash<QString, QAbstractButton *> & {
        return m_shortcuts->commandButtons();
    };
    macros.tbar = [this] { return m_transitions->tbar(); };
    macros.moveTbar = [this](int value) { m_transitions->moveTbar(value); };
    macros.gfxWindow = [this] { return m_graphics->gfxWindow(); };
    // Macros and remote need each other: a macro can run a remote action, and the remote can start
    // and stop macros. Neither can be made after the other for both directions, so both go through
    // callbacks that look up m_remote and m_macros only when an action is run.
    macros.runRemoteAction = [this](const QString &action, const QJsonObject &request) {
        return m_remote->runRemoteAction(action, request);
    };
    macros.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    // The quick keys and the custom panels each have an action type of their own. The id, the
    // label and the group are copied across in the order of the quick keys, so a field added to
    // one type reaches the panels only if it is added here too.
    macros.panelActions = [this] {
        QList<CustomPanels::Action> actions;
        for (const QuickKeysArea::PanelAction &a : m_quickKeys->panelActions())
            actions.append({a.id, a.label, a.group});
        return actions;
    };
    macros.editorRecording = [this] { m_editorLink->startEditorRecording(); };
    ShortcutsArea::Host shortcuts;
    shortcuts.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    // The number of scenes comes from the scene state and the number of rows, below, from the list
    // on the screen. The size is cast because Qt's size type can be wider than int.
    shortcuts.sceneCount = [this] { return int(m_sceneState->scenes().size()); };
    shortcuts.rundownCount = [this] { return m_rundown->count(); };
    // The list gives -1 when no row is current, so callers have to test the row before using it as
    // an index. The same holds for the preview row given to the remote and the cameras.
    shortcuts.previewRow = [this] { return m_rundown->currentRow(); };
    shortcuts.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    shortcuts.cutToRow = [this](int row) { m_sceneState->cutToRow(row); };
    shortcuts.editorRecording = [this] { m_editorLink->startEditorRecording(); };
    m_shortcuts = new ShortcutsArea({this}, std::move(shortcuts), this);
    m_macros = new MacrosArea({m_database, m_soundDesk, this}, std::move(macros), this);

    RemoteArea::Host remote;
    remote.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    remote.programSceneId = [this] { return m_sceneState->programSceneId(); };
    remote.previewRow = [this] { return m_rundown->currentRow(); };
    remote.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    remote.cutToRow = [this](int row) { m_sceneState->cutToRow(row); };
    remote.takeRunning = [this] { return m_sceneState->takeRunning(); };
    remote.commandShortcuts = [this]() -> const QHash<QString, QShortcut *> & {
        return m_shortcuts->commandShortcuts();
    };
    remote.commandButtons = [this]() -> const QHash<QString, QAbstractButton *> & {
        return m_shortcuts->commandButtons();
    };
    remote.tbar = [this] { return m_transitions->tbar(); };
    remote.moveTbar = [this](int value) { m_transitions->moveTbar(value); };
    // The remote uses the same strict test as the workspace's figures, so both show live at the
    // same moments. Change the two together.
    remote.live = [this] { return m_onAir->airState() == StreamEncoder::Live; };
    remote.liveTimerText = [this] { return m_onAir->liveTimerText(); };
    remote.recording = [this] { return m_recordings->recording(); };
    // An output window that has not been made counts as not running, so asking for the state
    // doesn't have to open the window.
    remote.outputRunning = [this] { return m_outputs->outputWindow() && m_outputs->outputWindow()->isRunning(); };
    remote.tickerOnAir = [this] { return m_overlays->ticker().visible; };
    remote.titleOnAir = [this] {
        // The titles window may be missing, and then no title is on air. The pointer is fetched
        // once, so the test and the reading of the title's source use the same window.
        const TitlesWindow *titles = m_graphics->titlesWindow();
        return titles && titles->titleSource().visible;
    };
    remote.runCameraAction = [this](const QString &action, int value) {
        return m_cameras->runCameraAction(action, value);
    };
    // There are two ways back to the caller: the return value and the text written through answer.
    // Both are passed on unchanged from the tool windows area.
    remote.runToolWindowAction = [this](const QString &action, const QJsonObject &request, QString *answer) {
        return m_toolWindows->runRemoteAction(action, request, answer);
    };
    // The tool windows add their part to the object the remote is building, which is why it is
    // passed by reference. With a copy, their entries would be lost.
    remote.addToolWindowState = [this](QJsonObject &state) { m_toolWindows->addRemoteState(state); };
    remote.screenKeys = [this] { return m_workspace->screenKeys(); };
    remote.workspaceWindow = [this]() -> QWidget * { return m_workspace->workspaceWindow(); };
    remote.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    remote.macros = [this] { return m_macros->macros(); };
    // A macro is known by its index in the list that macros returns, here and in runMacro. An
    // index kept from before a change to that list can mean another macro.
    remote.macroRunning = [this](int index) { return m_macros->runningMacros().contains(index); };
    remote.runMacro = [this](int index) { m_macros->runMacro(index); };
    remote.stopMacros = [this] { m_macros->stopMacros(); };
    remote.gfxWindow = [this] { return m_graphics->gfxWindow(); };
    remote.titlesWindow = [this] { return m_graphics->titlesWindow(); };
    remote.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    remote.outputWindow = [this] { return m_outputs->outputWindow(); };
    remote.replayWindow = [this] { return m_toolWindows->made<ReplayWindow>(QStringLiteral("replay")); };
    remote.headphones = [this] { return m_settingsArea->settings().headphones; };
    remote.setHeadphones = [this](const QString &id) {
        // The new id is written into the settings record first, because applyHeadphones() is given
        // no id of its own. Saving comes last and at once, not through requestSave() as in other
        // places.
        m_settingsArea->record().headphones = id;
        m_soundDesk->applyHeadphones();
        m_settingsArea->saveSettings();
    };
    m_remote = new RemoteArea({m_context.get(), m_soundDesk}, std::move(remote), this);

    CamerasArea::Host cameras;
    cameras.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    cameras.selectedScene = [this] { return m_sceneState->selectedScene(); };
    cameras.programSceneId = [this] { return m_sceneState->programSceneId(); };
    cameras.previewRow = [this] { return m_rundown->currentRow(); };
    cameras.reloadScenes = [this](qint64 keepId) { m_sceneState->reloadScenes(keepId); };
    cameras.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    cameras.refreshScenePanels = [this](int sourceRow) { m_sceneEdits->refreshScenePanels(sourceRow); };
    cameras.canChangeStudio = [this] { return m_onAir->canChangeStudio(); };
    cameras.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    cameras.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    // The layout keys draw the shapes the engine draws, and show what the settings hold.
    cameras.showStoredLayouts = [this] { m_videoLayouts->showStored(); };
    cameras.openSourcesWindow = [this] {
        // The page is chosen before the window is opened, so it comes up on the first page and
        // doesn't show the page used last for a moment.
        m_sourcesWindow->showPage(0);
        openToolWindow(m_sourcesWindow);
    };
    m_cameras = new CamerasArea({m_services.get(), m_database, m_hub, this}, std::move(cameras), this);

    GuestsArea::Host guests;
    guests.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    guests.reloadScenes = [this](qint64 keepId) { m_sceneState->reloadScenes(keepId); };
    guests.refreshInputs = [this] { m_sceneState->refreshInputs(); };
    guests.addSourcePreset = [this](const QString &preset) { m_content->addSourcePreset(preset); };
    guests.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    guests.updateAudioActivity = [this] { m_soundDesk->updateAudioActivity(); };
    guests.dialogParent = [this]() -> QWidget * { return m_sourcesWindow; };
    // Calls use the provider set right after this line, so the constructor of the guests area is
    // too early for a video call.
    m_guests = new GuestsArea({m_database, this}, std::move(guests), this);
    m_guests->setVideoCallProvider(GuestsArea::serverProvider());
    NewsroomLinkArea::Host newsroom;
    newsroom.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    newsroom.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    newsroom.selectRow = [this](int row) { m_sceneState->selectRow(row); };
    newsroom.programScene = [this] { return m_sceneState->programScene(); };
    newsroom.titlesWindow = [this] { return m_graphics->titlesWindow(); };
    newsroom.tickerWindow = [this] { return m_graphics->tickerWindow(); };
    newsroom.playoutWindow = [this] { return m_playoutWindow; };
    newsroom.openToolWindow = [this](QWidget *window) { openToolWindow(window); };
    newsroom.virtualCameraWindow = [this]() -> QWidget * { return m_cameras->virtualCameraWindow(); };
    newsroom.openStudio3D = [this] { m_studio3DArea->openStudio3DWindow(); };
    newsroom.effectPacksWindow = [this]() -> QWidget * { return m_content->effectPacksWindow(); };
    newsroom.openMarketplace = [this] {
        EffectPacksWindow *packs = m_content->effectPacksWindow();
        QString why;
        // The opener is itself a callback that may be unset, and then nothing happens. If it is
        // set and returns false, it has put its reason into why, and the content area shows that
        // reason as a failure. On success nothing is said.
        if (packs->openMarketplace && !packs->openMarketplace(&why))
            m_content->tellContent(false, tr("JORV Marketplace"), why);
    };
    newsroom.pressBreakingNews = [this] { m_intros->pressBreakingNews(); };
    newsroom.webRemote = webRemote;
    m_newsroomLink = new NewsroomLinkArea({m_database, m_hub, this}, std::move(newsroom), this);

    // This area gets six other areas as direct pointers instead of reaching them through
    // callbacks, so it has to be made after the scene state, on-air, recordings, sound desk,
    // transitions and workspace areas. The list is matched by position, and a new service must be
    // put in at the place its field has in the struct.
    UnattendedArea::Services unattended{m_context,    m_engine,    m_hub,         m_sceneState, m_onAir,
                                        m_recordings, m_soundDesk, m_transitions, m_workspace,  this};
    UnattendedArea::Host unattendedHost;
    unattendedHost.settings = [this]() -> const BroadcastSettings & { return m_settingsArea->settings(); };
    unattendedHost.scenes = [this]() -> const QList<Scene> & { return m_sceneState->scenes(); };
    unattendedHost.takeByWord = [this](const QString &word, int ms) { return m_transitions->takeByWord(word, ms); };
    unattendedHost.dropFile = [this](const QString &path) { simulateFileDrop(this, path); };
    // The monitor comes as a name and is looked up at each drag, so the unattended area holds no
    // pointer to a monitor widget that could be replaced in the meantime.
    unattendedHost.dragMonitor = [this](const QString &monitor, const QPointF &from, const QPointF &to, bool shift) {
        simulateMonitorDrag(monitorNamed(monitor), from, to, shift);
    };
    unattendedHost.workspaceInputs = [this] { return m_workspace->workspaceInputs(); };
    unattendedHost.showStatus = [this](const QString &text, int ms) { showStatus(text, ms); };
    m_unattended = new UnattendedArea(std::move(unattended), std::move(unattendedHost), this);
}

// Hands over to the shutdown area's saveAll() and does nothing else: no question is asked here and
// close() is not called. It needs buildAreas() to have run, since the shutdown area is made there.
void MainWindow::closeWithoutQuestions()
{
    m_shutdown->saveAll();
}

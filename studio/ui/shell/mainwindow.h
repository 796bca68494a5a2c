#pragma once

#include "studio/app/studiostartup.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/scene.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/onair/outputsarea.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/sound/audioinputsarea.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/widgets/scenerules.h"
#include "studio/ui/workspace/settingsarea.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QPixmap>
#include <QList>
#include <QMap>
#include <QMainWindow>
#include <QSet>
#include <QString>

#include <QImage>
#include <QJsonObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AudienceHub;
class AudioCapture;
class AudioConsole;
class AudioMixerPanel;
class AutomationArea;
class CamerasArea;
class CaptionsArea;
class CaptureHub;
class CommandMenuArea;
class ContentArea;
class ControlWindow;
class PlayoutWindow;
class Database;
class DonationsWindow;
class EditorLinkArea;
class EffectsDialog;
class EqualizerDialog;
class GraphicsArea;
class GuestsArea;
class HeaderArea;
class IntrosArea;
class LiveEngine;
class MacrosArea;
class MasterControlWindow;
class NewsroomLinkArea;
class OnAirArea;
class OverlaysArea;
class PreviewWidget;
class ProfilesArea;
class QAction;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QMessageBox;
class QSplitter;
class QTimer;
class QuickKeysArea;
class RemoteArea;
class RestartArea;
class RundownArea;
class SceneEditsArea;
class SceneKeysArea;
class SceneSender;
class ShortcutsArea;
class ShutdownArea;
class SourcesWindow;
class StreamEncoder;
class Studio3DArea;
class StudioContext;
class ToolWindowsArea;
class TransitionsArea;
class UnattendedArea;
class UpdatesArea;
class VideoLayoutsArea;
class VirtualStudioArea;
class WorkspaceArea;
struct OverlayInputs;

// "x;y", each in the general format with 6 significant digits.
QString posText(double x, double y);
// Real drag-enter and drop events of one local file at the widget's centre;
// the drop only when the enter was accepted.
void simulateFileDrop(QWidget *widget, const QString &path);
// A left-button drag across the monitor's picture, in fractions of it: a
// press, eight moves and a release, with Shift held when asked.
void simulateMonitorDrag(PreviewWidget *monitor, const QPointF &from, const QPointF &to, bool shift);

// The studio's one main window: a shell over the areas. It owns the engines
// (audio, capture hub, main encoder, frame engine as Qt children in that
// order, and the parentless scene sender), lays out the sections, splitters
// and monitors, shows the status line, opens the tool windows and wires the
// areas to each other; the areas own the rest.
class MainWindow : public QMainWindow, public StudioWindow
{
    Q_OBJECT
public:
    static constexpr int kAboutLineMs = 1500;
    static constexpr int kStandardLayoutMs = 300;
    static constexpr int kThumbnailScenes = SceneStateArea::kThumbnailScenes;
    static constexpr int kSenderScenes = SceneStateArea::kSenderScenes;
    // The smallest window where every key, label and monitor line of the
    // sections reads whole in each language: narrower, the splitters squeeze
    // their sections below their own least widths and cut their words.
    static constexpr QSize kMinimumSize{1152, 640};
    static constexpr int kEngineNice = -10; // the frame thread's best-effort priority

    // The context may be null: the window then makes its own.
    explicit MainWindow(Database *database, StudioContext *context = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;
    static QString versionText();

    // -- the areas: scenes and takes --
    // The scenes, Preview and its video bar, Program and the lanes, the takes and the engine kept in line with them.
    SceneStateArea *sceneState() const { return m_sceneState; }
    // The Preview scene's layer edits, dropped files and deleting scenes.
    SceneEditsArea *sceneEdits() const { return m_sceneEdits; }
    // The Program and Preview keys of the scenes, the layout keys beside them and the rundown rising into their place.
    SceneKeysArea *sceneKeys() const { return m_sceneKeys; }
    // The scene bank's thumbnails, their recording marks, the rundown's card, its tiles and its scene menus.
    RundownArea *rundownArea() const { return m_rundownArea; }
    // The transitions panel: take keys and take words, lengths, library slots, stingers, Fade to Black, T-bar.
    TransitionsArea *transitions() const { return m_transitions; }
    // The video layout on air, the places of its pictures, edited shapes and the background.
    VideoLayoutsArea *videoLayouts() const { return m_videoLayouts; }
    // The ten quick keys above the compact mixer, their menus and lights.
    QuickKeysArea *quickKeys() const { return m_quickKeys; }

    // -- the areas: air, recordings and outputs --
    // Going live, the destinations and their encoders, the air state, and whether the studio may change.
    OnAirArea *onAir() const { return m_onAir; }
    // The recording jobs, the engine outputs, the busy state, ISO and montage recordings.
    RecordingsArea *recordings() const { return m_recordings; }
    // Recording hooks, levels and live data of the captions.
    CaptionsArea *captions() const { return m_captions; }
    // The programme outputs, the screen, the Output keys and their menu, the scenes to the 3D program.
    OutputsArea *outputs() const { return m_outputs; }
    // The header: lamps, status, gauges and the resource sample, the broadcast's and recordings' keys, the air strip.
    HeaderArea *header() const { return m_header; }

    // -- the areas: sound --
    // Gains, routes, buses, cue, meters, ducking and the console.
    SoundDeskArea *soundDesk() const { return m_soundDesk; }
    // Opening and checking the audio inputs and their menus.
    AudioInputsArea *audioInputs() const { return m_audioInputs; }

    // -- the areas: pictures over Program and content --
    // The programme overlay: overlay sources, the main ticker, bands, the on-air clock and subtitles.
    OverlaysArea *overlays() const { return m_overlays; }
    // The CG, titles, ticker and GFX windows and what they put over Program.
    GraphicsArea *graphics() const { return m_graphics; }
    // Intros over Program, the Breaking news card and the intro key's menu.
    IntrosArea *intros() const { return m_intros; }
    // The 3D studio window, the scenes it makes, its warm-up and the slide store's hooks.
    Studio3DArea *studio3D() const { return m_studio3DArea; }
    // Effect packs and presentations added to the scenes.
    ContentArea *content() const { return m_content; }
    // The on-air command menu of the Program monitor and the slideshows stepped by hand.
    CommandMenuArea *commandMenu() const { return m_commandMenu; }

    // -- the areas: cameras and guests --
    // The virtual camera and camera server windows and the camera scenes they add.
    CamerasArea *cameras() const { return m_cameras; }
    // The drawn-studio editor, its key window and the shot scenes of its sets.
    VirtualStudioArea *virtualStudio() const { return m_virtualStudio; }
    // The guest poll, the guests' video-call links, the guest key's menu and the meeting stream scene.
    GuestsArea *guests() const { return m_guests; }

    // -- the areas: driving the studio --
    // The commands' shortcuts and keys on screen, and running a command by its id.
    ShortcutsArea *shortcuts() const { return m_shortcuts; }
    // Control actions, typed control commands and the macros.
    MacrosArea *macros() const { return m_macros; }
    // The web remote's actions, state, parts and pictures.
    RemoteArea *remote() const { return m_remote; }
    // The AI director and its switch, the playlist and the broadcast calendar.
    AutomationArea *automation() const { return m_automation; }
    // The unattended run's steps and reports, and the studio check of the diagnostics window.
    UnattendedArea *unattended() const { return m_unattended; }
    // The newsroom, its MOS link and prompter, its keys, and the newsroom window's requests.
    NewsroomLinkArea *newsroomLink() const { return m_newsroomLink; }
    // The editor program, what to record for montage and the films that come back.
    EditorLinkArea *editorLink() const { return m_editorLink; }

    // -- the areas: workspace, settings and the session --
    // Section places, the Parts menu, window layouts, the extra screens, the workspace window and its charts.
    WorkspaceArea *workspace() const { return m_workspace; }
    // The registry of tool windows: keys, builders, commands, remote hooks and lamps.
    ToolWindowsArea *toolWindows() const { return m_toolWindows; }
    // The settings record, the stored values and the delayed save.
    SettingsArea *settingsArea() const { return m_settingsArea; }
    // The settings dialog and its keys, applying it, restarting and the questions on the way.
    RestartArea *restartArea() const { return m_restart; }
    // The update check, its banner and what's new.
    UpdatesArea *updates() const { return m_updates; }
    // Profiles, templates, studio files and backups.
    ProfilesArea *profiles() const { return m_profiles; }
    // The close questions, what closing saves and the order of the shutdown.
    ShutdownArea *shutdown() const { return m_shutdown; }

    // -- the engines --
    AudioCapture *audio() const { return m_audio; }
    CaptureHub *hub() const { return m_hub; }
    StreamEncoder *mainEncoder() const { return m_mainEncoder; }
    LiveEngine *engine() const { return m_engine; }
    SceneSender *sceneSender() const { return m_sceneSender; }

    // -- what only the shell does: layout, status and opening tool windows --
    PreviewWidget *previewMonitor() const { return m_previewMonitor; }
    PreviewWidget *programMonitor() const { return m_programMonitor; }
    // "program", "sources" or (any other name) the preview monitor.
    PreviewWidget *monitorNamed(const QString &name) const;
    // The rundown list the shell lays out; its current row is Preview.
    QListWidget *rundown() const { return m_rundown; }
    SourcesWindow *sourcesWindow() const { return m_sourcesWindow; }
    QSplitter *splitter(const QString &name) const;
    QList<QSplitter *> splitters() const { return m_splitters; }
    void setSectionHidden(QWidget *section, bool hidden);
    // Shows the lower splitter only while the rundown or the mixer stands in it visible.
    void updateLowerSplitter();
    void showStatus(const QString &text, int ms) override;
    // Once after the show: extra screens, section places and the workspace window.
    void restoreWorkspaceWindows() override;
    void closeWithoutQuestions() override;
    void openToolWindow(QWidget *window);

    // -- the shell's own tool windows --
    ControlWindow *controlWindow() const; // the macros area's
    PlayoutWindow *playoutWindow() const { return m_playoutWindow; }
    // The hub the charts read the poll from.
    AudienceHub *audienceHub() const { return m_audienceHub; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // -- construction and layout (mainwindow.cpp, mainwindowwidgets.cpp, mainwindowsettings.cpp) --
    QSplitter *makeSplitter(Qt::Orientation orientation, const QString &name);
    QWidget *buildScenesPanel();
    QWidget *buildMixerPanel();
    QWidget *buildControlPanel();
    QWidget *buildMonitors();
    void wireEngine();
    void addSettingsParts();
    void restoreLayout();

    // -- the areas and their wiring to the shell (mainwindowareas.cpp and mainwindow<name>.cpp) --
    void buildAreas();
    OnAirArea *makeOnAirArea();
    OverlaysArea *makeOverlaysArea();
    SceneStateArea *makeSceneStateArea();
    // The scene names with Program and Preview to the control window's tally, switchers and pad lights.
    void followScenesInControl();
    void startPageForWidgets();
    SceneEditsArea *makeSceneEditsArea();
    VideoLayoutsArea *makeVideoLayoutsArea();
    QuickKeysArea *makeQuickKeysArea();
    RundownArea *makeRundownArea();
    SceneKeysArea *makeSceneKeysArea();
    VirtualStudioArea *makeVirtualStudioArea();
    AutomationArea *makeAutomationArea();
    EditorLinkArea *makeEditorLinkArea();
    ShutdownArea *makeShutdownArea();
    CommandMenuArea *makeCommandMenuArea();
    TransitionsArea *makeTransitionsArea();
    HeaderArea *makeHeaderArea();
    CaptionsArea *makeCaptionsArea();
    SoundDeskArea::Host soundDeskHost();
    AudioInputsArea::Host audioInputsHost();
    void wireSoundDesk();
    void buildToolWindowsArea();
    void wireToolWindows();
    void wirePlayout(PlayoutWindow *window);
    // The master control view, which keeps the as-run log; null before it is made.
    MasterControlWindow *masterControl() const;
    // A line of the as-run log, at the studio clock's time.
    void addAsRunEntry(const QString &what);
    // The command keys on screen handed to the shortcuts area, and what each
    // command that does more than click a key does.
    void buildShortcuts();
    // The command keys of the outputs, the two intros and the registered windows.
    void bindToolWindowCommands();

    Database *m_database = nullptr;
    std::shared_ptr<StudioContext> m_services;      // the window fills its providers
    std::shared_ptr<const StudioContext> m_context; // what the engines are handed

    // -- the areas, in the order of their accessors --
    SceneStateArea *m_sceneState = nullptr;
    SceneEditsArea *m_sceneEdits = nullptr;
    SceneKeysArea *m_sceneKeys = nullptr;
    RundownArea *m_rundownArea = nullptr;
    TransitionsArea *m_transitions = nullptr;
    VideoLayoutsArea *m_videoLayouts = nullptr;
    QuickKeysArea *m_quickKeys = nullptr;
    OnAirArea *m_onAir = nullptr;
    RecordingsArea *m_recordings = nullptr;
    CaptionsArea *m_captions = nullptr;
    OutputsArea *m_outputs = nullptr;
    HeaderArea *m_header = nullptr;
    SoundDeskArea *m_soundDesk = nullptr;
    AudioInputsArea *m_audioInputs = nullptr;
    OverlaysArea *m_overlays = nullptr;
    GraphicsArea *m_graphics = nullptr;
    IntrosArea *m_intros = nullptr;
    Studio3DArea *m_studio3DArea = nullptr;
    ContentArea *m_content = nullptr;
    CommandMenuArea *m_commandMenu = nullptr;
    CamerasArea *m_cameras = nullptr;
    VirtualStudioArea *m_virtualStudio = nullptr;
    GuestsArea *m_guests = nullptr;
    ShortcutsArea *m_shortcuts = nullptr;
    MacrosArea *m_macros = nullptr;
    RemoteArea *m_remote = nullptr;
    AutomationArea *m_automation = nullptr;
    UnattendedArea *m_unattended = nullptr;
    NewsroomLinkArea *m_newsroomLink = nullptr;
    EditorLinkArea *m_editorLink = nullptr;
    WorkspaceArea *m_workspace = nullptr;
    ToolWindowsArea *m_toolWindows = nullptr;
    SettingsArea *m_settingsArea = nullptr;
    RestartArea *m_restart = nullptr;
    UpdatesArea *m_updates = nullptr;
    ProfilesArea *m_profiles = nullptr;
    ShutdownArea *m_shutdown = nullptr;

    // -- the engines --
    AudioCapture *m_audio = nullptr;
    CaptureHub *m_hub = nullptr;
    StreamEncoder *m_mainEncoder = nullptr;
    LiveEngine *m_engine = nullptr;
    SceneSender *m_sceneSender = nullptr;

    // -- the layout --
    QList<QSplitter *> m_splitters;
    QTimer *m_relayoutTimer = nullptr;
    QSplitter *m_sections = nullptr;
    QSplitter *m_work = nullptr;
    QSplitter *m_inner = nullptr;
    QSplitter *m_bottom = nullptr;
    QWidget *m_bankStrip = nullptr;
    QWidget *m_keysRows = nullptr;
    QWidget *m_scenesPanel = nullptr;
    QWidget *m_mixerContainer = nullptr;
    QWidget *m_mixerTopBar = nullptr;
    QWidget *m_controlPanel = nullptr;
    QWidget *m_monitors = nullptr;
    PreviewWidget *m_previewMonitor = nullptr;
    PreviewWidget *m_programMonitor = nullptr;
    QListWidget *m_rundown = nullptr;
    SourcesWindow *m_sourcesWindow = nullptr;
    EffectsDialog *m_effectsDialog = nullptr;

    // -- the shell's own tool windows --
    PlayoutWindow *m_playoutWindow = nullptr;
    DonationsWindow *m_donations = nullptr;
    AudienceHub *m_audienceHub = nullptr;
};

// The address a receive port listens on: SRT as listener (with its
// passphrase percent-encoded) or RTMP with its stream name ("cam" when empty).
QString listenerUrl(bool srt, int port, const QString &streamName, const QString &passphrase);
// The stream name of an RTMP address ("/live/<name>"); empty for SRT.
QString listenerStreamName(const QString &address);

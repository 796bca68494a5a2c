#pragma once

#include "studio/app/studiostartup.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/scene.h"
#include "studio/ui/audioinputsarea.h"
#include "studio/ui/contentarea.h"
#include "studio/ui/outputsarea.h"
#include "studio/ui/recordingsarea.h"
#include "studio/ui/scenerules.h"
#include "studio/ui/scenestatearea.h"
#include "studio/ui/settingsarea.h"
#include "studio/ui/sounddeskarea.h"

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
class PreviewVideoBar;
class ProfilesArea;
class QuickKeysArea;
class RestartArea;
class OnAirArea;
class OverlaysArea;
class ContentArea;
class CamerasArea;
class VirtualStudioArea;
class GuestsArea;
class NewsroomLinkArea;
class UnattendedArea;
class AirInfoWidget;
class CaptureHub;
class ControlWindow;
class PlayoutWindow;
class Database;
class DonationsWindow;
class GraphicsArea;
class IntrosArea;
class Studio3DArea;
class RundownArea;
class SceneEditsArea;
class SceneKeysArea;
struct OverlayInputs;
class EditorLinkArea;
class ShutdownArea;
class CommandMenuArea;
class EffectsDialog;
class QAction;
namespace EffectPacks {
}
class EqualizerDialog;
class LiveEngine;
class MacrosArea;
class PreviewWidget;
class RemoteArea;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QGridLayout;
class QMenu;
class QMessageBox;
class ShortcutsArea;
class QSplitter;
class QTimer;
class SceneSender;
class SourcesWindow;
class TransitionsArea;
class HeaderArea;
class UpdatesArea;
class VideoLayoutsArea;
class StreamEncoder;
class StudioContext;
class ToolWindowsArea;
struct OverlayInputs;
class WorkspaceArea;

// "x;y", each in the general format with 6 significant digits.
QString posText(double x, double y);
// Real drag-enter and drop events of one local file at the widget's centre;
// the drop only when the enter was accepted.
void simulateFileDrop(QWidget *widget, const QString &path);
// A left-button drag across the monitor's picture, in fractions of it: a
// press, eight moves and a release, with Shift held when asked.
void simulateMonitorDrag(PreviewWidget *monitor, const QPointF &from, const QPointF &to, bool shift);
// Sets the nice value of the calling thread alone (Linux: its own tid);
// false with the reason when the system refuses.
bool setCurrentThreadNice(int nice, QString *why);

// The studio's one main window. It owns the engines (audio, capture hub,
// main encoder, frame engine as Qt children in that order, and the
// parentless scene sender) and composes the areas that own the rest.
// Its methods are spread over several source files by area.
class MainWindow : public QMainWindow, public StudioWindow
{
    Q_OBJECT
public:
    static constexpr int kAboutLineMs = 1500;
    static constexpr int kStandardLayoutMs = 300;
    static constexpr int kThumbnailScenes = SceneStateArea::kThumbnailScenes;
    static constexpr int kSenderScenes = SceneStateArea::kSenderScenes;
    static constexpr QSize kMinimumSize{1024, 640};
    static constexpr int kEngineNice = -10; // the frame thread's best-effort priority

    // The context may be null: the window then makes its own.
    explicit MainWindow(Database *database, StudioContext *context = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    // -- areas --
    // The scenes, Preview, Program and the lanes, the takes and the engine kept in line with them.
    SceneStateArea *sceneState() const { return m_sceneState; }
    UpdatesArea *updates() const { return m_updates; }
    ProfilesArea *profiles() const { return m_profiles; }
    RecordingsArea *recordings() const { return m_recordings; }
    OutputsArea *outputs() const { return m_outputs; }
    OnAirArea *onAir() const { return m_onAir; }
    ToolWindowsArea *toolWindows() const { return m_toolWindows; }
    // Section places, window layouts, the extra screens and the workspace window.
    WorkspaceArea *workspace() const { return m_workspace; }
    SoundDeskArea *soundDesk() const { return m_soundDesk; }
    AudioInputsArea *audioInputs() const { return m_audioInputs; }
    // The programme overlay: overlay sources, the main ticker, bands, the on-air clock and subtitles.
    OverlaysArea *overlays() const { return m_overlays; }
    // The transitions panel: take keys, lengths, library slots, stingers, Fade to Black, T-bar.
    TransitionsArea *transitions() const { return m_transitions; }
    // The header: lamps, status, gauges and the resource sample, the broadcast's and recordings' keys.
    HeaderArea *header() const { return m_header; }
    // The settings record, the stored values and the delayed save.
    SettingsArea *settingsArea() const { return m_settingsArea; }
    // The settings dialog, applying it, restarting and the questions on the way.
    RestartArea *restartArea() const { return m_restart; }
    // The CG, titles, ticker and GFX windows and what they put over Program.
    GraphicsArea *graphics() const { return m_graphics; }
    // Intros over Program, the Breaking news card and the intro key's menu.
    IntrosArea *intros() const { return m_intros; }
    // The 3D studio window, the scenes it makes, its warm-up and the slide store's hooks.
    Studio3DArea *studio3D() const { return m_studio3DArea; }
    // Effect packs and presentations added to the scenes.
    ContentArea *content() const { return m_content; }
    // Control actions, typed control commands and the macros.
    MacrosArea *macros() const { return m_macros; }
    // The web remote's actions, state, parts and pictures.
    RemoteArea *remote() const { return m_remote; }
    // The commands' shortcuts and keys on screen, and running a command by its id.
    ShortcutsArea *shortcuts() const { return m_shortcuts; }
    // The video layout on air, the places of its pictures, edited shapes and the background.
    VideoLayoutsArea *videoLayouts() const { return m_videoLayouts; }
    // The ten quick keys above the compact mixer, their menus and lights.
    QuickKeysArea *quickKeys() const { return m_quickKeys; }
    // The scene bank's thumbnails, their recording marks, the rundown's card, its tiles and its scene menus.
    RundownArea *rundownArea() const { return m_rundownArea; }
    // The Preview scene's layer edits, dropped files and deleting scenes.
    SceneEditsArea *sceneEdits() const { return m_sceneEdits; }
    // The Program and Preview keys of the scenes, the layout keys beside them and the rundown rising into their place.
    SceneKeysArea *sceneKeys() const { return m_sceneKeys; }
    // The virtual camera and camera server windows and the camera scenes they add.
    CamerasArea *cameras() const { return m_cameras; }
    // The drawn-studio editor, its key window and the shot scenes of its sets.
    VirtualStudioArea *virtualStudio() const { return m_virtualStudio; }
    // The guest poll, the guests' video-call links, the guest key's menu and the meeting stream scene.
    GuestsArea *guests() const { return m_guests; }
    // The newsroom, its MOS link and prompter, and the newsroom window's requests.
    NewsroomLinkArea *newsroomLink() const { return m_newsroomLink; }
    // The unattended run's steps and reports, and the studio check of the diagnostics window.
    UnattendedArea *unattended() const { return m_unattended; }
    // The AI director and its switch, the playlist and the broadcast calendar.
    AutomationArea *automation() const { return m_automation; }
    // The editor program, what to record for montage and the films that come back.
    EditorLinkArea *editorLink() const { return m_editorLink; }
    // The close questions, what closing saves and the order of the shutdown.
    ShutdownArea *shutdown() const { return m_shutdown; }
    // The on-air command menu of the Program monitor and the slideshows stepped by hand.
    CommandMenuArea *commandMenu() const { return m_commandMenu; }

    // -- construction --
    static QString versionText();
    AudioCapture *audio() const { return m_audio; }
    CaptureHub *hub() const { return m_hub; }
    StreamEncoder *mainEncoder() const { return m_mainEncoder; }
    LiveEngine *engine() const { return m_engine; }
    SceneSender *sceneSender() const { return m_sceneSender; }
    PreviewWidget *previewMonitor() const { return m_previewMonitor; }
    PreviewWidget *programMonitor() const { return m_programMonitor; }
    SourcesWindow *sourcesWindow() const { return m_sourcesWindow; }
    ControlWindow *controlWindow() const; // the macros area's
    PlayoutWindow *playoutWindow() const { return m_playoutWindow; }
    QSplitter *splitter(const QString &name) const;
    QList<QSplitter *> splitters() const { return m_splitters; }
    void showStatus(const QString &text, int ms) override;
    // Once after the show: extra screens, section places and the workspace window.
    void restoreWorkspaceWindows() override;
    void closeWithoutQuestions() override;

    // -- settings --

    // -- scene state --
    QListWidget *rundown() const { return m_rundown; }

    // -- tool windows --
    void openToolWindow(QWidget *window);

    // -- takes --
    // "cut", "fade", "move", "stinger1", "stinger2" with the fade length.
    bool takeByWord(const QString &word, int durationMs);
    // Nothing is live, recording or on an output; canChangeStudio says why
    // not in a box and answers false.
    bool studioIdle() const;
    bool canChangeStudio();

public:
    // "program", "sources" or (any other name) the preview monitor.
    PreviewWidget *monitorNamed(const QString &name) const;

    // -- scene bank, rundown, layouts, overlays and extra screens --
    void setSectionHidden(QWidget *section, bool hidden);
    // Shows the lower splitter only while the rundown or the mixer stands in it visible.
    void updateLowerSplitter();

    // -- Preview's video bar, take keys, Parts and scene menus, backgrounds, overlays dialog, air strip --
    // The Parts key's menu: the four sections, the Program and Preview rows and "Show all".
    void fillPartsMenu(QMenu *menu);
    // The bar over Preview, for the first visible video file of the Preview scene.
    PreviewVideoBar *previewVideoBar() const { return m_previewVideoBar; }
    QString previewVideoId() const;
    bool playFromStartOnAir() const { return m_playFromStartOnAir; }
    // The strip at the foot of the control panel: time of day, time on air, the Master's level.
    AirInfoWidget *airInfo() const { return m_airInfo; }

private:
    void buildPreviewVideoBar();
    PreviewVideoBar *m_previewVideoBar = nullptr;
    AirInfoWidget *m_airInfo = nullptr;

public:
    // -- commands --
    // The command keys on screen handed to the shortcuts area, and what each
    // command that does more than click a key does.
    void buildShortcuts();

private:
    // The command keys of the replay, the outputs, the two intros, the playlist, breaking news and the prompter.
    void bindToolWindowCommands();

public:
    // -- the Output settings key (mainwindowoutputs.cpp) --
    // The key's menu: what each network row and the screen send, the scenes
    // to the 3D program, the Output window.
    void fillOutputMenu(QMenu *menu);
    // Scenes 1-6 to the 3D program through the scene sender, at the broadcast's format.
    void setSendScenes(bool on);
    // The numbers the workspace charts can draw now, by name; a name without
    // a value now is absent.
    QMap<QString, double> studioValues() const;

public:
    // The hub the charts read the poll from.
    AudienceHub *audienceHub() const { return m_audienceHub; }
    // Moves the ticker's page to or from Screen 3 (mainwindowwindows.cpp).
    void setTickerOnScreen3(bool onScreen3);

private:
    void wireToolWindows();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // construction (mainwindow.cpp)
    QSplitter *makeSplitter(Qt::Orientation orientation, const QString &name);
    QWidget *buildScenesPanel();
    QWidget *buildMixerPanel();
    void wireEngine();
    // The areas and their wiring to the shell (mainwindowareas.cpp).
    void buildAreas();
    OnAirArea *makeOnAirArea(); // mainwindowonair.cpp
    OverlaysArea *makeOverlaysArea(); // mainwindowoverlays.cpp
    SceneStateArea *makeSceneStateArea(); // mainwindowscenes.cpp
    SceneEditsArea *makeSceneEditsArea(); // mainwindowsceneedits.cpp
    VideoLayoutsArea *makeVideoLayoutsArea(); // mainwindowlayouts.cpp
    QuickKeysArea *makeQuickKeysArea(); // mainwindowquickkeys.cpp
    RundownArea *makeRundownArea(); // mainwindowrundown.cpp
    SceneKeysArea *makeSceneKeysArea(); // mainwindowbank.cpp
    VirtualStudioArea *makeVirtualStudioArea(); // mainwindowcameras.cpp
    AutomationArea *makeAutomationArea(); // mainwindowautomation.cpp
    EditorLinkArea *makeEditorLinkArea();   // mainwindowmontage.cpp
    ShutdownArea *makeShutdownArea();       // mainwindowshutdown.cpp
    CommandMenuArea *makeCommandMenuArea(); // mainwindowcommandmenu.cpp
    // widgets (mainwindowwidgets.cpp)
    QWidget *buildControlPanel();
    QWidget *buildMonitors();
    // settings (mainwindowsettings.cpp)
    void addSettingsParts();
    void restoreLayout();
    TransitionsArea *makeTransitionsArea(); // mainwindowtransitions.cpp
    HeaderArea *makeHeaderArea(); // mainwindowheader.cpp

    // -- scene bank, rundown, layouts, overlays and extra screens --
    void wirePlayout(PlayoutWindow *window);
    void buildCameraWindows();
    void updateCameraScenes();

    // -- construction --
    bool m_playFromStartOnAir = true;
    Database *m_database = nullptr;
    std::shared_ptr<StudioContext> m_services;      // the window fills its providers
    std::shared_ptr<const StudioContext> m_context; // what the engines are handed
    SceneStateArea *m_sceneState = nullptr;
    UpdatesArea *m_updates = nullptr;
    ProfilesArea *m_profiles = nullptr;
    ToolWindowsArea *m_toolWindows = nullptr;
    void buildToolWindowsArea();
    WorkspaceArea *m_workspace = nullptr;
    AudioCapture *m_audio = nullptr;
    CaptureHub *m_hub = nullptr;
    StreamEncoder *m_mainEncoder = nullptr;
    LiveEngine *m_engine = nullptr;
    SceneSender *m_sceneSender = nullptr;
    RecordingsArea *m_recordings = nullptr;
    OutputsArea *m_outputs = nullptr;
    OnAirArea *m_onAir = nullptr;
    SoundDeskArea *m_soundDesk = nullptr;
    AudioInputsArea *m_audioInputs = nullptr;
    OverlaysArea *m_overlays = nullptr;
    GraphicsArea *m_graphics = nullptr;
    IntrosArea *m_intros = nullptr;
    NewsroomLinkArea *m_newsroomLink = nullptr;
    UnattendedArea *m_unattended = nullptr;
    AutomationArea *m_automation = nullptr;
    Studio3DArea *m_studio3DArea = nullptr;
    ContentArea *m_content = nullptr;
    TransitionsArea *m_transitions = nullptr;
    HeaderArea *m_header = nullptr;
    MacrosArea *m_macros = nullptr;
    RemoteArea *m_remote = nullptr;
    ShortcutsArea *m_shortcuts = nullptr;
    VideoLayoutsArea *m_videoLayouts = nullptr;
    QuickKeysArea *m_quickKeys = nullptr;
    RundownArea *m_rundownArea = nullptr;
    SceneEditsArea *m_sceneEdits = nullptr;
    SceneKeysArea *m_sceneKeys = nullptr;
    CamerasArea *m_cameras = nullptr;
    VirtualStudioArea *m_virtualStudio = nullptr;
    GuestsArea *m_guests = nullptr;
    EditorLinkArea *m_editorLink = nullptr;
    ShutdownArea *m_shutdown = nullptr;
    CommandMenuArea *m_commandMenu = nullptr;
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
    SourcesWindow *m_sourcesWindow = nullptr;
    PlayoutWindow *m_playoutWindow = nullptr;
    EffectsDialog *m_effectsDialog = nullptr;
    DonationsWindow *m_donations = nullptr;
    AudienceHub *m_audienceHub = nullptr;

    // -- settings --
    SettingsArea *m_settingsArea = nullptr;
    RestartArea *m_restart = nullptr;

    // -- scene state --
    QListWidget *m_rundown = nullptr;

    // -- the keys of the settings dialog (mainwindowrestart.cpp) --
    void wireSettingsKeys();
    // -- adding content: presets, kinds, logos, templates and presentations --
public:

private:
    // -- the sound desk's hosts --
    SoundDeskArea::Host soundDeskHost();
    AudioInputsArea::Host audioInputsHost();
    void wireSoundDesk();

    // -- on-air commands and the newsroom section --
public:

private:
    // The Newsroom, Virtual camera, 3D studio, Effect packs, Marketplace and BREAKING keys, and the newsroom's objects.
    void buildNewsroom(QGridLayout *grid);
};

// -- takes: the rules that need no window --
// The address a receive port listens on: SRT as listener (with its
// passphrase percent-encoded) or RTMP with its stream name ("cam" when empty).
QString listenerUrl(bool srt, int port, const QString &streamName, const QString &passphrase);
// The stream name of an RTMP address ("/live/<name>"); empty for SRT.
QString listenerStreamName(const QString &address);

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
#include "studio/workspace/workspacestudio.h"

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
class DirectorWindow;
class PlaylistWindow;
class ScheduleWindow;
class PreviewVideoBar;
class ProfilesArea;
class QuickKeysArea;
class RestartArea;
class OnAirArea;
class OverlaysArea;
class ContentArea;
class CamerasArea;
class GuestsArea;
class NewsroomLinkArea;
class UnattendedArea;
class AirInfoWidget;
class CaptureHub;
class ControlWindow;
class PlayoutWindow;
class CustomPanels;
class Database;
class DonationsWindow;
class GraphicsArea;
class IntrosArea;
class Studio3DArea;
class RundownArea;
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
class LiveWindow;
class MacrosArea;
class OutputWindow;
class PreviewWidget;
class QPushButton;
class RemoteArea;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QHBoxLayout;
class QGridLayout;
class QMenu;
class QMessageBox;
class QStackedWidget;
class QToolButton;
class RundownDelegate;
class SceneButtonsPanel;
class VideoLayoutPanel;
class ShortcutsArea;
class VirtualStudioWindow;
struct VirtualSet;
class QSplitter;
class QToolButton;
class QTimer;
class SceneSender;
class SourcesWindow;
class SourcesEditStore;
class TransitionsArea;
class HeaderArea;
class UpdatesArea;
class VideoLayoutsArea;
class StreamEncoder;
class StudioContext;
class ToolWindowsArea;
struct OverlayInputs;
struct VirtualSet;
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
    static constexpr int kSceneSoundTracks = 6;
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
    // The scene bank's thumbnails, their recording marks and the rundown's tiles.
    RundownArea *rundownArea() const { return m_rundownArea; }
    // The virtual camera and camera server windows and the camera scenes they add.
    CamerasArea *cameras() const { return m_cameras; }
    // The guest poll, the guests' video-call links, the guest key's menu and the meeting stream scene.
    GuestsArea *guests() const { return m_guests; }
    // The newsroom, its MOS link and prompter, and the newsroom window's requests.
    NewsroomLinkArea *newsroomLink() const { return m_newsroomLink; }
    // The unattended run's steps and reports, and the studio check of the diagnostics window.
    UnattendedArea *unattended() const { return m_unattended; }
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
    ControlWindow *controlWindow() const { return m_controlWindow; }
    PlayoutWindow *playoutWindow() const { return m_playoutWindow; }
    QSplitter *splitter(const QString &name) const;
    QList<QSplitter *> splitters() const { return m_splitters; }
    void showStatus(const QString &text, int ms) override;
    // Once after the show: extra screens, section places and the workspace window.
    void restoreWorkspaceWindows() override;
    void closeWithoutQuestions() override;
    AudioConsole *console() const { return m_console; }
    AudioMixerPanel *mixerPanel() const { return m_mixerPanel; }
    EqualizerDialog *equalizer() const { return m_equalizer; }

    // -- settings --

    // -- scene state --
    QListWidget *rundown() const { return m_rundown; }
    void replaceSelectedSource(int index, const Source &source);
    void onPreviewItemMoved(int index, const QRectF &rect, bool finished);
    // A monitor item clicked: its layer is selected in the sources window.
    void onMonitorItemSelected(int index);
    void refreshMonitorItems();
    // The effects dialog and the sources window show the Preview scene; a
    // source row of -1 keeps the sources window's position.
    void refreshScenePanels(int sourceRow);
    void onSourceDeleteRequested(int index);
    // Puts a sound on one of the Preview scene's sound tracks; an empty
    // path clears the track.
    void onSceneAudioChosen(int track, int kind, const QString &path, const QString &name);
    // Asks before scenes are deleted; true when the operator chose to delete.
    static bool confirmDelete(QWidget *parent, const QString &title, const QString &question);

    // -- outputs and jobs --
    // Winds a scene's playing media back and takes it to air (the calendar).
    void restartSceneMedia(qint64 sceneId, bool withTransition);
    // A weather source edited in its window: its board path is stored.
    void onWeatherSourceChanged(qint64 sourceId, const QString &path);

    // -- tool windows --
    void openToolWindow(QWidget *window);
    // The live settings window on the current record, with a destination
    // chosen (-1 for none); the outputs window with the current scenes.
    void showLiveWindow(int destination);
    void showOutputWindow();
    LiveWindow *liveWindow() const { return m_liveWindow; }
    OutputWindow *outputWindow() const { return m_outputWindow; }

    // -- takes --
    // "cut", "fade", "move", "stinger1", "stinger2" with the fade length.
    bool takeByWord(const QString &word, int durationMs);
    // Nothing is live, recording or on an output; canChangeStudio says why
    // not in a box and answers false.
    bool studioIdle() const;
    bool canChangeStudio();
    // The sources window with its page list on that row, not shown.
    QPixmap grabSourcesPage(int page);

public:
    // "program", "sources" or (any other name) the preview monitor.
    PreviewWidget *monitorNamed(const QString &name) const;

    // -- scene bank, rundown, layouts, overlays and extra screens --
    SceneButtonsPanel *sceneKeysPanel() const { return m_sceneKeysPanel; }
    VideoLayoutPanel *layoutKeysPanel() const { return m_layoutKeysPanel; }
    RundownDelegate *rundownDelegate() const { return m_rundownDelegate; }
    // The thumbnails, the scene keys and the rundown pictures follow the
    // scene list and the tallies.
    void refreshSceneViews();
    // Rows on: the Program and Preview keys are shown; off: the rundown rises.
    void setSceneRows(bool on);
    void showSceneRows(bool rise);
    bool rundownRisen() const { return m_rundownRisen; }
    void setRundownGrid(bool tiles);
    // Chooses an effects look by its stored name for the selected scene, as the preset box would.
    void chooseEffectsPreset(const QString &preset);
    void setSectionHidden(QWidget *section, bool hidden);
    // Shows the lower splitter only while the rundown or the mixer stands in it visible.
    void updateLowerSplitter();
    // The context menu of a rundown row (-1: no scene) at a screen position.
    void showSceneMenu(int row, const QPoint &globalPosition);
    // Deletes the selected scenes, keeping the one on air and at least one.
    void deleteScenes(bool ask);
    // The drawn-studio editor on a scene of a studio, or on a new studio for 0 (made on first use).
    VirtualStudioWindow *openVirtualStudio(qint64 sceneId);

    // -- Preview's video bar, take keys, Parts and scene menus, backgrounds, overlays dialog, air strip --
    // The Parts key's menu: the four sections, the Program and Preview rows and "Show all".
    void fillPartsMenu(QMenu *menu);
    // The scene menu's 3D scenes: the 3D studio window's studios, then "All 3D studios...".
    void fill3DSceneMenu(QMenu *menu);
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

    // -- workspace services and windows opened on demand (mainwindowworkspace.cpp) --
public:
    // Fills the workspace's service record and makes the one workspace window
    // with it; the constructor calls it once.
    void buildWorkspace();
    // The page-control window of a web-page source, made on first use.
    void browserControlWindow(const QString &captureId, const QString &name);
    class BrowserControlWindow *pageControlWindow() const { return m_pageControl; }
    // The virtual studio window with a new default set.
    void newVirtualStudioSet();
    // The broadcast dashboard's tiles now, in their order; a figure not
    // measured reads "-" or leaves its tile out.
    QList<WorkspaceStudio::Tile> dashboardTiles() const;
    // Every capture input of the scenes once, in scene and layer order, with
    // whether Program and Preview show it.
    QList<WorkspaceStudio::Input> workspaceInputs() const;
    // The hubs the charts read the poll and the live data from.
    class DataHub *dataHub() const { return m_dataHub; }
    AudienceHub *audienceHub() const { return m_audienceHub; }
    // The web remote's address and PIN as the workspace shows them; empty
    // while the remote does not listen (the address) or is missing.
    QString workspaceRemoteAddress() const;
    QString workspaceRemotePin() const;

private:
    QList<QString> workspaceWidgetNames() const;
    class BrowserControlWindow *m_pageControl = nullptr;
    class DataHub *m_dataHub = nullptr;

public:
    // Tool windows of the later packages (mainwindowwindows.cpp).
    // The virtual studio window on the set named studio; nothing when no scene uses it.
    void openVirtualStudioSet(const QString &studio);
    // Selects the first scene holding a layer of that set's shot; nothing when none does.
    void selectStudioShotScene(const QString &studio, int shot);
    // A new scene capturing the meeting program's window.
    void addZoomWindowScene(const QString &title);
    // The ticker window, or its page brought forward on Screen 3.
    void showTickerWindow();
    void setTickerOnScreen3(bool onScreen3);
    bool tickerOnScreen3() const { return m_tickerOnScreen3; }
    // The rundown's ready-made scenes: weather, drawn studio, meeting and video-call guest; made, not shown.
    QMenu *specialScenesMenu();
    // A double-clicked rundown row: the scene's weather or drawn-studio window, else its sources.
    void openSceneSettings(int row);
    // Moves a layer of the Preview scene by delta places in its drawing order (kept in range).
    void moveSource(int index, int delta);
    // The widget of a section or tool window by its section name, or null.
    QWidget *sectionWidget(const QString &name) const;
    // A tool window's "Open": the ticker's window or page, a Screen 3 page brought forward, else the window.
    void openSection(const QString &name);

private:
    // The Screen 3 page that stands for a tool window and its title, or null when it is not there.
    QWidget *screen3PageOf(const QWidget *window, QString *title) const;
    // The scene menu's entries for the windows that edit a scene's weather board and drawn set.
    void addSceneSettingsEntries(QMenu *menu, const Scene &scene);
    bool m_tickerOnScreen3 = false;
    void wireToolWindows();
    void wireVirtualStudioWindow();
    void openLayerSettings(int index);
    void openStudioKeySettings(const QString &camera, const QString &key);
    void showStudioPreviewPicture(const QImage &picture);
    class ChromaKeyWindow *m_studioKeyWindow = nullptr;
    // The tool windows as placeable sections, after the main window's own;
    // each one's window flags, given back when it returns to its own window.
    void registerToolWindowSections();
    QHash<const QWidget *, Qt::WindowFlags> m_toolWindowFlags;
    bool isSectionShown(QWidget *section) const;
    void refreshSectionsLight();
    QTimer *m_sectionsLightTimer = nullptr;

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
    QWidget *buildSceneKeysRow();
    void wireEngine();
    // The areas and their wiring to the shell (mainwindowareas.cpp).
    void buildAreas();
    OnAirArea *makeOnAirArea(); // mainwindowonair.cpp
    OverlaysArea *makeOverlaysArea(); // mainwindowoverlays.cpp
    SceneStateArea *makeSceneStateArea(); // mainwindowscenes.cpp
    VideoLayoutsArea *makeVideoLayoutsArea(); // mainwindowlayouts.cpp
    QuickKeysArea *makeQuickKeysArea(); // mainwindowquickkeys.cpp
    EditorLinkArea *makeEditorLinkArea();   // mainwindowmontage.cpp
    ShutdownArea *makeShutdownArea();       // mainwindowshutdown.cpp
    CommandMenuArea *makeCommandMenuArea(); // mainwindowcommandmenu.cpp
    // widgets (mainwindowwidgets.cpp)
    QWidget *buildControlPanel();
    QWidget *buildMonitors();
    // settings (mainwindowsettings.cpp)
    void addSettingsParts();
    void restoreLayout();
    // the rundown's rows (mainwindowscenes.cpp)
    void refreshRundownRows();
    TransitionsArea *makeTransitionsArea(); // mainwindowtransitions.cpp
    HeaderArea *makeHeaderArea(); // mainwindowheader.cpp

    // -- scene bank, rundown, layouts, overlays and extra screens --
    QList<qint64> studio3DFamily(QList<qint64> ids, qint64 excluded) const;
    void forgetStudio3DLinks(qint64 id);
    void wirePlayout(PlayoutWindow *window);
    void buildCameraWindows();
    void updateCameraScenes();
    VirtualStudioWindow *m_virtualStudioWindow = nullptr;
    void createVirtualStudio(const QString &name, const VirtualSet &set, const QString &camera, const QString &key,
                             const QList<int> &shots);
    void changeVirtualStudio(const VirtualSet &set, const QString &camera, const QString &key);
    void storeStudioEdits();
    QHash<qint64, Source> m_pendingStudioSources; // edited layers not yet in the database
    qint64 m_studioStoreDueMs = -1;
    SceneButtonsPanel *m_sceneKeysPanel = nullptr;
    VideoLayoutPanel *m_layoutKeysPanel = nullptr;
    QStackedWidget *m_sceneRowsStack = nullptr;
    QSplitter *m_keysRowDivider = nullptr;
    QPushButton *m_rowsKeyButton = nullptr;
    QWidget *m_keysSideColumn = nullptr;
    QHBoxLayout *m_keysRowLayout = nullptr;
    bool m_rundownRisen = false;
    QList<int> m_keysRowSizes;
    RundownDelegate *m_rundownDelegate = nullptr;
    QToolButton *m_rundownViewButton = nullptr;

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
    CamerasArea *m_cameras = nullptr;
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
    SourcesEditStore *m_sourceEdits = nullptr; // source edits stored once per burst
    PlayoutWindow *m_playoutWindow = nullptr;
    EffectsDialog *m_effectsDialog = nullptr;
    AudioConsole *m_console = nullptr;
    AudioMixerPanel *m_mixerPanel = nullptr;
    EqualizerDialog *m_equalizer = nullptr;
    DonationsWindow *m_donations = nullptr;
    ControlWindow *m_controlWindow = nullptr;
    AudienceHub *m_audienceHub = nullptr;
    CustomPanels *m_customPanels = nullptr;
    LiveWindow *m_liveWindow = nullptr;
    OutputWindow *m_outputWindow = nullptr;
    QStringList m_inputLog;
    QHash<QString, qint64> m_errorLoggedAt;

    // -- settings --
    SettingsArea *m_settingsArea = nullptr;
    RestartArea *m_restart = nullptr;

    // -- scene state --
    QListWidget *m_rundown = nullptr;
    QList<QPair<int, int>> m_subItems;

    // -- the keys of the settings dialog (mainwindowrestart.cpp) --
    void wireSettingsKeys();
    // -- adding content: presets, kinds, logos, templates and presentations --
public:
    // A new shot of a drawn set, named after the first scene of that set; its id.
    qint64 onAddShotRequested(const VirtualSet &set, const QString &camera, const QString &key, int shot);
    // A due event of the broadcast calendar.
    struct CalendarEvent
    {
        enum class Kind {
            GoLive,
            EndBroadcast,
            SceneOnAir,
            PlayIntro,
            StartRecording,
            StopRecording,
            StartPlaylist,
            StopPlaylist,
            Reminder
        };
        Kind kind = Kind::Reminder;
        QString value;
        QString note;
        QString text; // the calendar's words for it
    };
    void runCalendarEvent(const CalendarEvent &event);
    // A built-in group of scenes (0 news, 1 talk show, 2 sports, 3 event, other webinar); the
    // first scene's id, 0 when the database could make none (the reason is shown).
    qint64 addSceneTemplate(int number);
    // A scene with a weather graphic; an empty name is asked for, and then the weather settings open.
    void addWeatherScene(const QString &name);
    // A scene of one camera shot of a drawn virtual set, the presenter keyed in; its id.
    qint64 addVirtualStudioShot(const QString &setName, const VirtualSet &set, const QString &cameraPath,
                                const QString &keyText, int shot);
    // The 3D-studio scene's children, kept under "studio3d/children/<id>".
    QList<qint64> studio3DChildren(qint64 parentId) const;
    void addStudio3DChild(qint64 parentId, qint64 childId);
    // The first other scene that lists this one among its children; the scene itself when none does.
    qint64 studio3DParent(qint64 sceneId) const;
    // A scene with a 3D-studio layer that was made as a view, is named after its studio, or is a child.
    bool isStudio3DScene(const Scene &scene) const;
    // How an intro's end takes Preview to air: 0 stays, 1 cut, 2 fade, 3 move, 4 and 5 the stingers.
    void runAfterIntro(int action);
    static QString afterIntroText(int action);

signals:
    // A calendar event for the intro or playlist windows.
    void calendarEventForwarded(MainWindow::CalendarEvent::Kind kind, const QString &value);

private:
    void wireContent();
    void contentEnding(int page);

    // -- the director, the playlist and the calendar wired to the sound desk --
public:
    DirectorWindow *directorWindow() const { return m_director; }
    PlaylistWindow *playlistWindow() const { return m_playlist; }
    ScheduleWindow *scheduleWindow() const { return m_schedule; }
    // The intro list's names for the calendar's intro events.
    void showCalendarIntros();
    // One meter tick of the tool windows (after the desk's own and the surround
    // speakers'): the director's manual-cut check and level feed.
    void soundDeskTick();

private:
    SoundDeskArea::Host soundDeskHost();
    AudioInputsArea::Host audioInputsHost();
    void wireSoundDesk();
    void wireDirector();
    void wirePlaylistAndCalendar();
    // The scene list to the playlist and the calendar when it changed.
    void showSoundDeskScenes();
    // Milliseconds the scene's visible videos still play, -1 when none plays to an end.
    qint64 sceneVideoRemaining(qint64 sceneId) const;
    DirectorWindow *m_director = nullptr;
    PlaylistWindow *m_playlist = nullptr;
    ScheduleWindow *m_schedule = nullptr;
    qint64 m_directorSeenProgram = 0; // Program as the director last saw it
    QList<QPair<qint64, QString>> m_soundDeskScenes;

    // -- director switch, on-air commands and the newsroom section --
public:
    // The AI Director switch shows a mode (0 off, 1 Preview, 2 on air) without emitting its signals.
    void showDirectorMode(int mode);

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

// The base of a new shot's scene name: the first scene of the same set up to its last " - ".
QString shotBaseName(const QList<Scene> &scenes, const VirtualSet &set, const QString &fallback);

#pragma once

#include "studio/app/studiostartup.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/control/macro.h"
#include "studio/diagnostics/resourcesampler.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/outputconfig.h"
#include "studio/engine/streamencoder.h"
#include "studio/engine/videolayout.h"
#include "studio/model/scene.h"
#include "studio/ui/overlaybuilder.h"
#include "studio/ui/settingswriter.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QHash>
#include <QJsonArray>
#include <QPixmap>
#include <QList>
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
class CaptureHub;
class CgWindow;
struct CompositorTables;
struct CgTakePlan;
class ControlWindow;
class PlayoutWindow;
class CustomPanels;
class Database;
class DonationsWindow;
class GfxWindow;
struct OverlayInputs;
class EffectsDialog;
class EqualizerDialog;
class LiveEngine;
class LiveWindow;
class OutputWindow;
class PreviewWidget;
class QLabel;
class QAbstractButton;
class QShortcut;
class QPushButton;
class ResourceGauge;
class TallyLamp;
class WholeTextLabel;
class QDragEnterEvent;
class QDropEvent;
class QListWidget;
class QUrl;
class QSlider;
class QHBoxLayout;
class QGridLayout;
class QMenu;
class ExtraScreenWindow;
class QStackedWidget;
class QTabBar;
class QToolButton;
class RundownDelegate;
class SceneButtonsPanel;
class SceneThumbnail;
class ThumbnailStrip;
class VideoLayoutPanel;
class LayoutEditor;
class SceneGrid;
class MasterControlWindow;
class QSplitter;
class QToolButton;
class QTimer;
class SceneSender;
class SourcesWindow;
class SourcesEditStore;
class TransitionPicker;
class StreamEncoder;
class StudioContext;
class TickerWindow;
class TitlesWindow;
struct OverlayInputs;
class Updater;
class WorkspaceWindow;

// The capture ids a scene needs: those of its visible sources that have one.
QSet<QString> sceneCaptureIds(const Scene *scene);
// User text made fit for a file name: forbidden and control characters
// become "_", blanks at the ends go; never empty.
QString safeFileName(const QString &text);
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

// One encoding of the broadcast and the destinations it serves, in the
// order they first appear.
struct EncoderGroup
{
    StreamQuality quality;
    int x = 50;
    int y = 50;
    int zoom = 100;
    bool clean = false;
    qint64 graphicsScene = 0;
    bool surround = false;
    QList<int> indexes;
    QList<EncoderSettings::Destination> entries;

    QSize frameSize() const { return pictureSize(quality); }
    bool hasDefaultFraming() const { return x == 50 && y == 50 && zoom == 100 && !clean && graphicsScene == 0; }
};

// The studio's one main window. It owns the engines (audio, capture hub,
// main encoder, frame engine as Qt children in that order, and the
// parentless scene sender), keeps the scene state and the settings record,
// and hands every change of them to the engines. Its methods are spread
// over several source files by area.
class MainWindow : public QMainWindow, public StudioWindow
{
    Q_OBJECT
public:
    static constexpr int kSaveDelayMs = 400;
    static constexpr int kAboutLineMs = 1500;
    static constexpr int kStandardLayoutMs = 300;
    static constexpr int kThumbnailScenes = 8;
    static constexpr int kSenderScenes = 6;
    static constexpr int kLayouts = 14;
    static constexpr int kSceneSoundTracks = 6;
    static constexpr QSize kMinimumSize{1024, 640};
    static constexpr int kEngineNice = -10; // the frame thread's best-effort priority

    // The jobs whose engine outputs the window keeps, in the order their
    // outputs are handed to the engine.
    enum class OutputJob { Recording, Destinations, OutputWindow, Montage, SceneRecording, Iso };
    static constexpr int kOutputJobs = 6;

    // The channel level of the mixer: gain in dB and the muted flag.
    struct ChannelState
    {
        double db = -6.0;
        bool muted = false;
        bool operator==(const ChannelState &) const = default;
    };

    // The context may be null: the window then makes its own.
    explicit MainWindow(Database *database, StudioContext *context = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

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
    const BroadcastSettings &settings() const { return m_settings; }
    void setSettings(const BroadcastSettings &settings); // stores at the next delayed save
    QHash<QString, AudioFxSettings> channelFx() const { return m_channelFx; }
    QHash<QString, int> audioRoutes() const { return m_audioRoutes; }
    QHash<QString, ChannelState> channelGains() const { return m_channelGains; }
    void setChannelGain(const QString &key, double db, bool muted);
    QSet<QString> cueChannels() const { return m_cueChannels; }
    std::array<QString, 2> busDevices() const { return m_busDevices; }
    // Records every channel to its own file in a new folder, or stops.
    void recordEveryChannel(bool on);
    int videoLayout() const { return m_videoLayout; }
    VideoLayout::Places layoutPlaces(int layout) const { return m_layoutPlaces[size_t(layout)]; }
    QString stinger(int slot) const { return m_stingers[size_t(slot)]; }
    QList<Source> overlaySources() const { return m_overlays; }
    const VideoLayout::EditedShapes &layoutShapes() const { return m_layoutShapes; }
    QColor layoutBackgroundVideoColor() const { return m_layoutBackgroundVideoColor; }
    // Starts (or restarts) the delayed save of the window state and settings.
    void requestSave();
    void saveSettings();
    void saveState();
    // What the delayed save runs: the state and the settings in one write.
    void saveDelayed();
    // The outcome of the last settings save and how many saves ran.
    SettingsWriter::Outcome lastSettingsSave() const { return m_lastSave; }
    int saveCount() const { return m_saves; }

    // -- scene state --
    QList<Scene> scenes() const { return m_scenes; }
    qint64 programSceneId() const { return m_programSceneId; }
    QListWidget *rundown() const { return m_rundown; }
    const Scene *selectedScene() const;
    const Scene *programScene() const;
    const Scene *secondScene() const;
    const Scene *laneScene(int lane) const;
    void selectRow(int row);
    void reloadScenes(qint64 keepId = 0);
    void syncEngineScenes();
    // Hands the engine's compositors the rundown's scenes and the graphics'
    // painters (name titles, news strap, GFX) as one new snapshot.
    void publishCompositorTables();
    // The published tables the compositors draw from: the scenes and every module's hooks.
    std::shared_ptr<CompositorTables> compositorTables() const;
    void updateEngineOutputs();
    void refreshInputs();
    // Every scene to the engine's grid while Screen 2 is open, none otherwise.
    void updateGridScenes();
    bool canTake(const QString &transition);
    // The take's transition ended; a completed one puts its scene on Program.
    void endTake(bool completed = true);
    bool takeRunning() const { return m_transitionRunning; }
    void chooseSecondScene(int row);
    void chooseVideoScene(int lane, int row);
    void replaceSelectedSource(int index, const Source &source);
    void onRundownReordered();
    void onPreviewItemMoved(int index, const QRectF &rect, bool finished);
    // A monitor item clicked: its layer is selected in the sources window.
    void onMonitorItemSelected(int index);
    void refreshMonitorItems();
    // The effects dialog and the sources window show the Preview scene; a
    // source row of -1 keeps the sources window's position.
    void refreshScenePanels(int sourceRow);
    // Puts a rundown row on Program at once, without a transition.
    void cutToRow(int row);
    void onSourceDeleteRequested(int index);
    // Puts a sound on one of the Preview scene's sound tracks; an empty
    // path clears the track.
    void onSceneAudioChosen(int track, int kind, const QString &path, const QString &name);
    // The inputs the lanes of the current video layout put on air.
    QSet<QString> layoutCaptureIds() const;
    QList<QWidget *> extraScreens() const { return m_extraScreens; }
    // What refreshInputs last handed on: the on-air and the wanted sets.
    QSet<QString> onAirInputs() const { return m_onAirInputs; }
    QSet<QString> wantedInputs() const { return m_wantedInputs; }
    // Asks before scenes are deleted; true when the operator chose to delete.
    static bool confirmDelete(QWidget *parent, const QString &title, const QString &question);

    // -- outputs and jobs --
    // Adopts a running job's engine outputs (their encoders already run);
    // a scene recording names its scene.
    void adoptJob(OutputJob job, const QList<OutputConfig> &outputs, qint64 sceneId = 0);
    void stopRecording();
    void stopSceneRecording(qint64 sceneId);
    // Ends the montage recording and writes its files; the editor starts only when asked.
    void stopMontageRecording(bool openEditor);
    void stopIso();
    QList<StreamEncoder *> outputEncoders() const { return m_outputEncoders; }
    void addOutputEncoder(StreamEncoder *encoder) { m_outputEncoders.append(encoder); }
    void addExtraEncoder(StreamEncoder *encoder) { m_extraEncoders.append(encoder); }
    // The ISO recording's cuts: (ms since its start less the lead, scene on Program).
    QList<QPair<qint64, qint64>> isoCuts() const { return m_isoCuts; }

    // Busy: a recording, ISO or programme outputs run, or the broadcast is
    // connecting, live or stopping. The updater waits while it is.
    void updateBusyState();
    bool busy() const { return m_busy; }
    qint64 lastBusyMs() const { return m_lastBusyMs; }
    void setUpdater(Updater *updater) { m_updater = updater; }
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

    // -- character generator, titles and ticker (mainwindowcg.cpp) --
    CgWindow *cgWindow() const { return m_cgWindow; }
    TitlesWindow *titlesWindow() const { return m_titlesWindow; }
    TickerWindow *tickerWindow() const { return m_tickerWindow; }
    // Runs an unattended run's CG take, counted from now.
    void followCgPlan(const CgTakePlan &plan);

    // -- diagnostics --
    // The function the 1 s resource sample runs on the thread pool.
    void setResourceSampler(std::function<ResourceUsage()> sampler);
    void sampleResources();
    ResourceUsage lastResourceSample() const { return m_lastSample; }
    // Told every step of the shutdown and every engine output list, in order.
    void setShutdownObserver(std::function<void(const QString &step)> observer);

    // -- on air, takes and recording --
    // Starts every switched-on destination, one encoder per distinct
    // encoding; refuses with the first problem shown when one is incomplete.
    void goLive();
    // Ends the broadcast on the next turn of the event loop.
    void markStopping();
    QString destinationLabel(int index) const;
    QString checkDestination(int index) const; // empty when it can go live
    StreamEncoder::State airState() const { return m_airState; }
    QString airStatusText() const { return m_airStatusText; }
    QList<int> destinationStates() const { return m_destinationStates; }
    // The encoders of the broadcast in group order, the main one first.
    QList<StreamEncoder *> destinationEncoders() const { return m_groupEncoders; }
    QList<int> encoderDestinations(StreamEncoder *encoder) const { return m_encoderDestinations.value(encoder); }
    void onEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail);
    void onDestinationState(int index, StreamEncoder::State state, const QString &detail);
    // "hh:mm:ss" of the air clock; "00:00:00" before the first broadcast.
    QString liveTimerText() const;
    // Once a second while live: the sent rate, frames and drops, the slow-connection notice.
    void refreshAirStatistics();
    QString broadcastStatisticsText() const;
    QString airStatisticsLine() const;
    // Takes Preview to Program with a transition of the engine's kind
    // (0 mix, 1 push, 2 stinger, 3 style); false when no take is allowed.
    bool takeWithTransition(int kind, int durationMs, int stingerSlot = 0);
    // "cut", "fade", "move", "stinger1", "stinger2" with the fade length.
    bool takeByWord(const QString &word, int durationMs);
    // Puts Preview on Program at once.
    bool cutToProgram();
    void setFadeToBlack(bool on);
    bool fadeToBlack() const { return m_fadeToBlack; }
    // Starts the programme recording of the ticked items; false when
    // nothing started (the reason in why).
    bool startRecording(QString *why = nullptr);
    bool recording() const { return !m_jobOutputs[size_t(OutputJob::Recording)].isEmpty(); }
    // The files of the running or the last recording.
    QStringList recordingFiles() const { return m_recordingFiles; }
    // Test set-ups of a broadcast to plain addresses and of a recording;
    // they override the record for this run only and are never saved.
    void configureTestBroadcast(const QStringList &addresses, int height, int fps, int kbps);
    void configureTestRecording(const QString &folder, const QString &format, int height, int kbps);
    // Records "program", "preview" and "scene:<row>" of the targets; other words are ignored.
    void configureTestRecording(const QStringList &targets, const QString &folder, const QString &format, int height,
                                int kbps);
    // "headphones running=%1 played=%2" and a line feed.
    QString headphonesReportLine() const;
    // The key goes to destination 1 through the streaming window, as if typed there.
    void saveStreamKey(const QString &key);
    // Switches one destination on or off during a broadcast: on joins a
    // running encoder of the same encoding or starts one; off drops it from
    // its encoder while the others go on. Answers the air state at the call.
    int toggleDestination(int index, bool on);
    // The headphone monitor plays on this output device; false with why when it cannot.
    bool setHeadphoneDevice(const QString &deviceId, QString *why = nullptr);
    // The record going live and recording read: the test set-up when there is one.
    const BroadcastSettings &activeSettings() const { return m_testSettings ? *m_testSettings : m_settings; }
    // The header's keys: Record starts, or stops on the next turn; Go Live
    // starts when off air or failed and ends the broadcast otherwise.
    void onRecordButton();
    void onGoLiveButton();
    // Nothing is live, recording or on an output; canChangeStudio says why
    // not in a box and answers false.
    bool studioIdle() const;
    bool canChangeStudio();
    // Asks whether the operator subscribed; yes hides the Subscribe key for good.
    void confirmSubscribed();
    // One resource sample to the three gauges.
    void showResources(const ResourceUsage &usage);
    // Starts the recording of the rundown row's scene alone, or stops and
    // saves it when it runs.
    void startSceneRecording(int row);
    // "hh:mm:ss" of a scene's running recording, empty when it does not
    // record; the path its file was given.
    QString sceneRecordingTime(qint64 sceneId) const;
    QString sceneRecordingPath(qint64 sceneId) const;
    static constexpr int kSceneRecordingTickMs = 500;
    // The transitions panel: a library slot's new style and length (the
    // transition picker's answer), the slot takes and the T-bar.
    void setLibrarySlot(int slot, int style, int durationMs);
    // The transition picker, made on first use; its answer goes to the
    // library slot whose arrow was used last.
    TransitionPicker *transitionPicker();
    // The picker takes the style and the length and its choose key is clicked.
    void pickTransition(int style, int durationMs);
    // The sources window with its page list on that row, not shown.
    QPixmap grabSourcesPage(int page);
    int libraryStyle(int slot) const { return m_libraryStyle[size_t(slot)]; }
    int libraryMs(int slot) const { return m_libraryMs[size_t(slot)]; }
    bool takeLibrary(int slot);
    bool playStinger(int stinger);
    void moveTbar(int value);
    // Stores a stinger slot's value as given ("builtin:<n>").
    void setStinger(int slot, const QString &value);
    // The Fade to Black key pressed or released, as by a click.
    void setFadeToBlackKey(bool on);

signals:
    // A macro started (true) or ended or was stopped (false), for the macros window.
    void macroRunning(int index, bool running);
    // A "vcam." control action, for the virtual camera window.
    void virtualCameraAction(const QString &action, int value);
    // A library slot's arrow: the transition picker opens on its style and length.
    void transitionPickRequested(int slot, int style, int durationMs);
    // Every half second while a scene records, and once when one stops:
    // the REC indicators refresh.
    void sceneRecordingsTicked();

public:

    // Dropped files become sources of the Preview scene: pictures, videos
    // and sounds; anything else is named in the status bar.
    void addDroppedFiles(const QList<QUrl> &urls);
    // "program", "sources" or (any other name) the preview monitor.
    PreviewWidget *monitorNamed(const QString &name) const;

    // -- scene bank, rundown, layouts, overlays and extra screens --
    ThumbnailStrip *bankStrip() const { return m_bank; }
    QList<SceneThumbnail *> sceneThumbnails() const { return m_sceneThumbnails; }
    SceneButtonsPanel *sceneKeysPanel() const { return m_sceneKeysPanel; }
    VideoLayoutPanel *layoutKeysPanel() const { return m_layoutKeysPanel; }
    RundownDelegate *rundownDelegate() const { return m_rundownDelegate; }
    // The thumbnails, the scene keys and the rundown pictures follow the
    // scene list and the tallies.
    void refreshSceneViews();
    // Keeps at most one picture a second per scene as its rundown tile.
    void updateSceneTile(qint64 sceneId, const QImage &picture);
    QPixmap sceneTile(qint64 sceneId) const;
    // The recording marks of the thumbnails from the running scene recordings.
    void refreshRecordingClocks();
    // Rows on: the Program and Preview keys are shown; off: the rundown rises.
    void setSceneRows(bool on);
    void showSceneRows(bool rise);
    bool rundownRisen() const { return m_rundownRisen; }
    void setRundownGrid(bool tiles);
    // The rundown's filter tabs: 1 scenes, 2 weather, 3 virtual studio, 4 video call, 5 3D studio.
    static constexpr int kCategoryScenes = 1;
    static constexpr int kCategoryWeather = 2;
    static constexpr int kCategoryVirtualStudio = 3;
    static constexpr int kCategoryVideoCall = 4;
    static constexpr int kCategory3D = 5;
    int sceneCategory(const Scene &scene) const;
    // Names the tabs with their counts and shows only the current tab's scenes.
    void filterRundown();
    QTabBar *rundownPages() const { return m_rundownPages; }
    // Chooses an effects look by its stored name for the selected scene, as the preset box would.
    void chooseEffectsPreset(const QString &preset);
    void setSectionHidden(QWidget *section, bool hidden);
    // Shows the lower splitter only while the rundown or the mixer stands in it visible.
    void updateLowerSplitter();
    // The context menu of a rundown row (-1: no scene) at a screen position.
    void showSceneMenu(int row, const QPoint &globalPosition);
    // Deletes the selected scenes, keeping the one on air and at least one.
    void deleteScenes(bool ask);
    void renameScene();
    // Asks for a name and adds an empty scene, selected.
    void newScene();
    // The dialogs of deleting and renaming; tests answer them.
    // Quick keys: ten stored actions, lit while what they control is on.
    QJsonArray quickKeys() const { return m_quickKeys; }
    QWidget *quickKeysWidget() const { return m_quickKeysWidget; }
    void assignQuickKey(int slot, const QString &action, const QString &label);
    bool isActionLit(const QString &action) const;
    void runQuickAction(const QString &action);
    void refreshQuickKeyLights();
    // The menus of a key, made but not shown; the window shows them at the key.
    QMenu *quickKeyMenu(int slot, QWidget *key);
    QMenu *quickKeyChooser(int slot);
    // Window layouts: an arrangement as JSON, the Standard, Audio focus and named layouts.
    QJsonObject workspaceJson() const;
    void restoreWorkspace(const QJsonObject &layout);
    void applyStandardLayout();
    void applyBuiltinStandard();
    void applyAudioFocus();
    void saveStandardLayout();
    void saveStandardFromButton(QToolButton *button);
    QJsonObject loadWorkspaces() const;
    void saveWorkspace(const QString &name);
    void deleteWorkspace(const QString &name);
    // Refills the Workspace button's menu; fillLayoutMenu fills any menu the same way.
    void showLayoutMenu();
    void fillLayoutMenu(QMenu *menu);
    // Drags four dividers as a person would (sections5 +70, inner1 -60, monitors5 +240, bottom4 +200).
    void dragDividers();
    void dragSplitterHandle(QSplitter *splitter, int handle, int offset);
    // "The air (Program)" (data 0) and one entry per scene (data: its id).
    QMenu *montageMenu();
    // Video layouts: the layout on air (0 to 13), the places of its pictures, its background.
    void setVideoLayout(int layout, bool animate);
    void setLayoutPlaces(int layout, const VideoLayout::Places &places);
    void setLayoutAnimation(int ms);
    void chooseBlackBackground();
    // The shape editor on a layout (1 to 13).
    void openLayoutEditor(int layout);
    LayoutEditor *layoutEditor() const { return m_layoutEditor; }
    void applyLayoutBackground();
    QColor layoutBackgroundColor() const { return m_layoutBackground; }
    // Section placement: at home, in a frame window of its own or on Screen 3.
    enum class SectionPlace { Home, Frame, Screen3, Workspace };
    void placeSection(const QString &name, SectionPlace place, bool save);
    SectionPlace sectionPlace(const QString &name) const;
    QWidget *sectionFrame(const QString &name) const;
    void saveSectionPlaces();
    void restoreSectionPlaces();
    void addSectionPlacementMenu(QMenu *menu, const QString &name);
    QMenu *placementMenu(const QString &name);
    void showPlacementMenu(const QString &name, const QPoint &globalPosition);
    void showScreen3();
    // Screen 2's scene grid; a press on a tile's PGM button or on the tile itself (false: no such tile).
    SceneGrid *sceneGrid() const { return m_sceneGrid; }
    bool pressGridTile(int row, bool program);
    // Opens or closes both extra screens as their keys do.
    void setExtraScreens(bool open);
    // The reports of the unattended runs: the screens and the scenes on air;
    // the sections, monitors, saved workspaces and the Go Live key's edge.
    QString writeLayoutReport() const;
    QString writeScreensReport() const;
    QPixmap firstScreenPicture() const;
    // The sections not on Screen 3 yet, made but not shown.
    QMenu *screen3Menu();
    MasterControlWindow *masterControl() const { return m_masterControl; }
    // The programme overlay: overlay sources, bands that stack upward and the on-air clock.
    void rebuildOverlay();
    Scene overlayScene() const { return m_lastOverlay; }
    double overlayLowerLine() const { return m_overlayLowerLine; }
    // The overlay sources: listed topmost first, stored in "overlay/sources".
    QListWidget *overlayList() const { return m_overlayList; }
    void showOverlayList(int row);
    void applyOverlaySources();
    void moveOverlaySource(int index, const QRectF &rect, bool finished);
    void setOverlaySources(const QList<Source> &sources);
    // The main ticker (id -1), stored in "ticker/main"; a change goes on air at once.
    Source ticker() const { return m_ticker; }
    void setTicker(const Source &ticker);
    void setSceneDialogs(std::function<bool(const QString &title, const QString &question)> ask,
                         std::function<void(const QString &title, const QString &text)> inform,
                         std::function<bool(const QString &title, QString *text)> name);

    // -- GFX (mainwindowgfx.cpp) --
    GfxWindow *gfxWindow() const { return m_gfxWindow; }
    // The command keys: "gfxTake" (the shown design on air or off),
    // "gfxEffectOff", "gfxTitleOff", "gfxAllOff"; false for another id.
    bool runGfxCommand(const QString &id);
    // -- commands and shortcuts --
    // One shortcut per command of the table, the scene keys 1-9 and Ctrl+1-9.
    void buildShortcuts();
    // Every command's shortcut takes the user's key, or the table's default.
    void applyShortcuts();
    // A command id, "preview:<row>", "air:<row>" or "editorRec"; false when nothing has that name.
    bool runCommand(const QString &id);
    void runKeyAction(const QString &action) { runCommand(action); }
    // -- web remote --
    // One action of a remote device: empty when carried out, else an error word.
    QString runRemoteAction(const QString &action, const QJsonObject &request);

    // Control text actions (controllers, panels, the command port, tally; a
    // value 0..127), typed control commands (the steps of macros; an error
    // text, empty on success) and the macros themselves.
    void runControlAction(const QString &action, int value);
    QString runControlCommand(const MacroStep &step, int generation);
    void takeWithLibraryTransition(int slot) { takeLibrary(slot); }
    QList<Macro> macros() const;
    void runMacro(int index);
    void stopMacros();
    // One shortcut per stored macro that has a key; again whenever the macros change.
    void rebuildMacroShortcuts();
    int macroGeneration() const { return m_macroGeneration; }
    const QSet<int> &runningMacros() const { return m_runningMacros; }
    bool tbarReversed() const { return m_tbarReversed; }
    QJsonObject remoteState() const;
    // A JPEG of "program" or "preview", made at most once per kRemotePictureMs.
    QByteArray remotePicture(const QString &name);
    // The remote server's count of connected devices; without any, no pictures are kept.
    void setRemoteDeviceCount(int count);
    static constexpr qint64 kRemotePictureMs = 120;
    static constexpr int kRemotePictureWidth = 640;
    QShortcut *commandShortcut(const QString &id) const { return m_commandShortcuts.value(id); }
    const QHash<QString, QAbstractButton *> &commandButtons() const { return m_commandButtons; }
    // The rundown row that becomes Preview when stepping by step from the Preview scene.
    int steppedPreviewRow(int step) const;
    // The quick key "gfx:<type>": off when exactly that type is on air, else on.
    void toggleGfxType(int type);
    // The interface test commands of the GFX window ("gfxtake=" ...); false
    // for a command that is not one of them.
    bool runGfxTestCommand(const QString &command);
    // The web remote's "gfx" part: "take" with a type and texts, "off<n>",
    // "alloff"; false for another action.
    bool runRemoteGfx(const QString &action, int type, const QString &text1, const QString &text2,
                      const QString &text3);

    // -- 3D studio and slideshows (mainwindow3d.cpp) --
    // The compositor draws slideshow sources from the program's one slide store.
    static void installSlideHooks(struct CompositorHooks &hooks);
    // The one 3D studio window, made on first use with its services.
    class Studio3DWindow *studio3DWindow();
    void openStudio3DWindow();
    // Deletes the window first, while its services still work, so its
    // pending edits reach the database.
    void closeStudio3DWindow();
    // What the 3D studio window's services forward to. Those that change
    // scenes return 0 while the studio may not be changed.
    QList<QPair<qint64, QString>> scenesProvider() const;
    void updateSource(const Source &source);
    qint64 addStudio3DScene(const QString &path, const QString &camera, const QStringList &people);
    int putStudioInScene(const QString &path);
    std::function<QImage()> scenePicture(const QSize &size, const QString &setupText, qint64 ms);
    qint64 addStudio3DViewScene(const QString &setupText);
    void tieScene(qint64 sceneId, const QString &path, const QString &setupText, const QStringList &devices);
    qint64 findStudio3DScene(const QString &path);
    qint64 addEmptyScene(const QString &name);
    qint64 addStudio3DScreenScene(int kind, const QString &path, const QString &name);
    bool isStudio3DScene(qint64 sceneId) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void wireGfx();
    void fillGfxOverlays(OverlayInputs &inputs) const;
    // The quick keys' "gfx:<type>" actions: the chooser's GFX submenu, the
    // run (false for another action) and the light (none for another action).
    void fillGfxQuickKeyMenu(QMenu *menu, int slot);
    bool runGfxQuickAction(const QString &action);
    std::optional<bool> gfxActionLit(const QString &action) const;
    // Takes a job's outputs out of the engine, then stops their encoders;
    // false when the job was not running (mainwindowshutdown.cpp).
    bool stopJobOutputs(OutputJob job);
    // construction (mainwindow.cpp)
    QSplitter *makeSplitter(Qt::Orientation orientation, const QString &name);
    QWidget *buildSceneBank();
    QWidget *buildScenesPanel();
    QWidget *buildMixerPanel();
    QWidget *buildSceneKeysRow();
    QWidget *buildHeader();
    QWidget *buildUpdateBanner();
    void buildOverlays();
    void wireEngine();
    void note(const QString &step) const;
    // widgets (mainwindowwidgets.cpp)
    QWidget *buildControlPanel();
    QWidget *buildMonitors();
    // settings (mainwindowsettings.cpp)
    void loadSettings();
    void migrateSettings();
    void restoreLayout();
    QList<QPair<QString, QVariant>> settingsValues() const;
    QList<QPair<QString, QVariant>> stateValues() const;
    // audio handlers (mainwindowaudio.cpp)
    void wireAudio();
    void onChannelChanged(const QString &key, double db, bool muted);
    void onCueChanged(const QString &key, bool on);
    void storeChannelFx(const QString &key, const AudioFxSettings &fx);
    // scene state (mainwindowscenes.cpp)
    void refreshRundownRows();
    void setEngineOutputs(const QList<OutputConfig> &outputs);
    void handToEngineDuringDrag(const Scene &scene);
    // on air, takes and recording (mainwindowonair.cpp, mainwindowtakes.cpp, mainwindowrecording.cpp)
    void watchEncoder(StreamEncoder *encoder);
    void setAirState(StreamEncoder::State state, const QString &detail);
    void endBroadcast();
    void onRecordingEncoderState(StreamEncoder *sender, StreamEncoder::State state, const QString &detail);
    void scheduleRejoin(int index, const QString &detail);
    OutputConfig groupOutput(const EncoderGroup &group, StreamEncoder *encoder) const;
    EncoderSettings groupRun(const EncoderGroup &group, int surroundChannels) const;
    // transitions panel (mainwindowtransitions.cpp)
    QWidget *buildTransitions();
    QWidget *buildTransitionSlot(int slot);
    QToolButton *lengthKey(const QString &text, int kind, int *lengthMs);
    QToolButton *makeStingerKey(int slot);
    void refreshLibrarySlotButton(int slot);
    void showPanelClocks();
    // header (mainwindowheader.cpp)
    void showAirLamp(StreamEncoder::State state);
    void showRecordingState();

    // -- scene bank, rundown, layouts, overlays and extra screens --
    bool askSceneQuestion(const QString &title, const QString &question);
    void informScene(const QString &title, const QString &text);
    bool askSceneName(const QString &title, QString *text);
    QList<qint64> studio3DFamily(QList<qint64> ids, qint64 excluded) const;
    void forgetStudio3DLinks(qint64 id);
    bool sectionAtHome(const QWidget *section) const;
    QWidget *buildQuickKeyGrid();
    struct MainWindowSection
    {
        QString name;
        QString title;
        QWidget *widget = nullptr;
        QSplitter *home = nullptr;
        QWidget *frame = nullptr;
        SectionPlace place = SectionPlace::Home;
    };
    void registerSections();
    MainWindowSection *findSection(const QString &name);
    const MainWindowSection *findSectionByWidget(const QWidget *widget) const;
    SectionPlace sectionPlace(const QWidget *widget) const;
    void bringSectionHome(QWidget *widget);
    ExtraScreenWindow *screen3() const;
    QList<QWidget *> layoutSections() const;
    QList<MainWindowSection> m_sectionList;
    QHash<QSplitter *, QList<QWidget *>> m_homeOrder;
    bool m_quietPlacement = true;
    QMenu *m_layoutMenu = nullptr;
    QWidget *buildSceneGrid();
    void wireScreen3(ExtraScreenWindow *screen);
    SceneGrid *m_sceneGrid = nullptr;
    void wireMasterControl(MasterControlWindow *window);
    void wirePlayout(PlayoutWindow *window);
    MasterControlWindow *m_masterControl = nullptr;
    OverlayBuilder m_overlayBuilder;
    Scene m_lastOverlay;
    double m_overlayLowerLine = 1.0;
    QListWidget *m_overlayList = nullptr;
    QTimer *m_overlayRebuild = nullptr;
    void loadTicker();
    Source m_ticker;
    LayoutEditor *m_layoutEditor = nullptr;
    void buildQuickKeys();
    void storeQuickKeys();
    void showQuickKeyMenu(int slot, QWidget *key, const QPoint &globalPosition);
    void showQuickKeyChooser(int slot, QWidget *key);
    // What the chooser's "Commands" lists: (action, label).
    // What the key panels and quick keys can run: the studio commands, each
    // rundown row into Preview and on air, and the recording for montage.
    struct PanelAction
    {
        QString id;
        QString label;
        QString group;
    };
    QList<PanelAction> panelActions() const;
    QWidget *m_quickKeysWidget = nullptr;
    QGridLayout *m_quickKeysLayout = nullptr;
    QJsonArray m_quickKeys;
    ThumbnailStrip *m_bank = nullptr;
    QList<SceneThumbnail *> m_sceneThumbnails;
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
    QTabBar *m_rundownPages = nullptr;
    struct SceneTile
    {
        QPixmap picture;
        qint64 atMs = 0;
    };
    QHash<qint64, SceneTile> m_sceneTiles;
    QHash<qint64, qint64> m_sceneRecordingStart; // steady ms a scene recording was first shown
    std::function<bool(const QString &, const QString &)> m_askScene;
    std::function<void(const QString &, const QString &)> m_informScene;
    std::function<bool(const QString &, QString *)> m_askSceneName;

    // -- construction --
    bool m_playFromStartOnAir = true;
    Database *m_database = nullptr;
    std::shared_ptr<StudioContext> m_services;      // the window fills its providers
    std::shared_ptr<const StudioContext> m_context; // what the engines are handed
    AudioCapture *m_audio = nullptr;
    CaptureHub *m_hub = nullptr;
    StreamEncoder *m_mainEncoder = nullptr;
    LiveEngine *m_engine = nullptr;
    SceneSender *m_sceneSender = nullptr;
    QList<QWidget *> m_extraScreens;
    QList<QSplitter *> m_splitters;
    QTimer *m_saveTimer = nullptr;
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
    TransitionPicker *m_transitionPicker = nullptr;
    PlayoutWindow *m_playoutWindow = nullptr;
    EffectsDialog *m_effectsDialog = nullptr;
    AudioConsole *m_console = nullptr;
    AudioMixerPanel *m_mixerPanel = nullptr;
    EqualizerDialog *m_equalizer = nullptr;
    DonationsWindow *m_donations = nullptr;
    ControlWindow *m_controlWindow = nullptr;
    WorkspaceWindow *m_workspaceWindow = nullptr;
    AudienceHub *m_audienceHub = nullptr;
    GfxWindow *m_gfxWindow = nullptr;
    CustomPanels *m_customPanels = nullptr;
    QWidget *m_overlaysDialog = nullptr;
    LiveWindow *m_liveWindow = nullptr;
    OutputWindow *m_outputWindow = nullptr;
    void wireGraphicsWindows(CgWindow *cg, TitlesWindow *titles, QPushButton *titlesKey, TickerWindow *ticker);
    void onTitleChanged();
    void addGraphicsOverlays(OverlayInputs *in);
    QList<QPair<QString, QVariant>> graphicsStateValues() const;
    void saveTitles();
    CgWindow *m_cgWindow = nullptr;
    TitlesWindow *m_titlesWindow = nullptr;
    TickerWindow *m_tickerWindow = nullptr;
    QPushButton *m_titlesKey = nullptr;
    QTimer *m_cgPlanTimer = nullptr;
    bool m_titlesUnsaved = false;
    QHash<qint64, qint64> m_titleLeftAt; // a title source shown: -1 on air, else when it left
    QStringList m_inputLog;
    QList<QPushButton *> m_extraScreenButtons;
    bool m_guestActive = false;
    QHash<QString, qint64> m_errorLoggedAt;
    std::function<void(const QString &)> m_shutdownObserver;

    struct RemotePicture
    {
        QImage picture;
        QByteArray jpeg;
        qint64 madeMs = 0;
    };
    std::array<RemotePicture, 2> m_remotePictures; // Program, Preview
    int m_remoteDevices = 0;
    QHash<QString, QShortcut *> m_commandShortcuts;
    QHash<QString, QAbstractButton *> m_commandButtons;
    // Control actions and macros.
    bool m_tbarReversed = false;
    int m_macroGeneration = 0;
    QSet<int> m_runningMacros;
    QList<QShortcut *> m_macroShortcuts;
    void glideChannel(const QString &key, double target, double durationMs, int generation);

    // -- settings --
    BroadcastSettings m_settings;
    QHash<QString, ChannelState> m_channelGains;
    QHash<QString, AudioFxSettings> m_channelFx;
    QHash<QString, int> m_audioRoutes;
    std::array<QString, 2> m_busDevices;
    QList<Source> m_overlays;
    int m_layoutAnimationMs = 700;
    QColor m_layoutBackground = Qt::black;
    QString m_layoutBackgroundFile;
    QString m_layoutBackgroundVideo;
    QColor m_layoutBackgroundVideoColor{30, 90, 216};
    std::array<VideoLayout::Places, kLayouts> m_layoutPlaces;
    VideoLayout::EditedShapes m_layoutShapes;
    int m_videoLayout = 0;
    int m_fadeMs = 1000;
    int m_moveMs = 1000;
    std::array<int, 3> m_libraryMs{1000, 1000, 1000};
    std::array<int, 3> m_libraryStyle{0, 0, 0};
    std::array<QString, 2> m_stingers;
    SettingsWriter m_writer;
    SettingsWriter::Outcome m_lastSave;
    int m_saves = 0;
    QSet<QString> m_cueChannels;

    // -- scene state --
    QList<Scene> m_scenes;
    QListWidget *m_rundown = nullptr;
    qint64 m_programSceneId = 0;
    qint64 m_secondSceneId = 0;
    std::array<qint64, 2> m_videoSceneIds{0, 0};
    bool m_transitionRunning = false;
    qint64 m_incomingSceneId = 0;
    QString m_transitionName;
    QSet<QString> m_incomingOnly;
    QSet<QString> m_outgoingOnly;
    QList<QPair<int, int>> m_subItems;
    QSet<QString> m_onAirInputs;
    QSet<QString> m_wantedInputs;

    // -- outputs and jobs --
    std::array<QList<OutputConfig>, kOutputJobs> m_jobOutputs;
    QHash<qint64, StreamEncoder *> m_sceneRecordings;
    QList<StreamEncoder *> m_outputEncoders;
    QList<StreamEncoder *> m_extraEncoders;
    QWidget *m_programScreen = nullptr;
    Updater *m_updater = nullptr;
    bool m_busy = false;
    qint64 m_lastBusyMs = 0;
    bool m_closing = false; // the destructor runs: the engine keeps no outputs
    QList<QPair<qint64, qint64>> m_isoCuts;
    QElapsedTimer m_isoClock;
    qint64 m_isoLeadMs = 1500;

    // -- diagnostics --
    std::function<ResourceUsage()> m_sampler;
    QFutureWatcher<ResourceUsage> m_resourceWatcher;
    ResourceUsage m_lastSample;

    // -- on air, takes and recording --
    StreamEncoder::State m_airState = StreamEncoder::Idle;
    QString m_airStatusText;
    QStringList m_destinationLabels;
    QList<int> m_destinationStates = QList<int>(BroadcastSettings::kDestinations, 0);
    std::array<int, BroadcastSettings::kDestinations> m_destinationRetries{};
    std::array<bool, BroadcastSettings::kDestinations> m_onBackupServer{};
    int m_reconnectCount = 0;
    int m_airRetryCount = 0;
    bool m_restarting = false;
    bool m_stopping = false;
    bool m_reachedAir = false;
    QList<StreamEncoder *> m_groupEncoders;
    QHash<StreamEncoder *, int> m_encoderStates;
    QHash<StreamEncoder *, QList<int>> m_encoderDestinations;
    QSet<StreamEncoder *> m_watchedEncoders;
    int m_startKbps = 0;
    struct AirCounters
    {
        qint64 frames = 0;
        qint64 dropped = 0;
        qint64 bytes = 0;
    } m_previousStats;
    qint64 m_sentKbps = 0;
    qint64 m_sentFps = 0;
    qint64 m_droppedFrames = 0;
    int m_currentKbps = 0;
    int m_lowestKbps = 0;
    bool m_slowNoticeShown = false;
    QElapsedTimer m_airClock;
    bool m_airClockRunning = false;
    qint64 m_airClockStoppedMs = 0;
    bool m_fadeToBlack = false;
    QStringList m_recordingFiles;
    QList<StreamEncoder *> m_recordingEncoders;
    int m_failedRecordingEncoders = 0;
    QElapsedTimer m_recordingClock;
    std::optional<BroadcastSettings> m_testSettings;
    struct SceneRecordingRun
    {
        QString path;
        QElapsedTimer clock;
        bool owned = false; // made by the window, not adopted
    };
    QHash<qint64, SceneRecordingRun> m_sceneRecordingRuns;
    QHash<StreamEncoder *, EncoderGroup> m_encoderEncodings; // the encoding each broadcast encoder sends
    QTimer *m_sceneRecordingTimer = nullptr;
    struct TransitionsPanel
    {
        QLabel *liveTimer = nullptr;
        QLabel *clock = nullptr;
        QList<QWidget *> takeKeys; // Cut, Fade, Move, Stinger 1, 2, library 1, 2, 3
        std::array<QToolButton *, 3> libraryKeys{};
        QPushButton *fadeBlack = nullptr;
        QSlider *tbar = nullptr;
    } m_panel;
    bool m_manualTake = false; // the T-bar runs a transition by hand
    bool m_recordingStartedTracks = false; // this recording started the channel WAV files
    int m_pickerSlot = 0;
    struct Header
    {
        QWidget *wordmark = nullptr;
        TallyLamp *airLamp = nullptr;
        TallyLamp *recLamp = nullptr;
        WholeTextLabel *status = nullptr;
        QLabel *statusDetail = nullptr;
        ResourceGauge *cpu = nullptr;
        ResourceGauge *gpu = nullptr;
        ResourceGauge *ram = nullptr;
        QPushButton *record = nullptr;
        QPushButton *goLive = nullptr;
        QPushButton *subscribe = nullptr;
    } m_header;

    // -- 3D studio (mainwindow3d.cpp) --
    class Studio3DWindow *m_studio3D = nullptr;
    std::shared_ptr<class Compositor> m_studio3DCompositor; // the 3D window's own, drawn on the pool
    void addToStudio3DFamily(qint64 sceneId);
};

// -- on air, takes and recording: the rules that need no window --
// What the Live window's statistics panel is made from.
struct BroadcastStatistics
{
    struct Destination
    {
        int index = 0;
        int state = 0; // StreamEncoder::State
        bool backup = false;
    };
    QStringList encoders; // the main encoder's name first
    qint64 frames = 0;
    qint64 dropped = 0;
    qint64 bytes = 0;
    int currentKbps = 0;
    int startKbps = 0;
    qint64 sentKbps = 0;
    qint64 fps = 0;
    qint64 onAirMs = 0;
    int reconnects = 0;
    QList<Destination> destinations; // switched on, in index order
};
QString broadcastStatisticsText(const BroadcastStatistics &stats);
// A destination's own quality when it sets a height, else the broadcast's.
StreamQuality effectiveQuality(const BroadcastSettings &settings, int index);
QString destinationLabelText(int index, int platform);
QString destinationProblem(const BroadcastSettings &settings, int index);
// The switched-on destinations grouped by their eleven encoding values.
QList<EncoderGroup> encoderGroups(const BroadcastSettings &settings, bool surroundRunning,
                                  const std::array<bool, BroadcastSettings::kDestinations> &onBackup = {});
// Live beats Connecting beats Stopping; otherwise the state just received.
StreamEncoder::State combinedAirState(const QList<int> &states, StreamEncoder::State received);
// Seconds before the n-th (from 1) retry of the whole broadcast: 3, 6, 9
// before it first reached the air, min(3n, 30) up to 30 after; -1: no more.
int broadcastRetryDelayS(bool reachedAir, int attempt);
// The style a library slot starts with: the first registry entry whose
// family none of the earlier slots holds (never beyond the second last).
int defaultLibraryStyle(const QList<int> &earlierStyles);
// A stored style clamped into the registry; no stored value gives the default.
int storedLibraryStyle(const QVariant &stored, const QList<int> &earlierStyles);
// Even width and height of the configured height (or the broadcast's).
QSize recordingPictureSize(int configuredHeight, int broadcastHeight);
// "<stamp> <safe label>.<format>"; a taken name or an existing file gets " (2)", " (3)" ...
QString recordingFilePath(const QString &folder, const QDateTime &start, const QString &label, const QString &format,
                          const QStringList &taken);

#pragma once

#include "studio/engine/outputconfig.h"
#include "studio/model/scene.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class AudioCapture;
class CaptureHub;
class Database;
class LiveEngine;
class PreviewVideoBar;
class QListWidget;
class QWidget;
class SceneSender;
class StudioContext;
struct BroadcastSettings;
struct CompositorHooks;
struct CompositorTables;
struct DonationsSnapshot;

// The scene state: the rundown's scenes, Preview (the selected row) and its
// video bar, Program, the second scene and the video lanes, the takes between
// them, and the engine, the scene sender and the inputs kept in line with them.
class SceneStateArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kThumbnailScenes = 8;
    static constexpr int kSenderScenes = 6;

    // What the area uses and does not own.
    struct Services
    {
        std::shared_ptr<const StudioContext> context;
        Database *database = nullptr;
        AudioCapture *audio = nullptr;
        CaptureHub *hub = nullptr;
        LiveEngine *engine = nullptr;
    };
    // What it needs of the shell and the other areas.
    struct Host
    {
        // A reload reads the database: pending source edits and a due state save go first.
        std::function<void()> flushEdits;
        // The effects dialog and the sources window on the Preview scene (-1 keeps the sources' row).
        std::function<void(int sourceRow)> refreshScenePanels;
        // After a reload has been handed to the engine: outputs, the rundown's filter, the 3D warm-up.
        std::function<void()> scenesReloaded;
        // After every hand-over to the engine: the rundown rows, the bank and the monitors' items.
        std::function<void()> refreshSceneViews;
        std::function<void(qint64 sceneId)> noteProgramScene;
        std::function<SceneSender *()> sceneSender; // may give null
        // Screen 2's multiview is open: the grid draws every scene.
        std::function<bool()> multiviewOpen;
        // The compositor tables: the overlay's top line, the subtitle, the slide and camera hooks.
        std::function<double()> graphicsTop;
        std::function<QString()> subtitleLine;
        std::function<void(DonationsSnapshot &)> donations; // the donation goal and the latest donations
        std::function<void(CompositorHooks &hooks)> installSlideHooks;
        std::function<void(CompositorHooks &hooks)> installCameraHooks;
        // Takes: the take keys and the stinger slots.
        std::function<void()> refreshTakeKeys;
        std::function<const std::array<QString, 2> &()> stingers;
        // The inputs: what else is on air or wanted besides the scenes.
        std::function<int()> videoLayout;
        std::function<QString()> playoutClip;
        std::function<QString()> playoutNextClip;
        std::function<QString()> introClip; // the clip of the intro that plays, empty when none
        std::function<QSet<QString>()> introClips; // the video intros' clips
        std::function<QSet<QString>()> replayAngleInputs;
        std::function<QString()> pageControlSource; // empty while the page control is closed
        std::function<QList<Source>()> overlaySources;
        std::function<QString()> layoutBackgroundSource; // the layouts' background video, as the engine reads it
        std::function<const BroadcastSettings &()> storedSettings;
        std::function<bool(qint64 sceneId)> sceneRecording;
        std::function<QList<OutputConfig>()> jobOutputs; // every job's, in job order
        std::function<void()> rebuildMixer;
        std::function<void(const QString &text, int ms)> showStatus;
    };

    SceneStateArea(Services services, Host host, QObject *parent = nullptr);

    // The hub's input errors and notices: shown, kept in the input log and
    // written to the event log, one error text at most once in 10 minutes.
    void logInputMessages();
    QStringList inputLog() const { return m_inputLog; }

    // The rundown the shell built: its current row is Preview.
    void setRundown(QListWidget *rundown) { m_rundown = rundown; }
    // The second scene and the video lanes' scenes as stored.
    void load(Database &db);

    const QList<Scene> &scenes() const { return m_scenes; }
    // The list the shell's scene edits change in place before handing it on.
    QList<Scene> &editScenes() { return m_scenes; }
    qint64 programSceneId() const { return m_programSceneId; }
    qint64 secondSceneId() const { return m_secondSceneId; }
    // The chosen scene of video lane 2 or 3 (0: the next free one).
    qint64 videoSceneId(int lane) const { return m_videoSceneIds[size_t(lane - 2)]; }
    const Scene *selectedScene() const;
    const Scene *programScene() const;
    const Scene *secondScene() const;
    const Scene *laneScene(int lane) const;
    void selectRow(int row);
    void reloadScenes(qint64 keepId = 0);
    // A new empty scene at the end of the rundown, then selected; its id (0: none made).
    qint64 addScene(const QString &name);
    // A scene that came without the operator's word (a film from the editor,
    // the scene made for a guest or for dropped files), reloaded into Preview:
    // it waits there for a take, even while nothing is on air.
    void receiveScene(qint64 sceneId);
    // A layer at the top of the selected scene, then the scenes reloaded; nothing without one.
    void addSourceToSelected(const Source &source);
    // A changed layer stored as it is, then the scenes reloaded.
    void storeSource(const Source &source);
    void syncEngineScenes();
    // A scene edited by a drag goes to the engine alone, at every step.
    void handToEngineDuringDrag(const Scene &scene);
    // Hands the engine's compositors the rundown's scenes and the graphics'
    // painters (name titles, news strap, GFX) as one new snapshot.
    void publishCompositorTables();
    // The published tables the compositors draw from: the scenes and every module's hooks.
    std::shared_ptr<CompositorTables> compositorTables() const;
    // A still of the scene at a moment, as it stands on air: its graphics long
    // in, drawn from the published tables (3D studios, titles' painters).
    QImage sceneStill(const Scene &scene, const QSize &size, qint64 atMs) const;
    void refreshInputs();
    // Every scene to the engine's grid while Screen 2 is open, none otherwise.
    void updateGridScenes();
    void chooseSecondScene(int row);
    void chooseVideoScene(int lane, int row);
    void onRundownReordered();
    // The inputs the lanes of the current video layout put on air.
    QSet<QString> layoutCaptureIds() const;
    // What refreshInputs last handed on: the on-air and the wanted sets.
    QSet<QString> onAirInputs() const { return m_onAirInputs; }
    QSet<QString> wantedInputs() const { return m_wantedInputs; }

    // -- takes --
    bool canTake(const QString &transition);
    // The take's transition ended; a completed one puts its scene on Program.
    void endTake(bool completed = true);
    bool takeRunning() const { return m_transitionRunning; }
    // The sound of a source that enters or leaves with the take fades with it.
    void fadeTakeSound(double audioMix);
    // Puts a rundown row on Program at once, without a transition.
    void cutToRow(int row);
    // Puts Preview on Program at once.
    bool cutToProgram();
    // Takes Preview to Program with a transition of the engine's kind
    // (0 mix, 1 push, 2 stinger, 3 style); false when no take is allowed.
    bool takeWithTransition(int kind, int durationMs, int stingerSlot = 0);
    // A scene going on air starts its videos from their first frame, unless switched off.
    void restartIncomingMedia(const Scene &incoming);
    // Whether a scene going on air starts its media from the first frame (stored at once).
    bool playFromStartOnAir() const { return m_playFromStartOnAir; }
    void setPlayFromStartOnAir(bool on);

    // -- Preview's video bar --
    // The bar over the Preview monitor, for the first visible video file of the Preview scene.
    void buildPreviewVideoBar(QWidget *previewMonitor);
    PreviewVideoBar *previewVideoBar() const { return m_previewVideoBar; }
    QString previewVideoId() const;

private:
    Services m_services;
    Host m_host;
    bool m_playFromStartOnAir = true;
    PreviewVideoBar *m_previewVideoBar = nullptr;
    QList<Scene> m_scenes;
    QListWidget *m_rundown = nullptr;
    QStringList m_inputLog;
    QHash<QString, qint64> m_errorLoggedAt;
    qint64 m_programSceneId = 0;
    qint64 m_receivedSceneId = 0; // came by itself: never put on Program by the empty-Program rule
    qint64 m_secondSceneId = 0;
    std::array<qint64, 2> m_videoSceneIds{0, 0};
    bool m_transitionRunning = false;
    qint64 m_incomingSceneId = 0;
    QString m_transitionName;
    QSet<QString> m_incomingOnly;
    QSet<QString> m_outgoingOnly;
    QSet<QString> m_onAirInputs;
    QSet<QString> m_wantedInputs;
};

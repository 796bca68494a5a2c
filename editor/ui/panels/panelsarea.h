#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/ui/commands/commandtargets.h"

#include <QImage>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>
#include <memory>

class QDockWidget;
class QMainWindow;

namespace editor {

class AssistantPanel;
class BackgroundRenderer;
class ClipEditsArea;
class ColorPanel;
class ColourNodesPanel;
class EffectControls;
class EffectsLibrary;
class ExportArea;
class FilesArea;
class GeneratedArea;
class GraphEditor;
class InspectorPanel;
class LayoutsArea;
class LevelMeter;
class MediaArea;
class MediaCache;
class MediaLibrary;
class MixerPanel;
class MonitorPanel;
class MonitorsArea;
class MulticamPanel;
class PagesArea;
class ProxyMaker;
class QualityPanel;
class ReferencePanel;
class ReviewPanel;
class RundownPanel;
class ScopesPanel;
class SequencesArea;
class SubtitlePanel;
class TeamArea;
class ThreeDPanel;
class TimelineWidget;
class TransitionsPanel;
class UndoArea;

// The window's panels and the docks it raises, as the shell builds them.
struct PanelSet
{
    MediaCache *mediaCache = nullptr;
    MediaLibrary *mediaLibrary = nullptr;
    MonitorPanel *sourceMonitor = nullptr;
    MonitorPanel *programMonitor = nullptr;
    InspectorPanel *inspector = nullptr;
    EffectControls *effectControls = nullptr;
    GraphEditor *graphEditor = nullptr;
    MixerPanel *mixer = nullptr;
    BackgroundRenderer *backgroundRenderer = nullptr;
    ReviewPanel *review = nullptr;
    RundownPanel *rundown = nullptr;
    ScopesPanel *scopes = nullptr;
    ReferencePanel *reference = nullptr;
    QualityPanel *quality = nullptr;
    SubtitlePanel *subtitles = nullptr;
    MulticamPanel *multicam = nullptr;
    ProxyMaker *proxyMaker = nullptr;
    ColorPanel *colorPanel = nullptr;
    ColourNodesPanel *colourNodes = nullptr;
    TransitionsPanel *transitions = nullptr;
    EffectsLibrary *library = nullptr;
    ThreeDPanel *threeD = nullptr;
    TimelineWidget *timeline = nullptr;
    LevelMeter *levelMeter = nullptr;
    AssistantPanel *assistant = nullptr;
    QDockWidget *graphDock = nullptr;
    QDockWidget *reviewDock = nullptr;
    QDockWidget *scopesDock = nullptr;
    QDockWidget *flexDock = nullptr;
    QDockWidget *sourceDock = nullptr;
    QDockWidget *effectsDock = nullptr;
    QDockWidget *mixerDock = nullptr;
    QDockWidget *assistantDock = nullptr;
};

// The panels of the editor's window and their wiring: each panel's signals
// to the areas that answer them, the program player to the panels that
// follow it, and the window's timers (scope sound, autosave, disk checks).
class PanelsArea : public QObject
{
    Q_OBJECT
public:
    static constexpr int kScopeSoundMs = 60;
    static constexpr int kDiskCheckMs = 60000;
    static constexpr int kFirstDiskCheckMs = 4000;

    // Not owned: the window (the panels' connections and timers belong to
    // it, so that its closing cuts them), the context, and the areas made
    // before the panels.
    struct Services
    {
        QMainWindow *window = nullptr;
        std::shared_ptr<const EditorContext> context;
        UndoArea *undo = nullptr;
        LayoutsArea *layouts = nullptr;
    };
    // The areas made after the panels, handed over for the wiring.
    struct Areas
    {
        FilesArea *files = nullptr;
        MediaArea *media = nullptr;
        MonitorsArea *monitors = nullptr;
        GeneratedArea *generated = nullptr;
        SequencesArea *sequences = nullptr;
        TeamArea *team = nullptr;
        ClipEditsArea *clipEdits = nullptr;
        PagesArea *pages = nullptr;
        ExportArea *exports = nullptr;
    };
    // What the wiring needs of the shell.
    struct Host
    {
        std::function<void(const QString &)> showStatus;
        std::function<void()> transcribe;
        std::function<void()> newProgrammeFromTemplate;
        std::function<void()> addBroadcastGraphic;
        std::function<void(const QString &)> showTimecode;
        std::function<void()> checkDiskSpace;
        // What showVfxTools reveals the clip with: the window hands revealClip here.
        std::function<void(int, qint64)> revealClip;
    };
    // How long the effect controls have to lay out a newly shown clip before
    // they scroll to its tracking tools.
    static constexpr int kVfxToolsRevealMs = 600;

    PanelsArea(Services services, Host host, QObject *parent = nullptr);

    // The shell builds its panels and docks into this before connectPanels.
    PanelSet &made() { return m_panels; }
    MediaCache *mediaCache() const { return m_panels.mediaCache; }
    MediaLibrary *mediaLibrary() const { return m_panels.mediaLibrary; }
    MonitorPanel *sourceMonitor() const { return m_panels.sourceMonitor; }
    MonitorPanel *programMonitor() const { return m_panels.programMonitor; }
    InspectorPanel *inspector() const { return m_panels.inspector; }
    EffectControls *effectControls() const { return m_panels.effectControls; }
    GraphEditor *graphEditor() const { return m_panels.graphEditor; }
    MixerPanel *mixer() const { return m_panels.mixer; }
    BackgroundRenderer *backgroundRenderer() const { return m_panels.backgroundRenderer; }
    ReviewPanel *review() const { return m_panels.review; }
    RundownPanel *rundown() const { return m_panels.rundown; }
    ScopesPanel *scopes() const { return m_panels.scopes; }
    ReferencePanel *reference() const { return m_panels.reference; }
    QualityPanel *quality() const { return m_panels.quality; }
    SubtitlePanel *subtitles() const { return m_panels.subtitles; }
    MulticamPanel *multicam() const { return m_panels.multicam; }
    ProxyMaker *proxyMaker() const { return m_panels.proxyMaker; }
    ColorPanel *colorPanel() const { return m_panels.colorPanel; }
    ColourNodesPanel *colourNodes() const { return m_panels.colourNodes; }
    TransitionsPanel *transitions() const { return m_panels.transitions; }
    EffectsLibrary *library() const { return m_panels.library; }
    ThreeDPanel *threeD() const { return m_panels.threeD; }
    TimelineWidget *timeline() const { return m_panels.timeline; }
    LevelMeter *levelMeter() const { return m_panels.levelMeter; }
    AssistantPanel *assistant() const { return m_panels.assistant; }
    QDockWidget *graphDock() const { return m_panels.graphDock; }
    QDockWidget *reviewDock() const { return m_panels.reviewDock; }
    QDockWidget *scopesDock() const { return m_panels.scopesDock; }
    QDockWidget *flexDock() const { return m_panels.flexDock; }
    QDockWidget *sourceDock() const { return m_panels.sourceDock; }
    QDockWidget *effectsDock() const { return m_panels.effectsDock; }
    QDockWidget *mixerDock() const { return m_panels.mixerDock; }
    QDockWidget *assistantDock() const { return m_panels.assistantDock; }

    // -- panels shown on request (the window's picture, the walk-through) --
    // Shows, unfolds and raises the dock of that object name; nothing for an unknown one.
    void showDock(const QString &name);
    // A panel's own key: the dock shown as showDock does, its content given
    // the keyboard focus, and its bar lit a moment when it stood in front already.
    void bringForward(const QString &name);
    // The review dock on a tab (0 comments, 1 versions, 2 history, 3 team).
    void showReview(int page);
    // The rundown dock on a page, clamped to its pages.
    void showRundown(int page);
    // The graph dock on the clip, with the parameter chosen, the keyframe
    // selected and the view (0 value graph, 1 speed graph).
    void showGraph(int32_t clipId, int parameter, int keyframe, int view);
    // The Presets dock on a library folder ("designs", "transition",
    // "jorvpresets", "mypacks", "tgroup:...") with row n selected (clamped);
    // any other key is searched in the effect controls' library, n its tab.
    void showLibraryFolder(const QString &folderKey, int row);
    // Reveals the clip at the frame in the effect controls and, once they are
    // laid out, scrolls their tracking and stabilization tools into view.
    void showVfxTools(int32_t clipId, qint64 frame);
    // The window of the master strip's first plug-in; none without one.
    QWidget *openMasterPlugin();
    // Moves the playhead and selects or shows what the id names: -2 the
    // mixer, -3 the multicam panel, the colour page's ids its clip in the
    // colour panel, a clip id that clip in the effect controls.
    void revealClip(int clipId, qint64 frame);
    // A file in the source monitor at the frame; a sequence opens instead.
    void openMediaInSource(int mediaId, qint64 frame);
    // "scopes", "reference", "quality" show their panels; "illegal" marks what
    // is not broadcast safe on the program monitor; other words do nothing.
    void showMonitorTool(const QString &word);
    // The program picture becomes the reference, named by its timecode.
    void holdReference();
    // Keeps a copy of the pack file in My effects (once, however often it is
    // opened) and shows that folder of the Presets library; false, with the
    // reason in the status line, for a file that is no pack.
    bool addToMyEffects(const QString &path);

    // -- the selection and what follows it --
    // The selection, playhead and target track that commands act on.
    EditSpot editSpot() const;
    // The clip a tool acts on: a selected clip on a track of that kind, else
    // the one under the playhead on the last such track; 0 for none.
    int toolTargetClip(quint8 kind) const;
    // The top-most shown picture clip at the playhead whose placed picture
    // holds the point of the program view; 0 for none.
    int pictureClipAt(QPointF viewPoint) const;
    void clearSelection();
    // Leaves presets mode, else empties the selection.
    void deselect();
    // The panels that show the selection, and the effect controls raised
    // for a new one while the source monitor is in view.
    void refreshForSelection();
    // The program monitor's handles and frame strip on the one selected picture clip.
    void updateMonitorTools();
    // The cue under the playhead of every open-caption track, drawn on the program monitor.
    void showSubtitlePreview();

    // Every panel's signals to the areas and the shell, in the order the
    // window has always made them; makes the background renderer.
    void connectPanels(const Areas &areas);
    // The timers of the window: the autosave, then the disk checks.
    void startAutosave();
    void startDiskChecks();
    // The colour of the program position to the scopes: the sequence's working
    // colour and the camera colour of the top picture clip there.
    void updateColourInfo();
    // One frame of a copy of a project, drawn where it is called (on a worker).
    static QImage renderFrame(const std::shared_ptr<const EditorContext> &context, const Project &project, qint64 frame,
                              QSize size);

private:
    const Project &project() const;
    // A panel's changed copy as a merged step, for its signal.
    std::function<void(const Project &, const QString &, const QString &)> mergedCommit();
    void connectTeamAndReview();
    void connectMonitors();
    void connectPlayer();
    void connectMediaAndDrops();
    void connectEditors();

    Services m_services;
    Host m_host;
    Areas m_areas;
    PanelSet m_panels;
    QString m_assistantRequest;
};

} // namespace editor

#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/ui/commands/commandtargets.h"
#include "editor/ui/commands/timelinecommandtable.h"
#include "editor/ui/export/exportarea.h"
#include "editor/ui/help/helparea.h"
#include "editor/ui/help/settingswindow.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/monitors/monitorsarea.h"
#include "editor/ui/panels/pagesarea.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/barsarea.h"
#include "editor/ui/shell/commandsarea.h"
#include "editor/ui/shell/editorcommand.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/team/teamarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/mediaarea.h"
#include "editor/ui/timeline/sequencesarea.h"
#include "editor/ui/timeline/timelinecommandsarea.h"

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QSettings>

#include <functional>
#include <memory>
#include <optional>

class QDockWidget;
class QMenu;
class QShortcut;

namespace editor {

class AssistantPanel;
class BackgroundRenderer;
class ColorPanel;
class ColourNodesPanel;
class EffectControls;
class EffectsLibrary;
class GraphEditor;
class InspectorPanel;
class LevelMeter;
class MediaCache;
class MediaLibrary;
class MixerPage;
class MixerPanel;
class MonitorPanel;
class MulticamPanel;
class ProxyMaker;
class QualityPanel;
class ReferencePanel;
class OutputWindow;
class ReviewPanel;
class RundownPanel;
class ScopesPanel;
class SubtitlePanel;
class ThreeDPanel;
class TimelineWidget;
class TransitionsPanel;
class UndoArea;
struct MediaInfo;

// The editor's main window: a shell that lays out docks and bars over its
// areas. It owns the settings file, every panel, each in a dock of its own,
// and the areas; the undo area holds the current project and its history.
// Panels never change the project: they send a changed copy and the undo
// area makes it current as one undo step (commit, commitMerged).
class EditorWindow : public QMainWindow, public SettingsHost
{
    Q_OBJECT
public:
    // Without a context: the empty one.
    explicit EditorWindow(const QString &dataFolder, std::shared_ptr<const EditorContext> context = {},
                          QWidget *parent = nullptr);
    ~EditorWindow() override;

    // -- areas --
    // The project, its undo history and the commit every edit goes through.
    UndoArea *undoArea() const { return m_undo.get(); }
    // The project's file, the recent files and the autosave.
    FilesArea *filesArea() const { return m_files.get(); }
    // Import, placing and removing media, and proxies.
    MediaArea *mediaArea() const { return m_media.get(); }
    // The docks, the fixed layouts, folding and presets mode.
    LayoutsArea *layoutsArea() const { return m_layouts.get(); }
    // The command table and its keys.
    CommandsArea *commandsArea() const { return m_commandsArea.get(); }
    // The render queue, the export dialogs, review copies and render notices.
    ExportArea *exportArea() const { return m_export.get(); }
    // Which monitor transport acts on, the shuttle, the monitors' stored guides.
    MonitorsArea *monitorsArea() const { return m_monitors.get(); }
    // Updates, the user guide, the feature list and the about box.
    HelpArea *helpArea() const { return m_help.get(); }
    // New generated clips, packs that become clips, drawing strokes.
    GeneratedArea *generatedArea() const { return m_generated.get(); }
    // The open sequence, new, renamed and deleted ones, nesting and compound clips.
    SequencesArea *sequencesArea() const { return m_sequences.get(); }
    // The team, the edit gate, sharing and editing turns, handing over.
    TeamArea *teamArea() const { return m_teamArea.get(); }
    // Transitions and library items onto clips, four-point, multi-camera and colour edits.
    ClipEditsArea *clipEdits() const { return m_clipEdits.get(); }
    // The 3D workspace and the audio mixer page.
    PagesArea *pages() const { return m_pages.get(); }
    // The tools page, catalogue keys, clip tool windows and the tool windows' providers.
    ToolsArea *tools() const { return m_tools.get(); }
    // The panels, the docks the window raises, their wiring and the window's timers.
    PanelsArea *panels() const { return m_panels.get(); }
    // The timeline commands by id.
    TimelineCommandsArea *timelineCommandsArea() const { return m_timelineCommands.get(); }
    // The header, timeline and tool bars, the menus, the window's own commands and the status line.
    BarsArea *bars() const { return m_bars.get(); }

    // -- project and undo --
    bool isMagnetic() const override { return m_undo->isMagnetic(); }
    // Runs the timeline command of that id from the table; unknown ids do nothing.
    void timelineCommand(const QString &id);

    // The ready-made sound of that id on the selected sound clips (Isolate dialogue, Enhance voice).
    void applySoundPreset(const QString &presetId) { m_clipEdits->applySoundPreset(presetId); }

    // -- notices, files and closing --
    void showStatus(const QString &text) { m_bars->showStatus(text); }
    QString statusText() const { return m_bars->statusText(); }
    void updateTitle(bool modified);
    void projectChanged();
    bool requireClip(const Clip *clip);

    // -- panels, docks and layouts --
    void editingLayout() override { m_layouts->editingLayout(); }
    void standardLayout() override;
    // The playback resolution: Full, 1/2 and 1/4 of the picture.
    void fillPreviewMenu(QMenu *menu);

    // -- panel operations --
    MonitorPanel *programMonitor() const { return m_panels->programMonitor(); }
    ColorPanel *colorPanel() const { return m_panels->colorPanel(); }
    MonitorPanel *sourceMonitor() const { return m_panels->sourceMonitor(); }
    MediaLibrary *mediaLibrary() const { return m_panels->mediaLibrary(); }
    MediaCache *mediaCache() const { return m_panels->mediaCache(); }
    TimelineWidget *timeline() const { return m_panels->timeline(); }
    LevelMeter *levelMeter() const { return m_panels->levelMeter(); }
    BackgroundRenderer *backgroundRenderer() const { return m_panels->backgroundRenderer(); }
    void refreshForSelection();
    void openProjectDialog();
    void openMediaInSource(int mediaId, qint64 frame);
    void updateMonitorTools();
    // The cue under the playhead of every open-caption track, drawn on the program monitor.
    void showSubtitlePreview();
    void updateProgramCaptions() { showSubtitlePreview(); }
    void applyPerformanceSettings();
    void setUseProxies(bool on, bool report) override;
    // Prepares the picture of --grab: with a frame, the program playhead goes there.

    const QSettings &settings() const { return m_settings; }
    QSettings &settings() { return m_settings; }

    // -- commands and keys --
    void runCommand(const QString &id) override { m_commandsArea->run(id); }
    void saveKeyboardShortcuts() override { m_commandsArea->saveKeyboardShortcuts(); }
    void deselect();
    void newProject();

    // -- the settings window's host --
    QWidget *settingsParent() override { return this; }
    QSettings &editorSettings() override { return m_settings; }
    void setLanguage(const QString &code) override;
    bool hasTeam() const override { return m_teamArea->hasTeam(); }
    QString teamUser() const override { return m_teamArea->teamUser(); }
    QString setTeamUser(const QString &name) override { return m_teamArea->setTeamUser(name); }
    void setProxyKeyChecked(bool on) override { m_bars->setProxyKeyChecked(on); }
    void setFrameStripChecked(bool on) override { m_monitors->setFrameStripChecked(on); }
    void setShowMotionPath(bool on) override { m_monitors->setShowMotionPath(on); }
    void savePerformanceSettings() override;
    void showSystemRequirements() override { m_help->showSystemRequirements(); }
    void updatesAvailable() override { m_help->checkForUpdatesNow(); }
    void setOpenSettingsWindow(QDialog *window) override { m_settingsWindow = window; }
    QDialog *openSettingsWindow() const { return m_settingsWindow; }

    // -- checks --
    // The clip a tool acts on: a selected clip on a track of that kind, else
    // the one under the playhead on the last such track; 0 for none.
    int toolTargetClip(quint8 kind) const;
    // The top-most shown picture clip at the playhead whose placed picture
    // holds the point of the program view; 0 for none.
    int pictureClipAt(QPointF viewPoint) const;
    void clearSelection();

    // -- commands, projects, edits and pages --
    // The selection, playhead and target track that commands act on.
    EditSpot editSpot() const;
    const TimelineCommandTable &timelineCommands() const { return m_timelineCommands->table(); }
    void revealClip(int clipId, qint64 frame);
    // Keeps a copy of the pack file in My effects (once, however often it is
    // opened) and shows that folder of the Presets library; false, with the
    // reason in the status line, for a file that is no pack.
    bool addToMyEffects(const QString &path);
    void openMarketplace();
    void openMotionKit(); // one kit window per editor, raised when open
    // "scopes", "reference", "quality" show their panels; "illegal" marks what
    // is not broadcast safe on the program monitor; other words do nothing.
    void showMonitorTool(const QString &word);
    // The program picture becomes the reference, named by its timecode.
    void holdReference();
    // The designers and dialogs of these come with their own features; the
    // window's entry points are here already.
    void addBroadcastGraphic(int kind, double seconds);
    void newProgramme(int templateIndex, int guides = -1);
    void newProgrammeFromTemplate(int templateIndex, int guides = -1) { newProgramme(templateIndex, guides); }
    // Keeps its notice until speech recognition exists.
    void transcribe();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    const Project &project() const { return m_undo->project(); }
    int ask(const QString &title, const QString &text, int buttons, int defaultButton);
    QStringList chooseFiles(const QString &caption, const QString &folder, const QString &filter, bool several);
    void notBuiltYet(const QString &what);
    // Starts the marketplace program beside the editor, else the window inside.
    void startMarketplace();

    std::shared_ptr<const EditorContext> m_context;
    // First of the areas, so the panel pointers outlive the other areas' hosts.
    std::unique_ptr<PanelsArea> m_panels;
    std::unique_ptr<UndoArea> m_undo;
    std::unique_ptr<FilesArea> m_files;
    std::unique_ptr<MediaArea> m_media;
    std::unique_ptr<LayoutsArea> m_layouts;
    std::unique_ptr<CommandsArea> m_commandsArea;
    std::unique_ptr<ExportArea> m_export;
    std::unique_ptr<MonitorsArea> m_monitors;
    std::unique_ptr<HelpArea> m_help;
    std::unique_ptr<GeneratedArea> m_generated;
    std::unique_ptr<SequencesArea> m_sequences;
    std::unique_ptr<TeamArea> m_teamArea;
    std::unique_ptr<ClipEditsArea> m_clipEdits;
    std::unique_ptr<PagesArea> m_pages;
    std::unique_ptr<ToolsArea> m_tools;
    std::unique_ptr<TimelineCommandsArea> m_timelineCommands;
    // Last, so that its keys and menus let go of the other areas first.
    std::unique_ptr<BarsArea> m_bars;
    QString m_dataFolder;
    QSettings m_settings;
    QDialog *m_settingsWindow = nullptr;
    // -- commands, projects, edits and pages --
    void showDockNamed(const QString &name);
    QString askText(const QString &title, const QString &label, const QString &text, bool *ok);
};

} // namespace editor

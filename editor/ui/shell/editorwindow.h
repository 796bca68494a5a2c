#pragma once

#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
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

#include <QMainWindow>
#include <QSettings>

#include <memory>

class QMenu;

namespace editor {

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
    // The least size at which every key and label of its bars and docks reads whole, in each language.
    static constexpr QSize kMinimumSize{1152, 640};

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
    // The panels, the docks the window raises, what follows the selection, their wiring
    // and the window's timers.
    PanelsArea *panels() const { return m_panels.get(); }
    // The timeline commands by id.
    TimelineCommandsArea *timelineCommandsArea() const { return m_timelineCommands.get(); }
    // The header, timeline and tool bars, the menus, the window's own commands and the status line.
    BarsArea *bars() const { return m_bars.get(); }

    // -- the settings window's host --
    QWidget *settingsParent() override { return this; }
    QSettings &editorSettings() override { return m_settings; }
    void setLanguage(const QString &code) override;
    bool hasTeam() const override { return m_teamArea->hasTeam(); }
    QString teamUser() const override { return m_teamArea->teamUser(); }
    QString setTeamUser(const QString &name) override { return m_teamArea->setTeamUser(name); }
    bool isMagnetic() const override { return m_undo->isMagnetic(); }
    void runCommand(const QString &id) override { m_commandsArea->run(id); }
    void setProxyKeyChecked(bool on) override { m_bars->setProxyKeyChecked(on); }
    // Both monitors and the multi-camera panel play proxies or the originals.
    void setUseProxies(bool on, bool report) override;
    void setFrameStripChecked(bool on) override { m_monitors->setFrameStripChecked(on); }
    void setShowMotionPath(bool on) override { m_monitors->setShowMotionPath(on); }
    void saveKeyboardShortcuts() override { m_commandsArea->saveKeyboardShortcuts(); }
    void savePerformanceSettings() override;
    void showSystemRequirements() override { m_help->showSystemRequirements(); }
    void standardLayout() override;
    void editingLayout() override { m_layouts->editingLayout(); }
    void updatesAvailable() override { m_help->checkForUpdatesNow(); }
    void setOpenSettingsWindow(QDialog *window) override { m_settingsWindow = window; }
    QDialog *openSettingsWindow() const { return m_settingsWindow; }

    // -- the window's own --
    void updateTitle(bool modified);
    // Every panel and bar shows the current project.
    void projectChanged();
    // The playback resolution of both monitors and the background renderer.
    void applyPerformanceSettings();
    // The playback resolution: Full, 1/2 and 1/4 of the picture.
    void fillPreviewMenu(QMenu *menu);
    void newProject();
    void openProjectDialog();
    // The broadcast designer on the selected broadcast graphic; a kind of at
    // least 0 starts it on that kind and length.
    void addBroadcastGraphic(int kind, double seconds);
    // A programme from a template; a negative index asks which in its dialog.
    void newProgramme(int templateIndex, int guides = -1);
    // Speech to text on the sequence's sound, into a new subtitle track.
    void transcribe();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    const Project &project() const { return m_undo->project(); }
    int ask(const QString &title, const QString &text, int buttons, int defaultButton);
    QString askText(const QString &title, const QString &label, const QString &text, bool *ok);
    QStringList chooseFiles(const QString &caption, const QString &folder, const QString &filter, bool several);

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
};

} // namespace editor

#pragma once

#include "editor/model/editorcontext.h"
#include "editor/ui/commands/timelinecommandtable.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <memory>

class QSettings;
class QWidget;

namespace editor {

class ClipEditsArea;
class MediaArea;
class MonitorsArea;
class PagesArea;
class PanelsArea;
class SequencesArea;
class ToolsArea;
class UndoArea;
struct Project;

// The timeline commands by id: every id the command table, the menus and
// the keys run that is not a command of its own, registered in one place.
class TimelineCommandsArea
{
    Q_DECLARE_TR_FUNCTIONS(editor::TimelineCommandsArea)
public:
    // Not owned: the window its dialogs belong to, the context and settings,
    // and the areas and panels the commands act on.
    struct Services
    {
        QWidget *window = nullptr;
        std::shared_ptr<const EditorContext> context;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        PanelsArea *panels = nullptr;
        MonitorsArea *monitors = nullptr;
        SequencesArea *sequences = nullptr;
        ClipEditsArea *clipEdits = nullptr;
        ToolsArea *tools = nullptr;
        PagesArea *pages = nullptr;
        MediaArea *media = nullptr;
    };
    // What the commands need of the shell.
    struct Host
    {
        std::function<void(const QString &)> showStatus;
        std::function<void(const QString &)> showDockNamed;
        std::function<void(const QString &)> showMonitorTool;
        std::function<void()> holdReference;
        std::function<void()> transcribe;
        std::function<void()> newProgrammeFromTemplate;
        std::function<int(quint8)> toolTargetClip;
        std::function<void()> savePerformanceSettings;
        std::function<void(bool, bool)> setUseProxies;
        // The project file's folder, or the data folder while it has none.
        std::function<QString()> voiceOverBase;
    };

    // Registers every timeline command.
    TimelineCommandsArea(Services services, Host host);

    const TimelineCommandTable &table() const { return m_table; }
    // Runs the command of that id; unknown ids do nothing.
    void run(const QString &id) const { m_table.run(id); }

private:
    const Project &project() const;
    bool canShuttle(int direction) const;
    void detectScenes(bool markOnly);
    void syncBySound();
    void recordVoiceOver();
    void registerCommands();

    Services m_services;
    Host m_host;
    TimelineCommandTable m_table;
};

} // namespace editor

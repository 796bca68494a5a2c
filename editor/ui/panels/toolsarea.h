#pragma once

#include "editor/model/project.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSettings;
class QWidget;

namespace editor {

class ClipEditsArea;
class ColourNodesPanel;
class EditorContext;
class EffectControls;
class EffectsLibrary;
class FilesArea;
class LayoutsArea;
class MonitorPanel;
class TimelineWidget;
class UndoArea;

// Tools and tool windows: the tools page and the catalogue keys it and the
// tools menu run, the clip tool windows (speed ramp, trim editor, node
// grade), and the small providers a tool window, a mixer or the render queue
// is handed so that it reaches the project only through the undo area.
class ToolsArea : public QObject
{
    Q_OBJECT
public:
    // Not owned: the window (parent of the tool windows), its context and
    // settings, the areas and the panels a tool opens or steers.
    struct Services
    {
        QWidget *window = nullptr;
        std::shared_ptr<const EditorContext> context;
        QSettings *settings = nullptr;
        UndoArea *undo = nullptr;
        FilesArea *files = nullptr;
        LayoutsArea *layouts = nullptr;
        ClipEditsArea *clipEdits = nullptr;
        TimelineWidget *timeline = nullptr;
        EffectControls *effectControls = nullptr;
        EffectsLibrary *library = nullptr;
        ColourNodesPanel *colourNodes = nullptr;
        MonitorPanel *program = nullptr;
        QString dataFolder;
    };
    // What it needs of the shell: running a command, notices, the effect
    // controls' dock shown, and the clip a tool acts on.
    struct Host
    {
        std::function<void(const QString &)> runCommand;
        std::function<void(const QString &)> showStatus;
        std::function<void()> showEffects;
        std::function<int(quint8)> toolTargetClip;
        // The team's edit gate, the status line's words of a refusal, and a
        // new generated clip at the playhead, for the Motion Kit.
        std::function<bool()> canEdit;
        std::function<QString()> statusText;
        std::function<void(const QString &kind, int variant)> addGenerator;
    };

    ToolsArea(Services services, Host host, QObject *parent = nullptr);

    // The tools page, modal; a chosen tool runs at once.
    void showToolsPage();
    // Runs a catalogue key: "cmd:", "open:", "presets:", "lib:", "trans:", and any
    // other kind ("fx:", "tool:") on the clip that toolTargetClip picks.
    void runTool(const QString &key);
    // Opens the window of a clip tool ("trimEditor", "speedRamp", "opticalFlow",
    // "nodeGrade") on the clip; other names do nothing.
    void openClipTool(const QString &tool, int clipId);
    // The Motion Kit, one per editor window, raised when open.
    void openMotionKit();
    // Starts the marketplace program beside the editor, else the window inside.
    void openMarketplace();

    std::function<Project()> currentProjectCallback();
    // Commits merged under the key prefix + the undo text ("tool:", "kit:").
    std::function<void(const Project &, const QString &)> mergedEditCallback(const QString &prefix);
    std::function<QSet<int32_t>()> selectionCallback();
    std::function<qint64()> playheadCallback();
    std::function<void(const QSet<int32_t> &)> selectCallback();
    std::function<void()> playPauseCallback();
    std::function<void(int)> stepCallback();
    std::function<QStringList()> vst3FoldersCallback();
    // Appends a folder to "vst3/folders" unless it is listed already.
    std::function<void(const QString &)> addVst3FolderCallback();

private:
    const Project &project() const;

    Services m_services;
    Host m_host;
};

} // namespace editor

#pragma once

#include "editor/model/catalogsources.h"
#include "editor/model/framecachefigures.h"
#include "editor/model/generators.h"
#include "editor/model/performance.h"
#include "editor/model/picturestages.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace editor {

struct FrameCaches;
struct FxEffect;
class MyDesigns;
class MyEffects;
class MyTransitionsStore;

// Runs one built-in video effect on a picture in place:
// (picture, effect record, parameter time, seconds, unit scale, seed).
using ScriptEffectRunner = std::function<void(QImage &, const FxEffect &, double, double, double, int)>;
// Asks for a folder: (parent window, caption) -> path, empty when cancelled.
using FolderChooser = std::function<QString(QWidget *, const QString &)>;

// The services the editor's libraries need from their owner: settings,
// folders, catalogues and runners. The program makes one at start-up and
// hands it to the renderers, players and windows it builds; tests make their
// own. Members are set before the work that reads them starts.
class EditorContext
{
public:
    EditorContext();
    ~EditorContext();

    EditorContext(const EditorContext &) = delete;
    EditorContext &operator=(const EditorContext &) = delete;

    // An empty context: built-in generators, default settings, no stages.
    static std::shared_ptr<const EditorContext> empty();

    // -- application: program version, settings, folders --

    // Enters every frame-cache key: a new version may draw a project differently.
    void setProgramVersion(const QString &version) { m_programVersion = version; }
    const QString &programVersion() const { return m_programVersion; }
    // Unset: the default record in memory.
    void setPerformance(std::shared_ptr<const PerformanceAccess> performance);
    const PerformanceAccess &performance() const { return *m_performance; }

    // -- model: catalogues --

    // -- catalog --

    // Which advanced tool an id names, for the tool catalogue's "tool:" keys.
    void registerAdvancedToolLookup(AdvancedToolLookup lookup) { m_advancedToolLookup = std::move(lookup); }
    const AdvancedToolLookup &advancedToolLookup() const { return m_advancedToolLookup; }
    // The transitions, for the tool catalogue's "trans:" keys.
    void registerTransitionCatalogue(TransitionCatalogue source) { m_transitionCatalogue = std::move(source); }
    const TransitionCatalogue &transitionCatalogue() const { return m_transitionCatalogue; }
    // What the reference sheets draw their items with.
    void registerToolSheetSource(const ToolSheetSource &source) { m_toolSheets = source; }
    const ToolSheetSource &toolSheetSource() const { return m_toolSheets; }
    void registerDesignSheetSource(const DesignSheetSource &source) { m_designSheets = source; }
    const DesignSheetSource &designSheetSource() const { return m_designSheets; }
    void registerMotionSheetSource(const MotionSheetSource &source) { m_motionSheets = source; }
    const MotionSheetSource &motionSheetSource() const { return m_motionSheets; }

    // -- render --

    // A generator painted by a module of its own; replaces a built-in one of that name.
    void registerGenerator(GeneratorKind kind) { m_generators.add(std::move(kind)); }
    const GeneratorTable &generators() const { return m_generators; }

    void registerTools(std::function<void(const ToolsPass &)> f) { m_stages.tools = std::move(f); }
    void registerVideoEffects(std::function<void(const EffectsPass &)> f) { m_stages.videoEffects = std::move(f); }
    void registerTransition(std::function<QImage(const TransitionPass &)> f) { m_stages.transition = std::move(f); }
    void registerLegalize(std::function<void(QImage &)> f) { m_stages.legalize = std::move(f); }
    void registerFlex(std::function<void(const FlexPass &)> f) { m_stages.flex = std::move(f); }
    void registerFrameBlend(std::function<QImage(const FrameBlend &)> f) { m_stages.blendFrames = std::move(f); }
    void registerTitles(std::function<QImage(const TitleRequest &)> f) { m_stages.titles = std::move(f); }
    void registerDesignAnimated(std::function<bool(const QJsonObject &)> f)
    {
        m_stages.designIsAnimated = std::move(f);
    }
    const PictureStages &pictureStages() const { return m_stages; }

    // The effect engine's runner for the scripts' effect() and blurs; unset,
    // those leave the picture as it is.
    void registerScriptEffectRunner(ScriptEffectRunner runner) { m_scriptEffectRunner = std::move(runner); }
    const ScriptEffectRunner &scriptEffectRunner() const { return m_scriptEffectRunner; }
    // The user's My effects folder; user scripts are read from "scripts" beside it.
    void setScriptEffectsFolder(const QString &folder) { m_scriptEffectsFolder = folder; }
    const QString &scriptEffectsFolder() const { return m_scriptEffectsFolder; }
    // Folders whose files pictures depend on (shared looks, scripts): their
    // file names, times and sizes enter every frame-cache key.
    void addFrameDependencyFolder(const QString &folder)
    {
        if (!folder.isEmpty() && !m_frameDependencyFolders.contains(folder))
            m_frameDependencyFolders.append(folder);
    }
    const QStringList &frameDependencyFolders() const { return m_frameDependencyFolders; }
    // The user's own plug-in folders (the settings' "vst3/folders"), where
    // the mix may load plug-ins from besides the standard folders. Renderers
    // ask on their threads, so the source must be safe to call from any.
    void registerPluginFolders(std::function<QStringList()> source) { m_pluginFolders = std::move(source); }
    QStringList pluginFolders() const { return m_pluginFolders ? m_pluginFolders() : QStringList(); }
    // The rendered frames the players and the background render share;
    // none set, every frame is drawn.
    void setFrameCaches(std::shared_ptr<FrameCaches> caches) { m_frameCaches = std::move(caches); }
    FrameCaches *frameCaches() const { return m_frameCaches.get(); }

    // -- effects/library --

    // My effects: the user's packs, listed by the library, the drops and
    // the installer; unset, none.
    void setMyEffects(std::shared_ptr<MyEffects> mine) { m_myEffects = std::move(mine); }
    const std::shared_ptr<MyEffects> &myEffects() const { return m_myEffects; }
    // The transitions the user saved; unset, none.
    void setMyTransitions(std::shared_ptr<MyTransitionsStore> store) { m_myTransitions = std::move(store); }
    const std::shared_ptr<MyTransitionsStore> &myTransitions() const { return m_myTransitions; }

    // -- designs --

    // My designs: the user's text design files; unset, only the built-in designs.
    void setMyDesigns(std::shared_ptr<MyDesigns> mine) { m_myDesigns = std::move(mine); }
    const std::shared_ptr<MyDesigns> &myDesigns() const { return m_myDesigns; }

    // -- ui --

    // How the performance dialog reads and empties the frame caches.
    void registerFrameCacheAccess(const FrameCacheAccess &access) { m_frameCacheAccess = access; }
    const FrameCacheAccess &frameCacheAccess() const { return m_frameCacheAccess; }
    // The folder picker of the windows; unset, the system's folder dialog.
    void registerFolderChooser(FolderChooser chooser) { m_folderChooser = std::move(chooser); }
    const FolderChooser &folderChooser() const { return m_folderChooser; }

    // -- window --

    // Asks the user: (parent, title, text, buttons, default button) -> the
    // button chosen, all as QMessageBox::StandardButton values. Unset, a
    // message box; tests hand their answers here.
    using QuestionAsker = std::function<int(QWidget *, const QString &, const QString &, int, int)>;
    void registerQuestionAsker(QuestionAsker asker) { m_questionAsker = std::move(asker); }
    const QuestionAsker &questionAsker() const { return m_questionAsker; }
    // Asks for a file to save: (parent, caption, folder, filter) -> path,
    // empty when cancelled. Unset, the system's file dialog.
    using SaveFileChooser = std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;
    void registerSaveFileChooser(SaveFileChooser chooser) { m_saveFileChooser = std::move(chooser); }
    const SaveFileChooser &saveFileChooser() const { return m_saveFileChooser; }
    // Asks for files to open: (parent, caption, folder, filter, several) ->
    // the paths, empty when cancelled. Unset, the system's file dialog.
    using OpenFilesChooser =
        std::function<QStringList(QWidget *, const QString &, const QString &, const QString &, bool)>;
    void registerOpenFilesChooser(OpenFilesChooser chooser) { m_openFilesChooser = std::move(chooser); }
    const OpenFilesChooser &openFilesChooser() const { return m_openFilesChooser; }
    // Asks for one of several texts: (parent, title, label, items, current)
    // -> the index chosen, -1 when cancelled. Unset, the system's item dialog.
    using ItemAsker = std::function<int(QWidget *, const QString &, const QString &, const QStringList &, int)>;
    void registerItemAsker(ItemAsker asker) { m_itemAsker = std::move(asker); }
    const ItemAsker &itemAsker() const { return m_itemAsker; }
    // Milliseconds of a steady clock, for merging the changes of one gesture
    // and for the team's heartbeat. Unset, the monotonic clock of the machine.
    using SteadyClock = std::function<qint64()>;
    void registerWindowClock(SteadyClock clock) { m_windowClock = std::move(clock); }
    const SteadyClock &windowClock() const { return m_windowClock; }
    // Writes the performance settings back (to editor.ini in the program);
    // unset, the window's choices stay for this run only.
    using PerformanceWriter = std::function<void(const PerformanceSettings &)>;
    void registerPerformanceWriter(PerformanceWriter writer) { m_performanceWriter = std::move(writer); }
    const PerformanceWriter &performanceWriter() const { return m_performanceWriter; }
    // Asks for a line of text: (parent, title, label, text, ok) -> the text, ok
    // false when cancelled. Unset, an input dialog.
    using TextAsker = std::function<QString(QWidget *, const QString &, const QString &, const QString &, bool *)>;
    void registerTextAsker(TextAsker asker) { m_textAsker = std::move(asker); }
    const TextAsker &textAsker() const { return m_textAsker; }
    // Runs a dialog of the editor's own (its controls found by their object
    // names) -> its result. Unset, the dialog's own exec().
    using DialogRunner = std::function<int(QDialog *)>;
    void registerDialogRunner(DialogRunner runner) { m_dialogRunner = std::move(runner); }
    const DialogRunner &dialogRunner() const { return m_dialogRunner; }

private:
    // -- application --
    QString m_programVersion;
    std::shared_ptr<const PerformanceAccess> m_performance;
    // -- model --
    // -- catalog --
    AdvancedToolLookup m_advancedToolLookup;
    TransitionCatalogue m_transitionCatalogue;
    ToolSheetSource m_toolSheets;
    DesignSheetSource m_designSheets;
    MotionSheetSource m_motionSheets;
    // -- render --
    GeneratorTable m_generators;
    PictureStages m_stages;
    ScriptEffectRunner m_scriptEffectRunner;
    QString m_scriptEffectsFolder;
    QStringList m_frameDependencyFolders;
    std::shared_ptr<FrameCaches> m_frameCaches;
    std::function<QStringList()> m_pluginFolders;
    // -- effects/library --
    std::shared_ptr<MyEffects> m_myEffects;
    std::shared_ptr<MyTransitionsStore> m_myTransitions;
    // -- designs --
    std::shared_ptr<MyDesigns> m_myDesigns;
    // -- ui --
    FrameCacheAccess m_frameCacheAccess;
    FolderChooser m_folderChooser;
    // -- window --
    QuestionAsker m_questionAsker;
    SaveFileChooser m_saveFileChooser;
    OpenFilesChooser m_openFilesChooser;
    ItemAsker m_itemAsker;
    SteadyClock m_windowClock;
    PerformanceWriter m_performanceWriter;
    TextAsker m_textAsker;
    DialogRunner m_dialogRunner;
};

} // namespace editor

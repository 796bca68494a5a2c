/*
 * Turns a catalogue key into an action in the editor and opens the tool windows that work on a
 * clip. A key picked on the tools page goes to runTool, which splits it at the first colon and
 * branches on the kind; kinds that need a clip ask the host for one and select it first. Windows
 * from openClipTool get callbacks: one reads the undo area's current project, the other commits
 * back to it under a merge key. The callbacks capture this object, so it has to outlive whatever
 * holds them.
 */
#include "editor/ui/panels/toolsarea.h"

#include "common/toolwindow.h"
#include "editor/catalog/toolcatalogue.h"
#include "editor/library/effectslibrary.h"
#include "editor/model/editorcontext.h"
#include "editor/render/player.h"
#include "editor/ui/colour/colournodespanel.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/panels/toolspage.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/timeline/clipeditsarea.h"
#include "editor/ui/timeline/speedramp.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "editor/ui/timeline/trimeditor.h"

#include <QDialog>
#include <QDockWidget>
#include <QSettings>
#include <QTimer>

namespace editor {

// runCommand, showStatus, showEffects and toolTargetClip are called without a test for an empty
// function, so the host has to set them; the other three are tested before use.
ToolsArea::ToolsArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

const Project &ToolsArea::project() const
{
    // Nothing is cached here, so each call sees the undo area's project as it stands then.
    return m_services.undo->project();
}

void ToolsArea::showToolsPage()
{
    ToolsPage page(m_services.context, m_services.window);
    page.exec();
    // The key is empty when the page was closed without a choice.
    if (!page.chosenKey().isEmpty())
        runTool(page.chosenKey());
}

void ToolsArea::runTool(const QString &key)
{
    // Only the first colon splits: "fx:Sound" gives kind "fx" and argument "Sound", and later
    // colons stay in the argument. A key without a colon is all kind, and one that starts with a
    // colon has no kind and is dropped.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? key : key.left(colon);
    const QString argument = colon < 0 ? QString() : key.mid(colon + 1);
    if (kind.isEmpty())
        return;
    if (kind == QLatin1String("cmd")) {
        m_host.runCommand(argument);
        return;
    }
    if (kind == QLatin1String("open")) {
        QDockWidget *d = m_services.layouts->dock(argument);
        if (!d)
            return;
        m_services.layouts->openDock(d);
        if (d->widget())
            d->widget()->setFocus();
        return;
    }
    if (kind == QLatin1String("presets")) {
        m_services.layouts->showLibraryPage(true, 0);
        m_services.library->setPage(0);
        m_services.library->showFolder(argument);
        return;
    }
    if (kind == QLatin1String("lib")) {
        m_host.showEffects();
        m_services.effectControls->searchLibrary(argument);
        return;
    }
    if (kind == QLatin1String("trans")) {
        // The whole key is resolved, kind included; an empty result means the context knows no
        // such transition, and nothing happens.
        const QString resolved = resolveToolKey(*m_services.context, key);
        if (!resolved.isEmpty())
            m_services.clipEdits->putTransitionOnClip(resolved.mid(11));
        return;
    }
    // Two "fx" groups work on sound and ask for a target of kind 1; every other key that gets this
    // far asks for kind 0.
    const bool sound = kind == QLatin1String("fx")
        && (argument == QLatin1String("Sound") || argument == QLatin1String("Audio effects"));
    const int clipId = m_host.toolTargetClip(sound ? 1 : 0);
    if (clipId == 0) {
        m_host.showStatus(
            sound ? tr("Put a sound clip on the timeline and select it (or move the playhead onto it), then "
                       "choose the tool")
                  : tr("Put a clip on the timeline and select it (or move the playhead onto it), then choose "
                       "the tool"));
        return;
    }
    // The order matters: the selection is set first because the next line reads it back, and the
    // controls need the project and selection before a library item is activated on them.
    m_services.timeline->setSelection({clipId});
    m_services.effectControls->setProject(project(), m_services.timeline->selection());
    m_host.showEffects();
    const bool tool = kind == QLatin1String("tool");
    if (tool)
        m_services.effectControls->activateLibraryItem(resolveToolKey(*m_services.context, key));
    // The panel rebuilds its groups on the next turn; the group opens after that.
    const QString group = tool ? QStringLiteral("Advanced colour and VFX") : argument;
    // The controls are also the timer's context object, so the call is dropped if they are
    // destroyed before it fires. The group name is captured by value because this function has
    // returned by then.
    QTimer::singleShot(0, m_services.effectControls,
                       [controls = m_services.effectControls, group] { controls->openGroup(group); });
}

void ToolsArea::openClipTool(const QString &tool, int clipId)
{
    const Clip *clip = project().clip(clipId);
    if (!clip)
        return;
    // Windows are matched by object name, which has to equal the tool's name. An open one is
    // closed rather than raised, since it may belong to another clip.
    for (QDialog *open : m_services.window->findChildren<QDialog *>(tool))
        open->close();
    if (tool == QLatin1String("speedRamp") || tool == QLatin1String("opticalFlow")) {
        const Media *m = project().mediaById(clip->media);
        // Speed tools need media that runs in time, so a clip with no media entry, a still or a
        // generator ends here with a notice, before a dialog is built.
        if (!m || m->still || !m->generator.isEmpty()) {
            m_host.showStatus(tr("A still picture or a generated layer has no speed to change"));
            return;
        }
    }
    if (tool == QLatin1String("nodeGrade")) {
        m_services.timeline->setSelection({clipId});
        m_services.colourNodes->openEditorWindow(clipId, m_services.window);
        return;
    }
    QDialog *dialog = nullptr;
    if (tool == QLatin1String("speedRamp") || tool == QLatin1String("opticalFlow")) {
        auto *ramp = new SpeedRampDialog(currentProjectCallback(), mergedEditCallback(QStringLiteral("tool:")), clipId,
                                         m_services.window);
        if (tool == QLatin1String("opticalFlow"))
            ramp->setFrameInterpolation(2);
        dialog = ramp;
    } else if (tool == QLatin1String("trimEditor")) {
        // The cut nearer the playhead: the clip's end from its second half on.
        const qint64 playhead = m_services.timeline->playhead();
        // Doubling the distance avoids halving an odd length. For a clip at 100 with length 50,
        // playhead 125 gives 50 >= 50 and picks the end cut at 150, while 124 gives 48 and picks
        // the start cut at 100. A playhead left of the clip picks the start, one past it the end.
        const bool atEnd = 2 * (playhead - clip->start) >= clip->length;
        const qint64 cut = atEnd ? clip->start + clip->length : clip->start;
        // The clip itself takes one side of the cut; 0 on the other side means that no clip
        // touches it there.
        int outgoing = atEnd ? clip->id : 0, incoming = atEnd ? 0 : clip->id;
        // A neighbour counts only if it meets the cut exactly, so a gap of a single frame leaves
        // that side at 0.
        for (const Clip *other : project().clipsOnTrack(clip->track)) {
            if (atEnd && other->start == cut && other->id != clip->id)
                incoming = other->id;
            if (!atEnd && other->start + other->length == cut && other->id != clip->id)
                outgoing = other->id;
        }
        dialog = new TrimEditor(currentProjectCallback(), mergedEditCallback(QStringLiteral("tool:")), outgoing,
                                incoming, m_services.window, m_services.context, m_services.files->projectFolder());
    }
    if (!dialog)
        return;
    // The window is the dialog's parent, so without this flag closed dialogs would pile up as its
    // children until the window itself goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(false);
    showToolWindow(dialog);
}

std::function<Project()> ToolsArea::currentProjectCallback()
{
    // Returns a copy made at the time of the call, so a tool window has to call again to see later
    // edits.
    return [this] { return project(); };
}

std::function<void(const Project &, const QString &)> ToolsArea::mergedEditCallback(const QString &prefix)
{
    // With prefix "tool:" and the text "Trim" the merge key is "tool:Trim", so edits with the same
    // text share one key. The prefix is copied because the caller's string may be gone when the
    // callback runs.
    return [this, prefix](const Project &next, const QString &what) {
        m_services.undo->commitMerged(next, what, prefix + what);
    };
}

std::function<QSet<int32_t>()> ToolsArea::selectionCallback()
{
    return [this] { return m_services.timeline->selection(); };
}

std::function<qint64()> ToolsArea::playheadCallback()
{
    return [this] { return m_services.timeline->playhead(); };
}

std::function<void(const QSet<int32_t> &)> ToolsArea::selectCallback()
{
    return [this](const QSet<int32_t> &ids) { m_services.timeline->setSelection(ids); };
}

std::function<void()> ToolsArea::playPauseCallback()
{
    return [this] {
        // The player is fetched on each call, not when the callback is made.
        Player *p = m_services.program->player();
        if (p->isPlaying())
            p->stop();
        else
            p->play();
    };
}

std::function<void(int)> ToolsArea::stepCallback()
{
    return [this](int frames) { m_services.program->step(frames); };
}

std::function<QStringList()> ToolsArea::vst3FoldersCallback()
{
    return [this] { return m_services.settings->value(QStringLiteral("vst3/folders")).toStringList(); };
}

std::function<void(const QString &)> ToolsArea::addVst3FolderCallback()
{
    return [this](const QString &folder) {
        // The list is read afresh so that folders added since the callback was made are kept; the
        // comparison is by exact text, case included.
        QStringList folders = m_services.settings->value(QStringLiteral("vst3/folders")).toStringList();
        if (!folders.contains(folder))
            folders.append(folder);
        m_services.settings->setValue(QStringLiteral("vst3/folders"), folders);
    };
}

} // namespace editor

// The small functions the window hands to tool windows, the mixer and the
// render queue, so that they reach the project only through the window.
#include "editor/ui/editorwindow.h"

#include "editor/render/player.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/timelinewidget.h"

namespace editor {

// Returns a copy of the project as it is at the time of the call, not when the callback was made.
// Like the other callbacks here it captures the window, so it must not be called after the window
// is gone.
std::function<Project()> EditorWindow::currentProjectCallback()
{
    return [this] { return project(); };
}

std::function<void(const Project &, const QString &)> EditorWindow::mergedEditCallback(const QString &prefix)
{
    // The undo text is part of the merge key, so different edits from one tool stay apart: prefix
    // "a" with the text "Gain" gives "aGain", with "Pan" it gives "aPan".
    return
        [this, prefix](const Project &next, const QString &what) { m_undo->commitMerged(next, what, prefix + what); };
}

std::function<QSet<int32_t>()> EditorWindow::selectionCallback()
{
    return [this] { return m_timeline->selection(); };
}

std::function<qint64()> EditorWindow::playheadCallback()
{
    return [this] { return m_timeline->playhead(); };
}

std::function<void(const QSet<int32_t> &)> EditorWindow::selectCallback()
{
    return [this](const QSet<int32_t> &ids) { m_timeline->setSelection(ids); };
}

std::function<void()> EditorWindow::playPauseCallback()
{
    return [this] {
        Player *p = m_programMonitor->player();
        // Asks the player on every call, so it stays right when playback was started or stopped
        // elsewhere.
        if (p->isPlaying())
            p->stop();
        else
            p->play();
    };
}

std::function<void(int)> EditorWindow::stepCallback()
{
    return [this](int frames) { m_programMonitor->step(frames); };
}

std::function<QStringList()> EditorWindow::vst3FoldersCallback()
{
    return [this] { return m_settings.value(QStringLiteral("vst3/folders")).toStringList(); };
}

std::function<void(const QString &)> EditorWindow::addVst3FolderCallback()
{
    return [this](const QString &folder) {
        QStringList folders = m_settings.value(QStringLiteral("vst3/folders")).toStringList();
        // Adds a folder once, compared as exact text; the order of the existing ones is kept.
        if (!folders.contains(folder))
            folders.append(folder);
        m_settings.setValue(QStringLiteral("vst3/folders"), folders);
    };
}

} // namespace editor

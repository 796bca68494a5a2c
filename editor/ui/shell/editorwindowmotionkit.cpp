// The Motion Kit's seam: its hooks into the editor's project, undo steps,
// selection, playhead, new layers and settings file.
#include "editor/ui/shell/editorwindow.h"

#include "common/toolwindow.h"
#include "editor/ui/library/generatedarea.h"
#include "editor/ui/library/motionkitwindow.h"
#include "editor/ui/shell/undoarea.h"
#include "editor/ui/team/teamarea.h"
#include "editor/ui/timeline/timelinewidget.h"

namespace editor {

// Shows the kit already open, or builds one whose hooks reach the project, undo, selection and
// playhead through this window. The hooks capture the window, and the kit is its child.
void EditorWindow::openMotionKit()
{
    for (MotionKitWindow *open : findChildren<MotionKitWindow *>(QStringLiteral("motionKit"))) {
        showToolWindow(open);
        return;
    }
    MotionKitWindow::Hooks hooks;
    hooks.project = [this] { return project(); };
    hooks.commit = [this](const Project &next, const QString &what, QString *why) {
        // The kit reports the editor's refusal instead of its own success.
        if (m_teamArea && !m_teamArea->canEdit()) {
            if (why)
                *why = m_bars->statusText();
            return false;
        }
        // Worked out before the commit, while the undo area still holds the project that next is
        // compared with. A locked timeline refuses only a changed cut.
        const bool lockRefuses = m_undo->isTimelineLocked() && !m_undo->project().sameCut(next);
        // Edits with the same label share a merge key: "Move" gives "kit:Move".
        m_undo->commitMerged(next, what, QStringLiteral("kit:") + what);
        if (lockRefuses && why)
            *why = m_bars->statusText();
        return !lockRefuses;
    };
    hooks.selection = [this] { return m_panels->timeline()->selection(); };
    hooks.playhead = [this] { return m_panels->timeline()->playhead(); };
    // Returns the new clip's id, found by comparing ids: with 1 and 2 before and 1, 2 and 3 after,
    // it returns 3. If no clip was added it returns 0.
    hooks.addLayer = [this](int kind) {
        QSet<int32_t> before;
        for (const Clip &c : project().clips)
            before.insert(c.id);
        m_generated->addGenerator(QStringLiteral("overlay"), kind);
        for (const Clip &c : project().clips)
            if (!before.contains(c.id))
                return int(c.id);
        return 0;
    };
    hooks.select = [this](const QSet<int32_t> &ids) {
        m_panels->timeline()->setSelection(ids);
        m_panels->timeline()->update();
    };
    hooks.settingsFile = m_settings.fileName();
    auto *kit = new MotionKitWindow(std::move(hooks), this);
    kit->show();
}

} // namespace editor

// The spot commands act on, raising a dock by name, the text question, and
// running a timeline command by id.
#include "editor/ui/shell/editorwindow.h"

#include "editor/ui/timeline/timelinewidget.h"

#include <QDockWidget>
#include <QInputDialog>

namespace editor {

EditSpot EditorWindow::editSpot() const
{
    EditSpot spot;
    spot.selection = m_panels->timeline()->selection();
    spot.playhead = m_panels->timeline()->playhead();
    spot.targetTrack = m_panels->timeline()->targetVideoTrack();
    return spot;
}

void EditorWindow::showDockNamed(const QString &name)
{
    m_panels->showDock(name);
}

QString EditorWindow::askText(const QString &title, const QString &label, const QString &text, bool *ok)
{
    if (m_context->textAsker())
        return m_context->textAsker()(this, title, label, text, ok);
    return QInputDialog::getText(this, title, label, QLineEdit::Normal, text, ok);
}

void EditorWindow::timelineCommand(const QString &id)
{
    if (m_timelineCommands)
        m_timelineCommands->run(id);
}

} // namespace editor

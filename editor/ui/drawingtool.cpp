/*
 * Holds the tool's on/off state; a key press switches an active tool off and returns true,
 * otherwise false.
 */
#include "editor/ui/drawingtool.h"

namespace editor {

DrawingEditor::DrawingEditor(QObject *parent)
    : QObject(parent)
{
}

bool DrawingEditor::keyPress()
{
    if (!m_active)
        return false;
    setActive(false);
    return true;
}

void DrawingEditor::setActive(bool on)
{
    if (m_active == on)
        return;
    m_active = on;
    emit activeChanged(on);
    emit repaint();
}

} // namespace editor

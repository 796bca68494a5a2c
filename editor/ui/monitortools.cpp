/*
 * Constructs the three tools and switches the drawing tool on and off; Escape goes through
 * setActive() too.
 */
#include "editor/ui/monitortools.h"

namespace editor {

MaskEditor::MaskEditor(QObject *parent)
    : QObject(parent)
{
}
FlexEditor::FlexEditor(QObject *parent)
    : QObject(parent)
{
}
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
    // Stored before the signals, so slots calling isActive() see the new state.
    m_active = on;
    emit activeChanged(on);
    emit repaint();
}

} // namespace editor

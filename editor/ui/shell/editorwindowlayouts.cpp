// The layout the settings window's Standard button restores.
#include "editor/ui/shell/editorwindow.h"

namespace editor {

void EditorWindow::standardLayout()
{
    m_layouts->closeEveryWindow();
}

} // namespace editor

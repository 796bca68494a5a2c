// The window's checks: the clip a tool acts on and the emptied selection.
#include "editor/ui/shell/editorwindow.h"

#include "editor/app/performancesettings.h"
#include "editor/app/updater.h"
#include "editor/export/studiolink.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QDir>
#include <QMessageBox>

#include <algorithm>

namespace editor {

int EditorWindow::toolTargetClip(quint8 kind) const
{
    return toolTarget(project(), editSpot(), kind);
}

void EditorWindow::clearSelection()
{
    m_panels->timeline()->setSelection({});
    m_panels->effectControls()->setProject(project(), {});
}

} // namespace editor

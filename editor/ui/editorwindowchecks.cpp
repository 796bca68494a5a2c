// The window's checks: the update check asked for by the user, the low-disk
// warning, the clip a tool acts on, and the emptied selection.
#include "editor/ui/editorwindow.h"

#include "editor/app/performancesettings.h"
#include "editor/app/updater.h"
#include "editor/export/studiolink.h"
#include "editor/ui/effectcontrols.h"
#include "editor/ui/timelinewidget.h"

#include <QDir>
#include <QMessageBox>

#include <algorithm>

namespace editor {

void EditorWindow::warnLowDiskSpace()
{
    // Without a context there are no performance settings to take the folders from, so the check
    // is skipped.
    if (!m_context)
        return;
    // The added name makes a file path inside the export folder, the same kind of path as the
    // project file's.
    const QString exportPath = m_settings.value(QStringLiteral("lastExportFolder")).toString() + QStringLiteral("/x");
    const QList<FolderSpace> entries = folderSizes(m_context->performance(), m_files->filePath(), exportPath);
    // Only the first entry marked low is reported, even when several are.
    const auto low = std::find_if(entries.cbegin(), entries.cend(), [](const FolderSpace &e) { return e.low; });
    if (low == entries.cend())
        return;
    const QString use = low->name == QLatin1String("cache")     ? tr("the cache")
                        : low->name == QLatin1String("project") ? tr("the project")
                                                                : tr("exports");
    // The free space is divided by 1024 and shown with one decimal, so 1536 MB reads as 1.5 GB.
    showStatus(tr("Little room left on %1 (%2, used for %3): %4 GB free")
                   .arg(low->root, QDir::toNativeSeparators(low->path), use)
                   .arg(double(low->freeMb) / 1024.0, 0, 'f', 1));
}

int EditorWindow::toolTargetClip(quint8 kind) const
{
    return toolTarget(project(), editSpot(), kind);
}

void EditorWindow::clearSelection()
{
    m_panels->timeline()->setSelection({});
    // The effect controls are given the empty selection directly, so emptying them does not depend
    // on a signal from the timeline.
    m_panels->effectControls()->setProject(project(), {});
}

} // namespace editor

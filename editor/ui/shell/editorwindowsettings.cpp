// The window as the host of the settings window: every control acts at once
// on the window and its editor.ini.
#include "editor/ui/shell/editorwindow.h"

#include "editor/team/team.h"
#include "editor/ui/help/performancedialog.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/monitors/monitortools.h"
#include "editor/ui/panels/toolspage.h"
#include "editor/ui/shell/panelbar.h"

namespace editor {

void EditorWindow::setLanguage(const QString &code)
{
    m_settings.setValue(QStringLiteral("language"), code);
}

void EditorWindow::standardLayout()
{
    m_layouts->closeEveryWindow();
}

void EditorWindow::savePerformanceSettings()
{
    PerformanceDialog dialog(m_files->filePath(), m_settings.value(QStringLiteral("lastExportFolder")).toString(),
                             m_context, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_context && m_context->performanceWriter())
        m_context->performanceWriter()(dialog.settings());
    applyPerformanceSettings();
    m_bars->showStatus(tr("Performance settings saved; footage opened from now on uses the new decoding."));
}

} // namespace editor

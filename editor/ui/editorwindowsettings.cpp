// The window as the host of the settings window: every control acts at once
// on the window and its editor.ini.
#include "editor/ui/editorwindow.h"

#include "editor/team/team.h"
#include "editor/ui/monitorpanel.h"
#include "editor/ui/monitortools.h"
#include "editor/ui/panelbar.h"
#include "editor/ui/performancedialog.h"
#include "editor/ui/toolspage.h"

namespace editor {

// Stores the code and nothing more; texts that were translated earlier are not touched here.
void EditorWindow::setLanguage(const QString &code)
{
    m_settings.setValue(QStringLiteral("language"), code);
}

// Tells whether the edit may be changed and, if not, shows the reason. With a team folder but no
// lock it refuses, and the role is checked first, so someone who may not edit is not told to press
// Edit. Otherwise mayEdit decides and supplies the reason; without a team the answer is yes.
bool EditorWindow::canEdit()
{
    QString why;
    if (m_team && !m_team->folder().isEmpty() && !m_team->holdsLock()) {
        const QString holder = m_team->lockedBy();
        if (!m_team->can(Team::kChangeEdit))
            why = tr("Your role (%1) watches and comments; it does not change the edit")
                      .arg(Team::roleName(m_team->role()));
        else if (holder.isEmpty())
            why = tr("Press Edit in the Review panel to change this team project");
        else
            why = tr("%1 is editing this project. Take over in the Review panel to change it").arg(holder);
    } else if (!m_team || m_team->mayEdit(&why)) {
        return true;
    }
    showStatus(why);
    // Called on a refusal too, although the project is unchanged, so callers must expect a
    // refresh.
    projectChanged();
    return false;
}

bool EditorWindow::hasTeam() const
{
    return m_team && m_team->isOn();
}

QString EditorWindow::teamUser() const
{
    return hasTeam() ? m_team->user() : QString();
}

QString EditorWindow::setTeamUser(const QString &name)
{
    if (!hasTeam())
        return QString();
    m_team->setUser(name);
    // Stores the name as the team reports it after setUser, not the text passed in, so the
    // settings and the return value agree with the team.
    m_settings.setValue(QStringLiteral("team/name"), m_team->user());
    return m_team->user();
}

void EditorWindow::setProxyKeyChecked(bool on)
{
    if (m_proxyKey) {
        // Blocks the key's signals while its state is set, so this update does not act like a
        // press by the user.
        const QSignalBlocker blocker(m_proxyKey);
        m_proxyKey->setChecked(on);
    }
}



void EditorWindow::savePerformanceSettings()
{
    PerformanceDialog dialog(m_files->filePath(), m_settings.value(QStringLiteral("lastExportFolder")).toString(),
                             m_context, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Written before applyPerformanceSettings runs, and skipped when no writer is given.
    if (m_context && m_context->performanceWriter())
        m_context->performanceWriter()(dialog.settings());
    applyPerformanceSettings();
    showStatus(tr("Performance settings saved; footage opened from now on uses the new decoding."));
}

void EditorWindow::showToolsPage()
{
    ToolsPage page(m_context, this);
    page.exec();
    // The tool runs after the page has closed; an empty key means none was chosen.
    if (!page.chosenKey().isEmpty())
        runTool(page.chosenKey());
}

} // namespace editor

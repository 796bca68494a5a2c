// The edit gate of team work and the proxies of media.
#include "editor/ui/editorwindow.h"

#include "editor/export/proxymaker.h"
#include "editor/team/team.h"

namespace editor {

// Gives true only when no team is set or the team allows the edit. A refusal shows its reason in
// the status bar and still calls projectChanged(), though nothing has been committed here.
bool EditorWindow::canEdit()
{
    QString why;
    // With a team folder open and no lock held, the answer is no whatever the reason. The role is
    // tested before the lock holder, so somebody who may only comment is not told to press Edit or
    // take over.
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
    projectChanged();
    return false;
}

void EditorWindow::requestProxy(int mediaId, bool make)
{
    if (make) {
        QList<Media> media;
        if (const Media *m = project().mediaById(mediaId))
            media.append(*m);
        m_proxyMaker->make(media);
        return;
    }
    // The change is made on a copy and handed to commit() whole, under one name.
    Project copy = project();
    for (Media &m : copy.media)
        if (m.id == mediaId)
            m.proxy.clear();
    m_undo->commit(copy, tr("Forget the proxy"));
}

void EditorWindow::proxyFinished(int mediaId, const QString &path, bool ok, const QString &message)
{
    if (!ok) {
        showStatus(tr("The proxy was not made: %1").arg(message));
        return;
    }
    m_undo->setProxy(mediaId, path);
    updateTitle(true);
    projectChanged();
    // Zero waiting picks the plain text; otherwise n also selects the plural form of the
    // translation.
    const int n = m_proxyMaker->waiting();
    showStatus(n > 0 ? tr("Proxy ready, %n more to make", nullptr, n) : tr("Proxy ready"));
}

} // namespace editor

#include "editor/team/team.h"

#include <QCoreApplication>

namespace editor {

Team::Team(QObject *parent)
    : QObject(parent)
{
}

void Team::setUser(const QString &name)
{
    if (name == m_user)
        return;
    m_user = name;
    emit changed();
}

bool Team::can(int permission) const
{
    if (permission & kManageTeam)
        return m_role == TeamRole::Owner;
    if (permission & kChangeEdit)
        return m_role == TeamRole::Owner || m_role == TeamRole::Editor;
    return true;
}

QString Team::roleName(TeamRole role)
{
    switch (role) {
    case TeamRole::Owner:
        return QCoreApplication::translate("editor::Team", "Owner");
    case TeamRole::Editor:
        return QCoreApplication::translate("editor::Team", "Editor");
    case TeamRole::Reviewer:
        return QCoreApplication::translate("editor::Team", "Reviewer");
    case TeamRole::Client:
        return QCoreApplication::translate("editor::Team", "Client");
    }
    return QString();
}

bool Team::mayEdit(QString *why) const
{
    if (!m_watchOnly)
        return true;
    if (why)
        *why = QCoreApplication::translate("editor::Team", "You watch this project; ask its owner to let you edit");
    return false;
}

bool Team::startTeam(const QString &projectPath)
{
    if (projectPath.isEmpty())
        return false;
    m_on = true;
    emit changed();
    return true;
}

bool Team::startEditing(bool)
{
    m_watchOnly = false;
    emit changed();
    return true;
}

void Team::stopEditing()
{
    emit changed();
}

void Team::log(const QString &text)
{
    if (m_on && !text.isEmpty())
        m_history.append(text);
}

} // namespace editor

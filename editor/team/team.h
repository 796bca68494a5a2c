#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace editor {

// Team work on a shared project: who the user is, who holds the edit and
// the shared history. Until the team folder lands everyone may edit and the
// history is kept in memory while team work is on.
class Team : public QObject
{
    Q_OBJECT
public:
    explicit Team(QObject *parent = nullptr);

    void setUser(const QString &name);
    const QString &user() const { return m_user; }
    // The edit gate: false when the user only watches or another member edits.
    bool mayEdit(QString *why) const;
    void setWatchOnly(bool on) { m_watchOnly = on; }
    bool isOn() const { return m_on; }
    bool startTeam(const QString &projectPath);
    bool startEditing(bool force);
    void stopEditing();
    // One history line while team work is on and the text is not empty.
    void log(const QString &text);
    const QStringList &history() const { return m_history; }
    bool isOwnSave() const { return m_ownSave; }

signals:
    void changed();
    void projectSaved(const QString &by);

private:
    QString m_user;
    bool m_watchOnly = false;
    bool m_on = false;
    bool m_ownSave = false;
    QStringList m_history;
};

} // namespace editor

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace editor {

class Project;

// Team work on a shared project: who the user is, who holds the edit and
// the shared history. Until the team folder lands everyone may edit and the
// history is kept in memory while team work is on.
enum class TeamRole { Owner, Editor, Reviewer, Client };

class Team : public QObject
{
    Q_OBJECT
public:
    // A comment pinned to a frame of a sequence; an answer names its parent.
    struct Comment
    {
        QString id;
        QString author;
        QString parent;
        qint64 frame = 0;
        int sequence = 0;
        QString text;
        bool resolved = false;
    };
    explicit Team(QObject *parent = nullptr);

    void setUser(const QString &name);
    const QString &user() const { return m_user; }
    // The edit gate: false when the user only watches or another member edits.
    bool mayEdit(QString *why) const;
    void setWatchOnly(bool on) { m_watchOnly = on; }
    bool isOn() const { return m_on; }
    // What the edit gate reads: the project's team folder (empty outside team
    // work), whether this user holds the edit lock, who holds a fresh lock,
    // and the user's role. Set by team work as it lands, and by tests.
    const QString &folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }
    bool holdsLock() const { return m_holdsLock; }
    void setHoldsLock(bool on) { m_holdsLock = on; }
    const QString &lockedBy() const { return m_lockedBy; }
    void setLockedBy(const QString &name) { m_lockedBy = name; }
    TeamRole role() const { return m_role; }
    void setRole(TeamRole role) { m_role = role; }
    static constexpr int kChangeEdit = 1;
    static constexpr int kManageTeam = 16;
    // The roles' default permissions: owners and editors change the edit.
    bool can(int permission) const;
    static QString roleName(TeamRole role);
    bool startTeam(const QString &projectPath);
    bool startEditing(bool force);
    void stopEditing();
    // One history line while team work is on and the text is not empty.
    void log(const QString &text);
    const QStringList &history() const { return m_history; }
    bool isOwnSave() const { return m_ownSave; }
    // The project file team work is bound to; empty for none.
    void setProject(const QString &projectPath) { m_projectPath = projectPath; }
    const QString &projectPath() const { return m_projectPath; }
    // The one-line approval state; versions come with the team folder's reader.
    QString approvalStatus() const;
    // Packs a copy of the project into destination for another person: the
    // project file, its media in "Media" when asked, the team folder with the
    // recipient as owner, and HANDOVER.txt. progress(done, total) before each
    // media entry and at the end; false from it stops the hand-over.
    using HandOverProgress = std::function<bool(int done, int total)>;
    bool handOver(const Project &project, const QString &destination, const QString &recipient, const QString &note,
                  bool copyMedia, QString *projectFile, QString *why, const HandOverProgress &progress = {});
    // By frame; set by the team folder's reader as it lands, and by tests.
    const QList<Comment> &comments() const { return m_comments; }
    void setComments(const QList<Comment> &comments) { m_comments = comments; }

signals:
    void changed();
    void projectSaved(const QString &by);

private:
    QString m_user;
    bool m_watchOnly = false;
    bool m_on = false;
    bool m_ownSave = false;
    QString m_folder;
    bool m_holdsLock = false;
    QString m_lockedBy;
    TeamRole m_role = TeamRole::Owner;
    QStringList m_history;
    QList<Comment> m_comments;
    QString m_projectPath;
};

} // namespace editor

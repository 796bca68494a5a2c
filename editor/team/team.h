#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "common/teamlock.h"

#include <functional>
#include <memory>

namespace editor {

class Project;

// The team folder beside a project file ("film.jorvteam" for "film.jorvedit").
QString teamFolder(const QString &projectPath);
// A user name as it appears in team file names: letters and digits kept,
// the rest "_", at most 40 characters; "someone" for no name.
QString teamFileName(const QString &name);
// Indented JSON into a new file renamed over the name (a link there is
// replaced, never its target), after making the file's folder.
bool writeJsonFile(const QString &path, const QJsonObject &object);
// The bytes whole under a name nobody has taken yet: false, leaving the file
// there as it is, when another member's editor made it first.
bool createFolderFile(const QString &path, const QByteArray &bytes);
// "OneDrive", "Dropbox", "Google Drive", "network" or empty for a local folder.
QString cloudKind(const QString &path);
int defaultPermissions(int role);

// Team work on a shared project, kept in plain files of the team folder so
// that every member's editor reads what the others wrote: members and roles,
// the editing lock with its heartbeat, comments, versions, decisions and the
// history. Without a team folder everyone may do everything and nothing is
// written.
class Team : public QObject
{
    Q_OBJECT
public:
    enum class Role : int { Owner = 0, Editor = 1, Reviewer = 2, Client = 3 };
    enum Permission : int {
        CanEdit = 1,
        CanComment = 2,
        CanApprove = 4,
        CanSaveVersions = 8,
        CanManageTeam = 16,
        CanExport = 32,
    };
    static constexpr int kChangeEdit = CanEdit;
    static constexpr int kManageTeam = CanManageTeam;

    struct Member
    {
        QString name;
        Role role = Role::Reviewer;
    };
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
        QDateTime time;
        int version = 0;
        QString resolvedBy;
    };
    struct Version
    {
        QString id;
        int number = 0;
        QString author;
        QDateTime time;
        QString note;
        QString status;
        QString decidedBy;
        QString decisionNote;
        QDateTime decidedAt;
    };
    struct HistoryEntry
    {
        QDateTime time;
        QString user;
        QString what;
    };

    // A lock is in force this long after this editor last saw its beat change.
    static constexpr qint64 kLockSeconds = TeamLockWatch::kFreshSeconds;
    // A holder not heard from for longer than this has missed a beat.
    static constexpr qint64 kQuietSeconds = 45;
    static constexpr int kBeatMs = int(TeamLockWatch::kBeatSeconds * 1000);
    // How often the heartbeat looks at its clock.
    static constexpr int kPulseMs = 1000;
    static constexpr int kRefreshMs = 400;
    // Team files come from other computers: anything larger is not read.
    static constexpr qint64 kMaxJsonBytes = 1024 * 1024;
    static constexpr qint64 kMaxHistoryBytes = 32 * 1024 * 1024;
    static constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
    // What one listing of a kind of team file reads in all: hard links and
    // copies of one large file cannot multiply it.
    static constexpr qint64 kMaxListingBytes = 64 * 1024 * 1024;

    explicit Team(QObject *parent = nullptr);
    ~Team() override;

    // The login (USERNAME, else USER, else "Editor"), as a user not named yet is called.
    static QString defaultUserName();
    void setUser(const QString &name);
    const QString &user() const { return m_user; }
    const QString &folder() const { return m_folder; }
    const QString &projectPath() const { return m_projectPath; }
    const QList<Member> &members() const { return m_members; }
    const QMap<int, int> &permissionTable() const { return m_permissionTable; }
    const QString &mediaRoot() const { return m_mediaRoot; }
    bool isOn() const { return !m_folder.isEmpty(); }
    bool isEditing() const { return m_editing; }
    bool holdsLock() const { return m_editing; }
    // The window stamps this right before it writes the project file.
    const QDateTime &lastOwnSave() const { return m_lastOwnSave; }
    void setLastOwnSave(const QDateTime &utc) { m_lastOwnSave = utc; }
    QString path(const QString &relative) const { return m_folder + QLatin1Char('/') + relative; }

    // Milliseconds of a steady clock the heartbeat keeps time by; unset, the
    // machine's monotonic clock.
    using SteadyClock = std::function<qint64()>;
    void setClock(SteadyClock clock);
    // The heartbeat's look at the clock: beats once kBeatMs have passed since
    // the last beat (or since the folder was bound).
    void pulse();

    void setProject(const QString &projectPath);
    bool startTeam(const QString &projectPath);
    // False, writing nothing, also when team.json changed since this editor last read it.
    bool saveTeam(const QList<Member> &members, const QMap<int, int> &table, const QString &mediaRoot);
    // What team.json held when this editor last read it, told apart by content.
    const QByteArray &teamKey() const { return m_teamKey; }

    Role role() const;
    static QString roleName(Role role);
    int permissions(Role role) const;
    bool can(int bits) const;
    // The edit gate: true outside team work or while this user holds the lock.
    bool mayEdit(QString *why) const;

    QString lockedBy() const;
    // Seconds since this editor last heard the lock holder's beat; 0 for its own lock.
    qint64 lockSilence() const;
    // For a holder whose beats stopped, how long it has not been heard from;
    // empty while it is.
    QString silentHolder(const QString &holder) const;
    // Why the project file at projectFile may not be written now, empty when
    // it may: a member without the lock (told who holds it) never writes over
    // the holder's work, nor over a save of another's this window has not
    // read. Nobody holding the lock, this editor takes it for the save.
    QString writeRefusal(const QString &projectFile);
    // The window holds what document says: the project file as it read or
    // wrote it. A file on disk that says anything else is a save it never read.
    void projectRead(const QByteArray &document);
    // The project file no longer holds what this window read or wrote.
    bool unreadSave() const;
    bool startEditing(bool force);
    // A take held up by another editor's guard, tried again each second for a bounded time.
    bool isTaking() const { return m_takeUntil >= 0; }
    void stopEditing();
    // Reads the lock again: when another editor took it over, editing ends
    // here and the holder's name is kept for one notice (takeLostNotice).
    bool confirmLock();
    QString takeLostNotice();
    // True once after editing began by taking back the lock this user's
    // editor left on this machine when it ended without letting go.
    bool takeReclaimedNotice();

    void log(const QString &what);

    QString addComment(qint64 frame, int sequence, const QString &text, const QString &parent, const QImage &picture);
    QList<Comment> comments() const;
    QImage commentPicture(const QString &id) const;
    bool resolveComment(const QString &id, bool resolved);
    bool deleteComment(const QString &id);

    QString saveVersion(const Project &project, const QString &note);
    QList<Version> versions() const;
    // keptOut: the media files it names outside the team's media folder, left unopened (see keepToMediaRoot).
    bool readVersion(const QString &id, Project &project, QString &error, QStringList *keptOut = nullptr) const;
    // The folder a member's media paths are taken in: the team's media folder
    // (relative to the project's folder), else the project's folder.
    QString mediaFolder() const;
    // The same for a project file and the media root its team.json names.
    static QString mediaFolderOf(const QString &projectPath, const QString &mediaRoot);
    // Media named in a file another member wrote resolve in mediaFolder; one
    // that lies outside it (elsewhere, another home, a device, a link leading
    // out) is never opened: it is looked for by its name in the folder, else
    // left missing there. A path known already holds in known (this
    // window's project) stays. Returns the names of the files kept out.
    QStringList keepToMediaRoot(Project &project, const Project *known = nullptr) const;
    // A project just read from projectPath, however it was opened: under team
    // work its media are kept to the team's media folder as keepToMediaRoot
    // keeps them. Returns what the user reads of the files kept out, empty
    // when none were (or the project is not under team work).
    static QString keepOpenedMedia(const QString &projectPath, Project &project);
    // What the user reads of the files kept out: their names and how to relink them.
    QString keptOutNotice(const QStringList &names) const;
    static QString keptOutNotice(const QStringList &names, const QString &root);
    bool decide(const QString &versionId, const QString &status, const QString &note);
    QString approvalStatus() const;

    QList<HistoryEntry> history(int limit) const;

    // Packs a copy of the project into destination for another person: the
    // project file, its media in "Media" when asked, the team folder with the
    // recipient as owner, and HANDOVER.txt. progress(done, total) before each
    // media entry and at the end; false from it stops the hand-over.
    using HandOverProgress = std::function<bool(int done, int total)>;
    bool handOver(const Project &project, const QString &destination, const QString &recipient, const QString &note,
                  bool copyMedia, QString *projectFile, QString *why, const HandOverProgress &progress = {});

    static bool isCommentId(const QString &id);
    static bool isVersionId(const QString &id);
    // A team JSON file as an object; missing, too large or broken reads empty.
    static QJsonObject readJsonFile(const QString &path);

signals:
    void changed();
    void projectSaved(const QString &by);
    // A file of the team folder was left alone (a link out of it, not a
    // plain file, too large): its name in the folder, and why in words.
    void refused(const QString &file, const QString &why);

private:
    struct Reads;
    // keepToMediaRoot within the media folder root.
    static QStringList keepWithin(const QString &root, Project &project, const Project *known);
    void readTeam();
    void scheduleRefresh();
    void watchFolder();
    // The lock file's record while its beat is fresh, else empty.
    QJsonObject lockInForce() const;
    // before: the holder it was taken from, empty when free or this editor's own;
    // reclaimed: the lock was one a crashed run of this user's editor left here.
    // guardHeld: another editor's guard on taking kept this one off.
    bool takeLock(bool force, QString *before, bool *reclaimed, bool *guardHeld);
    // Takes away a guard that does not count, or no longer does; true when none is left.
    bool clearGuard();
    void writeLock();
    void fileChanged(const QString &path);
    // Tells of a save of another's in the project file, once for each content.
    void lookAtProject();
    void refresh();
    void beat();
    qint64 clockMs() const;

    QString m_user;
    QString m_folder;
    QString m_projectPath;
    QList<Member> m_members;
    QMap<int, int> m_permissionTable;
    QString m_mediaRoot;
    bool m_editing = false;
    QDateTime m_lastOwnSave;
    QFileSystemWatcher *m_watcher;
    QTimer *m_heartbeat;
    QTimer *m_refreshTimer;
    SteadyClock m_clock;
    qint64 m_lastBeat = 0;
    // Tells this editor's lock from another of the same user name.
    QString m_session;
    QString m_lostTo;
    bool m_reclaimed = false;
    // A take held up by a guard, tried again by the heartbeat until then (-1: none).
    qint64 m_takeUntil = -1;
    bool m_takeForce = false;
    // Since when this editor has met a guard at every look (-1: not met).
    qint64 m_guardSince = -1;
    // The project file's content as this window last read or wrote it, and
    // the last content of another's save it was told of.
    QByteArray m_basedOn;
    QByteArray m_toldOf;
    QByteArray m_teamKey;
    mutable TeamLockWatch m_lockWatch;
    mutable qint64 m_silentMs = 0;
    std::unique_ptr<Reads> m_reads;
};

using TeamRole = Team::Role;

} // namespace editor

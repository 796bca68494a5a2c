#include "editor/team/team.h"

#include "common/boundedread.h"
#include "editor/model/document.h"
#include "editor/team/teamreads.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace editor {

namespace {

QString roleKey(int role)
{
    switch (role) {
    case 0:
        return QStringLiteral("owner");
    case 1:
        return QStringLiteral("editor");
    case 3:
        return QStringLiteral("client");
    default:
        return QStringLiteral("reviewer");
    }
}

Team::Role roleFromKey(const QString &key)
{
    if (key == QLatin1String("owner"))
        return Team::Role::Owner;
    if (key == QLatin1String("editor"))
        return Team::Role::Editor;
    if (key == QLatin1String("client"))
        return Team::Role::Client;
    return Team::Role::Reviewer;
}

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// A guard this old was left by an editor that stopped while taking the lock.
constexpr qint64 kGuardStaleSeconds = 10;
// How long past that a take held up by a guard is tried again.
constexpr qint64 kGuardRetrySeconds = 5;
constexpr qint64 kMaxGuardBytes = 256;
const QString kLockFile = QStringLiteral("lock.json");
const QString kLockGuard = QStringLiteral("lock.json.taking");

bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

QString teamFolder(const QString &projectPath)
{
    return teamFolderBeside(projectPath);
}

QString teamFileName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("someone");
    QString safe;
    for (const QChar c : name)
        safe.append(c.isLetterOrNumber() ? c : QLatin1Char('_'));
    return safe.left(40);
}

bool writeJsonFile(const QString &path, const QJsonObject &object)
{
    return replaceFolderFile(path, QJsonDocument(object).toJson(QJsonDocument::Indented));
}

bool createFolderFile(const QString &path, const QByteArray &bytes)
{
    // Made whole beside it, then renamed to the name only if it is free: a
    // reader never meets half a file, and a writer never replaces another's.
    const QFileInfo info(path);
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".new");
    if (!replaceFolderFile(temp, bytes))
        return false;
    const QByteArray from = QFile::encodeName(temp);
    const QByteArray to = QFile::encodeName(info.absoluteFilePath());
    bool made = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    // A file system without the exclusive rename takes a second name, which fails on a name taken.
    if (!made && errno == EINVAL)
        made = ::link(from.constData(), to.constData()) == 0;
    QFile::remove(temp);
    return made;
}

QString cloudKind(const QString &path)
{
    // A share name keeps its two leading slashes, which making it absolute would fold on Linux.
    QString p = QDir::fromNativeSeparators(path);
    if (!p.startsWith(QLatin1String("//")))
        p = QFileInfo(p).absoluteFilePath();
    p = p.toLower();
    for (const char *name : {"OneDrive", "OneDriveCommercial", "OneDriveConsumer"}) {
        const QString root = QDir::fromNativeSeparators(qEnvironmentVariable(name)).toLower();
        if (!root.isEmpty() && p.startsWith(root))
            return QStringLiteral("OneDrive");
    }
    if (p.contains(QLatin1String("/onedrive")))
        return QStringLiteral("OneDrive");
    if (p.contains(QLatin1String("/dropbox")))
        return QStringLiteral("Dropbox");
    if (p.contains(QLatin1String("/my drive")) || p.contains(QLatin1String("/google drive"))
        || p.contains(QLatin1String("/googledrive")))
        return QStringLiteral("Google Drive");
    if (p.startsWith(QLatin1String("//")))
        return QStringLiteral("network");
    return QString();
}

int defaultPermissions(int role)
{
    switch (role) {
    case 0:
        return 63;
    case 1:
        return 43;
    case 3:
        return 6;
    default:
        return 2;
    }
}

QJsonObject Team::readJsonFile(const QString &path)
{
    QByteArray bytes;
    if (!readFolderFile(path, kMaxJsonBytes, &bytes))
        return {};
    return QJsonDocument::fromJson(bytes).object();
}

Team::Team(QObject *parent)
    : QObject(parent),
      m_watcher(new QFileSystemWatcher(this)),
      m_heartbeat(new QTimer(this)),
      m_refreshTimer(new QTimer(this)),
      m_session(QUuid::createUuid().toString(QUuid::Id128)),
      m_reads(std::make_unique<Reads>())
{
    m_reads->files.setRefused([this](const QString &file, FileRefusal why) {
        static const struct
        {
            FileRefusal why;
            const char *words;
        } kWords[] = {
            {FileRefusal::LinkOut, QT_TR_NOOP("%1 in the team folder is a link to a place outside it; it was left alone")},
            {FileRefusal::NotPlain,
             QT_TR_NOOP("%1 in the team folder is not a plain file (a pipe or a device); it was left alone")},
            {FileRefusal::TooLarge, QT_TR_NOOP("%1 in the team folder is too large to be read; it was left alone")},
            {FileRefusal::SecondName,
             QT_TR_NOOP("%1 in the team folder is a second name of another file; it was left alone")},
            {FileRefusal::OverTotal,
             QT_TR_NOOP("%1 in the team folder was left unread: the team files beside it are too large together")},
            {FileRefusal::Unwritable, QT_TR_NOOP("%1 in the team folder could not be written")},
        };
        const QString name = QDir(m_folder).relativeFilePath(file);
        for (const auto &w : kWords) {
            if (w.why == why)
                emit refused(name, tr(w.words).arg(name));
        }
    });
    m_user = defaultUserName();
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(kRefreshMs);
    // The timer only looks at the clock: the beats keep the clock's time, whichever clock it is.
    m_heartbeat->setInterval(kPulseMs);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &Team::scheduleRefresh);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &Team::fileChanged);
    connect(m_refreshTimer, &QTimer::timeout, this, &Team::refresh);
    connect(m_heartbeat, &QTimer::timeout, this, &Team::pulse);
}

Team::~Team()
{
    // Let go of the lock, but tell nobody: the window around us is going away.
    blockSignals(true);
    stopEditing();
}

void Team::setUser(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed == m_user)
        return;
    if (m_editing) {
        stopEditing();
        m_user = trimmed;
        startEditing(false);
    } else {
        m_user = trimmed;
    }
    emit changed();
}

namespace {
// What a project file says, told apart by its content alone: members' clocks
// and a file's times say nothing of whose save it holds.
QByteArray contentKey(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The key of the project file now; empty when there is none, and a key no
// document has when it cannot be read.
QByteArray projectFileKey(const QString &path)
{
    QByteArray bytes;
    if (readRegularFile(path, MaxProjectDocumentBytes, &bytes))
        return contentKey(bytes);
    return QFileInfo::exists(path) ? QByteArrayLiteral("unreadable") : QByteArray();
}
} // namespace

void Team::projectRead(const QByteArray &document)
{
    m_basedOn = contentKey(document);
    m_toldOf.clear();
}

bool Team::unreadSave() const
{
    if (m_folder.isEmpty())
        return false;
    const QByteArray now = projectFileKey(m_projectPath);
    return !now.isEmpty() && now != m_basedOn;
}

void Team::setProject(const QString &projectPath)
{
    stopEditing();
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    m_folder.clear();
    m_members.clear();
    m_permissionTable.clear();
    m_mediaRoot.clear();
    m_lostTo.clear();
    m_toldOf.clear();
    m_takeUntil = -1;
    m_guardSince = -1;
    m_lockWatch.reset();
    m_reads->clear();
    m_projectPath = projectPath.isEmpty() ? QString() : QFileInfo(projectPath).absoluteFilePath();
    // The window binds the file it just read or wrote.
    m_basedOn = projectFileKey(m_projectPath);
    if (!m_projectPath.isEmpty() && QFileInfo::exists(teamFolder(m_projectPath) + QStringLiteral("/team.json"))) {
        m_folder = teamFolder(m_projectPath);
        readTeam();
        watchFolder();
        m_lastBeat = clockMs();
        m_heartbeat->start();
        if (can(CanEdit))
            startEditing(false);
    } else {
        m_heartbeat->stop();
    }
    emit changed();
}

bool Team::startTeam(const QString &projectPath)
{
    if (projectPath.isEmpty())
        return false;
    const QString folder = teamFolder(projectPath);
    if (QFileInfo::exists(folder + QStringLiteral("/team.json"))) {
        setProject(projectPath);
        return true;
    }
    for (const char *sub : {"comments", "versions", "history", "decisions"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    const QJsonObject team{
        {QStringLiteral("app"), QStringLiteral("JORV Editor")},
        {QStringLiteral("created"), nowText()},
        {QStringLiteral("members"),
         QJsonArray{QJsonObject{{QStringLiteral("name"), m_user}, {QStringLiteral("role"), QStringLiteral("owner")}}}},
    };
    if (!writeJsonFile(folder + QStringLiteral("/team.json"), team))
        return false;
    setProject(projectPath);
    log(tr("Started team work on the project"));
    return true;
}

bool Team::saveTeam(const QList<Member> &members, const QMap<int, int> &table, const QString &mediaRoot)
{
    if (m_folder.isEmpty() || !can(CanManageTeam))
        return false;
    // Written against the team as this editor last read it: another owner's
    // change since then is read and shown, never written over.
    QByteArray bytes;
    readFolderFile(path(QStringLiteral("team.json")), kMaxJsonBytes, &bytes);
    if (contentKey(bytes) != m_teamKey) {
        readTeam();
        emit changed();
        return false;
    }
    QJsonObject team = QJsonDocument::fromJson(bytes).object();
    QJsonArray list;
    for (const Member &m : members) {
        const QString name = m.name.trimmed();
        if (!name.isEmpty())
            list.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("role"), roleKey(int(m.role))}});
    }
    QJsonObject permissions;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        permissions.insert(roleKey(it.key()), it.value());
    team.insert(QStringLiteral("members"), list);
    team.insert(QStringLiteral("permissions"), permissions);
    team.insert(QStringLiteral("mediaRoot"), mediaRoot);
    if (!writeJsonFile(path(QStringLiteral("team.json")), team))
        return false;
    readTeam();
    log(tr("Changed the team and its permissions"));
    emit changed();
    return true;
}

void Team::readTeam()
{
    if (m_folder.isEmpty())
        return;
    QByteArray bytes;
    m_reads->files.read(path(QStringLiteral("team.json")), kMaxJsonBytes, &bytes);
    m_teamKey = contentKey(bytes);
    const QJsonObject team = QJsonDocument::fromJson(bytes).object();
    // The lock is read on its own each time; a word here tells what it is when it cannot be.
    for (const QString &name : {kLockFile, kLockGuard}) {
        TeamFolderReads::Listing look(kMaxJsonBytes);
        FileStamp stamp;
        m_reads->files.look(path(name), kMaxJsonBytes, look, &stamp);
    }
    m_members.clear();
    for (const QJsonValue &value : team.value(QStringLiteral("members")).toArray()) {
        const QJsonObject o = value.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            m_members.append({name, roleFromKey(o.value(QStringLiteral("role")).toString())});
    }
    const QJsonObject permissions = team.value(QStringLiteral("permissions")).toObject();
    m_permissionTable.clear();
    for (int role = 0; role < 4; ++role) {
        const QString key = roleKey(role);
        m_permissionTable.insert(role,
                                 permissions.contains(key) ? permissions.value(key).toInt(0)
                                                           : defaultPermissions(role));
    }
    m_permissionTable.insert(0, 63);
    m_mediaRoot = team.value(QStringLiteral("mediaRoot")).toString();
}

void Team::watchFolder()
{
    if (m_folder.isEmpty())
        return;
    QStringList add;
    const QStringList watched = m_watcher->files() + m_watcher->directories();
    for (const QString &p :
         {m_folder, path(QStringLiteral("comments")), path(QStringLiteral("versions")), path(QStringLiteral("history")),
          path(QStringLiteral("decisions")), path(QStringLiteral("team.json")), path(kLockFile), m_projectPath}) {
        if (QFileInfo::exists(p) && !watched.contains(p))
            add.append(p);
    }
    if (!add.isEmpty())
        m_watcher->addPaths(add);
}

Team::Role Team::role() const
{
    if (m_folder.isEmpty())
        return Role::Owner;
    for (const Member &m : m_members) {
        if (m.name.compare(m_user, Qt::CaseInsensitive) == 0)
            return m.role;
    }
    return Role::Reviewer;
}

QString Team::roleName(Role role)
{
    switch (role) {
    case Role::Owner:
        return tr("Owner");
    case Role::Editor:
        return tr("Editor");
    case Role::Reviewer:
        return tr("Reviewer");
    case Role::Client:
        return tr("Client");
    }
    return QString();
}

int Team::permissions(Role role) const
{
    return m_permissionTable.value(int(role), defaultPermissions(int(role)));
}

bool Team::can(int bits) const
{
    return m_folder.isEmpty() || (bits & permissions(role())) != 0;
}

bool Team::mayEdit(QString *why) const
{
    if (m_folder.isEmpty() || m_editing)
        return true;
    if (why)
        *why = tr("Another member edits this project");
    return false;
}

QString Team::defaultUserName()
{
    QString login = qEnvironmentVariable("USERNAME");
    if (login.isEmpty())
        login = qEnvironmentVariable("USER");
    // Members are listed by these names, so the machine stays out of it: the
    // lock keeps it apart, and its session tells two editors of one login apart.
    return login.isEmpty() ? tr("Editor") : login;
}

QJsonObject Team::lockInForce() const
{
    if (m_folder.isEmpty())
        return {};
    const TeamLockWatch::Seen seen = m_lockWatch.look(path(kLockFile), clockMs());
    m_silentMs = seen.silentMs;
    return seen.fresh ? seen.record : QJsonObject();
}

QString Team::lockedBy() const
{
    return lockInForce().value(QStringLiteral("user")).toString();
}

qint64 Team::lockSilence() const
{
    if (m_editing || lockInForce().isEmpty())
        return 0;
    return m_silentMs / 1000;
}

QString Team::silentHolder(const QString &holder) const
{
    const qint64 silent = lockSilence();
    return silent > kQuietSeconds ? tr("%1 has not been heard from for %2 s").arg(holder).arg(silent) : QString();
}

QString Team::writeRefusal(const QString &projectFile)
{
    const QString file = QFileInfo(projectFile).absoluteFilePath();
    const QString keep = tr("Save as keeps your changes in another file.");
    if (!m_folder.isEmpty() && file == m_projectPath) {
        // Whoever holds the lock, a save of another's this window never read is not written over.
        const QString unread = tr("The project was saved by someone else since you read it: your changes were not "
                                  "saved over it. %1")
                                   .arg(keep);
        if (m_editing && confirmLock())
            return unreadSave() ? unread : QString();
        const QString holder = lockedBy();
        if (!holder.isEmpty())
            return tr("%1 holds the editing lock: your changes were not saved over theirs. %2").arg(holder, keep);
        if (!can(CanEdit))
            return tr("Your role (%1) does not change the edit. %2").arg(roleName(role()), keep);
        if (unreadSave())
            return unread;
        if (!startEditing(false))
            return tr("Someone else is taking over editing: your changes were not saved. %1").arg(keep);
        return {};
    }
    // Another team's project, written over by Save as or a hand-over: this window never read it.
    if (!isTeamProject(file))
        return {};
    const QString holder = teamLockHolder(file);
    if (!holder.isEmpty())
        return tr("%1 is editing %2: it was not written over.").arg(holder, QFileInfo(file).fileName());
    return tr("%1 is a team's project: open it to save into it; it was not written over.").arg(QFileInfo(file).fileName());
}

bool Team::takeLock(bool force, QString *before, bool *reclaimed, bool *guardHeld)
{
    // Taking is read, decide, write: one editor at a time does it, under a
    // guard file made by an exclusive create.
    *guardHeld = false;
    QFile guard(path(kLockGuard));
    if (!guard.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (!clearGuard() || !guard.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            *guardHeld = true;
            return false;
        }
    }
    m_guardSince = -1;
    guard.write(m_session.toUtf8());
    guard.close();
    // The lock is this editor's only by its session: another editor under the
    // same name holds it as much as anyone else does.
    const QJsonObject held = lockInForce();
    const bool ours = !held.isEmpty() && held.value(QStringLiteral("session")).toString() == m_session;
    // A run of this user's editor on this machine that ended without letting
    // go leaves its lock in force for a while; its process tells it is gone.
    const qint64 pid = held.value(QStringLiteral("pid")).toInteger();
    const bool leftBehind = !ours && !held.isEmpty()
        && held.value(QStringLiteral("user")).toString().compare(m_user, Qt::CaseInsensitive) == 0
        && held.value(QStringLiteral("machine")).toString() == QHostInfo::localHostName()
        && pid != QCoreApplication::applicationPid() && processGone(pid);
    const QString holder = ours || leftBehind ? QString() : held.value(QStringLiteral("user")).toString();
    *before = holder;
    bool taken = false;
    if (holder.isEmpty() || force) {
        writeLock();
        const QJsonObject back = readJsonFile(path(kLockFile));
        taken = back.value(QStringLiteral("user")).toString() == m_user
            && back.value(QStringLiteral("session")).toString() == m_session;
    }
    *reclaimed = taken && leftBehind;
    QByteArray own;
    if (readFolderFile(guard.fileName(), kMaxJsonBytes, &own) && own == m_session.toUtf8())
        QFile::remove(guard.fileName());
    return taken;
}

bool Team::clearGuard()
{
    const QString file = path(kLockGuard);
    const QByteArray name = QFile::encodeName(file);
    struct stat st = {};
    if (::lstat(name.constData(), &st) != 0) {
        m_guardSince = -1;
        return errno == ENOENT;
    }
    // Only a plain file of the folder holding an editor's session is a guard:
    // a link, a FIFO, a folder or anything else put there is not one.
    static const QRegularExpression session(QStringLiteral("^[0-9a-f]{32}$"));
    QByteArray bytes;
    const bool editors = S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_size <= kMaxGuardBytes
        && readRegularFile(file, kMaxGuardBytes, &bytes) && session.match(QString::fromLatin1(bytes)).hasMatch();
    // An editor holds its guard for the moment of a take: one that stays at
    // every look for longer was left, or is kept by a member touching it.
    const qint64 now = clockMs();
    if (m_guardSince < 0)
        m_guardSince = now;
    const qint64 age = QDateTime::fromSecsSinceEpoch(st.st_mtime).secsTo(QDateTime::currentDateTimeUtc());
    const bool stale = !editors || age > kGuardStaleSeconds || now - m_guardSince > kGuardStaleSeconds * 1000;
    if (!stale)
        return false;
    // The name goes, never what a link there leads to.
    const bool gone = ::unlink(name.constData()) == 0 || (S_ISDIR(st.st_mode) && ::rmdir(name.constData()) == 0);
    if (gone)
        m_guardSince = -1;
    return gone;
}

void Team::writeLock()
{
    writeJsonFile(path(kLockFile),
                  QJsonObject{{QStringLiteral("user"), m_user},
                              {QStringLiteral("machine"), QHostInfo::localHostName()},
                              {QStringLiteral("beat"), nowText()},
                              {QStringLiteral("session"), m_session},
                              {QStringLiteral("pid"), QCoreApplication::applicationPid()}});
}

bool Team::startEditing(bool force)
{
    if (m_folder.isEmpty() || !can(CanEdit))
        return false;
    QString holder;
    bool reclaimed = false;
    bool guardHeld = false;
    if (!takeLock(force, &holder, &reclaimed, &guardHeld)) {
        // Another editor is taking the lock this moment, or a guard was left:
        // the heartbeat tries again until the guard must have gone.
        if (guardHeld) {
            m_takeForce = force || (m_takeUntil >= 0 && m_takeForce);
            if (m_takeUntil < 0)
                m_takeUntil = clockMs() + (kGuardStaleSeconds + kGuardRetrySeconds) * 1000;
        } else {
            m_takeUntil = -1;
        }
        return false;
    }
    m_takeUntil = -1;
    m_editing = true;
    m_lostTo.clear();
    m_reclaimed = reclaimed;
    if (!holder.isEmpty())
        log(tr("Took over editing from %1").arg(holder));
    emit changed();
    return true;
}

void Team::stopEditing()
{
    if (!m_editing)
        return;
    m_editing = false;
    const QJsonObject lock = readJsonFile(path(kLockFile));
    const QString session = lock.value(QStringLiteral("session")).toString();
    if (lock.value(QStringLiteral("user")).toString().compare(m_user, Qt::CaseInsensitive) == 0
        && (session.isEmpty() || session == m_session))
        QFile::remove(path(kLockFile));
    emit changed();
}

bool Team::confirmLock()
{
    if (!m_editing)
        return false;
    const QJsonObject lock = readJsonFile(path(kLockFile));
    const QString holder = lock.value(QStringLiteral("user")).toString();
    const QString session = lock.value(QStringLiteral("session")).toString();
    const bool lost = !holder.isEmpty()
        && (holder.compare(m_user, Qt::CaseInsensitive) != 0 || (!session.isEmpty() && session != m_session));
    if (!lost)
        return true;
    m_editing = false;
    m_lostTo = holder;
    emit changed();
    return false;
}

QString Team::takeLostNotice()
{
    return std::exchange(m_lostTo, QString());
}

bool Team::takeReclaimedNotice()
{
    return std::exchange(m_reclaimed, false);
}

void Team::log(const QString &what)
{
    if (m_folder.isEmpty() || what.isEmpty())
        return;
    QDir().mkpath(path(QStringLiteral("history")));
    const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("time"), nowText()},
                                                      {QStringLiteral("user"), m_user},
                                                      {QStringLiteral("what"), what}})
                                .toJson(QJsonDocument::Compact)
        + '\n';
    // One write in append mode, so two writers never interleave within a line;
    // never through a link, nor into a file with a second name.
    const QString file = path(QStringLiteral("history/") + teamFileName(m_user) + QStringLiteral(".jsonl"));
    FileRefusal why = FileRefusal::None;
    if (!appendFolderFile(file, line, &why))
        m_reads->files.tell(file, why);
}

void Team::fileChanged(const QString &changedPath)
{
    if (changedPath == m_projectPath)
        lookAtProject();
    scheduleRefresh();
}

void Team::lookAtProject()
{
    if (m_folder.isEmpty())
        return;
    // Read again only when the file itself changed: its change time is the
    // file system's own, which no writer sets, and a rename over it is another inode.
    const FileStamp stamp = folderFileStamp(m_projectPath, MaxProjectDocumentBytes);
    if (stamp.isValid() && stamp == m_reads->project)
        return;
    m_reads->project = stamp;
    const QByteArray now = projectFileKey(m_projectPath);
    if (now.isEmpty() || now == m_basedOn || now == m_toldOf)
        return;
    m_toldOf = now;
    // Not this window's write, so not its user's, even while the lock is its own.
    const QString by = m_editing ? QString() : lockedBy();
    QTimer::singleShot(300, this, [this, by] { emit projectSaved(by); });
}

void Team::scheduleRefresh()
{
    // The first change starts the wait and later ones join it: a member who
    // floods the folder gets one refresh per interval, never an endless wait.
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void Team::refresh()
{
    // A take-over is told at once, not at the next beat.
    if (m_editing)
        confirmLock();
    readTeam();
    watchFolder();
    // A save renamed over the file can end its watch before it is told.
    lookAtProject();
    emit changed();
}

void Team::setClock(SteadyClock clock)
{
    m_clock = std::move(clock);
    m_lastBeat = clockMs();
}

qint64 Team::clockMs() const
{
    if (m_clock)
        return m_clock();
    static const QElapsedTimer since = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return since.elapsed();
}

void Team::pulse()
{
    if (m_folder.isEmpty())
        return;
    const qint64 now = clockMs();
    if (m_takeUntil >= 0 && !m_editing) {
        if (now > m_takeUntil)
            m_takeUntil = -1;
        else
            startEditing(m_takeForce);
    }
    if (now - m_lastBeat < kBeatMs)
        return;
    m_lastBeat = now;
    beat();
}

void Team::beat()
{
    if (m_editing && confirmLock())
        writeLock();
    emit changed();
}

} // namespace editor

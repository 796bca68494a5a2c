// Comments, versions, decisions and the history, read from the team folder
// every time: the other members' editors write into it at any moment.
#include "editor/team/team.h"

#include "common/boundedread.h"
#include "editor/team/teamreads.h"

#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/render/jpegwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <vector>

namespace editor {

namespace {

// How many seconds on a file name may move to find one nobody has taken.
constexpr int kFreeNameTries = 60;

// The stamp's fixed width, eight digits, a hyphen and six, is what isCommentId and isVersionId
// look for, and it makes names with the same prefix sort by time.
QString stampOf(const QDateTime &utc)
{
    return utc.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Milliseconds since the epoch of an ISO 8601 time; the form every member's
// editor writes ("2025-03-14T09:30:15Z") is read without the general parser,
// which large histories would spend most of their reading time in.
qint64 msecsOf(const QString &text)
{
    // The lowest value stands for an unreadable time. It is older than any real one, so such lines
    // end up last in history(), and timeFromMsecs turns it back into an invalid QDateTime.
    constexpr qint64 kInvalid = std::numeric_limits<qint64>::min();
    const auto digits = [&text](int from, int count, int &out) {
        out = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (!c.isDigit())
                return false;
            out = out * 10 + c.digitValue();
        }
        return true;
    };
    int y, mo, d, h, mi, se;
    if (text.size() == 20 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char('T') && text.at(13) == QLatin1Char(':') && text.at(16) == QLatin1Char(':')
        && text.at(19) == QLatin1Char('Z') && digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) && digits(11, 2, h)
        && digits(14, 2, mi) && digits(17, 2, se)) {
        // Text in this form but with an impossible value, such as hour 24, ends as invalid and
        // does not go on to the general parser. One second into the second day of the epoch gives
        // 1 * 86400000 + 1000 = 86401000.
        const QDate date(y, mo, d);
        if (date.isValid() && h < 24 && mi < 60 && se < 60)
            return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400000LL
                + ((h * 60 + mi) * 60 + se) * 1000LL;
        return kInvalid;
    }
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    return parsed.isValid() ? parsed.toMSecsSinceEpoch() : kInvalid;
}

QDateTime timeFromMsecs(qint64 msecs)
{
    return msecs == std::numeric_limits<qint64>::min() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

QDateTime timeOf(const QJsonObject &o)
{
    return timeFromMsecs(msecsOf(o.value(QStringLiteral("time")).toString()));
}

// The names in a folder of the team folder; none where the folder is a link
// to somewhere else.
QStringList filesIn(TeamFolderReads &reads, const QString &folder, const QString &pattern)
{
    if (QFileInfo(folder).isSymLink()) {
        reads.tell(folder, FileRefusal::LinkOut);
        return {};
    }
    // System lets broken links and special files into the list too, so their names reach the
    // callers' reads instead of vanishing unnoticed.
    return QDir(folder).entryList({pattern}, QDir::Files | QDir::System);
}

} // namespace

// Ids become file names and are also read from files, so the form admits no slash or dot that
// could lead to another folder. The six hex digits at the end are the random part addComment adds,
// which tells apart comments made by one user in the same second.
bool Team::isCommentId(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^c-\\d{8}-\\d{6}-[\\p{L}\\p{N}_]{1,40}-[0-9a-f]{6}$"));
    return form.match(id).hasMatch();
}

bool Team::isVersionId(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^v-\\d{8}-\\d{6}-[\\p{L}\\p{N}_]{1,40}$"));
    return form.match(id).hasMatch();
}

// Gives the new comment's id, or an empty string when there is no team folder, no right to
// comment, nothing but white space in the text, or the file could not be created.
QString Team::addComment(qint64 frame, int sequence, const QString &text, const QString &parent, const QImage &picture)
{
    const QString trimmed = text.trimmed();
    if (m_folder.isEmpty() || !can(CanComment) || trimmed.isEmpty())
        return QString();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = QStringLiteral("c-") + stampOf(now) + QLatin1Char('-') + teamFileName(m_user) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(6);
    const QList<Version> saved = versions();
    // The frame is stored as a string, since a JSON number held as a double is exact only up to
    // 2^53; comments() expects it so. The version is the newest one's number at this moment, 0
    // before the first.
    const QJsonObject comment{
        {QStringLiteral("id"), id},
        {QStringLiteral("author"), m_user},
        {QStringLiteral("parent"), parent},
        {QStringLiteral("frame"), QString::number(frame)},
        {QStringLiteral("sequence"), sequence},
        {QStringLiteral("text"), trimmed},
        {QStringLiteral("time"), now.toString(Qt::ISODate)},
        {QStringLiteral("version"), saved.isEmpty() ? 0 : saved.last().number},
    };
    if (!createFolderFile(path(QStringLiteral("comments/") + id + QStringLiteral(".json")),
                          QJsonDocument(comment).toJson(QJsonDocument::Indented)))
        return QString();
    // The still comes after the comment and is optional: if it cannot be encoded or written, the
    // comment stands without it and the id is still returned.
    if (!picture.isNull()) {
        QBuffer still;
        if (still.open(QIODevice::WriteOnly) && writeJpeg(picture, kJpegQuality, &still, nullptr))
            replaceFolderFile(path(QStringLiteral("comments/") + id + QStringLiteral(".jpg")), still.data());
    }
    emit changed();
    return id;
}

// Gathers comments and resolution markers from one listing, then joins them. Deleted comments, and
// files whose inner id does not match their name, are left out; the list is ordered by frame, then
// by time.
QList<Team::Comment> Team::comments() const
{
    if (m_folder.isEmpty())
        return {};
    const QString folder = path(QStringLiteral("comments"));
    // The latest word on whether a comment is resolved, kept under the comment's id. Members write
    // markers of their own, so several may exist for one comment.
    struct Marker
    {
        QDateTime time;
        bool resolved = false;
        QString by;
    };
    QHash<QString, Marker> markers;
    QList<Comment> list;
    TeamFolderReads::Listing listing(kMaxListingBytes);
    const auto parse = [](const QString &name, const QByteArray &bytes) {
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        Reads::CommentFile f;
        // Markers begin with the comment's id and so match the same "c-*.json" pattern; the name
        // is what tells the two kinds apart.
        if (name.contains(QLatin1String(".resolved-"))) {
            f.marker = true;
            f.markerFor = o.value(QStringLiteral("comment")).toString();
            f.time = timeOf(o);
            f.resolved = o.value(QStringLiteral("resolved")).toBool();
            f.by = o.value(QStringLiteral("by")).toString();
            return f;
        }
        const QString id = o.value(QStringLiteral("id")).toString();
        // The id names the picture and the markers: only the file's own id in its form.
        f.valid = !o.value(QStringLiteral("deleted")).toBool() && isCommentId(id) && id + QStringLiteral(".json") == name;
        // A copy left beside the original under another name still carries the old id, so it fails
        // this test and the comment is not listed twice.
        if (!f.valid)
            return f;
        Comment &c = f.comment;
        c.id = id;
        c.author = o.value(QStringLiteral("author")).toString();
        c.parent = o.value(QStringLiteral("parent")).toString();
        c.frame = o.value(QStringLiteral("frame")).toString().toLongLong();
        c.sequence = o.value(QStringLiteral("sequence")).toInt();
        c.text = o.value(QStringLiteral("text")).toString();
        c.time = timeOf(o);
        c.version = o.value(QStringLiteral("version")).toInt();
        return f;
    };
    for (const QString &name : filesIn(m_reads->files, folder, QStringLiteral("c-*.json"))) {
        Reads::CommentFile f;
        if (!m_reads->files.take(m_reads->comments, folder + QLatin1Char('/') + name, kMaxJsonBytes, listing,
                                 [&name, &parse](const QByteArray &bytes) { return parse(name, bytes); }, &f))
            continue;
        if (f.marker) {
            // The newest marker wins: resolved by one member at 10:00 and reopened by another at
            // 10:05 leaves the comment open. On equal times the one listed first stays.
            const auto it = markers.constFind(f.markerFor);
            if (it == markers.cend() || f.time > it->time)
                markers.insert(f.markerFor, {f.time, f.resolved, f.by});
        } else if (f.valid) {
            list.append(f.comment);
        }
    }
    TeamFolderReads::prune(m_reads->comments, listing);
    // Joined after the loop, as a marker may be listed before its comment; one whose comment is
    // gone changes nothing.
    for (Comment &c : list) {
        const auto it = markers.constFind(c.id);
        if (it != markers.cend()) {
            c.resolved = it->resolved;
            c.resolvedBy = it->by;
        }
    }
    std::sort(list.begin(), list.end(), [](const Comment &a, const Comment &b) {
        return a.frame != b.frame ? a.frame < b.frame : a.time < b.time;
    });
    return list;
}

QImage Team::commentPicture(const QString &id) const
{
    if (m_folder.isEmpty() || !isCommentId(id))
        return {};
    QByteArray bytes;
    if (!m_reads->files.read(path(QStringLiteral("comments/") + id + QStringLiteral(".jpg")), kMaxPictureBytes, &bytes))
        return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The limit is in megabytes of decoded picture: a small file that claims huge dimensions gives
    // a null image instead of taking that memory.
    reader.setAllocationLimit(256);
    return reader.read();
}

bool Team::resolveComment(const QString &id, bool resolved)
{
    if (m_folder.isEmpty() || !can(CanComment) || !isCommentId(id))
        return false;
    // Reopening writes a marker too, with resolved false and a newer time; removing the file
    // instead would let another member's older marker count again.
    const bool written =
        writeJsonFile(path(QStringLiteral("comments/") + id + QStringLiteral(".resolved-") + teamFileName(m_user)
                           + QStringLiteral(".json")),
                      QJsonObject{{QStringLiteral("comment"), id},
                                  {QStringLiteral("resolved"), resolved},
                                  {QStringLiteral("by"), m_user},
                                  {QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    emit changed();
    return written;
}

bool Team::deleteComment(const QString &id)
{
    if (m_folder.isEmpty() || !isCommentId(id))
        return false;
    const QString file = path(QStringLiteral("comments/") + id + QStringLiteral(".json"));
    QJsonObject o = readJsonFile(file);
    if (o.isEmpty())
        return false;
    // Authors may delete their own comments, the name compared without case; deleting somebody
    // else's needs the right to manage the team.
    if (o.value(QStringLiteral("author")).toString().compare(m_user, Qt::CaseInsensitive) != 0 && !can(CanManageTeam))
        return false;
    // The file stays and is only flagged, its other fields kept as read; comments() skips it by
    // the flag.
    o.insert(QStringLiteral("deleted"), true);
    const bool written = writeJsonFile(file, o);
    // commentPicture() goes by the id alone and does not see the flag, so the still has to go
    // itself.
    QFile::remove(path(QStringLiteral("comments/") + id + QStringLiteral(".jpg")));
    emit changed();
    return written;
}

// Writes the project's copy first and its note file second. versions() starts from the note files
// and asks for the copy beside them, so a version whose saving stopped half way is not listed.
QString Team::saveVersion(const Project &project, const QString &note)
{
    if (m_folder.isEmpty() || !can(CanSaveVersions))
        return QString();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Two editors under one name may save in the same second: the later takes
    // the next free second's name, and neither version is written over.
    QString id;
    const QByteArray document = project.writeDocument();
    QDir().mkpath(path(QStringLiteral("versions")));
    // A name that cannot be created moves the stamp one second on: with 093015 taken, 093016 is
    // tried, up to 59 seconds ahead. The time in the note file stays the real one.
    for (int later = 0; id.isEmpty() && later < kFreeNameTries; ++later) {
        const QString name = QStringLiteral("v-") + stampOf(now.addSecs(later)) + QLatin1Char('-') + teamFileName(m_user);
        if (createFolderFile(path(QStringLiteral("versions/") + name + QStringLiteral(".jorvedit")), document))
            id = name;
    }
    if (id.isEmpty())
        return QString();
    if (!createFolderFile(path(QStringLiteral("versions/") + id + QStringLiteral(".json")),
                          QJsonDocument(QJsonObject{{QStringLiteral("author"), m_user},
                                                    {QStringLiteral("time"), now.toString(Qt::ISODate)},
                                                    {QStringLiteral("note"), note}})
                              .toJson(QJsonDocument::Indented)))
        return QString();
    log(note.isEmpty() ? tr("Saved a version") : tr("Saved a version: %1").arg(note));
    emit changed();
    return id;
}

QList<Team::Version> Team::versions() const
{
    if (m_folder.isEmpty())
        return {};
    const QString folder = path(QStringLiteral("versions"));
    QList<Version> list;
    TeamFolderReads::Listing listing(kMaxListingBytes);
    // The copies are only looked at here, not read: no total between them.
    TeamFolderReads::Listing copies(std::numeric_limits<qint64>::max());
    for (const QString &name : filesIn(m_reads->files, folder, QStringLiteral("v-*.json"))) {
        const QString id = name.chopped(5);
        // A copy that is not a plain file of the folder is as good as missing.
        FileStamp copy;
        if (!isVersionId(id)
            || !m_reads->files.look(folder + QLatin1Char('/') + id + QStringLiteral(".jorvedit"),
                                    MaxProjectDocumentBytes, copies, &copy))
            continue;
        Version v;
        const auto parse = [&id](const QByteArray &bytes) {
            const QJsonObject o = QJsonDocument::fromJson(bytes).object();
            Version read;
            read.id = id;
            read.author = o.value(QStringLiteral("author")).toString();
            read.time = timeOf(o);
            read.note = o.value(QStringLiteral("note")).toString();
            return read;
        };
        if (m_reads->files.take(m_reads->versions, folder + QLatin1Char('/') + name, kMaxJsonBytes, listing, parse, &v))
            list.append(v);
    }
    TeamFolderReads::prune(m_reads->versions, listing);
    // The id settles equal times, so readers of the same folder agree on the order. Numbers are
    // places in this order, from 1, and are not stored; a version gone from the folder shifts the
    // later ones.
    std::sort(list.begin(), list.end(),
              [](const Version &a, const Version &b) { return a.time != b.time ? a.time < b.time : a.id < b.id; });
    QHash<QString, int> index;
    for (int i = 0; i < list.size(); ++i) {
        list[i].number = i + 1;
        index.insert(list[i].id, i);
    }
    const QString decisions = path(QStringLiteral("decisions"));
    TeamFolderReads::Listing decided(kMaxListingBytes);
    const auto parse = [](const QByteArray &bytes) {
        const QJsonObject o = QJsonDocument::fromJson(bytes).object();
        return Reads::Decision{o.value(QStringLiteral("version")).toString(), o.value(QStringLiteral("status")).toString(),
                               o.value(QStringLiteral("note")).toString(), o.value(QStringLiteral("by")).toString(),
                               timeOf(o)};
    };
    for (const QString &name : filesIn(m_reads->files, decisions, QStringLiteral("*.json"))) {
        Reads::Decision d;
        if (!m_reads->files.take(m_reads->decisions, decisions + QLatin1Char('/') + name, kMaxJsonBytes, decided,
                                 parse, &d))
            continue;
        const auto it = index.constFind(d.version);
        if (it == index.cend())
            continue;
        Version &v = list[*it];
        // The latest decision by its recorded time wins, whatever order the files come in; a
        // version with none yet takes the first.
        if (!v.decidedAt.isValid() || d.time > v.decidedAt) {
            v.status = d.status;
            v.decidedBy = d.by;
            v.decisionNote = d.note;
            v.decidedAt = d.time;
        }
    }
    TeamFolderReads::prune(m_reads->decisions, decided);
    return list;
}

bool Team::readVersion(const QString &id, Project &project, QString &error, QStringList *keptOut) const
{
    QByteArray bytes;
    if (m_folder.isEmpty() || !isVersionId(id)
        || !m_reads->files.read(path(QStringLiteral("versions/") + id + QStringLiteral(".jorvedit")),
                                MaxProjectDocumentBytes, &bytes)) {
        error = tr("The version could not be read.");
        return false;
    }
    if (!readProjectDocument(bytes, project, error))
        return false;
    // The paths in a saved version may come from another member's computer, so they are confined
    // to the media folder before the caller gets the project.
    const QStringList out = keepToMediaRoot(project);
    if (keptOut)
        *keptOut = out;
    return true;
}

QString Team::mediaFolder() const
{
    return mediaFolderOf(m_projectPath, m_mediaRoot);
}

QString Team::mediaFolderOf(const QString &projectPath, const QString &mediaRoot)
{
    // A relative media root counts from the project file's folder, not from the working directory:
    // "../media" for /w/film/cut.jorvedit gives /w/media. An empty root means the project's
    // folder, and an absolute one keeps its place.
    const QString projectFolder = QFileInfo(projectPath).absolutePath();
    if (mediaRoot.isEmpty())
        return projectFolder;
    return QDir::cleanPath(QDir(projectFolder).absoluteFilePath(QDir::fromNativeSeparators(mediaRoot)));
}

namespace {

// The file at path when it is a plain file inside root (whose links are
// followed): looked at, never opened, so a FIFO or a device costs nothing.
QString insideRoot(const QString &root, const QString &path)
{
    // canonicalFilePath() is empty for what does not exist, so a missing file fails here just as
    // an outside one does. A root of "/" is refused, since it would take in the whole disk.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonical.isEmpty() || canonicalRoot == QLatin1String("/"))
        return {};
    // The slash matters: without it /w/media2/a.mov would count as inside /w/media.
    if (!canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return {};
    // The canonical path holds no link: this is the file itself.
    return QFileInfo(canonical).isFile() ? path : QString();
}

// Whether the folder path lies in leads out of root through a link.
bool folderLeadsOut(const QString &root, const QString &path)
{
    // Asks about the folder, since the file itself need not exist yet. A folder that does not
    // exist either has no canonical path and counts as not leading out.
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    return !folder.isEmpty() && folder != canonicalRoot && !folder.startsWith(canonicalRoot + QLatin1Char('/'));
}

} // namespace

QStringList Team::keepToMediaRoot(Project &project, const Project *known) const
{
    if (m_folder.isEmpty())
        return {};
    return keepWithin(mediaFolder(), project, known);
}

QString Team::keepOpenedMedia(const QString &projectPath, Project &project)
{
    // Not under team work: the project is the user's alone.
    const QString team = teamFolder(projectPath) + QStringLiteral("/team.json");
    if (projectPath.isEmpty() || !QFileInfo::exists(team))
        return {};
    const QString root =
        mediaFolderOf(QFileInfo(projectPath).absoluteFilePath(), readJsonFile(team).value(QStringLiteral("mediaRoot")).toString());
    return keptOutNotice(keepWithin(root, project, nullptr), root);
}

QStringList Team::keepWithin(const QString &root, Project &project, const Project *known)
{
    // Rewrites the paths in place and returns the names of the files not found within root. held
    // has the paths that known already uses; they are compared as plain strings and left as they
    // are.
    QStringList out;
    QSet<QString> held;
    if (known) {
        for (const Media &m : known->media)
            held.insert(m.path);
    }
    for (Media &m : project.media) {
        if (!m.generator.isEmpty() || m.path.isEmpty() || held.contains(m.path))
            continue;
        // Another computer's separators; its drives and shares are elsewhere, its relative paths in the root.
        const QString named = QString(m.path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
        const bool elsewhere = named.startsWith(QLatin1String("//")) || drive.match(named).hasMatch();
        // Cleaning folds ".." away before the tests: "../a.mov" under /w/media becomes /w/a.mov,
        // which no longer lies in the root and is then looked for by name as /w/media/a.mov.
        const QString resolved = elsewhere ? named : QDir::cleanPath(QDir(root).absoluteFilePath(named));
        const QString inRoot = QDir::cleanPath(root + QLatin1Char('/') + QFileInfo(named).fileName());
        // The order decides: a file where the path says, then a path inside the root with nothing
        // there yet, then a file of that name directly in the root. With the root /w/media,
        // /x/clips/a.mov becomes /w/media/a.mov if that is a plain file there; if not, the name is
        // also returned as kept out.
        if (!insideRoot(root, resolved).isEmpty()) {
            m.path = resolved;
        } else if (resolved.startsWith(root + QLatin1Char('/')) && !QFileInfo(resolved).exists()
                   && !QFileInfo(resolved).isSymLink() && !folderLeadsOut(root, resolved)) {
            // Inside and not there yet: missing, as any file on its way.
            m.path = resolved;
        } else if (!insideRoot(root, inRoot).isEmpty()) {
            // Found by its name in the root: the team's copy of it.
            m.path = inRoot;
        } else {
            out.append(QFileInfo(named).fileName());
            // Missing in the root under its name, never the file outside; where
            // the name is taken by what is no plain file, under a name that says so.
            const bool taken = QFileInfo(inRoot).exists() || QFileInfo(inRoot).isSymLink();
            m.path = taken ? inRoot + tr(" (not a plain file)") : inRoot;
        }
        // The proxy gets no second search by name: unless it is an existing plain file inside the
        // root, it is cleared and the media stays without one.
        if (!m.proxy.isEmpty() && insideRoot(root, QDir(root).absoluteFilePath(m.proxy)).isEmpty())
            m.proxy.clear();
    }
    return out;
}

QString Team::keptOutNotice(const QStringList &names) const
{
    return keptOutNotice(names, mediaFolder());
}

QString Team::keptOutNotice(const QStringList &names, const QString &root)
{
    if (names.isEmpty())
        return {};
    // tr fills %n with the count and picks the plural form by it. Both texts go in with one arg
    // call, so a "%2" in a file name stays as it is.
    return tr("%n media file(s) lie outside the shared media folder and were not opened: %1. They are listed as "
              "missing; put them into %2 to relink them.",
              nullptr, int(names.size()))
        .arg(names.join(QStringLiteral(", ")), QDir::toNativeSeparators(root));
}

bool Team::decide(const QString &versionId, const QString &status, const QString &note)
{
    if (m_folder.isEmpty() || !can(CanApprove) || !isVersionId(versionId))
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray decision = QJsonDocument(QJsonObject{{QStringLiteral("version"), versionId},
                                                          {QStringLiteral("status"), status},
                                                          {QStringLiteral("note"), note},
                                                          {QStringLiteral("by"), m_user},
                                                          {QStringLiteral("time"), now.toString(Qt::ISODate)}})
                                    .toJson(QJsonDocument::Indented);
    // Each decision is a file of its own: one made in the same second under one name is never replaced.
    bool written = false;
    // As in saveVersion, the stamp in the name moves on while creating fails; the time inside
    // stays, and that is what versions() compares.
    for (int later = 0; !written && later < kFreeNameTries; ++later)
        written = createFolderFile(path(QStringLiteral("decisions/") + versionId + QLatin1Char('-') + teamFileName(m_user)
                                        + QLatin1Char('-') + stampOf(now.addSecs(later)) + QStringLiteral(".json")),
                                   decision);
    int number = 0;
    for (const Version &v : versions()) {
        if (v.id == versionId)
            number = v.number;
    }
    log((status == QLatin1String("approved") ? tr("Approved version %1") : tr("Asked for changes to version %1"))
            .arg(number));
    emit changed();
    return written;
}

QString Team::approvalStatus() const
{
    const QList<Version> list = versions();
    // From the newest back, the first version with one of the two statuses decides, and newer ones
    // without are passed over: with version 3 approved and 4 undecided, the text names 3.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (it->status == QLatin1String("approved"))
            return tr("Version %1 approved by %2 on %3")
                .arg(QString::number(it->number), it->decidedBy,
                     QLocale().toString(it->decidedAt.toLocalTime(), QLocale::ShortFormat));
        if (it->status == QLatin1String("changes"))
            return tr("Changes asked for in version %1 by %2").arg(QString::number(it->number), it->decidedBy);
    }
    if (list.isEmpty())
        return tr("No versions yet");
    return tr("Version %1 waits for approval").arg(list.last().number);
}

QList<Team::HistoryEntry> Team::history(int limit) const
{
    if (m_folder.isEmpty() || limit <= 0)
        return {};
    const QString folder = path(QStringLiteral("history"));
    using Line = Reads::Line;
    // With this order the front of a heap is the oldest line, the one to drop when there are too
    // many.
    const auto newer = [](const Line &a, const Line &b) { return a.msecs > b.msecs; };
    // Only a file's newest lines are kept, as many as asked for: a large file
    // costs its reading, not its size over again.
    const auto parse = [limit, &newer](const QByteArray &bytes) {
        Reads::HistoryFile f;
        // Kept with the lines so that a later call can tell whether they are enough for it.
        f.limit = limit;
        qsizetype from = 0;
        while (from < bytes.size()) {
            qsizetype end = bytes.indexOf('\n', from);
            if (end < 0)
                end = bytes.size();
            const QByteArray line = QByteArray::fromRawData(bytes.constData() + from, end - from);
            from = end + 1;
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            // A line that is no JSON object, such as one cut off half way, is skipped and the rest
            // still read.
            if (o.isEmpty())
                continue;
            f.lines.push_back({msecsOf(o.value(QStringLiteral("time")).toString()),
                               o.value(QStringLiteral("user")).toString(), o.value(QStringLiteral("what")).toString()});
            std::push_heap(f.lines.begin(), f.lines.end(), newer);
            // With limit 2 and times 5, 9 and 7, the third push makes three lines and 5 leaves; a
            // file holds limit + 1 parsed lines at most.
            if (qsizetype(f.lines.size()) > limit) {
                std::pop_heap(f.lines.begin(), f.lines.end(), newer);
                f.lines.pop_back();
            }
        }
        return f;
    };
    std::vector<Line> lines;
    TeamFolderReads::Listing listing(kMaxListingBytes);
    for (const QString &name : filesIn(m_reads->files, folder, QStringLiteral("*.jsonl"))) {
        const QString file = folder + QLatin1Char('/') + name;
        const auto cached = m_reads->history.constFind(file);
        // Fewer lines were kept for an earlier call than this one wants, so the entry is dropped
        // for the file to be parsed anew. More lines than wanted do no harm: the cut comes below.
        if (cached != m_reads->history.cend() && cached->value.limit < limit)
            m_reads->history.remove(file);
        Reads::HistoryFile f;
        if (m_reads->files.take(m_reads->history, file, kMaxHistoryBytes, listing, parse, &f))
            lines.insert(lines.end(), f.lines.begin(), f.lines.end());
    }
    TeamFolderReads::prune(m_reads->history, listing);
    // The files' lines arrive in heap order, so they still need sorting, but only as far as the
    // newest limit of them across the files. kept is capped at the size, as partial_sort must not
    // go past the end.
    const auto kept = lines.begin() + std::min<qsizetype>(limit, qsizetype(lines.size()));
    std::partial_sort(lines.begin(), kept, lines.end(), newer);
    QList<HistoryEntry> list;
    list.reserve(kept - lines.begin());
    for (auto it = lines.begin(); it != kept; ++it)
        list.append({timeFromMsecs(it->msecs), std::move(it->user), std::move(it->what)});
    return list;
}

} // namespace editor

// Comments, versions, decisions and the history, read from the team folder
// every time: the other members' editors write into it at any moment.
#include "editor/team/team.h"

#include "editor/model/document.h"
#include "editor/model/project.h"
#include "editor/render/jpegwriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>
#include <limits>
#include <vector>

namespace editor {

namespace {

QString stampOf(const QDateTime &utc)
{
    return utc.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Milliseconds since the epoch of an ISO 8601 time; the form every member's
// editor writes ("2025-03-14T09:30:15Z") is read without the general parser,
// which large histories would spend most of their reading time in.
qint64 msecsOf(const QString &text)
{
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

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::Files);
}

} // namespace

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

QString Team::addComment(qint64 frame, int sequence, const QString &text, const QString &parent, const QImage &picture)
{
    const QString trimmed = text.trimmed();
    if (m_folder.isEmpty() || !can(CanComment) || trimmed.isEmpty())
        return QString();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = QStringLiteral("c-") + stampOf(now) + QLatin1Char('-') + teamFileName(m_user) + QLatin1Char('-')
        + QUuid::createUuid().toString(QUuid::Id128).left(6);
    const QList<Version> saved = versions();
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
    if (!writeJsonFile(path(QStringLiteral("comments/") + id + QStringLiteral(".json")), comment))
        return QString();
    if (!picture.isNull()) {
        QSaveFile still(path(QStringLiteral("comments/") + id + QStringLiteral(".jpg")));
        if (still.open(QIODevice::WriteOnly) && writeJpeg(picture, kJpegQuality, &still, nullptr))
            still.commit();
    }
    emit changed();
    return id;
}

QList<Team::Comment> Team::comments() const
{
    if (m_folder.isEmpty())
        return {};
    const QString folder = path(QStringLiteral("comments"));
    struct Marker
    {
        QDateTime time;
        bool resolved = false;
        QString by;
    };
    QHash<QString, Marker> markers;
    QList<Comment> list;
    for (const QString &name : filesIn(folder, QStringLiteral("c-*.json"))) {
        const QJsonObject o = readJsonFile(folder + QLatin1Char('/') + name);
        if (name.contains(QLatin1String(".resolved-"))) {
            const QString id = o.value(QStringLiteral("comment")).toString();
            const QDateTime time = timeOf(o);
            const auto it = markers.constFind(id);
            if (it == markers.cend() || time > it->time)
                markers.insert(id,
                               {time, o.value(QStringLiteral("resolved")).toBool(),
                                o.value(QStringLiteral("by")).toString()});
            continue;
        }
        const QString id = o.value(QStringLiteral("id")).toString();
        // The id names the picture and the markers: only the file's own id in its form.
        if (o.value(QStringLiteral("deleted")).toBool() || !isCommentId(id) || id + QStringLiteral(".json") != name)
            continue;
        Comment c;
        c.id = id;
        c.author = o.value(QStringLiteral("author")).toString();
        c.parent = o.value(QStringLiteral("parent")).toString();
        c.frame = o.value(QStringLiteral("frame")).toString().toLongLong();
        c.sequence = o.value(QStringLiteral("sequence")).toInt();
        c.text = o.value(QStringLiteral("text")).toString();
        c.time = timeOf(o);
        c.version = o.value(QStringLiteral("version")).toInt();
        list.append(c);
    }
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
    const QString file = path(QStringLiteral("comments/") + id + QStringLiteral(".jpg"));
    if (QFileInfo(file).size() > kMaxPictureBytes)
        return {};
    QImageReader reader(file);
    reader.setAllocationLimit(256);
    return reader.read();
}

bool Team::resolveComment(const QString &id, bool resolved)
{
    if (m_folder.isEmpty() || !can(CanComment) || !isCommentId(id))
        return false;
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
    if (o.value(QStringLiteral("author")).toString().compare(m_user, Qt::CaseInsensitive) != 0 && !can(CanManageTeam))
        return false;
    o.insert(QStringLiteral("deleted"), true);
    const bool written = writeJsonFile(file, o);
    QFile::remove(path(QStringLiteral("comments/") + id + QStringLiteral(".jpg")));
    emit changed();
    return written;
}

QString Team::saveVersion(const Project &project, const QString &note)
{
    if (m_folder.isEmpty() || !can(CanSaveVersions))
        return QString();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString id = QStringLiteral("v-") + stampOf(now) + QLatin1Char('-') + teamFileName(m_user);
    QDir().mkpath(path(QStringLiteral("versions")));
    QSaveFile copy(path(QStringLiteral("versions/") + id + QStringLiteral(".jorvedit")));
    if (!copy.open(QIODevice::WriteOnly))
        return QString();
    const QByteArray document = project.writeDocument();
    if (copy.write(document) != document.size() || !copy.commit())
        return QString();
    if (!writeJsonFile(path(QStringLiteral("versions/") + id + QStringLiteral(".json")),
                       QJsonObject{{QStringLiteral("author"), m_user},
                                   {QStringLiteral("time"), now.toString(Qt::ISODate)},
                                   {QStringLiteral("note"), note}}))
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
    for (const QString &name : filesIn(folder, QStringLiteral("v-*.json"))) {
        const QString id = name.chopped(5);
        if (!isVersionId(id) || !QFileInfo::exists(folder + QLatin1Char('/') + id + QStringLiteral(".jorvedit")))
            continue;
        const QJsonObject o = readJsonFile(folder + QLatin1Char('/') + name);
        Version v;
        v.id = id;
        v.author = o.value(QStringLiteral("author")).toString();
        v.time = timeOf(o);
        v.note = o.value(QStringLiteral("note")).toString();
        list.append(v);
    }
    std::sort(list.begin(), list.end(),
              [](const Version &a, const Version &b) { return a.time != b.time ? a.time < b.time : a.id < b.id; });
    QHash<QString, int> index;
    for (int i = 0; i < list.size(); ++i) {
        list[i].number = i + 1;
        index.insert(list[i].id, i);
    }
    const QString decisions = path(QStringLiteral("decisions"));
    for (const QString &name : filesIn(decisions, QStringLiteral("*.json"))) {
        const QJsonObject o = readJsonFile(decisions + QLatin1Char('/') + name);
        const auto it = index.constFind(o.value(QStringLiteral("version")).toString());
        if (it == index.cend())
            continue;
        Version &v = list[*it];
        const QDateTime time = timeOf(o);
        if (!v.decidedAt.isValid() || time > v.decidedAt) {
            v.status = o.value(QStringLiteral("status")).toString();
            v.decidedBy = o.value(QStringLiteral("by")).toString();
            v.decisionNote = o.value(QStringLiteral("note")).toString();
            v.decidedAt = time;
        }
    }
    return list;
}

bool Team::readVersion(const QString &id, Project &project, QString &error) const
{
    QFile file(path(QStringLiteral("versions/") + id + QStringLiteral(".jorvedit")));
    if (m_folder.isEmpty() || !isVersionId(id) || file.size() > MaxProjectDocumentBytes
        || !file.open(QIODevice::ReadOnly)) {
        error = tr("The version could not be read.");
        return false;
    }
    return readProjectDocument(file.readAll(), project, error);
}

bool Team::decide(const QString &versionId, const QString &status, const QString &note)
{
    if (m_folder.isEmpty() || !can(CanApprove) || !isVersionId(versionId))
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool written =
        writeJsonFile(path(QStringLiteral("decisions/") + versionId + QLatin1Char('-') + teamFileName(m_user)
                           + QLatin1Char('-') + stampOf(now) + QStringLiteral(".json")),
                      QJsonObject{{QStringLiteral("version"), versionId},
                                  {QStringLiteral("status"), status},
                                  {QStringLiteral("note"), note},
                                  {QStringLiteral("by"), m_user},
                                  {QStringLiteral("time"), now.toString(Qt::ISODate)}});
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
    struct Line
    {
        qint64 msecs;
        QString user;
        QString what;
    };
    std::vector<Line> lines;
    for (const QString &name : filesIn(folder, QStringLiteral("*.jsonl"))) {
        QFile file(folder + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.read(kMaxHistoryBytes);
        for (const QByteArray &line : bytes.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.isEmpty())
                continue;
            lines.push_back({msecsOf(o.value(QStringLiteral("time")).toString()),
                             o.value(QStringLiteral("user")).toString(), o.value(QStringLiteral("what")).toString()});
        }
    }
    const auto kept = lines.begin() + std::min<qsizetype>(limit, qsizetype(lines.size()));
    std::partial_sort(lines.begin(), kept, lines.end(), [](const Line &a, const Line &b) { return a.msecs > b.msecs; });
    QList<HistoryEntry> list;
    list.reserve(kept - lines.begin());
    for (auto it = lines.begin(); it != kept; ++it)
        list.append({timeFromMsecs(it->msecs), std::move(it->user), std::move(it->what)});
    return list;
}

} // namespace editor

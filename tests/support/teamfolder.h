#pragma once

// Team folders for the editor's tests, written the way members' editors
// write them, so a Team reads them as it reads a shared folder.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString teamFolderOf(const QString &projectPath)
{
    const QFileInfo info(projectPath);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".jorvteam");
}

inline bool writeTeamJson(const QString &path, const QJsonObject &object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson());
    return file.commit();
}

inline QString isoTime(qint64 secondsAgo)
{
    return QDateTime::currentDateTimeUtc().addSecs(-secondsAgo).toString(Qt::ISODate);
}

// "team.json" with members given as name, role text, name, role text, ...
inline QString writeTeam(const QString &projectPath, const QStringList &namesAndRoles,
                         const QJsonObject &permissions = {})
{
    const QString folder = teamFolderOf(projectPath);
    for (const char *sub : {"comments", "versions", "history", "decisions"})
        QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
    QJsonArray members;
    for (int i = 0; i + 1 < namesAndRoles.size(); i += 2)
        members.append(
            QJsonObject{{QStringLiteral("name"), namesAndRoles[i]}, {QStringLiteral("role"), namesAndRoles[i + 1]}});
    QJsonObject team{{QStringLiteral("app"), QStringLiteral("JORV Editor")}, {QStringLiteral("members"), members}};
    if (!permissions.isEmpty())
        team.insert(QStringLiteral("permissions"), permissions);
    writeTeamJson(folder + QStringLiteral("/team.json"), team);
    return folder;
}

// The file's time set back as well, as the folder keeps it for a file
// written then.
inline void writeAged(const QString &path, const QJsonObject &object, qint64 secondsAgo)
{
    writeTeamJson(path, object);
    QFile file(path);
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
}

// Another editor's lock whose last beat was that many seconds ago, by a clock that agrees with this one.
inline void writeLockOf(const QString &folder, const QString &user, qint64 secondsAgo)
{
    writeAged(folder + QStringLiteral("/lock.json"),
              QJsonObject{{QStringLiteral("user"), user},
                          {QStringLiteral("machine"), QStringLiteral("elsewhere")},
                          {QStringLiteral("beat"), isoTime(secondsAgo)}},
              secondsAgo);
}

// A comment file as an author's editor writes it; the id takes the form
// "c-yyyyMMdd-HHmmss-name-xxxxxx".
inline void writeCommentFile(const QString &folder, const QString &id, const QString &author, qint64 frame,
                             int sequence, const QString &text, const QString &parent = {}, qint64 secondsAgo = 60)
{
    writeTeamJson(folder + QStringLiteral("/comments/") + id + QStringLiteral(".json"),
                  QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("author"), author},
                              {QStringLiteral("parent"), parent},
                              {QStringLiteral("frame"), QString::number(frame)},
                              {QStringLiteral("sequence"), sequence},
                              {QStringLiteral("text"), text},
                              {QStringLiteral("time"), isoTime(secondsAgo)},
                              {QStringLiteral("version"), 0}});
}

inline void writeResolution(const QString &folder, const QString &id, const QString &by, bool resolved,
                            qint64 secondsAgo = 30)
{
    writeTeamJson(folder + QStringLiteral("/comments/") + id + QStringLiteral(".resolved-") + by
                      + QStringLiteral(".json"),
                  QJsonObject{{QStringLiteral("comment"), id},
                              {QStringLiteral("resolved"), resolved},
                              {QStringLiteral("by"), by},
                              {QStringLiteral("time"), isoTime(secondsAgo)}});
}

} // namespace testsupport

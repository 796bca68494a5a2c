/*
 * Turns background video names into files on disk and lists those that can be chosen.
 * backgroundVideoNames asks backgroundVideoPath for each built-in name, which copies missing ones
 * into the folder as a side effect, and then adds the folder's other videos.
 */
#include "studio/app/backgrounds.h"

#include "common/boundedread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

const QStringList kVideoSuffixes{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"),
                                 QStringLiteral("webm")};

bool isPlainName(const QString &name)
{
    // The name is joined to the folder, so a separator could lead out of it; the leading dot rules
    // out ".." and hidden files.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
           && !name.contains(QLatin1Char('\\')) && name == QFileInfo(name).fileName();
}

QString displayName(const QString &fileName)
{
    // Only the last suffix goes: blue_sky.v2.mp4 is shown as "blue sky.v2".
    return QFileInfo(fileName).completeBaseName().replace(QLatin1Char('_'), QLatin1Char(' '));
}

} // namespace

QStringList builtinBackgroundNames()
{
    static const QStringList names = QDir(QStringLiteral(":/backgrounds")).entryList(QDir::Files, QDir::Name);
    return names;
}

QString backgroundVideoPath(const StudioContext &context, const QString &name)
{
    const QString folder = context.backgroundsFolder();
    if (folder.isEmpty() || !isPlainName(name))
        return QString();
    const QString path = QDir(folder).filePath(name);
    // A file already there wins, also one the operator put under a built-in name.
    if (QFileInfo(path).isFile())
        return path;
    if (!builtinBackgroundNames().contains(name) || !QDir().mkpath(folder))
        return QString();
    // Renamed once whole, so a copy broken off half way is never taken for the video.
    const QString temp =
        QDir(folder).filePath(QStringLiteral(".%1.part").arg(QUuid::createUuid().toString(QUuid::Id128)));
    if (!QFile::copy(QStringLiteral(":/backgrounds/") + name, temp)) {
        QFile::remove(temp);
        return QString();
    }
    // Resource copies come out read-only; the folder is the operator's.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // QFile::rename refuses an existing target; if another copy got there first, the check below
    // returns that one.
    if (!QFile::rename(temp, path))
        QFile::remove(temp);
    return QFileInfo(path).isFile() ? path : QString();
}

bool isBuiltinBackground(const StudioContext &context, const QString &path)
{
    const QString folder = context.backgroundsFolder();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    // Canonical paths make links and ".." compare equal; a missing folder gives an empty one,
    // which must not match.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !dir.isEmpty() && dir == QFileInfo(folder).canonicalFilePath()
           && builtinBackgroundNames().contains(info.fileName());
}

QList<QPair<QString, QString>> backgroundVideoNames(const StudioContext &context)
{
    QList<QPair<QString, QString>> list;
    const QStringList builtin = builtinBackgroundNames();
    for (const QString &name : builtin) {
        const QString path = backgroundVideoPath(context, name);
        if (!path.isEmpty())
            list.append({displayName(name), path});
    }
    const QString folder = context.backgroundsFolder();
    if (folder.isEmpty())
        return list;
    const QFileInfoList files = folderFiles(folder, {});
    for (const QFileInfo &info : files) {
        if (!builtin.contains(info.fileName()) && kVideoSuffixes.contains(info.suffix().toLower()))
            list.append({displayName(info.fileName()), info.absoluteFilePath()});
    }
    return list;
}

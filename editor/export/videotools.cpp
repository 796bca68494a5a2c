/*
 * Keeps a folder of media files that the user has added, with the files on disk as the only
 * record. add() checks a file and copies it in under a free name, list() reads the folder anew on
 * each call, and path() turns a listed name back into a full path. remove() goes through path(),
 * so both accept the same names. An empty folder path switches everything off: adding fails, the
 * list is empty and no name resolves.
 */
#include "editor/export/videotools.h"

#include "editor/render/mediareader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace editor {

namespace {

// Fixes the translation context, which has to stay the same for existing translations to be found.
QString tr(const char *text)
{
    return QCoreApplication::translate("editor::VideoTools", text);
}

} // namespace

VideoTools::VideoTools(const QString &effectsFolder)
{
    // Takes the parent of the given folder: "/data/effects" leads to "/data/video-tools". A path
    // ending in a slash would count as its own parent, so it should come without one.
    if (!effectsFolder.isEmpty())
        m_folder = QFileInfo(effectsFolder).absoluteDir().absolutePath() + QStringLiteral("/video-tools");
}

bool VideoTools::isVideoToolFile(const QString &path)
{
    static const QStringList suffixes = {QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("m4v"),
                                         QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("avi"),
                                         QStringLiteral("gif"),  QStringLiteral("png"), QStringLiteral("apng"),
                                         QStringLiteral("webp")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QString VideoTools::displayName(const QString &name)
{
    // "logo.v2.mov" gives "logo.v2", and a name without a dot is returned whole.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString VideoTools::add(const QString &source, QString *why) const
{
    // Lets each check below end in one statement: it stores the reason, if the caller wants one,
    // and returns the empty name that marks failure.
    const auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return QString();
    };
    const QFileInfo info(source);
    if (!info.isFile() || !isVideoToolFile(source))
        return fail(tr(
            "Only a video or a picture can become a video tool (.mov, .mp4, .webm, .mkv, .avi, .gif, .png, .webp)."));
    // The suffix only shows what a file claims to be. Opening it shows whether it holds a video or
    // a still picture, before anything is created or copied.
    const MediaInfo media = openMediaFile(source);
    if (!media.ok || !(media.hasVideo || media.still))
        return fail(tr("%1 could not be read as a video.").arg(info.fileName()));
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return fail(tr("The folder for video tools could not be made."));
    QString name = info.fileName();
    const QString base = displayName(name);
    const QString suffix = info.suffix();
    // If "sting.mov" is taken, "sting 2.mov" is tried, then "sting 3.mov", always from the
    // original base, so numbers do not pile up.
    for (int n = 2; QFileInfo::exists(m_folder + QLatin1Char('/') + name); ++n)
        name = QStringLiteral("%1 %2.%3").arg(base).arg(n).arg(suffix);
    // QFile::copy never replaces a file, so a name taken meanwhile fails here.
    if (!QFile::copy(source, m_folder + QLatin1Char('/') + name))
        return fail(tr("%1 could not be copied into the video tools.").arg(info.fileName()));
    return name;
}

QStringList VideoTools::list() const
{
    if (m_folder.isEmpty())
        return {};
    QStringList names;
    // A folder that does not exist yet gives no entries, so the list is simply empty before the
    // first add().
    const QFileInfoList entries = QDir(m_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &f : entries)
        if (isVideoToolFile(f.fileName()))
            names.append(f.fileName());
    return names;
}

QString VideoTools::path(const QString &name) const
{
    // Without separators the joined path stays directly in the folder, and refusing a leading dot
    // rules out ".." as well as hidden files.
    if (m_folder.isEmpty() || name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return {};
    const QString full = m_folder + QLatin1Char('/') + name;
    const QFileInfo info(full);
    // isFile() follows links, so a link needs its own test: its target may lie outside the folder.
    return info.isFile() && !info.isSymLink() ? full : QString();
}

bool VideoTools::remove(const QString &name) const
{
    // A refused or missing name gives an empty path, and the result is false without a delete
    // being tried.
    const QString full = path(name);
    return !full.isEmpty() && QFile::remove(full);
}

} // namespace editor

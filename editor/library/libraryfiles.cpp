/*
 * Turns ids into plain file names, resolves such a name to a path directly inside a folder, and
 * writes bytes to a path. The functions share no state and report refusal by an empty string or
 * false. saveFileAtomically takes its path as given, so a name has to go through pathInside before
 * it gets there.
 */
#include "editor/library/libraryfiles.h"

#include "common/openfailure.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace editor {

namespace {
constexpr int kMaxNameLength = 100;
}

QString safeFileName(const QString &id)
{
    QString out;
    out.reserve(id.size());
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_'
            || u == '-')
            out.append(c);
        else if (u == ':')
            out.append(QLatin1Char('-'));
    }
    // Dots go after the filter, since a dropped character can bring one to the front: "é.x" is
    // ".x" by now and ends as "x".
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out.truncate(kMaxNameLength);
    return out;
}

QString hashedFileName(const QString &id)
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(10));
    // 89 characters, the dash and 10 hash digits make 100 at most. "a:b" and "a-b" share the plain
    // name "a-b", but their hashes differ.
    return safeFileName(id).left(kMaxNameLength - 11) + QLatin1Char('-') + hash;
}

QString pathInside(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    // Empty for a folder that does not exist, so the folder must be made first.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return QString();
    const QString path = QDir(canonicalFolder).filePath(name);
    const QFileInfo info(path);
    // An existing link could lead anywhere.
    if (info.isSymLink())
        return QString();
    // A name not there yet passes, so that a new file can be created.
    if (info.exists() && QFileInfo(info.canonicalFilePath()).absolutePath() != canonicalFolder)
        return QString();
    return path;
}

bool saveFileAtomically(const QString &path, const QByteArray &bytes, QString *why)
{
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (why)
            *why = QCoreApplication::translate("editor::EffectPack", "The file could not be written: %1")
                       .arg(OpenFailure::reason(out, OpenFailure::Way::Write));
        return false;
    }
    // A full disk can leave a committed file short: only what is there counts.
    if (const qint64 kept = QFileInfo(path).size(); kept != bytes.size()) {
        // The commit has replaced any earlier file by now, so nothing remains at the path.
        QFile::remove(path);
        if (why)
            *why = QCoreApplication::translate("editor::EffectPack",
                                               "The file could not be written whole (%1 of %2 bytes): the disk "
                                               "may be full.")
                       .arg(kept)
                       .arg(bytes.size());
        return false;
    }
    return true;
}

} // namespace editor

/*
 * Writes bytes to a new dated file in one step: the folder is made if needed, the data goes to a
 * temporary file, and only commit() gives it its final name.
 */
#include "common/keptaside.h"

#include <QDir>
#include <QSaveFile>

QString asidePath(const QString &folder, const QString &stem, const QString &suffix, const QDateTime &when)
{
    // The time's parts have fixed widths, largest first, so the names of one stem sort by time.
    return QDir(folder).filePath(
        QStringLiteral("%1-%2.%3").arg(stem, when.toString(QStringLiteral("yyyyMMdd-HHmmss")), suffix));
}

QString keepAside(const QString &folder, const QString &stem, const QString &suffix, const QDateTime &when,
                  const QByteArray &bytes, QString *why)
{
    const QString path = asidePath(folder, stem, suffix, when);
    QSaveFile file(path);
    // The folder must exist before open(). If a step fails, the later ones are skipped and the
    // uncommitted file is discarded, so no partial copy appears under the path.
    if (QDir().mkpath(folder) && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
        && file.commit())
        return path;
    if (why)
        *why = file.errorString();
    return QString();
}

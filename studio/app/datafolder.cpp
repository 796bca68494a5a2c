#include "studio/app/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

bool canWriteIn(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".write-test-XXXXXX")));
    return probe.open();
}

} // namespace

bool migrateLegacyDatabase(const QString &folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("studio.db"));
    if (QFileInfo::exists(target))
        return false;
    QString legacy = qEnvironmentVariable("TREMOLA_LEGACY_DIR");
    if (legacy.isEmpty())
        legacy = QCoreApplication::applicationDirPath();
    const QString old = QDir(legacy).filePath(QStringLiteral("studio.db"));
    // A copy, so the old program still finds its studio as it was.
    if (!QFileInfo(old).isFile() || !QFile::copy(old, target))
        return false;
    qInfo("Took over the studio database of %s", qPrintable(QDir::toNativeSeparators(old)));
    return true;
}

QString resolveDataFolder(const QString &option)
{
    QString folder = option;
    if (folder.isEmpty())
        folder = qEnvironmentVariable("TREMOLA_DATA_DIR");
    if (folder.isEmpty()) {
        const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
        if (canWriteIn(beside)) {
            migrateLegacyDatabase(beside);
            folder = beside;
        } else {
            folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        }
    }
    folder = QDir(folder).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

QString editorExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("JorvEditor"));
}

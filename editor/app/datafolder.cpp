#include "editor/app/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace editor {

namespace {

const char kProbeName[] = ".write-test";

QString cleanAbsolute(const QString &path)
{
    QString p = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

QString userDataFolder()
{
    // The application and organisation names are set before this is asked;
    // name them here too so the folder is the same in tests and tools.
    const QString org = QCoreApplication::organizationName();
    const QString app = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Quennic"));
    QCoreApplication::setApplicationName(QStringLiteral("JORV Editor"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(app);
    return folder;
}

} // namespace

bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return false;
    QFile probe(folder + QLatin1Char('/') + QLatin1String(kProbeName));
    // NewOnly creates with O_EXCL: a planted file or link is never opened.
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // A probe left behind by a run that ended before removing it would
        // otherwise move the data folder for good; a link is left alone.
        const QFileInfo left(probe.fileName());
        if (left.isSymLink() || !left.isFile() || !QFile::remove(probe.fileName())
            || !probe.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
    }
    probe.close();
    probe.remove();
    return true;
}

QString resolveDataDirFrom(const QString &given, const QString &programFolder)
{
    if (!given.isEmpty()) {
        const QString folder = cleanAbsolute(given);
        QDir().mkpath(folder);
        return folder;
    }
    const QString beside = cleanAbsolute(programFolder + QStringLiteral("/data"));
    if (!QFileInfo(beside).isSymLink() && QDir().mkpath(beside) && isWritableFolder(beside))
        return beside;
    const QString user = cleanAbsolute(userDataFolder());
    QDir().mkpath(user);
    return user;
}

QString resolveDataDir(const QString &given)
{
    return resolveDataDirFrom(given, QCoreApplication::applicationDirPath());
}

} // namespace editor

#include "common/datafolderresolver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char kProbeName[] = ".write-test";

} // namespace

DataFolderResolver::DataFolderResolver(DataFolderPolicy policy)
    : m_policy(std::move(policy))
{
}

QString DataFolderResolver::cleanAbsolute(const QString &path)
{
    QString p = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

bool DataFolderResolver::isWritableFolder(const QString &folder)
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

QString DataFolderResolver::userFolder() const
{
    // The names may be set only later (or differ in tests and tools), so
    // they are named for the lookup and put back after it.
    const QString org = QCoreApplication::organizationName();
    const QString app = QCoreApplication::applicationName();
    if (!m_policy.organizationName.isEmpty())
        QCoreApplication::setOrganizationName(m_policy.organizationName);
    if (!m_policy.applicationName.isEmpty())
        QCoreApplication::setApplicationName(m_policy.applicationName);
    const QString folder = QStandardPaths::writableLocation(m_policy.userLocation);
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(app);
    return folder;
}

QString DataFolderResolver::resolve(const QString &option, const QString &programFolder) const
{
    QString chosen = option;
    if (chosen.isEmpty() && !m_policy.environmentVariable.isEmpty())
        chosen = qEnvironmentVariable(qPrintable(m_policy.environmentVariable));
    if (chosen.isEmpty()) {
        const QString beside = cleanAbsolute(programFolder + QLatin1Char('/') + m_policy.besideName);
        const bool link = QFileInfo(beside).isSymLink();
        bool usable = (!link || m_policy.besideMayBeLink) && QDir().mkpath(beside);
        // A link the policy accepts is probed where it leads.
        if (usable)
            usable = isWritableFolder(link ? QFileInfo(beside).canonicalFilePath() : beside);
        if (usable) {
            if (m_policy.takeOver)
                m_policy.takeOver(beside);
            chosen = beside;
        } else {
            chosen = userFolder();
        }
    }
    const QString folder = cleanAbsolute(chosen);
    QDir().mkpath(folder);
    return folder;
}

QString DataFolderResolver::resolve(const QString &option) const
{
    return resolve(option, QCoreApplication::applicationDirPath());
}

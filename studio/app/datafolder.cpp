#include "studio/app/datafolder.h"

#include "common/logcategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    qCInfo(lcStudioApp, "Took over the studio database of %s", qPrintable(QDir::toNativeSeparators(old)));
    return true;
}

DataFolderPolicy studioDataFolderPolicy()
{
    DataFolderPolicy policy;
    policy.environmentVariable = QStringLiteral("TREMOLA_DATA_DIR");
    // An operator may point "data" elsewhere with a link.
    policy.besideMayBeLink = true;
    policy.userLocation = QStandardPaths::AppDataLocation;
    policy.takeOver = [](const QString &folder) { migrateLegacyDatabase(folder); };
    return policy;
}

QString resolveDataFolder(const QString &option)
{
    return DataFolderResolver(studioDataFolderPolicy()).resolve(option);
}

LanguagePolicy studioLanguagePolicy()
{
    LanguagePolicy policy;
    // A vision mixer's words: "Cut" is a cut between sources, not the editor's razor.
    policy.program = QStringLiteral("studio");
    policy.figuresInLanguage = true;
    return policy;
}

QString editorExecutable()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("JorvEditor"));
}

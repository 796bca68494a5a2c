/*
 * Fills in the editor's own choices as a policy and leaves finding and probing the folder to the
 * shared DataFolderResolver.
 */
#include "editor/app/datafolder.h"

namespace editor {

DataFolderPolicy dataFolderPolicy()
{
    DataFolderPolicy policy;
    policy.besideMayBeLink = false;
    policy.userLocation = QStandardPaths::AppLocalDataLocation;
    // The same folder in the program, its tests and its tools.
    policy.organizationName = QStringLiteral("Quennic");
    // Both names are part of the folder's path, so changing either would leave settings saved
    // earlier behind in the old folder.
    policy.applicationName = QStringLiteral("JORV Editor");
    return policy;
}

bool isWritableFolder(const QString &folder)
{
    return DataFolderResolver::isWritableFolder(folder);
}

QString resolveDataDirFrom(const QString &given, const QString &programFolder)
{
    return DataFolderResolver(dataFolderPolicy()).resolve(given, programFolder);
}

QString resolveDataDir(const QString &given)
{
    return DataFolderResolver(dataFolderPolicy()).resolve(given);
}

} // namespace editor

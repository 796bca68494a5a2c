/*
 * Gets a test's output folder ready: makes it, compares each entry with the allowed names and only
 * then deletes.
 */
#include "editor/selftest/modefolder.h"

#include "editor/app/batchmodes.h"

#include <QCoreApplication>
#include <QDir>

namespace editor {

bool prepareModeFolder(const QString &folder, const QStringList &ownFiles, int &failures)
{
    QDir dir(folder);
    if (!QDir().mkpath(folder)) {
        checkLine(failures, false,
                  QCoreApplication::translate("ModeFolder", "the folder %1 cannot be made").arg(folder));
        return false;
    }
    // Hidden and system entries are listed too, so they also count as foreign.
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (!ownFiles.contains(entry)) {
            checkLine(failures, false,
                      QCoreApplication::translate("ModeFolder",
                                                  "the folder %1 holds other files (%2); give an empty folder")
                          .arg(QDir::toNativeSeparators(dir.absolutePath()), entry));
            return false;
        }
    }
    // A separate loop after the check: a foreign entry found last still leaves the earlier ones
    // undeleted.
    for (const QString &entry : entries)
        dir.remove(entry);
    return true;
}

} // namespace editor

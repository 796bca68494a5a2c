#pragma once

#include <QString>
#include <QStringList>

namespace editor {

// Makes the folder of a self-test that writes files and removes what an
// earlier run of it left there: only the files named. A folder that holds
// anything else is refused with one "FAIL " line (and counts as a failure):
// the mode never empties a folder it does not own.
bool prepareModeFolder(const QString &folder, const QStringList &ownFiles, int &failures);

} // namespace editor

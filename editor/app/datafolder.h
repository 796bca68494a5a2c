#pragma once

#include "common/datafolderresolver.h"

#include <QString>

namespace editor {

// The editor's data folder, absolute and without a trailing separator:
// the given folder (created, made absolute against the working folder);
// else "data" beside the program when a probe file can be created there
// (never through a link); else "Quennic/JORV Editor" in the user's local
// application data. Never fails.
DataFolderPolicy dataFolderPolicy();
QString resolveDataDir(const QString &given);
// The same with the program's folder given, for tests.
QString resolveDataDirFrom(const QString &given, const QString &programFolder);

// True when a probe file can be created in the folder: made exclusively
// (an existing name or a link there is never opened) and removed again.
bool isWritableFolder(const QString &folder);

} // namespace editor

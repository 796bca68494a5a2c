#pragma once

#include <QString>

namespace editor {

// The "render" batch mode: one frame of a project file saved as a picture.
// Prints "OK render" (0), "FAIL open: ..." (2) or "FAIL render" (3).
int renderMode(const QString &projectPath, const QString &picturePath, const QString &atText);

} // namespace editor

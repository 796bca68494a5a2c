#pragma once

#include <QString>

#include <memory>

namespace editor {

class EditorContext;

// The "render" batch mode: one frame of a project file saved as a picture.
// Prints "OK render" (0), "FAIL open: " and the project reader's message (2)
// or "FAIL render" (3).
int renderMode(const std::shared_ptr<const EditorContext> &context, const QString &projectPath,
               const QString &picturePath, const QString &atText);

} // namespace editor

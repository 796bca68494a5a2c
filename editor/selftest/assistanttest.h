#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace editor {

class EditorContext;

// JORV Assistant on the project against a made-up Messages server on this
// computer: seven scripted requests, one line per check and the summary; 0
// when every check held. The window works on a private copy of the data
// folder's settings, so the user's key, switches and month's total stay as
// they were whatever happens to the run.
int assistantTest(const QString &dataFolder, const QString &projectPath,
                  const std::function<std::shared_ptr<EditorContext>(const QString &folder)> &makeContext);

} // namespace editor

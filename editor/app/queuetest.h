#pragma once

#include <QString>

#include <memory>

namespace editor {

class EditorContext;

// Queues three films of the project, fakes an interrupted run, renders them
// in an event loop and checks recovery, the retry and the files written.
// 0 all checks held, 1 one failed, 2 the project could not be read.
int queueTestMode(const std::shared_ptr<const EditorContext> &context, const QString &folder,
                  const QString &projectPath);

} // namespace editor

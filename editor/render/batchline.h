#pragma once

#include <QString>

namespace editor {

struct Project;

// A batch mode's result line on standard output, UTF-8, flushed at once.
void printBatchLine(const QString &text);

// Reads the project file a batch mode was given. why is empty when the file
// cannot be opened, else the project reader's message.
bool readBatchProject(const QString &path, Project *project, QString *why);

} // namespace editor

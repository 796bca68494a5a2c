#pragma once

#include <QString>
#include <QStringList>

namespace editor {

class EditorContext;

// A whole line on standard output, UTF-8, flushed at once.
void printLine(const QString &text);

// One update check without a window; prints its result line and returns
// the exit code (0 up to date or ready, 3 no feed, 4 not reached, 5 the
// download failed). The installer is never started.
int runUpdateCheck(const QString &dataDirOption);

// Checks keyboard rebinding in the data folder's own editor.ini (and puts
// the file back as it was); returns the failures.
QStringList runKeyTest(const QString &dataFolder);
int keyTestMode(const QString &dataFolder);

// Writes the two advanced-tool sheets into the folder (made with its
// parents); 0, or 1 when the context has no tool-sheet source.
int toolSheetsMode(const EditorContext &context, const QString &folder);

// A mode whose part of the editor this build does not have yet: says so on
// standard error and returns 1.
int notBuiltMode(const QString &mode);

} // namespace editor

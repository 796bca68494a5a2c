#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace editor {

// A whole line on standard output, UTF-8, flushed at once.
void printLine(const QString &text);

// One update check without a window; prints its result line and returns
// the exit code (0 up to date or ready, 3 no feed, 4 not reached, 5 the
// download failed). The installer is never started.
int runUpdateCheck(const QString &dataDirOption);

// Runs a keyboard check that works on the data folder's own editor.ini
// and puts the file back as it was afterwards; returns the failures. An
// unreadable file is left alone and the check does not run.
QStringList runKeyTest(const QString &dataFolder, const std::function<QStringList()> &check);
// The same, printing each failure and the summary; 0 when all held.
int keyTestMode(const QString &dataFolder, const std::function<QStringList()> &check);

// A mode whose part of the editor this build does not have yet: says so on
// standard error and returns 1.
int notBuiltMode(const QString &mode);

} // namespace editor

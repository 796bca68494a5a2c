#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace editor {

class EditorCommandLine;
class EditorContext;

// A whole line on standard output, UTF-8, flushed at once.
void printLine(const QString &text);
// One check line of a self-test: "ok   " or "FAIL " and the label; a
// failed check counts in `failures`.
void checkLine(int &failures, bool ok, const QString &label);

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

// Writes the two advanced-tool sheets into the folder (made with its
// parents); 0, or 1 when the context has no tool-sheet source.
int toolSheetsMode(const EditorContext &context, const QString &folder);
int designSheetsMode(const EditorContext &context, const QString &folder);
int motionSheetsMode(const EditorContext &context, const QString &folder);

// The ready-made export formats, one "id<TAB>container<TAB>name" line each.
int listPresetsMode();

// What the export and send modes were asked for on the command line.
struct ExportRequest
{
    QString projectPath;
    QString output;      // --export
    bool send = false;   // --send
    QString title;       // --send's value
    QString preset;      // --preset
    bool hasPreset = false;
    QString settingsJson; // --settings
    bool hasSettings = false;
    bool surround = false;
    bool surround71 = false;
};
ExportRequest exportRequest(const EditorCommandLine &cl);

// Exports (or sends to the studio) without a window: 0 done, 2 unreadable
// project or unknown preset, 4 the export or the send failed.
int exportMode(const std::shared_ptr<const EditorContext> &context, const ExportRequest &request);

// Edits the media files into a short film, checks that the project reads
// back, saves it beside the output and exports: 0 exported, 2 no file or
// one that cannot be probed, 3 the project did not read back, 4 the export
// failed.
int selfTestMode(const std::shared_ptr<const EditorContext> &context, const QString &output, const QStringList &files);

// Writes the built-in effect packs, sealed, into the folder: 0, or 1 with
// "FAIL" and the reason.
int makePresetsMode(const QString &folder);

} // namespace editor

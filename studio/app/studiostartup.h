#pragma once

#include "studio/app/pendingstudio.h"

#include <QString>

#include <functional>

class Database;
class EditorLink;
class QCommandLineParser;
class QWidget;
class SingleInstance;
class StartupGuard;
class StudioContext;
class UnattendedCommands;
class UnattendedRun;
class Updater;

// What the start-up has made by the time the main window is built. The
// objects live until the event loop ends; the window does not own them.
struct StartupObjects
{
    StudioContext *context = nullptr;   // the services handed to every engine
    const QCommandLineParser *options = nullptr;
    QString dataFolder;
    Database *database = nullptr;
    Updater *updater = nullptr;         // started after the window is shown
    EditorLink *editorLink = nullptr;   // attached to the inbox after the window is shown
    SingleInstance *instance = nullptr; // activationRequested: bring the window forward
    PendingStudio::Outcome swap;        // a swapped-in studio, to report after kSwapReportMs
    UnattendedRun *run = nullptr;       // the command line's switches
    StartupGuard *startupGuard = nullptr; // kinds held back, engines about to start
};

constexpr int kSwapReportMs = 1200;

// What the start-up asks of the studio's main window besides showing it.
class StudioWindow
{
public:
    virtual ~StudioWindow() = default;
    // A passing report in the window's status bar for the given time.
    virtual void showStatus(const QString &text, int ms) = 0;
    // Reopens the extra screens, section places and workspace window; called
    // once, right after the window is first shown.
    virtual void restoreWorkspaceWindows() = 0;
    // The end of a run: stores what closing the window would store and asks nothing.
    virtual void closeWithoutQuestions() = 0;
};

// Builds the studio's main window; the start-up shows it and deletes it
// after the event loop. Without a factory a plain window with the version
// stands in.
using MainWindowFactory = std::function<QWidget *(StartupObjects &)>;

// The studio program's whole start-up and event loop; returns the exit code.
// The commands serve the switches of an unattended run; the start-up's own
// (addStartupCommands) are always there.
int runStudio(int argc, char **argv, const MainWindowFactory &makeWindow = MainWindowFactory(),
              const UnattendedCommands *commands = nullptr);

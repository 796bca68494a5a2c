// The scripted commands of the key panels, the stations' talk list, the
// workspace window, and the statistics and diagnostics windows.
#include "studio/scripted/uitestcommands.h"

#include "studio/ui/control/custompanels.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/statswindow.h"
#include "studio/ui/automation/macrosarea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/workspace/workspacearea.h"
#include "studio/workspace/workspacewindow.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Group = UiTestCommands::Group;

constexpr int kDiagnosticsPictureMs = 600;
// The page of the diagnostics window that "statspic=" brings forward; it must follow if the tabs
// are reordered.
constexpr int kStatisticsTab = 1;
const QSize kWorkspaceSize(1280, 760);

CustomPanels *panels(MainWindow &w)
{
    return w.macros()->customPanels();
}

// Searches the main window's children by type and creates nothing. Null means that no such window
// exists yet, so each caller checks before use.
DiagnosticsWindow *diagnostics(MainWindow &w)
{
    return w.findChild<DiagnosticsWindow *>();
}

// Takes a title, a number and a list of keys, split at '|', and adds a panel from them.
void newPanel(MainWindow &w, const QString &value)
{
    CustomPanels *p = panels(w);
    if (!p)
        return;
    const UiFields f(value, QLatin1Char('|'));
    // The keys are parted by commas and empty ones are dropped: "a,,b" gives two keys, not three.
    p->addPanel(f.text(0), f.number(1), f.text(2).split(QLatin1Char(','), Qt::SkipEmptyParts));
    QWidget *window = p->window();
    // The panels window is shown and raised after the panel is added, so a following picture
    // command finds it visible with the new panel in it.
    window->show();
    window->raise();
}

// The panel's own window of that title when one shows, else the panels window.
void panelPicture(MainWindow &w, const QString &value)
{
    CustomPanels *p = panels(w);
    if (!p)
        return;
    // Only the first bar parts title and path. "Cameras|shot.png" looks for a window titled
    // "Cameras" and writes shot.png; a value without a bar is all path and means the panels
    // window. A title with a bar in it can't be asked for.
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    const QString path = bar < 0 ? value : value.mid(bar + 1);
    QWidget *panelsWindow = p->window();
    QWidget *grabbed = panelsWindow;
    if (bar >= 0) {
        const QString title = value.left(bar);
        // Hidden windows are skipped, and the panels window is left out so that a panel with the
        // same title as that window can still be found. Should several windows match, the last in
        // the list is grabbed.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title && top != panelsWindow)
                grabbed = top;
    }
    saveUiWindowPicture(grabbed, path);
}

void loadWorkspace(MainWindow &w, const QString &value)
{
    WorkspaceWindow *window = w.workspace()->workspaceWindow();
    QFile file(value);
    // The window is tested first, so the file is not even opened without one. A file that can't be
    // read leaves the present workspace untouched.
    if (!window || !file.open(QIODevice::ReadOnly))
        return;
    window->show();
    // A fixed size, set before loading, gives the loaded workspace the same room in each run.
    window->resize(kWorkspaceSize);
    window->loadWorkspace(QJsonDocument::fromJson(file.readAll()).object()); // not JSON: an empty object
}

} // namespace

void addUiTestPanelCommands(UiTestCommands &table)
{
    table.add(Group::Chained2, QStringLiteral("panelnew="), newPanel);
    table.add(Group::Chained2, QStringLiteral("panelrun="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        if (CustomPanels *p = panels(w))
            p->runKey(f.number(0), f.number(1));
    });
    table.add(Group::Chained2, QStringLiteral("panelown="), [](MainWindow &w, const QString &value) {
        if (CustomPanels *p = panels(w))
            p->showOwnWindow(uiNumber(value));
    });
    table.add(Group::Chained2, QStringLiteral("panelpic="), panelPicture);
    // This calls the newPanel() of CustomPanels, which takes no arguments; it is not the function
    // of that name above, which builds a panel from the command's fields.
    table.add(Group::Chained2, QStringLiteral("panelshow"), [](MainWindow &w, const QString &) {
        if (CustomPanels *p = panels(w))
            p->newPanel();
    });
    table.add(Group::Chained2, QStringLiteral("keypic="), [](MainWindow &w, const QString &value) {
        // Photographs the widget around the key, so the picture also shows the key's neighbours.
        // The key was found below the main window and therefore has a parent.
        if (auto *key = w.findChild<QWidget *>(QStringLiteral("statsKey")))
            saveUiWindowPicture(key->parentWidget(), value);
    });
    table.add(Group::Chained2, QStringLiteral("stationspic="), [](MainWindow &w, const QString &value) {
        if (auto *stations = w.findChild<StationsWindow *>()) {
            w.openToolWindow(stations);
            saveUiWindowPicture(stations, value);
        }
    });
    table.add(Group::Chained2, QStringLiteral("stationsay="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        // The middle argument is fixed, so each scripted line is entered as "sound"; a script
        // chooses the first field and the text. The window need not be open.
        if (auto *stations = w.findChild<StationsWindow *>())
            stations->addTalkLine(f.text(0), QStringLiteral("sound"), f.rest(1));
    });
    table.add(Group::Chained2, QStringLiteral("workspace="), loadWorkspace);
    table.add(Group::Chained2, QStringLiteral("wspic="), [](MainWindow &w, const QString &value) {
        saveUiWindowPicture(w.workspace()->workspaceWindow(), value);
    });
    table.add(Group::Chained2, QStringLiteral("statspic="), [](MainWindow &w, const QString &value) {
        if (DiagnosticsWindow *window = diagnostics(w)) {
            // The tab is switched before the window opens, so the picture taken straight
            // afterwards shows the statistics and not the page left from before.
            window->showTab(kStatisticsTab);
            w.openToolWindow(window);
            saveUiWindowPicture(window, value);
        }
    });
    table.add(Group::Chained2, QStringLiteral("statsreport="), [](MainWindow &w, const QString &value) {
        // Looks for the statistics widget itself and not the diagnostics window around it, so the
        // report needs neither a tab change nor an open window.
        if (auto *stats = w.findChild<StatsWindow *>())
            stats->writeCsv(value);
    });
    table.add(Group::Chained2, QStringLiteral("diagpic="), [](MainWindow &w, const QString &value) {
        DiagnosticsWindow *window = diagnostics(w);
        if (!window)
            return;
        const UiFields f(value);
        // Field 0 picks the tab and the remainder is the path. The picture comes 600 ms after the
        // tab change, so the page has time to fill.
        window->showTab(f.number(0));
        showUiWindowPictureAfter(w, window, kDiagnosticsPictureMs, f.rest(1));
    });
    table.add(Group::Chained2, QStringLiteral("diagrun"), [](MainWindow &w, const QString &) {
        if (DiagnosticsWindow *window = diagnostics(w))
            window->runChecks(false);
    });
    table.add(Group::Chained2, QStringLiteral("diagalert="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        if (DiagnosticsWindow *window = diagnostics(w))
            window->addAlert(f.number(0), f.rest(1), QString());
    });
    table.add(Group::Chained2, QStringLiteral("diagreport="), [](MainWindow &w, const QString &value) {
        if (DiagnosticsWindow *window = diagnostics(w))
            window->writeErrorReport(value);
    });
}

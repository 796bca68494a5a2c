// The main window's switches of an unattended run for the extra screens, the
// screen reports and the scene effects preset.
#include "studio/ui/unattendedswitches.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/rundownarea.h"
#include "studio/ui/workspacearea.h"

#include <QPixmap>

namespace {

constexpr int kSetterMs = 500;
constexpr int kGridClickMs = 1800;

MainWindow *mainWindow(UnattendedRun &run)
{
    return qobject_cast<MainWindow *>(run.window());
}

bool setExtraScreensSwitch(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->workspace()->setExtraScreens(run.value(QStringLiteral("set-extra-screens")).trimmed() == QLatin1String("1"));
    return true;
}

bool gridClick(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    const QString value = run.value(QStringLiteral("grid-click"));
    bool isRow = false;
    const int row = value.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&isRow);
    if (!isRow) {
        if (why)
            *why = QStringLiteral("A grid click is written as <row>:p or <row>:v.");
        return false;
    }
    // A row outside Screen 2's grid, or no Screen 2, presses nothing.
    w->workspace()->pressGridTile(row, value.section(QLatin1Char(':'), 1).trimmed() == QLatin1String("p"));
    return true;
}

bool effectsPreset(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->rundownArea()->chooseEffectsPreset(run.value(QStringLiteral("effects-preset")));
    return true;
}

// The layout report, then the first extra screen beside it as "<report>.png".
bool writeLayoutReport(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    const QString path = run.value(QStringLiteral("layout-report"));
    if (!writeUnattendedText(path, w->workspace()->writeLayoutReport(), why))
        return false;
    const QList<QWidget *> screens = w->workspace()->extraScreens();
    if (screens.isEmpty() || !screens.first())
        return true;
    const QString picture = path + QStringLiteral(".png");
    if (screens.first()->grab().save(picture, "PNG"))
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(picture);
    return false;
}

bool writeScreensReport(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    return !w
        || writeUnattendedText(run.value(QStringLiteral("extra-screens-report")), w->workspace()->writeScreensReport(),
                               why);
}

} // namespace

void addScreenCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("set-extra-screens"), .atMs = kSetterMs, .act = setExtraScreensSwitch});
    // Registered after select-scene, so at the same time the preset meets the chosen scene.
    commands.add({.option = QStringLiteral("effects-preset"), .atMs = kSetterMs, .act = effectsPreset});
    commands.add({.option = QStringLiteral("grid-click"), .atMs = kGridClickMs, .act = gridClick});
    // The layout report goes with a screenshot, whose run ends by itself.
    commands.add({.option = QStringLiteral("layout-report"), .endStep = C::EndStep::Reports,
                  .atEnd = writeLayoutReport});
    commands.add({.option = QStringLiteral("extra-screens-report"), .endsRun = true, .endStep = C::EndStep::Reports,
                  .atEnd = writeScreensReport});
}

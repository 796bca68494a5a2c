// The sources window pictures, and the switches of an unattended run that
// use them and the transition picker.
#include "studio/ui/automation/unattendedswitches.h"
#include "studio/ui/shell/mainwindow.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/ui/scenes/sceneeditsarea.h"
#include "studio/ui/scenes/transitionsarea.h"

#include <QFileInfo>

namespace {

constexpr int kPickMs = 500;

MainWindow *mainWindow(UnattendedRun &run)
{
    return qobject_cast<MainWindow *>(run.window());
}

// "style:ms"; a missing length counts as 0, which the picker turns into its default.
bool pickTransitionSwitch(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    const QString value = run.value(QStringLiteral("pick-transition"));
    bool isStyle = false;
    const int style = value.section(QLatin1Char(':'), 0, 0).trimmed().toInt(&isStyle);
    if (!isStyle) {
        if (why)
            *why = QStringLiteral("A transition is written as <style>:<milliseconds>.");
        return false;
    }
    w->transitions()->pickTransition(style, value.section(QLatin1Char(':'), 1).trimmed().toInt());
    return true;
}

} // namespace

QString sourcesPagePicture(const QString &path, int page)
{
    const QFileInfo info(path);
    const QString base = info.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0
        ? info.path() + QLatin1Char('/') + info.completeBaseName()
        : path;
    return QStringLiteral("%1.page%2.png").arg(base).arg(page);
}

namespace {

// The General page to the path itself, then every page the window can show
// beside it as "<base>.page<n>.png".
bool writeSourcesPictures(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    const QString path = run.value(QStringLiteral("sources-screenshot"));
    QList<QPair<int, QString>> pictures{{SourcesWindow::General, path}};
    for (int page = 0; page < SourcesWindow::PageCount; ++page)
        if (page != SourcesWindow::Layers)
            pictures.append({page, sourcesPagePicture(path, page)});
    for (const auto &[page, file] : std::as_const(pictures)) {
        if (!w->sceneEdits()->grabSourcesPage(page).save(file, "PNG")) {
            if (why)
                *why = QStringLiteral("Could not write %1").arg(file);
            return false;
        }
    }
    return true;
}

} // namespace

void addSourcesCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("pick-transition"), .atMs = kPickMs, .act = pickTransitionSwitch});
    commands.add({.option = QStringLiteral("sources-screenshot"),
                  .endsRun = true,
                  .endStep = C::EndStep::Pictures,
                  .atEnd = writeSourcesPictures});
}

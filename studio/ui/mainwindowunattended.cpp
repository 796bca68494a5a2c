// What the main window does for the switches of an unattended run.
#include "studio/ui/unattendedswitches.h"

#include "studio/app/unattendedrun.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/transitionsarea.h"
#include "studio/ui/onairarea.h"
#include "studio/ui/programscreen.h"
#include "studio/ui/workspacearea.h"

#include <cstdio>

namespace {

constexpr int kSetterMs = 500;
constexpr int kDropMs = 800;
constexpr int kDividersMs = 1000;
constexpr int kMonitorDragMs = 1500;
constexpr int kTakeAfterMs = 3000;

MainWindow *mainWindow(UnattendedRun &run)
{
    return qobject_cast<MainWindow *>(run.window());
}

bool listScreens(UnattendedRun &, QString *)
{
    for (const ScreenChoice &choice : screenChoices())
        std::printf("%s\n", choice.text.toLocal8Bit().constData());
    std::fflush(stdout);
    return true;
}

QStringList words(const QString &text)
{
    QStringList out;
    for (const QString &w : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty())
            out.append(w.trimmed());
    return out;
}

bool startTestStream(UnattendedRun &run, QString *)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    w->onAir()->configureTestBroadcast(words(run.value(QStringLiteral("test-stream"))),
                                       run.intValue(QStringLiteral("height"), 720),
                                       run.intValue(QStringLiteral("fps"), 30),
                                       run.intValue(QStringLiteral("kbps"), 2500));
    run.after(run.intValue(QStringLiteral("live-after"), 1) * 1000, [w] { w->onAir()->goLive(); });
    return true;
}

QStringList streamReport(UnattendedRun &run)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return {};
    return {QStringLiteral("air=%1").arg(int(w->onAir()->airState())),
            QStringLiteral("live=%1").arg(w->onAir()->liveTimerText()), w->soundDesk()->headphonesReportLine().chopped(1)};
}

bool endTestStream(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->onAir()->markStopping();
    return true;
}

bool airSettled(UnattendedRun &run)
{
    MainWindow *w = mainWindow(run);
    return !w || w->onAir()->airState() == StreamEncoder::Idle || w->onAir()->airState() == StreamEncoder::Failed;
}

bool startTestRecording(UnattendedRun &run, QString *)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    w->recordings()->configureTestRecording(words(run.value(QStringLiteral("test-record"))),
                                            run.value(QStringLiteral("record-dir")),
                                            run.value(QStringLiteral("record-format")),
                                            run.intValue(QStringLiteral("record-height"), 0),
                                            run.intValue(QStringLiteral("record-kbps"), 15000));
    run.after(run.intValue(QStringLiteral("record-after"), 1) * 1000, [w] {
        QString why;
        if (!w->recordings()->startRecording(&why))
            std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    });
    return true;
}

bool endTestRecording(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->recordings()->stopRecording();
    return true;
}

QStringList recordReport(UnattendedRun &run)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return {};
    const QStringList files = w->recordings()->recordingFiles();
    QStringList lines{QStringLiteral("files=%1").arg(files.size())};
    for (const QString &f : files)
        lines.append(QStringLiteral("file=%1").arg(f));
    return lines;
}

bool selectScene(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    const QString name = run.value(QStringLiteral("select-scene"));
    const QList<Scene> scenes = w->sceneState()->scenes();
    for (int row = 0; row < scenes.size(); ++row)
        if (scenes[row].name == name) {
            w->sceneState()->selectRow(row);
            return true;
        }
    bool isRow = false;
    const int row = name.toInt(&isRow);
    if (isRow && row >= 0 && row < scenes.size()) {
        w->sceneState()->selectRow(row);
        return true;
    }
    if (why)
        *why = QStringLiteral("No scene is named %1.").arg(name);
    return false;
}

bool takeAfter(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w || w->takeByWord(run.value(QStringLiteral("take-after")), run.intValue(QStringLiteral("transition-ms"), 1000)))
        return true;
    if (why)
        *why = QStringLiteral("No take with %1.").arg(run.value(QStringLiteral("take-after")));
    return false;
}

bool saveYoutubeKey(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->onAir()->saveStreamKey(run.value(QStringLiteral("save-youtube-key")));
    return true;
}

bool testHeadphones(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    return !w || w->soundDesk()->setHeadphoneDevice(run.value(QStringLiteral("test-headphones")), why);
}

bool setStingerSwitch(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->transitions()->setStinger(0, run.value(QStringLiteral("stinger")));
    return true;
}

bool dropFile(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        simulateFileDrop(w, run.value(QStringLiteral("drop-file")));
    return true;
}

// "name:fromX,fromY,toX,toY[,shift]" items separated by ";".
bool monitorDrags(UnattendedRun &run, QString *why)
{
    MainWindow *w = mainWindow(run);
    if (!w)
        return true;
    bool allRead = true;
    for (const QString &item : run.value(QStringLiteral("monitor-drag")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char(':'), 0, 0).trimmed();
        const QStringList n = item.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        if (n.size() < 4) {
            allRead = false;
            continue;
        }
        const bool shift = n.size() > 4 && n[4].trimmed() == QLatin1String("shift");
        simulateMonitorDrag(w->monitorNamed(name), QPointF(n[0].toDouble(), n[1].toDouble()),
                            QPointF(n[2].toDouble(), n[3].toDouble()), shift);
    }
    if (!allRead && why)
        *why = QStringLiteral("A monitor drag is written as name:fromX,fromY,toX,toY[,shift].");
    return allRead;
}

bool dragDividers(UnattendedRun &run, QString *)
{
    if (MainWindow *w = mainWindow(run))
        w->workspace()->dragDividers();
    return true;
}

} // namespace

void MainWindow::closeWithoutQuestions()
{
    m_settingsArea->saveSettings();
    m_settingsArea->saveState();
}

void addOnAirCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("list-screens"), .when = C::When::BeforeData, .act = listScreens});
    commands.add({.option = QStringLiteral("test-stream"), .endsRun = true, .act = startTestStream,
                  .endStep = C::EndStep::StopAir, .atEnd = endTestStream, .reportLines = streamReport,
                  .settled = airSettled});
    commands.add({.option = QStringLiteral("test-record"), .endsRun = true, .act = startTestRecording,
                  .endStep = C::EndStep::StopJobs, .atEnd = endTestRecording, .reportLines = recordReport});
    commands.add({.option = QStringLiteral("select-scene"), .atMs = kSetterMs, .act = selectScene});
    commands.add({.option = QStringLiteral("save-youtube-key"), .atMs = kSetterMs, .act = saveYoutubeKey});
    commands.add({.option = QStringLiteral("test-headphones"), .atMs = kSetterMs, .act = testHeadphones});
    commands.add({.option = QStringLiteral("stinger"), .atMs = kSetterMs, .act = setStingerSwitch});
    commands.add({.option = QStringLiteral("drop-file"), .atMs = kDropMs, .act = dropFile});
    commands.add({.option = QStringLiteral("drag-dividers"), .atMs = kDividersMs, .act = dragDividers});
    commands.add({.option = QStringLiteral("monitor-drag"), .atMs = kMonitorDragMs, .act = monitorDrags});
    commands.add({.option = QStringLiteral("take-after"), .atMs = kTakeAfterMs, .act = takeAfter});
}

// The studio's steps of an unattended run, the end of a run, and what the
// diagnostics window learns of the studio: the studio check's three lines and
// the lip-sync corrections of its video-signal page.
#include "studio/ui/automation/unattendedarea.h"

#include "studio/app/unattendedrun.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/diagnostics/videosignalspage.h"
#include "studio/engine/livedestination.h"
#include "studio/engine/liveengine.h"
#include "studio/engine/picturelosswatch.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/scene.h"
#include "studio/model/studiocontext.h"
#include "studio/sources/capturehub.h"
#include "studio/ui/onair/onairarea.h"
#include "studio/ui/onair/programscreen.h"
#include "studio/ui/onair/recordingsarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/scenes/transitionsarea.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/workspace/settingsarea.h"
#include "studio/ui/workspace/workspacearea.h"

#include <QAbstractButton>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds handed to the commands as atMs in addCommands. The setters come first, so a scene
// chosen with select-scene at 500 is in place well before take-after acts at 3000. Keep that order
// when changing a value.
constexpr int kSetterMs = 500;
constexpr int kDropMs = 800;
constexpr int kDividersMs = 1000;
constexpr int kMonitorDragMs = 1500;
constexpr int kTakeAfterMs = 3000;
constexpr int kCustomServerPlatform = 1; // its address may carry the key
constexpr int kAlertMessageMs = 15000;

// The empty name matches a child of any name, so the lookup goes by type alone. It looks at direct
// children only, so the area has to be parented to the run's window itself, or the steps below
// find nothing. Callers must expect null.
UnattendedArea *areaOf(UnattendedRun &run)
{
    return run.window() ? run.window()->findChild<UnattendedArea *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// A step of the area; without a studio window there is nothing to do.
template <bool (UnattendedArea::*step)(UnattendedRun &, QString *)>
bool onArea(UnattendedRun &run, QString *why)
{
    // The step is a template argument, not a captured value, so each instantiation is a plain
    // function that can be stored as a command's act or atEnd.
    UnattendedArea *area = areaOf(run);
    // With no area the step counts as done and why stays untouched, so the run does not take the
    // absence for a failure.
    return !area || (area->*step)(run, why);
}

// Needs no area and no window, which is why it can be registered for BeforeData without going
// through onArea.
bool listScreens(UnattendedRun &, QString *)
{
    for (const ScreenChoice &choice : screenChoices())
        std::printf("%s\n", choice.text.toLocal8Bit().constData());
    // Output to a pipe or file is buffered, so without the flush the list could reach its reader
    // late.
    std::fflush(stdout);
    return true;
}

// Splits a comma list and trims each part. SkipEmptyParts drops parts with no characters, while
// the trimmed test also drops those made of blanks: "a, ,b" gives "a" and "b".
QStringList words(const QString &text)
{
    QStringList out;
    for (const QString &w : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!w.trimmed().isEmpty())
            out.append(w.trimmed());
    return out;
}

} // namespace

UnattendedArea::UnattendedArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// Sets up the broadcast at once but goes live later. It returns true before goLive has run, so the
// outcome of going live shows in the air state that streamReport writes, not in this result.
bool UnattendedArea::startTestStream(UnattendedRun &run, QString *)
{
    m_services.onAir->configureTestBroadcast(words(run.value(QStringLiteral("test-stream"))),
                                       run.intValue(QStringLiteral("height"), 720),
                                       run.intValue(QStringLiteral("fps"), 30),
                                       run.intValue(QStringLiteral("kbps"), 2500));
    // The option is in seconds and the timer in milliseconds: live-after 5 waits 5000, and the
    // default of 1 waits 1000.
    run.after(run.intValue(QStringLiteral("live-after"), 1) * 1000, [this] { m_services.onAir->goLive(); });
    return true;
}

QStringList UnattendedArea::streamReport(UnattendedRun &)
{
    // The air state is written as its enumerator's number, so reordering that enum changes the
    // report. The headphones line loses its last character before it joins the list.
    return QStringList{QStringLiteral("air=%1").arg(int(m_services.onAir->airState())),
                       QStringLiteral("live=%1").arg(m_services.onAir->liveTimerText()),
                       m_services.soundDesk->headphonesReportLine().chopped(1)}
    + outputLossReportLines(true);
}

// Returns without waiting for the stream to end. The settled callback registered with the same
// command asks airSettled for that.
bool UnattendedArea::endTestStream(UnattendedRun &, QString *)
{
    m_services.onAir->markStopping();
    return true;
}

bool UnattendedArea::airSettled(UnattendedRun &)
{
    // Failed counts as settled as well as Idle; otherwise a stream that broke down would never be
    // reported as finished.
    return m_services.onAir->airState() == StreamEncoder::Idle || m_services.onAir->airState() == StreamEncoder::Failed;
}

bool UnattendedArea::startTestRecording(UnattendedRun &run, QString *)
{
    m_services.recordings->configureTestRecording(words(run.value(QStringLiteral("test-record"))),
                                            run.value(QStringLiteral("record-dir")),
                                            run.value(QStringLiteral("record-format")),
                                            run.intValue(QStringLiteral("record-height"), 0),
                                            run.intValue(QStringLiteral("record-kbps"), 15000));
    // The start happens after this step has returned true, so a refusal can no longer be passed
    // back through the step's own why and goes to stderr instead.
    run.after(run.intValue(QStringLiteral("record-after"), 1) * 1000, [this] {
        QString why;
        if (!m_services.recordings->startRecording(&why))
            std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
    });
    return true;
}

bool UnattendedArea::endTestRecording(UnattendedRun &, QString *)
{
    m_services.recordings->stopRecording();
    return true;
}

// The count comes first, then one line per file: two recordings give files=2 followed by two file=
// lines, and the output loss lines close the list.
QStringList UnattendedArea::recordReport(UnattendedRun &)
{
    const QStringList files = m_services.recordings->recordingFiles();
    QStringList lines{QStringLiteral("files=%1").arg(files.size())};
    for (const QString &f : files)
        lines.append(QStringLiteral("file=%1").arg(f));
    return lines + outputLossReportLines(false);
}

// Accepts a scene's name or its zero-based row. Names are tried first, so a scene called "2" wins
// over the third row, and of several scenes with the same name the first is taken.
bool UnattendedArea::selectScene(UnattendedRun &run, QString *why)
{
    const QString name = run.value(QStringLiteral("select-scene"));
    const QList<Scene> scenes = m_services.sceneState->scenes();
    for (int row = 0; row < scenes.size(); ++row)
        if (scenes[row].name == name) {
            m_services.sceneState->selectRow(row);
            return true;
        }
    // toInt returns 0 for text that is not a number, so without this flag an unknown name would
    // select the first scene.
    bool isRow = false;
    const int row = name.toInt(&isRow);
    if (isRow && row >= 0 && row < scenes.size()) {
        m_services.sceneState->selectRow(row);
        return true;
    }
    // why may be null, so it is tested before the message is written.
    if (why)
        *why = QStringLiteral("No scene is named %1.").arg(name);
    return false;
}

bool UnattendedArea::takeAfter(UnattendedRun &run, QString *why)
{
    if (m_host.takeByWord(run.value(QStringLiteral("take-after")), run.intValue(QStringLiteral("transition-ms"), 1000)))
        return true;
    if (why)
        *why = QStringLiteral("No take with %1.").arg(run.value(QStringLiteral("take-after")));
    return false;
}

bool UnattendedArea::saveYoutubeKey(UnattendedRun &run, QString *)
{
    m_services.onAir->saveStreamKey(run.value(QStringLiteral("save-youtube-key")));
    return true;
}

bool UnattendedArea::testHeadphones(UnattendedRun &run, QString *why)
{
    return m_services.soundDesk->setHeadphoneDevice(run.value(QStringLiteral("test-headphones")), why);
}

bool UnattendedArea::setStingerSwitch(UnattendedRun &run, QString *)
{
    m_services.transitions->setStinger(0, run.value(QStringLiteral("stinger")));
    return true;
}

bool UnattendedArea::dropFile(UnattendedRun &run, QString *)
{
    m_host.dropFile(run.value(QStringLiteral("drop-file")));
    return true;
}

// "name:fromX,fromY,toX,toY[,shift]" items separated by ";".
bool UnattendedArea::monitorDrags(UnattendedRun &run, QString *why)
{
    // A malformed item does not stop the others: it is skipped, the remaining drags are still
    // carried out, and the step reports failure at the end.
    bool allRead = true;
    for (const QString &item : run.value(QStringLiteral("monitor-drag")).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // For "Cam:10,20,300,40,shift" the name is Cam, the drag runs from (10, 20) to (300, 40),
        // and the fifth part sets shift.
        const QString name = item.section(QLatin1Char(':'), 0, 0).trimmed();
        const QStringList n = item.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        if (n.size() < 4) {
            allRead = false;
            continue;
        }
        const bool shift = n.size() > 4 && n[4].trimmed() == QLatin1String("shift");
        m_host.dragMonitor(name, QPointF(n[0].toDouble(), n[1].toDouble()),
                           QPointF(n[2].toDouble(), n[3].toDouble()), shift);
    }
    if (!allRead && why)
        *why = QStringLiteral("A monitor drag is written as name:fromX,fromY,toX,toY[,shift].");
    return allRead;
}

bool UnattendedArea::dragDividers(UnattendedRun &, QString *)
{
    m_services.workspace->dragDividers();
    return true;
}


// The callbacks capture nothing and look the area up from the run when they are called, so the
// commands hold no pointer to this object.
void UnattendedArea::addCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    commands.add({.option = QStringLiteral("list-screens"), .when = C::When::BeforeData, .act = listScreens});
    commands.add({.option = QStringLiteral("test-stream"), .endsRun = true, .act = onArea<&UnattendedArea::startTestStream>,
                  .endStep = C::EndStep::StopAir, .atEnd = onArea<&UnattendedArea::endTestStream>, .reportLines =
                      [](UnattendedRun &run) {
                          UnattendedArea *area = areaOf(run);
                          return area ? area->streamReport(run) : QStringList();
                      },
                  .settled =
                      [](UnattendedRun &run) {
                          UnattendedArea *area = areaOf(run);
                          // Without an area there is no stream to wait for, so the run is told it
                          // has settled.
                          return !area || area->airSettled(run);
                      }});
    commands.add({.option = QStringLiteral("test-record"), .endsRun = true, .act = onArea<&UnattendedArea::startTestRecording>,
                  .endStep = C::EndStep::StopJobs, .atEnd = onArea<&UnattendedArea::endTestRecording>, .reportLines = [](UnattendedRun &run) {
                      UnattendedArea *area = areaOf(run);
                      return area ? area->recordReport(run) : QStringList();
                  }});
    commands.add({.option = QStringLiteral("select-scene"), .atMs = kSetterMs, .act = onArea<&UnattendedArea::selectScene>});
    commands.add({.option = QStringLiteral("save-youtube-key"), .atMs = kSetterMs, .act = onArea<&UnattendedArea::saveYoutubeKey>});
    commands.add({.option = QStringLiteral("test-headphones"), .atMs = kSetterMs, .act = onArea<&UnattendedArea::testHeadphones>});
    commands.add({.option = QStringLiteral("stinger"), .atMs = kSetterMs, .act = onArea<&UnattendedArea::setStingerSwitch>});
    commands.add({.option = QStringLiteral("drop-file"), .atMs = kDropMs, .act = onArea<&UnattendedArea::dropFile>});
    commands.add({.option = QStringLiteral("drag-dividers"), .atMs = kDividersMs, .act = onArea<&UnattendedArea::dragDividers>});
    commands.add({.option = QStringLiteral("monitor-drag"), .atMs = kMonitorDragMs, .act = onArea<&UnattendedArea::monitorDrags>});
    commands.add({.option = QStringLiteral("take-after"), .atMs = kTakeAfterMs, .act = onArea<&UnattendedArea::takeAfter>});
}

// Builds three lines in a fixed order: destinations, microphone, scenes. They are worked out
// afresh on each call, so they follow the current settings.
QList<UnattendedArea::StudioCheck> UnattendedArea::studioChecks() const
{
    QList<StudioCheck> checks;
    int on = 0;
    int keyless = 0;
    for (const LiveDestination &d : m_host.settings().destinations) {
        if (!d.enabled)
            continue;
        ++on;
        // Custom servers are exempt from the key test, since an empty key there does not mean that
        // one is missing.
        if (d.key.trimmed().isEmpty() && d.platform != kCustomServerPlatform)
            ++keyless;
    }
    // This case must come first: with nothing switched on keyless is also 0, and the last branch
    // would report 0 destinations as ready. With three switched on and one lacking its key, the
    // middle branch says 1 of 3.
    if (on == 0)
        checks.append({tr("Live destinations"), StudioCheck::Level::Warning, tr("No destination is switched on."),
                       tr("Switch one on in Live settings before going live.")});
    else if (keyless > 0)
        checks.append({tr("Live destinations"), StudioCheck::Level::Warning,
                       tr("%1 of %2 destinations have no stream key.").arg(keyless).arg(on),
                       tr("Paste the stream key in Live settings.")});
    else
        checks.append(
            {tr("Live destinations"), StudioCheck::Level::Good, tr("%n destination(s) ready.", nullptr, on), {}});

    const QString mic = !m_host.settings().micOn ? tr("Off.")
        : m_host.settings().micDevice.isEmpty()  ? tr("On, the system microphone.")
                                                          : tr("On.");
    // The level is Good even when the microphone is off; the line informs and does not warn.
    checks.append({tr("Microphone"), StudioCheck::Level::Good, mic, {}});

    const auto empty = std::count_if(m_host.scenes().cbegin(), m_host.scenes().cend(),
                                     [](const Scene &s) { return s.sources.isEmpty(); });
    // No scenes at all is tested before empty ones, because an empty list also has 0 empty scenes
    // and would otherwise pass as Good.
    const StudioCheck::Level level = m_host.scenes().isEmpty() ? StudioCheck::Level::Problem
        : empty > 0                                                   ? StudioCheck::Level::Warning
                                                                      : StudioCheck::Level::Good;
    // tr fills %n with the number of scenes and arg then fills %1: five scenes, two without
    // sources, read as 5 and 2.
    checks.append({tr("Scenes"), level,
                   tr("%n scene(s), %1 of them empty.", nullptr, int(m_host.scenes().size())).arg(empty),
                   empty > 0 ? tr("An empty scene shows black on air.") : QString()});
    return checks;
}

// Gives the window functions to call instead of values, so it sees the state at the moment it
// asks. These functions capture this and, unlike the connections below, are not dropped when the
// area is destroyed, so they must not be called after that.
void UnattendedArea::wireDiagnostics(DiagnosticsWindow *window)
{
    window->setClock(m_services.context->sharedClock());
    window->inputs = [this] {
        QList<DiagnosticsWindow::Input> inputs;
        for (const WorkspaceStudio::Input &i : m_host.workspaceInputs())
            inputs.append({i.captureId, i.name, i.onProgram, i.onPreview});
        return inputs;
    };
    window->inputSignals = [this] { return m_services.hub->inputStatus(); };
    window->recordingFolder = [this] { return m_host.settings().recordFolder; };
    window->recordingKbps = [this] { return m_host.settings().recordKbps; };
    // Only Live counts as on air; a stream in another state, such as Failed, does not.
    window->isOnAir = [this] { return m_services.onAir->airState() == StreamEncoder::Live; };
    window->isRecording = [this] { return m_services.recordings->recording(); };
    window->extraChecks = [this] {
        QList<DiagnosticsWindow::Check> checks;
        // The level crosses over as a plain number, so the order of StudioCheck::Level has to
        // agree with what the window reads from it.
        for (const StudioCheck &c : studioChecks())
            checks.append({c.name, int(c.level), c.text, c.advice});
        return checks;
    };
    window->openMultiview = [this] {
        // setChecked signals a toggle only when the state changes, so a key that is already
        // checked stays as it is. With no screen keys the call does nothing.
        if (!m_services.workspace->screenKeys().isEmpty())
            m_services.workspace->screenKeys().first()->setChecked(true); // its toggle opens the window
    };
    VideoSignalsPage *video = window->videoPage();
    video->pictureSource = [this](const QString &id) { return m_services.hub->sourcePicture(id); };
    video->sceneOnProgram = [this] { return m_services.sceneState && m_services.sceneState->programScene(); };
    // A key with no current level reads as silence, 0.0.
    video->soundLevel = [this](const QString &key) { return m_services.soundDesk->currentLevels().value(key, 0.0F); };
    video->addSoundDelay = [this](const QString &key, int deltaMs) { m_services.soundDesk->nudgeSyncDelay(key, deltaMs); };

    connect(window, &DiagnosticsWindow::alerted, this,
            [this](const QString &text) { m_host.showStatus(text, kAlertMessageMs); });
    // The key is searched for at each signal and skipped while it does not exist. At a count of 0
    // the empty style sheet removes the red again.
    connect(window, &DiagnosticsWindow::unseenChanged, this, [this](int count) {
        // The key is made after the window; it shows on air while alerts wait.
        if (auto *key = m_services.window->findChild<QPushButton *>(QStringLiteral("statsKey")))
            key->setStyleSheet(count > 0 ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                                         : QString());
    });
    // The window is the receiver here, so these connections end by themselves when it or the
    // engine is destroyed.
    connect(m_services.engine, &LiveEngine::programFrameReady, window, &DiagnosticsWindow::setProgramPicture);
    connect(m_services.engine, &LiveEngine::previewFrameReady, window, &DiagnosticsWindow::setPreviewPicture);
}

// The program monitor's film strip on the masked clip: its frames, its
// pictures, a click, the wheel and every second frame; then pictures of
// the masks when asked for, and every mask undone.
#include "editor/model/project.h"
#include "editor/render/player.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/monitors/framestrip.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointingDevice>
#include <QScrollArea>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

namespace editor {

namespace {

// Upper limit for each wait in this walk. A picture that does not come costs eight seconds and
// then fails its check, so the run goes on.
constexpr int kWaitMs = 8000;

// Pending events processed until the test holds or the time is up; the milliseconds waited.
qint64 waitFor(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    // The test is asked before the clock, so a condition that already holds returns at about 0 ms.
    // Running out of time is not reported apart from the figure returned, which is why callers ask
    // their condition again afterwards.
    while (!done() && clock.elapsed() < kWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return clock.elapsed();
}

// Does nothing unless JORV_SHOT_DIR is set. It has to run before the undos, while the clip still
// carries its masks.
void saveShots(WalkRun &run)
{
    const QString folder = qEnvironmentVariable("JORV_SHOT_DIR");
    if (folder.isEmpty())
        return;
    // Twenty rounds of events let queued layout and painting finish before the window is grabbed.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    run.window->grab().save(folder + QStringLiteral("/masks.png"), "PNG");
    EffectControls *inspector = effectControls(*run.window);
    QScrollArea *scroll = childOf<QScrollArea>(inspector);
    QComboBox *use = childOf<QComboBox>(inspector, QStringLiteral("maskUse"));
    if (scroll && use) {
        // The vertical margin of 160 pixels brings rows near the combo box into the picture too.
        // The scroll needs its own rounds of events before the second grab.
        scroll->ensureWidgetVisible(use, 0, 160);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
        inspector->grab().save(folder + QStringLiteral("/mask-rows.png"), "PNG");
    }
}

} // namespace

// Works on the clip in run.monitorClipId and ends by bringing it back to run.savedAnimation.
// Nothing seeks before the first check, so the playhead must already stand near the middle of that
// clip.
void walkFilmStrip(WalkRun &run)
{
    MonitorPanel *program = run.window->panels()->programMonitor();
    QToolButton *frames = childOf<QToolButton>(program, QStringLiteral("framesKey"));
    FrameStrip *strip = program ? program->frameStrip() : nullptr;
    Player *player = program ? program->player() : nullptr;
    const Clip *clip = run.project().clip(run.monitorClipId);
    const qint64 middle = clip ? clip->start + clip->length / 2 : 0;
    // A click toggles the button, so clicking one that is already checked would close the strip.
    if (frames && !frames->isChecked())
        frames->click();
    QCoreApplication::processEvents();
    const QList<qint64> shown = strip ? strip->framesShown() : QList<qint64>();
    // With one frame or none the loop below would compare nothing and pass, hence the demand for
    // two. Frames 48, 49, 50 pass; 48, 50 fail.
    bool oneByOne = shown.size() >= 2;
    for (qsizetype i = 1; i < shown.size(); ++i)
        oneByOne = oneByOne && shown.at(i) == shown.at(i - 1) + 1;
    run.check(strip && strip->isVisible() && strip->clipId() == run.monitorClipId && shown.contains(middle) && oneByOne,
              QStringLiteral("the film strip shows the clip's frames one by one around the playhead (%1 frames)")
                  .arg(shown.size()));
    // A missing strip ends the wait at once and is left to the check below.
    waitFor([&] { return !strip || strip->hasPicture(middle); });
    run.check(strip && strip->hasPicture(middle),
              QStringLiteral("the strip reads the clip's pictures in the background"));

    if (strip && player && !shown.isEmpty()) {
        // Rebuilds where the strip draws its first tile, so these numbers have to follow the
        // strip's own layout. A strip 212 wide with a 1920x1080 sequence gives a tile of 200x112
        // and a click at (106, 78). The lower limits keep the sizes and the divisor above zero.
        const QSize size = run.project().size;
        const int tileW = std::max(40, strip->width() - 12);
        const int tileH = std::max(20, tileW * size.height() / std::max(1, size.width()));
        const QPointF framePoint(strip->width() / 2.0, 22 + tileH / 2.0);
        sendMouseEvent(strip, QEvent::MouseButtonPress, framePoint, Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::processEvents();
        const qint64 f0 = player->position();
        run.check(f0 == shown.constFirst(), QStringLiteral("a click on a frame in the strip goes there"));
        // An angle delta of -120 is one notch of an ordinary wheel, turned towards the user, and
        // must move the playhead by exactly one frame from f0.
        QWheelEvent wheel(framePoint, strip->mapToGlobal(framePoint), QPoint(0, 0), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized,
                          QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(strip, &wheel);
        QCoreApplication::processEvents();
        run.check(player->position() == f0 + 1, QStringLiteral("the wheel steps one frame on"));
        // The press has to land on the strip's step switch, found from the right edge so that the
        // strip's width does not matter.
        sendMouseEvent(strip, QEvent::MouseButtonPress, QPointF(strip->width() - 31, 11), Qt::LeftButton,
                       Qt::LeftButton, {});
        run.check(strip->step() == 2, QStringLiteral("the strip can show every second frame"));
        // Single steps and the middle frame are set again first, because the next wait is about
        // the pictures of the frames shown then.
        strip->setStep(1);
        player->seek(middle);
        QCoreApplication::processEvents();
    }
    const qint64 waited = waitFor([&] { return stripPicturesReady(strip); });
    run.check(stripPicturesReady(strip),
              QStringLiteral("every frame in the strip gets its picture (%1 ms)").arg(waited));

    saveShots(run);
    // The button is checked by now whether or not this walk opened the strip, so this click closes
    // it.
    if (frames)
        frames->click();
    // Comparing before each undo stops at the saved state and leaves older steps of the history
    // alone. The limit of 60 ends the loop if that state is never reached.
    for (int i = 0; i < 60 && writeAnimation(clipAnimation(run.project(), run.monitorClipId)) != run.savedAnimation;
         ++i)
        run.window->runCommand(QStringLiteral("undo"));
    run.check(writeAnimation(clipAnimation(run.project(), run.monitorClipId)) == run.savedAnimation,
              QStringLiteral("undo takes all the new masks away"));
}

} // namespace editor

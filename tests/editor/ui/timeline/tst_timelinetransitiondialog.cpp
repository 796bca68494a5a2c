// The timeline's own transition dialog: which double clicks open it, what it
// starts from, and that an accepted dialog is one edit the window commits.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/effects/transitiondialog.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

using namespace editor;
using namespace testsupport;

namespace {

// Stands in for the window: an edit becomes the shown project at once.
struct Host
{
    // The widget is given this object's address, so an edit is assigned into it in place and the
    // address stays the same for the whole test.
    Project project;
    // The clips cover the cases of a double click: plain [0, 50) has no transition, faded [200,
    // 240) has one on an open picture track, and sound and locked have one where it must not be
    // edited.
    int32_t plain = 0;
    int32_t faded = 0;
    int32_t sound = 0;
    int32_t locked = 0;
    QList<QString> edits;
    // What each dialog started from.
    QList<Transition> started;
    // Cancels unless a test replaces it. It is looked up when the dialog runs, so it may be set
    // after the constructor has handed the runner over.
    std::function<bool(TransitionDialog &)> answer = [](TransitionDialog &) { return false; };
    // Declared last and so destroyed first, while the project it points to and the lists its
    // callbacks write to still exist.
    std::unique_ptr<TimelineWidget> w;

    // Both callbacks keep this object's address, so a Host has to stay where it was built and must
    // not be moved.
    Host()
    {
        const int32_t media = addFile(project, 1000);
        plain = put(project, media, V1, 0, 50);
        faded = put(project, media, V1, 200, 40);
        sound = put(project, media, A1, 300, 40);
        locked = put(project, media, V2, 400, 40);
        // The sound clip and the locked clip get the same dissolve as faded, so a refusal comes
        // from their track and not from a missing transition.
        for (int32_t id : {faded, sound, locked}) {
            project.clip(id)->transition.kind = QStringLiteral("dissolve");
            project.clip(id)->transition.length = 10;
        }
        project.track(V2)->locked = true;
        w = std::make_unique<TimelineWidget>(&project);
        w->resize(1400, 400);
        // Takes the place of showing the dialog. The result is read before answer runs, because
        // answer may change the boxes and started has to hold the opening values.
        w->setTransitionDialogRunner([this](TransitionDialog &dialog) {
            started.append(dialog.result());
            return answer(dialog);
        });
        // The widget only announces an edit. Storing the project and handing it back is the host's
        // part, and without setProject the widget would not be told of the new state.
        QObject::connect(w.get(), &TimelineWidget::edited, w.get(), [this](const Project &p, const QString &text) {
            project = p;
            edits.append(text);
            w->setProject(&project);
        });
    }
    // Lets data rows name clips before a Host exists. A name that matches none of the first three
    // gives the locked clip, so a misspelt row would test that one.
    int32_t clipNamed(const QString &name) const
    {
        return name == QLatin1String("plain") ? plain
            : name == QLatin1String("faded")  ? faded
            : name == QLatin1String("sound")  ? sound
                                              : locked;
    }
};

// Sent directly and handled before the call returns, so results can be checked on the next line.
// The held buttons describe the state after the event, which is why a release passes none.
void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Qt delivers a double click as press, release, double click, release. The first pair is part of
// it, so the widget also handles an ordinary click before the dialog opens.
void doubleClick(QWidget *w, QPoint pos)
{
    mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}

// Sets the dialog's length box, in seconds, and accepts.
std::function<bool(TransitionDialog &)> acceptWithSeconds(std::optional<double> seconds)
{
    // Copies the optional value into the returned function, which runs later. The box is found by
    // its object name, so the name "length" in the dialog and here must stay the same.
    return [seconds](TransitionDialog &dialog) {
        if (seconds)
            dialog.findChild<QDoubleSpinBox *>(QStringLiteral("length"))->setValue(*seconds);
        return true;
    };
}

} // namespace

// Follows one edit through three layers: a point decides whether the dialog opens, the dialog's
// values decide whether there is an edit, and the real window turns that edit into one undo step.
class TstTimelineTransitionDialog : public QObject
{
    Q_OBJECT

private slots:
    void doubleClicks_data();
    void doubleClicks();
    void startAndResult_data();
    void startAndResult();
    void aClipThatCannotCarryOne();
    void theWindowCommitsOneStep();
};

// The dissolves are 10 frames long, so the shade on faded covers frames 200 to 210 and its far
// edge still counts. The sound and locked rows aim inside their shades, at 5 frames after the
// clip's start.
void TstTimelineTransitionDialog::doubleClicks_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("inside the shade") << "faded" << qint64(205) << true;
    QTest::newRow("on the shade's edge") << "faded" << qint64(210) << true;
    QTest::newRow("the body past the shade") << "faded" << qint64(225) << false;
    QTest::newRow("a clip without one") << "plain" << qint64(25) << false;
    QTest::newRow("a sound clip's shade") << "sound" << qint64(305) << false;
    QTest::newRow("a locked track's shade") << "locked" << qint64(405) << false;
}

void TstTimelineTransitionDialog::doubleClicks()
{
    QFETCH(QString, clip);
    QFETCH(qint64, frame);
    QFETCH(bool, dialog);
    Host h;
    const int32_t id = h.clipNamed(clip);
    QSignalSpy opened(h.w.get(), &TimelineWidget::openClip);
    // Asking the widget for the point keeps the rows in frames, free of the scale and the header's
    // width.
    const QPoint at = h.w->clipPoint(id, frame);
    // The lookup used before opening and the opening itself must agree, so both are checked at the
    // same point; 0 stands for no transition there.
    QCOMPARE(h.w->transitionAt(at), dialog ? id : 0);
    doubleClick(h.w.get(), at);
    QCOMPARE(h.started.size(), dialog ? 1 : 0);
    if (dialog) {
        QCOMPARE(h.started.first().kind, QStringLiteral("dissolve"));
        QCOMPARE(h.started.first().length, qint64(10));
        QCOMPARE(opened.size(), 0); // the dialog instead of the clip's own window
    }
    // A cancelled dialog leaves the project alone.
    QVERIFY(h.edits.isEmpty());
}

// A clip without a transition starts with a dissolve of one second or half the clip, whichever is
// shorter, but at least one frame. The made length is rounded to frames and never exceeds the
// clip.
void TstTimelineTransitionDialog::startAndResult_data()
{
    QTest::addColumn<qint64>("clipLength");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("ownKind"); // empty: no transition yet
    QTest::addColumn<double>("seconds");  // below 0: the box left as it is
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("startKind");
    QTest::addColumn<qint64>("startLength"); // as the dialog's boxes show it
    QTest::addColumn<qint64>("madeLength");  // -1: no edit
    // Half of 100 frames is 50, a second is 25, so 25 is offered.
    QTest::newRow("none yet: a second at most")
        << qint64(100) << 25 << "" << -1.0 << true << "dissolve" << qint64(25) << qint64(25);
    // Half of 30 frames is 15, less than a second's 25.
    QTest::newRow("none yet: half a short clip")
        << qint64(30) << 25 << "" << -1.0 << true << "dissolve" << qint64(15) << qint64(15);
    // The box shows no less than 0.1 s; the clip's one frame limits the result.
    QTest::newRow("none yet: one frame at least")
        << qint64(1) << 25 << "" << -1.0 << true << "dissolve" << qint64(3) << qint64(1);
    // Its 12 frames show as 0.48 s. Accepting the dialog untouched must not round them to another
    // length and so make an edit.
    QTest::newRow("its own, unchanged: no step")
        << qint64(100) << 25 << "wipe" << -1.0 << true << "wipe" << qint64(12) << qint64(-1);
    // 0.5 * 25 = 12.5, which rounds up to 13.
    QTest::newRow("0.5 s at 25 fps") << qint64(100) << 25 << "wipe" << 0.5 << true << "wipe" << qint64(12)
                                     << qint64(13);
    // 10 s would be 250 frames; the clip has 40.
    QTest::newRow("longer than the clip is cut to it")
        << qint64(40) << 25 << "wipe" << 10.0 << true << "wipe" << qint64(12) << qint64(40);
    // The box is changed to 0.5 s first and the dialog then refused, so the new value must be
    // thrown away.
    QTest::newRow("cancelled") << qint64(100) << 25 << "wipe" << 0.5 << false << "wipe" << qint64(12) << qint64(-1);
}

void TstTimelineTransitionDialog::startAndResult()
{
    QFETCH(qint64, clipLength);
    QFETCH(int, fps);
    QFETCH(QString, ownKind);
    QFETCH(double, seconds);
    QFETCH(bool, accept);
    QFETCH(QString, startKind);
    QFETCH(qint64, startLength);
    QFETCH(qint64, madeLength);
    Host h;
    h.project.fps = fps;
    // Refers into h.project and is used for the setup only. After the edit the project has been
    // replaced, so the checks below look the clip up again by id.
    Clip &clip = *h.project.clip(h.plain);
    // Up to 100 frames from 0, which still ends before faded begins at 200.
    clip.length = clipLength;
    if (!ownKind.isEmpty()) {
        clip.transition.kind = ownKind;
        clip.transition.length = 12;
    }
    // The project was changed behind the widget's back, so it is handed over again before the
    // dialog is asked for.
    h.w->setProject(&h.project);
    const auto accepting = acceptWithSeconds(seconds < 0 ? std::nullopt : std::optional<double>(seconds));
    // The boxes are set in either case and only then is the row's answer given, which makes a
    // cancelled row a real change that was declined.
    h.answer = [&](TransitionDialog &dialog) {
        const bool answer = accepting(dialog);
        return accept && answer;
    };
    // True means an edit was made, not merely that the dialog was accepted: the unchanged row is
    // accepted and still gives false.
    QCOMPARE(h.w->editTransition(h.plain), madeLength >= 0);
    QCOMPARE(h.started.size(), 1);
    QCOMPARE(h.started.first().kind, startKind);
    QCOMPARE(h.started.first().length, startLength);
    if (madeLength < 0) {
        QVERIFY(h.edits.isEmpty());
        return;
    }
    QCOMPARE(h.edits, QList<QString>{QStringLiteral("Transition")});
    QCOMPARE(h.project.clip(h.plain)->transition.kind, startKind);
    QCOMPARE(h.project.clip(h.plain)->transition.length, madeLength);
    // Only that clip changed.
    QCOMPARE(h.project.clip(h.faded)->transition.length, qint64(10));
}

// A sound clip, a clip on a locked track and an id that does not exist are turned away before the
// dialog is run, so started stays empty too.
void TstTimelineTransitionDialog::aClipThatCannotCarryOne()
{
    Host h;
    for (int32_t id : {h.sound, h.locked, int32_t(9999)})
        QVERIFY(!h.w->editTransition(id));
    QVERIFY(h.started.isEmpty());
    QVERIFY(h.edits.isEmpty());
}

// Uses the real window in place of Host, so the command, the dialog and the undo area work
// together.
void TstTimelineTransitionDialog::theWindowCommitsOneStep()
{
    WindowFixture f;
    Project p;
    const int32_t media = addFile(p, 500);
    const int32_t sound = put(p, media, A1, 0, 40);
    const int32_t clip = put(p, media, V1, 0, 40);
    // The clips must be in the undo area first, since the window's timeline shows that project.
    // The step made here is why later counts are relative.
    f.w().undoArea()->commit(p, QStringLiteral("Start"));
    TimelineWidget *timeline = f.w().panels()->timeline();
    int runs = 0;
    timeline->setTransitionDialogRunner([&runs](TransitionDialog &dialog) {
        ++runs;
        // 0.4 s at 25 fps is 10 frames, the length checked below.
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("length"))->setValue(0.4);
        return true;
    });

    // With nothing selected the command ends in a message on the status bar and the runner is not
    // called.
    f.w().timelineCommandsArea()->run(QStringLiteral("editTransition"));
    QCOMPARE(runs, 0);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Select a clip on the timeline first"));

    // Selecting both shows that the command passes over the sound clip and takes the picture clip.
    timeline->setSelection({sound, clip});
    const int steps = f.w().undoArea()->history().undoCount();
    f.w().timelineCommandsArea()->run(QStringLiteral("editTransition"));
    QCOMPARE(runs, 1);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);
    QCOMPARE(f.w().undoArea()->project().clip(clip)->transition.kind, QStringLiteral("dissolve"));
    QCOMPARE(f.w().undoArea()->project().clip(clip)->transition.length, qint64(10));
    QVERIFY(!f.w().undoArea()->project().clip(sound)->transition.isSet());

    // The same again changes nothing, so no second step.
    f.w().timelineCommandsArea()->run(QStringLiteral("editTransition"));
    // The dialog did run a second time, so the unchanged count below comes from comparing the
    // result and not from a command that did nothing.
    QCOMPARE(runs, 2);
    QCOMPARE(f.w().undoArea()->history().undoCount(), steps + 1);

    // One undo takes the kind and the length away together.
    f.w().undoArea()->undo();
    QVERIFY(!f.w().undoArea()->project().clip(clip)->transition.isSet());
}

QTEST_MAIN(TstTimelineTransitionDialog)
#include "tst_timelinetransitiondialog.moc"

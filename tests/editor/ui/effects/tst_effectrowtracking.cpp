// The tracking and stabilisation rows: the four analyses run from the rows on
// a worker thread, on the moving-block video, and their results committed
// onto the panel's project as it is when they end.
#include "editor/effects/toolcatalogue.h"
#include "editor/effects/trackeroperations.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/shell/undohistory.h"
#include "editor/ui/timeline/timelinewidget.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/movingblock.h"
#include "tests/support/projectbuilder.h"

#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cmath>
#include <memory>

using namespace editor;
using namespace testsupport;

namespace {

// Runs the panel's tracking actions on a short generated video and checks that what they commit
// equals the same analysis called directly. A test builds a panel with a one-clip project, starts
// an action by button, action name or library tool, and waits for the finished signal; spies
// record the edits and messages, and a stub answers question boxes. Where timing matters, a hook
// holds the worker at a chosen frame, so the test can change the project, press Stop or destroy
// the panel while the job is surely under way. The tests share the video written at the start,
// which has to exist before the others run.
constexpr int kFrames = 40;
const QSize kSize(640, 360);

// The four corners of the block's part at frame 0, clockwise from the top left.
QList<QPointF> partCorners()
{
    const QRectF r = movingBlockPart(kSize);
    return {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
}

// One panel with its project and everything it reports. The order of the members matters: the
// spies connect to the panel as they are built, so the panel must be declared before them. The
// question asker keeps a pointer to this object, so a Rows has to stay where it was built.
struct Rows
{
    std::shared_ptr<EditorContext> context = std::make_shared<EditorContext>();
    std::unique_ptr<EffectControls> panel = std::make_unique<EffectControls>();
    QSignalSpy edits{panel.get(), &EffectControls::changed};
    QSignalSpy messages{panel.get(), &EffectControls::message};
    QSignalSpy finished{panel.get(), &EffectControls::trackingFinished};
    QStringList boxes; // "title|text" of every box shown
    // Returned for every question box. A test that wants another button sets it before starting
    // the action, since the box is answered at once.
    int answer = QMessageBox::Ok;
    Project project;
    int32_t clip = 0;
    int32_t above = 0;

    Rows(const QString &media, bool withMask, bool withAbove = false)
    {
        // Stands in for real message boxes, which would wait for a click that does not come in a
        // test. It has to be registered before an action can ask.
        context->registerQuestionAsker([this](QWidget *, const QString &title, const QString &text, int, int) {
            boxes.append(title + QLatin1Char('|') + text);
            return answer;
        });
        panel->setContext(context);
        project = filmProject(media, kSize, kFrames, false);
        clip = project.clips.first().id;
        if (withMask) {
            Mask m;
            // A single shape at frame 0 gives the mask analyses their starting area. The mask is
            // the clip's first, which is why the direct calls pass mask index 0.
            m.shapes.append(ShapeKey{0, partCorners(), 0, {}});
            project.clip(clip)->fx->masks.append(m);
        }
        if (withAbove)
            above = put(project, project.clips.first().media, project.trackIds(0).at(1), 5, 20);
        // Set last, when the mask and the clip above are in place, so the panel's first project
        // equals the member that tests later use as their starting point.
        panel->setProject(project, {clip});
        panel->show();
    }
    QPushButton *button(const char *name) const { return panel->findChild<QPushButton *>(QString::fromLatin1(name)); }
    // QSignalSpy::wait sees only a signal that arrives during the wait, so nothing may run the
    // event loop between letting the worker go and this call. It gives up after 20 seconds and
    // returns false.
    bool waitFinished() { return finished.wait(20000); }
    // The project is the first argument of the changed signal; the step's title is the second. At
    // least one edit must have been recorded, as last() needs an entry.
    Project committed() const { return edits.last().at(0).value<Project>(); }
};

// Two semaphores that both start at zero. The worker releases the first to say it has arrived and
// then blocks on the second until the test lets it go.
struct Gate
{
    QSemaphore reached, go;
    std::atomic<int> after{0}; // frames reached past the held one
};

// Holds a job's worker at one frame until released; leaving the test (a
// failed check too) releases it, so no worker stays blocked.
struct Held
{
    // Shared with the hook given to the panel, so the semaphores live on for a worker that is
    // still running after the test has let go of its side.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    // Far more permits than one stop needs, so a worker that reaches the held frame after this
    // point passes straight through.
    ~Held() { gate->go.release(1000); }
    Gate *operator->() const { return gate.get(); }
};

// Installs the hook and returns its handle. It must be called before the action starts, and the
// handle declared after the panel's owner: locals are destroyed in reverse, so the worker is
// released before the panel goes. The handle is a pointer so that the releasing destructor runs
// once, at the end of the test.
std::unique_ptr<Held> holdAt(EffectControls &panel, int frame)
{
    auto held = std::make_unique<Held>();
    panel.setTrackingHold([gate = held->gate, frame](int done) {
        // With frame 3, the calls for 1 and 2 pass, the call for 3 signals and blocks, and the
        // calls from 4 on are counted.
        if (done == frame) {
            gate->reached.release();
            gate->go.acquire();
        }
        if (done > frame)
            ++gate->after;
    });
    return held;
}

// What the direct call of the analysis makes of the same project.
Project direct(const Project &project, int32_t clip, int32_t above, const QString &action, qint64 playhead)
{
    Project p = project;
    QString why;
    bool ok = false;
    if (action == QLatin1String("steady"))
        ok = trackSteady(p, clip, 0, {1.0, true}, {}, &why);
    else if (action == QLatin1String("attach"))
        ok = trackAttach(p, clip, 0, above, {}, &why);
    else if (action == QLatin1String("pin"))
        ok = trackScreen(p, clip, 0, above, {}, &why);
    else
        ok = trackMask(p, clip, 0, playhead, 1, {}, &why);
    // A failure is only logged, and the project is returned as the analysis left it; the caller's
    // comparison then has to show the difference.
    if (!ok)
        qWarning("%s", qPrintable(why));
    return p;
}

} // namespace

// Apart from the video, tests share no project or panel: each builds its own, so an edit in one
// cannot reach the next.
class TstEffectRowTracking : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_video;

private slots:
    void initTestCase();
    void rowAndGroup();
    void preconditions_data();
    void preconditions();
    void sameKeysAsTheDirectCall_data();
    void sameKeysAsTheDirectCall();
    void steadyEnlargementMessage();
    void steadyAsksBeforeReplacingKeys_data();
    void steadyAsksBeforeReplacingKeys();
    void commitMadeMeanwhileSurvives();
    void trackedValueChangedMeanwhileCommitsNothing();
    void truncatedFileKeepsWhatWasTrackedAndSaysWhere();
    void stopKeepsWhatWasTrackedAsOneStep();
    void shortRunShowsNoWindow();
    void oneRunAtATime();
    void panelGoesWhileTracking();
    void maskTrackRowRunsOnTheWorker();
    void libraryTrackingTools_data();
    void libraryTrackingTools();
    void windowKeepsAStepMadeMeanwhile();
    void relativeMediaIsReadAgainstTheProjectFolder();
};

void TstEffectRowTracking::initTestCase()
{
    VideoSpec spec;
    spec.width = kSize.width();
    spec.height = kSize.height();
    spec.frames = kFrames;
    // FFV1 is lossless, so the analyses see the painted pixels without compression noise.
    spec.codec = QStringLiteral("ffv1");
    spec.painter = [](int i) { return movingBlockFrame(kSize.width(), kSize.height(), i); };
    m_video = m_dir.filePath(QStringLiteral("block.mkv"));
    QString error;
    // A failed check in initTestCase makes Qt Test skip the remaining tests, so none of them runs
    // on a missing video.
    QVERIFY2(makeVideo(m_video, spec, &error), qPrintable(error));
}

void TstEffectRowTracking::rowAndGroup()
{
    Rows r(m_video, false);
    auto *row = r.panel->findChild<QWidget *>(QStringLiteral("trackingRow"));
    QVERIFY(row);
    QCOMPARE(row->height(), 90);
    for (const char *name : {"trackSteady", "trackAttach", "trackPin", "trackPlanar"}) {
        QPushButton *b = r.button(name);
        QVERIFY2(b, name);
        QCOMPARE(b->height(), 24);
        // Reached by Tab; a click leaves the focus where it was.
        QCOMPARE(b->focusPolicy(), Qt::TabFocus);
    }
    auto *seconds = r.panel->findChild<QDoubleSpinBox *>(QStringLiteral("steadySeconds"));
    QVERIFY(seconds);
    // This starting value is the one the direct steady call uses; if it changes, the comparison of
    // keys has to change with it.
    QCOMPARE(seconds->value(), 1.0);
    QCOMPARE(seconds->maximum(), 10.0);
    QCOMPARE(seconds->decimals(), 1);
    QCOMPARE(seconds->singleStep(), 0.5);
    QVERIFY(r.panel->groupTitles().contains(QStringLiteral("Tracking and stabilization")));
    QVERIFY(r.panel->isGroupShown(QStringLiteral("Tracking and stabilization")));
}

void TstEffectRowTracking::preconditions_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    const QString noClip = QStringLiteral("Select a video clip first: tracking follows what is in its picture");
    const QString noMask =
        QStringLiteral("Draw a mask around what should be followed first (Masks), then use it again");
    // The mask is present here, so the missing selection is the one thing that can cause the
    // refusal. Steady has no row without a mask, because it also works on the whole picture.
    QTest::newRow("no clip") << false << true << "steady" << noClip;
    QTest::newRow("attach without a mask") << true << false << "attach" << noMask;
    QTest::newRow("pin without a mask") << true << false << "pin" << noMask;
    QTest::newRow("planar without a mask") << true << false << "planar" << noMask;
}

void TstEffectRowTracking::preconditions()
{
    QFETCH(bool, selected);
    QFETCH(bool, mask);
    QFETCH(QString, action);
    QFETCH(QString, message);
    Rows r(m_video, mask);
    if (!selected)
        r.panel->setProject(r.project, {});
    r.panel->runTrackAction(action);
    // Checked without waiting: a refusal is decided before a worker starts, and leaves one message
    // and no edit.
    QVERIFY(!r.panel->isTracking());
    QCOMPARE(r.messages.size(), 1);
    QCOMPARE(r.messages.first().first().toString(), message);
    QCOMPARE(r.edits.size(), 0);
    // With a clip selected, the refusal is about the missing mask, and the group where one is
    // drawn must be open for the user.
    if (selected)
        QVERIFY(!r.panel->isGroupFolded(QStringLiteral("Masks")));
}

void TstEffectRowTracking::sameKeysAsTheDirectCall_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("what");
    QTest::newRow("steady") << "steady"
                            << "trackSteady"
                            << "Steady the shot";
    QTest::newRow("attach") << "attach"
                            << "trackAttach"
                            << "Attach the clip above";
    QTest::newRow("pin") << "pin"
                         << "trackPin"
                         << "Screen replacement";
    QTest::newRow("planar") << "planar"
                            << "trackPlanar"
                            << "Planar track";
}

void TstEffectRowTracking::sameKeysAsTheDirectCall()
{
    QFETCH(QString, action);
    QFETCH(QString, button);
    QFETCH(QString, what);
    Rows r(m_video, true, true);
    // Set before the click, as the planar track begins from the playhead; the direct call below
    // gets the same 3.
    r.panel->setPlayhead(3);
    r.button(button.toLatin1().constData())->click();
    // The click returns while the job is still open; its result arrives later through the event
    // loop.
    QVERIFY(r.panel->isTracking());
    QVERIFY(r.waitFinished());
    QCOMPARE(r.finished.last().first().toBool(), true);
    QVERIFY2(r.boxes.isEmpty(), qPrintable(r.boxes.join(QLatin1Char('\n'))));
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.edits.last().at(1).toString(), what);
    QVERIFY(r.edits.last().at(2).toString().isEmpty());
    const Project want = direct(r.project, r.clip, r.above, action, 3);
    const Project got = r.committed();
    // Guards the comparisons below: if the analysis changed neither clip, they would pass without
    // any tracking done. Both clips are looked at because some actions may write to the clip above
    // instead of the selected one.
    QVERIFY(!(want.clip(r.clip)->fx == r.project.clip(r.clip)->fx)
            || !(want.clip(r.above)->fx == r.project.clip(r.above)->fx));
    QVERIFY(got.clip(r.clip)->fx == want.clip(r.clip)->fx);
    QVERIFY(got.clip(r.above)->fx == want.clip(r.above)->fx);
    // The panel must also show the result itself, besides sending it out with the signal.
    QVERIFY(r.panel->project().clip(r.clip)->fx == want.clip(r.clip)->fx);
}

void TstEffectRowTracking::steadyEnlargementMessage()
{
    Rows r(m_video, false);
    // Zero seconds must reach the analysis as it is; the direct call below passes the same 0.
    r.panel->findChild<QDoubleSpinBox *>(QStringLiteral("steadySeconds"))->setValue(0);
    Project copy = r.project;
    double zoom = 0;
    QString why;
    // Run first on a copy to learn the zoom the message should report. Mask index -1 goes with a
    // clip that has no mask.
    QVERIFY2(trackSteady(copy, r.clip, -1, {0, true}, {}, &why, &zoom), qPrintable(why));
    // The message expected below speaks of an enlargement, so the sample has to need one.
    QVERIFY(zoom > 1.0005);
    r.button("trackSteady")->click();
    QVERIFY(r.waitFinished());
    QCOMPARE(r.edits.size(), 1);
    QVERIFY(r.committed().clip(r.clip)->fx == copy.clip(r.clip)->fx);
    QCOMPARE(r.messages.size(), 1);
    // The percentage is the zoom above 1, rounded to a whole number: a zoom of 1.034 gives 3.4 and
    // so reads 3%.
    QCOMPARE(r.messages.last().first().toString(),
             QStringLiteral("The shot is steadied; it is enlarged %1% to hide the moving edges")
                 .arg(std::lround((zoom - 1) * 100)));
}

void TstEffectRowTracking::steadyAsksBeforeReplacingKeys_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("steps");
    // The second column is the number of edits expected. Replace and add both commit one step and
    // differ only in the keys it holds.
    QTest::newRow("replace") << int(QMessageBox::Yes) << 1;
    QTest::newRow("add") << int(QMessageBox::No) << 1;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << 0;
}

void TstEffectRowTracking::steadyAsksBeforeReplacingKeys()
{
    QFETCH(int, answer);
    QFETCH(int, steps);
    Rows r(m_video, true);
    Project moving = r.project;
    Keyframe a, b;
    b.frame = 30;
    b.value = 60;
    // Position keys already on the clip are what makes steady ask. They go into a separate
    // project, so the expected result has to start from that one too.
    moving.clip(r.clip)->fx->params[PosX].keys = {a, b};
    r.panel->setProject(moving, {r.clip});
    r.answer = answer;
    r.panel->runTrackAction(QStringLiteral("steady"));
    QCOMPARE(r.boxes.size(), 1);
    QVERIFY(r.boxes.first().startsWith(QStringLiteral("Steady the shot|")));
    // Cancel ends the action before a worker starts, so there is no finished signal to wait for.
    if (steps == 0) {
        QVERIFY(!r.panel->isTracking());
        QCOMPARE(r.edits.size(), 0);
        return;
    }
    QVERIFY(r.waitFinished());
    QCOMPARE(r.edits.size(), steps);
    Project want = moving;
    QString why;
    // Yes maps to replacing the keys and No to adding to them, through the second steady option.
    QVERIFY(trackSteady(want, r.clip, 0, {1.0, answer == QMessageBox::Yes}, {}, &why));
    QVERIFY(r.committed().clip(r.clip)->fx == want.clip(r.clip)->fx);
}

void TstEffectRowTracking::commitMadeMeanwhileSurvives()
{
    Rows r(m_video, true);
    const auto gate = holdAt(*r.panel, 3);
    r.panel->runTrackAction(QStringLiteral("planar"));
    // Blocks the test's thread until the worker stands at frame 3, so the change below falls
    // inside the run and not before or after it.
    QVERIFY((*gate)->reached.tryAcquire(1, 10000));
    // Another window commits while the job works: the panel is shown the new project.
    Project meanwhile = r.panel->project();
    // Neither value is one the planar track writes, so both must be found in the commit next to
    // the new mask keys.
    meanwhile.clip(r.clip)->fx->params[Opacity].value = 40;
    meanwhile.clip(r.clip)->fx->params[PosX].value = 12;
    r.panel->setProject(meanwhile, {r.clip});
    (*gate)->go.release();
    QVERIFY(r.waitFinished());
    QCOMPARE(r.finished.last().first().toBool(), true);
    QCOMPARE(r.edits.size(), 1);
    // Kept by name: a clip looked up in the returned copy itself would go with it.
    const Project committed = r.committed();
    const Clip &got = *committed.clip(r.clip);
    QCOMPARE(got.fx->param(Opacity).value, 40.0);
    QCOMPARE(got.fx->param(PosX).value, 12.0);
    // Computed from the project as it was at the start. Only the masks are compared, since opacity
    // and position differ on purpose.
    const Project want = direct(r.project, r.clip, 0, QStringLiteral("planar"), 0);
    QVERIFY(got.fx->masks == want.clip(r.clip)->fx->masks);
}

void TstEffectRowTracking::trackedValueChangedMeanwhileCommitsNothing()
{
    Rows r(m_video, true, true);
    const auto gate = holdAt(*r.panel, 2);
    r.panel->runTrackAction(QStringLiteral("attach"));
    QVERIFY((*gate)->reached.tryAcquire(1, 10000));
    Project meanwhile = r.panel->project();
    // This touches the clip that is being attached, unlike the unrelated values in the test
    // before, so the result no longer fits and must be dropped.
    meanwhile.clip(r.above)->fx->params[PosX].value = 77;
    r.panel->setProject(meanwhile, {r.clip});
    (*gate)->go.release();
    QVERIFY(r.waitFinished());
    QCOMPARE(r.finished.last().first().toBool(), false);
    QCOMPARE(r.edits.size(), 0);
    // The newer value has to stay: a dropped result must not bring back the project from the start
    // of the run.
    QCOMPARE(r.panel->project().clip(r.above)->fx->param(PosX).value, 77.0);
    QCOMPARE(r.messages.last().first().toString(),
             QStringLiteral("Attach the clip above: The tracked clip was changed meanwhile; nothing was changed."));
    QVERIFY(r.boxes.isEmpty());
}

// A file cut in half: the frames followed before the one that cannot be
// read are kept as one step, and the box says where the track stopped.
void TstEffectRowTracking::truncatedFileKeepsWhatWasTrackedAndSaysWhere()
{
    const QString cut = m_dir.filePath(QStringLiteral("cut.mkv"));
    // QFile::copy does not overwrite, so a file left from an earlier run would make the copy fail.
    QFile::remove(cut);
    QVERIFY(QFile::copy(m_video, cut));
    QFile f(cut);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.resize(f.size() / 2));
    f.close();
    Rows r(cut, true);
    r.panel->runTrackAction(QStringLiteral("planar"));
    QVERIFY(r.waitFinished());
    // A track that ends early still counts as finished with a result, because the frames before
    // the break are committed.
    QCOMPARE(r.finished.last().first().toBool(), true);
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.boxes.size(), 1);
    const QString box = r.boxes.first();
    QVERIFY2(box.startsWith(QStringLiteral("Planar track|Tracking stopped at frame "))
                 && box.endsWith(QStringLiteral(": the file could not be read.")),
             qPrintable(box));
    // Cut at spaces, the box reads "Planar", "track|Tracking", "stopped", "at", "frame", "17:", so
    // piece 5 is the number with its colon, and chopping one character leaves 17.
    const int frame = box.section(QLatin1Char(' '), 5, 5).chopped(1).toInt();
    // Above 1 means that some frames were followed, and below the frame count that the cut was
    // really met.
    QVERIFY2(frame > 1 && frame < kFrames, qPrintable(box));
    const Mask &mask = r.committed().clip(r.clip)->fx->masks.first();
    QVERIFY(mask.keyed);
    QVERIFY(!(r.committed().clip(r.clip)->fx == r.project.clip(r.clip)->fx)); // the track so far is kept
}

void TstEffectRowTracking::stopKeepsWhatWasTrackedAsOneStep()
{
    Rows r(m_video, true);
    const auto gate = holdAt(*r.panel, 5);
    // The GUI thread answers while the worker is held.
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticks;
    ticks.setInterval(40);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        // Keeps the longest gap between two ticks. A blocked GUI thread delivers no timeouts, so a
        // block shows up as a long gap.
        longest = std::max(longest, clock.elapsed() - last);
        last = clock.elapsed();
    });
    clock.start();
    ticks.start();
    r.panel->runTrackAction(QStringLiteral("planar"));
    QVERIFY((*gate)->reached.tryAcquire(1, 10000));
    // Measured from here: the test itself held the GUI thread until the worker was held.
    last = clock.elapsed();
    longest = 0;
    QProgressDialog *progress = r.panel->trackingProgress();
    QVERIFY(progress);
    QCOMPARE(progress->labelText(), QStringLiteral("Planar track..."));
    QCOMPARE(progress->windowModality(), Qt::WindowModal);
    // The window exists from the start of the run but stays hidden until the run has lasted a
    // while.
    QVERIFY(!progress->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), 3000);
    // The clock started just before the action, so this bounds the delay from below: the window
    // may not appear within the first 300 ms.
    QVERIFY(clock.elapsed() >= 300);
    // Lets more ticks come in with the window open, so the gap is also measured while it is shown.
    QTest::qWait(200);
    QVERIFY2(longest < 250, qPrintable(QString::number(longest)));
    auto *stop = progress->findChild<QPushButton *>();
    QVERIFY(stop);
    QCOMPARE(stop->text(), QStringLiteral("Stop"));
    // Pressed while the worker is still held, so the stop is in place before the job can go on to
    // another frame.
    stop->click();
    (*gate)->go.release();
    QVERIFY(r.waitFinished());
    QCOMPARE(r.finished.last().first().toBool(), true);
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Planar track"));
    const Project committed = r.committed();
    const Mask &mask = committed.clip(r.clip)->fx->masks.first();
    QVERIFY(mask.keyed);
    QList<qint64> frames;
    for (const ShapeKey &k : mask.shapes)
        frames.append(k.frame);
    // The worker was held at frame 5 when Stop came, so that frame gets no key: the starting shape
    // at 0 and the four followed frames remain.
    QCOMPARE(frames, (QList<qint64>{0, 1, 2, 3, 4}));
    QVERIFY(!r.panel->isTracking());
}

void TstEffectRowTracking::shortRunShowsNoWindow()
{
    Rows r(m_video, false);
    bool shown = false;
    QTimer sample;
    // Much shorter than the job's 80 ms, so a window that appeared even briefly would very likely
    // be caught. The pointer is tested first because there may be no progress window at the moment
    // of a sample.
    sample.setInterval(5);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (QProgressDialog *p = r.panel->trackingProgress())
            shown = shown || p->isVisible();
    });
    sample.start();
    QVERIFY(r.panel->runTracking(QStringLiteral("Quick"), [](Project &p, const TrackProgress &progress, QString *) {
        for (int i = 1; i < 5; ++i) {
            QThread::msleep(20);
            progress(i, 5);
        }
        // Gives the job a change to commit, so the test can tell that the short run really ended
        // with its result.
        p.clips.first().fx->params[Opacity].value = 50;
        return true;
    }));
    QVERIFY(r.waitFinished());
    QVERIFY(!shown);
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.committed().clips.first().fx->param(Opacity).value, 50.0);
}

void TstEffectRowTracking::oneRunAtATime()
{
    Rows r(m_video, true);
    const auto gate = holdAt(*r.panel, 1);
    r.panel->runTrackAction(QStringLiteral("planar"));
    QVERIFY((*gate)->reached.tryAcquire(1, 10000));
    // The second job would succeed if it ran, so the false result comes from the run already open.
    // The refusal is told by one message.
    QVERIFY(!r.panel->runTracking(QStringLiteral("Second"),
                                  [](Project &, const TrackProgress &, QString *) { return true; }));
    QCOMPARE(r.messages.size(), 1);
    (*gate)->go.release();
    QVERIFY(r.waitFinished());
    // One finished signal and one edit: the refused call neither ended the first run nor added a
    // step of its own.
    QCOMPARE(r.finished.size(), 1);
    QCOMPARE(r.edits.size(), 1);
}

void TstEffectRowTracking::panelGoesWhileTracking()
{
    auto r = std::make_unique<Rows>(m_video, true);
    const auto gate = holdAt(*r->panel, 2);
    r->panel->runTrackAction(QStringLiteral("planar"));
    QVERIFY((*gate)->reached.tryAcquire(1, 10000));
    // Destroys the panel while its worker is blocked inside the hook. The gate outlives it, being
    // shared with the handle.
    r->panel.reset();
    (*gate)->go.release();
    // The worker sees the stop at its next frame and ends on its own.
    QTRY_VERIFY(QThreadPool::globalInstance()->activeThreadCount() == 0);
    // After the release the worker may pass one more frame before it notices the stop; a higher
    // count would mean that it went on working for a panel that is gone.
    QVERIFY((*gate)->after.load() <= 1);
}

void TstEffectRowTracking::maskTrackRowRunsOnTheWorker()
{
    Rows r(m_video, true);
    r.panel->setPlayhead(2);
    auto *forward = r.panel->findChild<QToolButton *>(QStringLiteral("maskTrackForward"));
    QVERIFY(forward);
    forward->click();
    QVERIFY(r.panel->isTracking());
    QVERIFY(r.waitFinished());
    QCOMPARE(r.edits.size(), 1);
    QCOMPARE(r.edits.last().at(1).toString(), QStringLiteral("Track mask"));
    Project want = r.project;
    QString why;
    // The playhead 2 and the direction 1 repeat what the row was given, so both sides follow the
    // same frames.
    QVERIFY2(trackMaskThroughFile(want, r.clip, 0, 2, 1, {}, &why), qPrintable(why));
    QVERIFY(r.committed().clip(r.clip)->fx->masks == want.clip(r.clip)->fx->masks);
    // The starting shape at 0 and one key for each frame from 2 to 39 make 1 + 38 = 39; frame 1
    // lies before the playhead and gets none.
    QCOMPARE(r.committed().clip(r.clip)->fx->masks.first().shapes.size(), kFrames - 1);
}

void TstEffectRowTracking::libraryTrackingTools_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<bool>("withAbove");
    QTest::addColumn<QString>("direct");
    QTest::addColumn<QString>("message");
    // The third column names the row action whose result the tool must equal. Left empty, it means
    // that the tool has to refuse and give the message.
    QTest::newRow("motion tracking attaches") << "motionTrack" << true << "attach"
                                              << "";
    QTest::newRow("match moving pins") << "matchMove" << true << "pin"
                                       << "";
    QTest::newRow("camera tracking pins") << "cameraTrack" << true << "pin"
                                          << "";
    QTest::newRow("camera tracking alone follows the area")
        << "cameraTrack" << false << "planar"
        << "The area is followed. Put a picture or graphic on the track above and use 3D camera tracking again to "
           "place it in the shot";
    QTest::newRow("motion tracking alone") << "motionTrack" << false << ""
                                           << "Put the clip that should follow on the track above, then use %1";
}

void TstEffectRowTracking::libraryTrackingTools()
{
    QFETCH(QString, tool);
    QFETCH(bool, withAbove);
    QFETCH(QString, direct);
    QFETCH(QString, message);
    Rows r(m_video, true, withAbove);
    const int index = afx::toolIndex(tool);
    QVERIFY(index >= 0);
    const QString title = afx::toolTitle(index);
    r.panel->applyTool(index);
    // Motion tracking has nothing to attach without a clip above, so it must stop before a worker
    // starts; %1 in the message is the tool's title.
    if (direct.isEmpty()) {
        QVERIFY(!r.panel->isTracking());
        QCOMPARE(r.edits.size(), 0);
        QCOMPARE(r.messages.last().first().toString(), message.arg(title));
        return;
    }
    QVERIFY(r.waitFinished());
    QVERIFY2(r.boxes.isEmpty(), qPrintable(r.boxes.join(QLatin1Char('\n'))));
    QCOMPARE(r.edits.size(), 1);
    // The step carries the title of the tool the user picked, not that of the row action doing the
    // work.
    QCOMPARE(r.edits.last().at(1).toString(), title);
    // The leading colons are needed: the fetched column of the same name hides the function here.
    const Project want = ::direct(r.project, r.clip, r.above, direct, 0);
    // Goes through all clips, so a change to one the tool should leave alone is found too.
    for (const Clip &c : want.clips)
        QVERIFY(r.committed().clip(c.id)->fx == c.fx);
    if (!message.isEmpty())
        QCOMPARE(r.messages.last().first().toString(), message);
}

void TstEffectRowTracking::windowKeepsAStepMadeMeanwhile()
{
    WindowFixture f;
    Project start = filmProject(m_video, kSize, kFrames, false);
    const int32_t clip = start.clips.first().id;
    Mask m;
    m.shapes.append(ShapeKey{0, partCorners(), 0, {}});
    start.clip(clip)->fx->masks.append(m);
    f.w().undoArea()->commit(start, QStringLiteral("Start"));
    // The panel follows the timeline's selection; without it, the action would have no clip to
    // track.
    f.w().panels()->timeline()->setSelection({clip});
    auto *panel = f.w().findChild<EffectControls *>();
    QVERIFY(panel);
    QCOMPARE(panel->pictureClipId(), clip);
    QSignalSpy finished(panel, &EffectControls::trackingFinished);
    // Counted after the starting commit, so the two steps expected later are the opacity change
    // and the track.
    const int before = f.w().undoArea()->history().undoCount();
    const auto gate = holdAt(*panel, 3);
    panel->runTrackAction(QStringLiteral("planar"));
    QVERIFY((*gate)->reached.tryAcquire(1, 10000));
    Project meanwhile = f.w().undoArea()->project();
    meanwhile.clip(clip)->fx->params[Opacity].value = 40;
    // Goes through the window's history, as a user's edit would, and reaches the panel from there
    // while its worker is held.
    f.w().undoArea()->commit(meanwhile, QStringLiteral("Opacity"));
    (*gate)->go.release();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.last().first().toBool(), true);
    QCOMPARE(f.w().undoArea()->history().undoCount(), before + 2);
    const Project want = direct(start, clip, 0, QStringLiteral("planar"), 0);
    QVERIFY(f.w().undoArea()->project().clip(clip)->fx->masks == want.clip(clip)->fx->masks);
    QCOMPARE(f.w().undoArea()->project().clip(clip)->fx->param(Opacity).value, 40.0);
    // One Undo takes the tracking back and leaves the step made meanwhile.
    f.w().undoArea()->undo();
    QVERIFY(f.w().undoArea()->project().clip(clip)->fx->masks == start.clip(clip)->fx->masks);
    QCOMPARE(f.w().undoArea()->project().clip(clip)->fx->param(Opacity).value, 40.0);
}

void TstEffectRowTracking::relativeMediaIsReadAgainstTheProjectFolder()
{
    // A project keeps its media by a path relative to its own file; the rows
    // read it where the renderer would, and the stored path stays relative.
    const QString name = QFileInfo(m_video).fileName();
    Rows r(name, true);
    // Needed before the click: the clip's path is a bare file name, which has no meaning without a
    // folder.
    r.panel->setMediaFolder(m_dir.path());
    r.button("trackPlanar")->click();
    QVERIFY(r.waitFinished());
    QCOMPARE(r.finished.last().first().toBool(), true);
    QVERIFY2(r.boxes.isEmpty(), qPrintable(r.boxes.join(QLatin1Char('\n'))));
    QCOMPARE(r.edits.size(), 1);
    Project absolute = r.project;
    // The direct call is not told a media folder, so it gets the full path. Only the clip's
    // effects are compared, as the paths differ on purpose.
    absolute.media.first().path = m_video;
    const Project want = direct(absolute, r.clip, 0, QStringLiteral("planar"), 0);
    QVERIFY(r.committed().clip(r.clip)->fx == want.clip(r.clip)->fx);
    // Had the full path been written into the working project, the commit would carry it and tie
    // the project to this folder.
    QCOMPARE(r.committed().media.first().path, name);

    // The window hands the folder of its saved file to the panel.
    WindowFixture f;
    f.saveAnswer = f.dir.filePath(QStringLiteral("cut.jorvedit"));
    f.w().undoArea()->commit(r.project, QStringLiteral("Place"));
    QVERIFY(f.w().filesArea()->saveAs());
    f.w().panels()->timeline()->setSelection({r.clip});
    auto *panel = f.w().findChild<EffectControls *>();
    QVERIFY(panel);
    // The panel was given no folder directly here, so the value must have come from saving the
    // project.
    QCOMPARE(panel->mediaFolder(), QFileInfo(f.saveAnswer).absolutePath());
}

// Supplies main with the application object that the widgets need. The class is declared in a
// .cpp, so its moc output has to be included below it.
QTEST_MAIN(TstEffectRowTracking)
#include "tst_effectrowtracking.moc"

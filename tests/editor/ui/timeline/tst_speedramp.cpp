// The speed ramp dialog on a 100-frame clip at 25 frames a second, its graph
// driven with the pointer, and the duration texts.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/timeline/speedramp.h"
#include "tests/support/projectbuilder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace editor;
using namespace testsupport;

namespace {

// A project and a dialog joined by two callbacks: the dialog reads the current project through
// one, and the other replaces the project and records the step's name. The callbacks hold a
// pointer to the rig, so dialog is declared last and is destroyed before the members they use.
struct Rig
{
    Project project;
    int32_t clip = 0;
    int32_t sound = 0;
    QStringList commits;
    std::unique_ptr<SpeedRampDialog> dialog;

    explicit Rig(double speed = 1, QList<QPointF> ramp = {})
    {
        const int32_t media = addFile(project, 1000);
        clip = put(project, media, V1, 0, 100);
        sound = put(project, media, A1, 0, 100, 0, 0);
        // Linked so that a test can see whether a change made to the picture also reaches its
        // sound.
        project.linkClips({clip, sound});
        if (speed != 1)
            project.setClipSpeed({clip}, speed, false, false);
        if (!ramp.isEmpty())
            project.setClipRamp(clip, ramp, false);
        // Speed and ramp are set before this point, because the dialog opens on what the clip has
        // at that moment.
        dialog = std::make_unique<SpeedRampDialog>([this] { return project; },
                                                   [this](const Project &next, const QString &what) {
                                                       project = next;
                                                       commits << what;
                                                   },
                                                   clip);
        // A fixed size keeps the distance in pixels between points the same, which the drag tests
        // depend on.
        dialog->graph()->resize(560, 220);
    }
    // Looks the clip up anew each time, since a commit replaces the whole project and would leave
    // a kept reference dangling. The clip must exist.
    const Clip &c() const { return *project.clip(clip); }
};

using Case = std::function<void(Rig &)>;

} // namespace

// Lets the data table carry a function in each row. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)

class TstSpeedRamp : public QObject
{
    Q_OBJECT
private slots:
    void durations_data();
    void durations();
    void dialog_data();
    void dialog();
    void windowCommitsUnderToolKey();
};

void TstSpeedRamp::durations_data()
{
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("sign");
    QTest::addColumn<QString>("text");
    QTest::newRow("minutes") << qint64(2250) << 25 << false << "1:30";
    QTest::newRow("negative") << qint64(-125) << 25 << false << "-0:05";
    QTest::newRow("forced sign") << qint64(75) << 25 << true << "+0:03";
    // The forced sign adds a plus only to positive lengths: -50 / 25 gives -0:02 with a single
    // minus.
    QTest::newRow("a forced sign on a negative") << qint64(-50) << 25 << true << "-0:02";
    QTest::newRow("an hour") << qint64(90000) << 25 << false << "1:00:00";
    // 3725 seconds are 3600 + 2 * 60 + 5; minutes and seconds are padded to two digits once hours
    // are shown.
    QTest::newRow("hours and minutes") << qint64(25 * 3725) << 25 << false << "1:02:05";
    // Counting 0 as 1 avoids a division by zero, so 90 frames read as 90 seconds.
    QTest::newRow("rate 0 counts as 1") << qint64(90) << 0 << false << "1:30";
}

void TstSpeedRamp::durations()
{
    QFETCH(qint64, frames);
    QFETCH(int, fps);
    QFETCH(bool, sign);
    QFETCH(QString, text);
    QCOMPARE(formatDuration(frames, fps, sign), text);
}

void TstSpeedRamp::dialog_data()
{
    QTest::addColumn<Case>("run");
    QTest::newRow("a 2x clip opens on two points at 2; one speed writes 2 again") << Case([](Rig &) {
        // Builds its own rig, because the one passed in plays at 1x without a ramp.
        Rig r(2);
        QCOMPARE(r.dialog->graph()->points(), (QList<QPointF>{{0, 2}, {1, 2}}));
        r.dialog->applyReadyRamp(QStringLiteral("constant"));
        QCOMPARE(r.commits, QStringList{"Speed ramp"});
        QCOMPARE(r.c().speed, 2.0);
        QVERIFY(r.c().ramp.isEmpty());
    });
    QTest::newRow("one speed on a ramped clip writes 1x") << Case([](Rig &) {
        Rig r(1, {{0, 0.5}, {1, 2}});
        r.dialog->applyReadyRamp(QStringLiteral("constant"));
        // A ramp has no single speed to return to, so "constant" falls back to 1 rather than to
        // either end's 0.5 or 2.
        QCOMPARE(r.c().speed, 1.0);
        QVERIFY(r.c().ramp.isEmpty());
    });
    QTest::newRow("speed up: average 1.25, the clip 0.8 as long, and the report") << Case([](Rig &r) {
        r.dialog->applyReadyRamp(QStringLiteral("up"));
        QCOMPARE(r.c().ramp.size(), 4);
        // 100 source frames at an average of 1.25 take 100 / 1.25 = 80 frames. That is 3.2
        // seconds, which the report shows as 0:03.
        QCOMPARE(r.c().length, 80);
        QCOMPARE(r.dialog->report(),
                 QStringLiteral("The clip plays 0:04 of the file in 0:03 (average 1.25×). Below 1× "
                                "the file's frames repeat; choose Blend or Optical flow for "
                                "smoother slow motion."));
        r.dialog->setFrameInterpolation(1);
        QCOMPARE(r.commits.last(), QStringLiteral("Frame blending"));
        QCOMPARE(r.c().interp, 1);
        QCOMPARE(r.project.clip(r.sound)->interp, 1);
        // With blending on, the advice about repeated frames is gone, though the ramp is the same.
        QCOMPARE(r.dialog->report(), QStringLiteral("The clip plays 0:04 of the file in 0:03 (average 1.25×)."));
        const int made = int(r.commits.size());
        // Choosing the mode already in use must not add an empty step.
        r.dialog->setFrameInterpolation(1);
        QCOMPARE(r.commits.size(), made);
    });
    QTest::newRow("slow in the middle makes the clip about 1.29 times as long") << Case([](Rig &r) {
        r.dialog->applyReadyRamp(QStringLiteral("hero"));
        QCOMPARE(r.c().ramp.size(), 6);
        QVERIFY(std::abs(r.c().length - 129) <= 1);
        // Slowing down stretches the clip but not what it shows: its end still reaches about
        // source frame 100.
        QVERIFY(std::abs(r.c().sourceFrameAt(double(r.c().length)) - 100) <= 2);
    });
    QTest::newRow("a drag updates the report, writes on release and snaps to 1x") << Case([](Rig &r) {
        RampGraph *g = r.dialog->graph();
        r.dialog->applyReadyRamp(QStringLiteral("down"));
        const QString before = r.dialog->report();
        const int commits = int(r.commits.size());
        const QPoint from = g->pointPosition(3);
        // Four pixels below the 1x line, near enough to snap; the ramp must then end on exactly 1,
        // not on the speed under the pointer.
        const QPoint nearOne = g->toWidget(QPointF(1, 1)).toPoint() + QPoint(0, 4);
        QTest::mousePress(g, Qt::LeftButton, {}, from);
        QTest::mouseMove(g, nearOne);
        QVERIFY(r.dialog->report() != before);
        // The move changes only the graph and the report. The commit waits for the release, so a
        // whole drag is one step.
        QCOMPARE(r.commits.size(), commits);
        QTest::mouseRelease(g, Qt::LeftButton, {}, nearOne);
        QCOMPARE(r.commits.size(), commits + 1);
        QCOMPARE(r.c().ramp.last(), QPointF(1, 1));
    });
    QTest::newRow("a point never passes its neighbour") << Case([](Rig &r) {
        RampGraph *g = r.dialog->graph();
        r.dialog->applyReadyRamp(QStringLiteral("up"));
        QTest::mousePress(g, Qt::LeftButton, {}, g->pointPosition(1));
        QTest::mouseMove(g, g->toWidget(QPointF(0.9, 0.5)).toPoint());
        QTest::mouseRelease(g, Qt::LeftButton, {}, g->toWidget(QPointF(0.9, 0.5)).toPoint());
        // The pointer goes on to 0.9, but the point stops at 0.64, before the next one, so the
        // points stay in order along the clip.
        QVERIFY(std::abs(g->points().at(1).x() - 0.64) < 1e-9);
    });
    QTest::newRow("right click removes a point but never the last") << Case([](Rig &r) {
        RampGraph *g = r.dialog->graph();
        QTest::mouseClick(g, Qt::RightButton, {}, g->pointPosition(1));
        QCOMPARE(g->points().size(), 1);
        // The refused removal also makes no commit, which is why only one step is listed below.
        QTest::mouseClick(g, Qt::RightButton, {}, g->pointPosition(0));
        QCOMPARE(g->points().size(), 1);
        QCOMPARE(r.commits, QStringList{"Speed ramp"});
    });
}

void TstSpeedRamp::dialog()
{
    QFETCH(Case, run);
    // Each row gets a fresh rig, so no row sees the edits of another.
    Rig rig;
    run(rig);
}

void TstSpeedRamp::windowCommitsUnderToolKey()
{
    WindowFixture f;
    Project p;
    const int32_t clip = put(p, addFile(p, 1000), V1, 0, 100);
    const int32_t still = put(p, addStill(p), V2, 0, 100);
    f.w().undoArea()->commit(p, QStringLiteral("Place"));
    // Taken after "Place", so only the steps made by the tool are counted.
    const int before = f.w().undoArea()->history().undoCount();
    f.w().tools()->openClipTool(QStringLiteral("opticalFlow"), clip);
    auto *dialog = f.w().findChild<SpeedRampDialog *>(QStringLiteral("speedRamp"));
    QVERIFY(dialog);
    // Opening the tool by this name already sets the interpolation, which is a step of its own
    // before the dialog is touched.
    QCOMPARE(f.w().undoArea()->project().clip(clip)->interp, 2);
    QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("tool:Optical flow"));
    dialog->applyReadyRamp(QStringLiteral("up"));
    dialog->applyReadyRamp(QStringLiteral("up"));
    QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("tool:Speed ramp"));
    // One step for the optical flow and one for the two ramps together: they share a merge key, so
    // the second adds no further step.
    QCOMPARE(f.w().undoArea()->history().undoCount(), before + 2);
    // The still is refused with a message in the status bar rather than a dialog.
    f.w().tools()->openClipTool(QStringLiteral("speedRamp"), still);
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("A still picture or a generated layer has no speed to change"));
}

QTEST_MAIN(TstSpeedRamp)
#include "tst_speedramp.moc"

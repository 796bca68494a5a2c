// Edits and pages of the window: transitions on clips, bounded drops, source
// edits, multi-camera clips, erasing strokes, revealing clips, the 3D and
// mixer pages and render notices.
#include "windowfixture.h"

#include "editor/ui/effectcontrols.h"
#include "editor/ui/timelinewidget.h"
#include "tests/support/projectbuilder.h"

#include <QDockWidget>
#include <QFile>
#include <QJsonArray>
#include <QShortcut>
#include <QTest>

using namespace editor;
using namespace testsupport;

namespace {

// The ids are 0 until layout() fills them in, so a test has to call it before using them.
struct Clips
{
    int32_t v1 = 0;
    int32_t v2 = 0;
    int32_t a1 = 0;
};

// The clip on V2 covers frames 50 to 89 and lies over the one on V1, which covers 0 to 99 like the
// sound clip. At frame 60 there are therefore two picture clips to choose from, and at frame 500
// none.
Project layout(Clips *ids)
{
    Project p;
    const int32_t m = addFile(p, 1000);
    ids->v1 = put(p, m, V1, 0, 100, 100);
    ids->v2 = put(p, m, V2, 50, 40, 300);
    ids->a1 = put(p, m, A1, 0, 100, 500);
    return p;
}

// Points are stored as groups of three numbers, the first two being x and y. Each stroke is a
// short level line: stroke(0.5, 0.5) runs from x 0.5 to 0.55 at y 0.5.
DrawStroke stroke(double x, double y)
{
    DrawStroke s;
    s.insert(QStringLiteral("tool"), QStringLiteral("pen"));
    s.insert(QStringLiteral("p"), QJsonArray{x, y, 0.0, x + 0.05, y, 0.1});
    return s;
}

} // namespace

class TstWindowEdits : public QObject
{
    Q_OBJECT
private slots:
    void transitionOnClip();
    void transitionDropsAreBounded_data();
    void transitionDropsAreBounded();
    void sourceEditsAndMulticam();
    void eraseIsOneStepPerGesture();
    void revealClip_data();
    void revealClip();
    void threeDPage();
    void mixerPage();
    void renderNotices();
    void dropsTakeLocalFilesOnly();
};

void TstWindowEdits::transitionOnClip()
{
    WindowFixture f;
    // The project is still empty, so there is no clip to fall back on. The command must explain
    // itself in the status text and leave the history alone.
    f.w().timeline()->setPlayhead(500, false);
    f.w().putTransitionOnClip(QStringLiteral("dissolve"));
    QCOMPARE(f.w().statusText(), QStringLiteral("Select a clip on the timeline first"));
    QCOMPARE(f.w().history().undoCount(), 0);

    Clips ids;
    f.w().commit(layout(&ids), QStringLiteral("Start"));
    f.w().timeline()->setPlayhead(60, false);
    // Under the playhead the last video track wins.
    f.w().putTransitionOnClip(QStringLiteral("wipe"));
    QCOMPARE(f.w().project().clip(ids.v2)->transition.kind, QStringLiteral("wipe"));
    QCOMPARE(f.w().project().clip(ids.v2)->transition.length, qint64(20)); // half of 40, under a second
    // The clip found under the playhead also becomes the selection, although nothing was selected
    // before.
    QCOMPARE(f.w().timeline()->selection(), QSet<int32_t>{ids.v2});
    QCOMPARE(f.w().statusText(), QStringLiteral("Transition"));
    // A selected sound clip is passed over for the picture clip.
    f.w().timeline()->setSelection({ids.a1, ids.v1});
    // Checked before and after, so that it is the call in between that is seen to set the flag.
    QVERIFY(!f.w().libraryUsedQuietly());
    f.w().applyTransitionToSelection(QStringLiteral("dissolve"));
    QVERIFY(f.w().libraryUsedQuietly());
    QCOMPARE(f.w().project().clip(ids.v1)->transition.kind, QStringLiteral("dissolve"));
    QCOMPARE(f.w().project().clip(ids.v1)->transition.length, qint64(25)); // at most a second
    QVERIFY(!f.w().project().clip(ids.a1)->transition.isSet());
}

void TstWindowEdits::transitionDropsAreBounded_data()
{
    QTest::addColumn<bool>("onSound");
    QTest::addColumn<qint64>("frames");
    QTest::addColumn<qint64>("length");
    // Lengths of zero and below are raised to one frame, while those above the clip's 100 frames
    // are cut to 100.
    QTest::newRow("zero frames") << false << qint64(0) << qint64(1);
    QTest::newRow("negative") << false << qint64(-50) << qint64(1);
    QTest::newRow("longer than the clip") << false << qint64(500) << qint64(100);
    // The largest value there is would overflow if anything were added to it before it is limited.
    QTest::newRow("huge") << false << qint64(INT64_MAX) << qint64(100);
    // A length of 0 means that the sound clip got no transition at all, although 10 frames would
    // have fitted.
    QTest::newRow("on sound") << true << qint64(10) << qint64(0);
}

void TstWindowEdits::transitionDropsAreBounded()
{
    QFETCH(bool, onSound);
    QFETCH(qint64, frames);
    QFETCH(qint64, length);
    WindowFixture f;
    Clips ids;
    f.w().commit(layout(&ids), QStringLiteral("Start"));
    const int32_t target = onSound ? ids.a1 : ids.v1;
    // The name is far too long on purpose: a drop may carry any text, and the project must not
    // store more than 256 characters of it.
    f.w().dropTransitionOnClip(target, QString(10000, QLatin1Char('x')), frames);
    const Transition t = f.w().project().clip(target)->transition;
    QCOMPARE(t.length, length);
    QVERIFY(t.kind.size() <= 256);
}

void TstWindowEdits::sourceEditsAndMulticam()
{
    WindowFixture f;
    // No file is open in the source monitor, so the edit has to stop with a message.
    f.w().fourPointEdit(true);
    QCOMPARE(f.w().statusText(), QStringLiteral("Open a file in the source monitor first"));
    Clips ids;
    f.w().commit(layout(&ids), QStringLiteral("Start"));
    f.w().timeline()->setSelection({ids.v1});
    f.w().runCommand(QStringLiteral("multicam"));
    QCOMPARE(f.w().statusText(), QStringLiteral("Select the clips of two or more cameras"));
    // Counted after the starting commit and the refused attempt with one clip, so the difference
    // below belongs to the successful command alone.
    const int steps = f.w().history().undoCount();
    f.w().timeline()->setSelection({ids.v2, ids.v1});
    f.w().runCommand(QStringLiteral("multicam"));
    QCOMPARE(f.w().history().undoCount(), steps + 1);
    QCOMPARE(f.w().statusText(), QStringLiteral("Multi-camera clip"));
    QString why;
    // Joining clips rebuilds part of the project, so the result is checked as a whole and the
    // reason is printed if it does not hold together.
    QVERIFY2(f.w().project().checkConsistency(&why), qPrintable(why));
}

void TstWindowEdits::eraseIsOneStepPerGesture()
{
    WindowFixture f;
    Project p;
    Media m;
    m.hasVideo = true;
    m.still = true;
    m.generator = QStringLiteral("drawing");
    const int32_t drawing = p.addMedia(m);
    const int32_t clip = put(p, drawing, V1, 0, 100);
    // The strokes lie far apart compared with the eraser's size of 0.01, so each touch below can
    // hit one of them at most.
    p.clip(clip)->fx.drawing.strokes = {stroke(0.1, 0.1), stroke(0.5, 0.5), stroke(0.8, 0.8)};
    f.w().commit(p, QStringLiteral("Start"));
    f.w().timeline()->setPlayhead(50, false);
    const int steps = f.w().history().undoCount();
    f.w().eraseDrawing(QPointF(0.9, 0.1), 0.01, true); // hits nothing
    QCOMPARE(f.w().history().undoCount(), steps);
    // The last argument starts a new gesture when true and carries on the current one when false.
    // x 0.52 lies on the second stroke and 0.82, in the next call, on the third, so two strokes go
    // while the history grows by one step.
    f.w().eraseDrawing(QPointF(0.52, 0.5), 0.01, true);
    f.now += 200;
    f.w().eraseStrokes(QPointF(0.82, 0.8), 0.01, false);
    QCOMPARE(f.w().project().clip(clip)->fx.drawing.strokes.size(), 1);
    QCOMPARE(f.w().history().undoCount(), steps + 1);
    // The key holds the clip's id, so only erasing on the same clip can share a step.
    QCOMPARE(f.w().mergeKey(), QStringLiteral("erase:%1").arg(clip));
    // A new gesture is a new step.
    f.now += 200;
    // The clip is the same and so is the time between touches, so it is the true at the end that
    // forces the second step. x 0.12 lies on the first stroke, the last one left.
    f.w().eraseDrawing(QPointF(0.12, 0.1), 0.01, true);
    QCOMPARE(f.w().history().undoCount(), steps + 2);
    QVERIFY(f.w().project().clip(clip)->fx.drawing.strokes.isEmpty());
}

void TstWindowEdits::revealClip_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("dock");
    QTest::addColumn<bool>("selects");
    QTest::newRow("clip") << 1 << "effects" << true;
    QTest::newRow("mixer") << -2 << "mixer" << false;
    QTest::newRow("multicam") << -3 << "multicam" << false;
    QTest::newRow("colour page of a clip") << -4 << "colour" << true;
    QTest::newRow("only seek") << 0 << "" << false;
}

void TstWindowEdits::revealClip()
{
    QFETCH(int, which);
    QFETCH(QString, dock);
    QFETCH(bool, selects);
    WindowFixture f;
    Clips ids;
    f.w().commit(layout(&ids), QStringLiteral("Start"));
    // With every dock hidden at the start, one that is visible afterwards must have been opened by
    // revealClip().
    for (QDockWidget *d : f.w().dockList())
        d->hide();
    f.w().timeline()->setSelection({});
    // A page of a clip is coded as a negative number, the clip's id times 1000 plus the page: page
    // 4 of clip 2 would be -2004. The small negative numbers in the other rows name docks and no
    // clip.
    const int id = which == 1 ? ids.v2 : which == -4 ? -(ids.v2 * 1000 + 4) : which;
    f.w().revealClip(id, 33);
    QCOMPARE(f.w().timeline()->playhead(), qint64(33));
    QCOMPARE(f.w().timeline()->selection(), selects ? QSet<int32_t>{ids.v2} : QSet<int32_t>{});
    // isVisibleTo() asks whether the dock would show if the window did, so the result does not
    // depend on the window being on screen.
    for (QDockWidget *d : f.w().dockList())
        QCOMPARE(d->isVisibleTo(&f.w()), d->objectName() == dock);
}

void TstWindowEdits::threeDPage()
{
    WindowFixture f;
    QVERIFY(!f.w().threeDDocksShown());
    f.w().showThreeDPage(true);
    QVERIFY(f.w().threeDDocksShown());
    // The 3D page takes the place of the usual docks, and leaving it has to bring them back, as
    // the last check of this test shows.
    QVERIFY(!f.w().dock(QStringLiteral("media"))->isVisibleTo(&f.w()));
    f.w().setThreeDWorkspace(true); // again: only shown and raised
    QVERIFY(f.w().threeDDocksShown());
    f.w().showThreeDPage(false);
    QVERIFY(!f.w().threeDDocksShown());
    QVERIFY(f.w().dock(QStringLiteral("media"))->isVisibleTo(&f.w()));
}

void TstWindowEdits::mixerPage()
{
    WindowFixture f;
    QVERIFY(!f.w().mixerPage());
    f.w().runCommand(QStringLiteral("mixerPage"));
    QWidget *page = f.w().mixerPage();
    QVERIFY(page);
    QVERIFY(page->isVisible());
    QStringList keys;
    for (QShortcut *s : page->findChildren<QShortcut *>())
        keys.append(s->key().toString());
    QVERIFY(keys.contains(QStringLiteral("Space")));
    QVERIFY(keys.contains(QStringLiteral("Ctrl+Z")));
    QVERIFY(keys.contains(QStringLiteral("J")));
    // Opening the page by the other route must find the existing page again and not make a second
    // one.
    f.w().openMixerPage(0, 0);
    QCOMPARE(f.w().mixerPage(), page);
    page->close();
}

void TstWindowEdits::renderNotices()
{
    WindowFixture f;
    f.w().renderQueueDone(3, 1);
    QCOMPARE(f.w().lastNotice(), QStringLiteral("Render queue finished\n3 ready, 1 failed"));
    // With notices switched off the call must leave no trace, so the last notice is still the one
    // from the render queue.
    f.w().settings().setValue(QStringLiteral("render/notify"), false);
    f.w().notify(QStringLiteral("Ready"), QStringLiteral("film.mp4"), false);
    QCOMPARE(f.w().lastNotice(), QStringLiteral("Render queue finished\n3 ready, 1 failed"));
    f.w().settings().setValue(QStringLiteral("render/notify"), true);
    f.w().showFinishedNotice(QStringLiteral("Ready"), QStringLiteral("film.mp4"), false);
    QCOMPARE(f.w().lastNotice(), QStringLiteral("Ready\nfilm.mp4"));
}

void TstWindowEdits::dropsTakeLocalFilesOnly()
{
    WindowFixture f;
    const QString there = f.dir.path() + QStringLiteral("/not-media.txt");
    QFile file(there);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    // One web address, one path where no file exists and one folder: none of them may add media or
    // an undo step.
    f.w().placeDroppedFiles({QStringLiteral("http://example.invalid/a.mp4"), f.dir.path() + QStringLiteral("/none.mp4"),
                             f.dir.path()},
                            0, V1);
    QVERIFY(f.w().project().media.isEmpty());
    QCOMPARE(f.w().history().undoCount(), 0);
    // A local file is read (and refused here, as it is no media).
    f.w().placeDroppedFiles({there}, 0, V1);
    // A status text is the sign that the file was really looked at, since a refused file adds
    // nothing to the project.
    QVERIFY(!f.w().statusText().isEmpty());
}

QTEST_MAIN(TstWindowEdits)
#include "tst_windowedits.moc"

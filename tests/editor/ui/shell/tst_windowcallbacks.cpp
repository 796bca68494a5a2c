// What the window hands to tool windows and long tasks: merged tool edits,
// progress reports with Cancel, and the VST 3 folder list.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/shell/progresscallbacks.h"
#include "editor/ui/timeline/timelinewidget.h"

#include <QProgressDialog>
#include <QTest>

using namespace editor;

class TstWindowCallbacks : public QObject
{
    Q_OBJECT
private slots:
    void toolEditsMerge();
    void cancelledProgressSaysStop();
    void progressValues();
    void vst3FolderListedOnce();
};

void TstWindowCallbacks::toolEditsMerge()
{
    WindowFixture f;
    // The prefix given here is joined with the name passed to each edit, which gives the merge key
    // "tool:Curves" checked below.
    const auto edit = f.w().tools()->mergedEditCallback(QStringLiteral("tool:"));
    const auto current = f.w().tools()->currentProjectCallback();
    // Each pass reads the project anew, so the markers add up at 10, 20 and 30. The fixture's
    // clock moves by 500 a pass, close enough for the three edits to share one undo step.
    for (int i = 0; i < 3; ++i) {
        Project next = current();
        next.addMarker(10 * (i + 1), QString());
        edit(next, QStringLiteral("Curves"));
        f.now += 500;
    }
    QCOMPARE(f.w().undoArea()->history().undoCount(), 1);
    QCOMPARE(f.w().undoArea()->mergeKey(), QStringLiteral("tool:Curves"));
    QCOMPARE(f.w().undoArea()->project().markers.size(), 3);
    // Past the merge time the next change is a step of its own.
    f.now += UndoArea::kMergeMs;
    // The key is still "tool:Curves", so it is the time gone by alone that makes this edit a
    // second step.
    Project next = current();
    next.addMarker(80, QString());
    edit(next, QStringLiteral("Curves"));
    QCOMPARE(f.w().undoArea()->history().undoCount(), 2);
    // An empty set clears the selection, which the selection callback must then report.
    f.w().tools()->selectCallback()({});
    QVERIFY(f.w().tools()->selectionCallback()().isEmpty());
    QCOMPARE(f.w().tools()->playheadCallback()(), f.w().panels()->timeline()->playhead());
}

void TstWindowCallbacks::cancelledProgressSaysStop()
{
    QProgressDialog dialog;
    // The callbacks scale fractions to this range of 1000, so 0.25 reads as 250. The range has to
    // be set before the first report.
    dialog.setRange(0, 1000);
    const auto progress = fractionProgress(&dialog);
    QVERIFY(progress(0.25));
    QCOMPARE(dialog.value(), 250);
    dialog.cancel();
    // The return value is how a long task learns of Cancel: true means carry on, false means stop.
    QVERIFY(!progress(0.5));
}

void TstWindowCallbacks::progressValues()
{
    QProgressDialog dialog;
    dialog.setRange(0, 1000);
    int done = 2;
    const int clips = 4;
    // Two clips done and half of the third: (2 + 0.5) / 4 of 1000 is 625.
    QVERIFY(clipsProgress(&dialog, done, clips)(0.5));
    QCOMPARE(dialog.value(), 625);
    done = 3;
    QVERIFY(clipsProgress(&dialog, done, clips)(0.0));
    QCOMPARE(dialog.value(), 750);
    // A stage has a start and a span on the bar: 500 + 0.5 * 400 = 700.
    QVERIFY(stageProgress(&dialog, 500, 400)(0.5));
    QCOMPARE(dialog.value(), 700);
    // A total of 0, as when the size is not known yet, has to show 0 and carry on, with no
    // division by the total.
    QVERIFY(downloadProgress(&dialog)(0, 0));
    QCOMPARE(dialog.value(), 0);
    QCOMPARE(dialog.labelText(), QStringLiteral("Downloading the speech model... 0 of 0 MB"));
    // Shifting by 20 turns megabytes into bytes, so the label reads 3 of 12 and the bar stands at
    // a quarter of 1000.
    QVERIFY(downloadProgress(&dialog)(qint64(3) << 20, qint64(12) << 20));
    QCOMPARE(dialog.value(), 250);
    QCOMPARE(dialog.labelText(), QStringLiteral("Downloading the speech model... 3 of 12 MB"));
    // The maximum follows the total of each report. QProgressDialog resets itself by default on
    // reaching its maximum, so after 1 of 1 the value is not compared.
    QVERIFY(countProgress(&dialog)(1, 1));
    QCOMPARE(dialog.maximum(), 1);
    QVERIFY(countProgress(&dialog)(3, 7));
    QCOMPARE(dialog.maximum(), 7);
    QCOMPARE(dialog.value(), 3);
}

void TstWindowCallbacks::vst3FolderListedOnce()
{
    WindowFixture f;
    QVERIFY(f.w().tools()->vst3FoldersCallback()().isEmpty());
    const auto add = f.w().tools()->addVst3FolderCallback();
    // The same path twice is kept once, while a path differing only in case counts as another
    // folder. Order of adding is kept.
    add(QStringLiteral("/opt/vst3"));
    add(QStringLiteral("/opt/vst3"));
    add(QStringLiteral("/opt/VST3"));
    QCOMPARE(f.w().tools()->vst3FoldersCallback()(), (QStringList{QStringLiteral("/opt/vst3"), QStringLiteral("/opt/VST3")}));
    // Opening must neither lose the folders nor list them again.
    f.open();
    QCOMPARE(f.w().tools()->vst3FoldersCallback()().size(), 2);
}

QTEST_MAIN(TstWindowCallbacks)
#include "tst_windowcallbacks.moc"

// The pure core of the commands: targets, cut points, montage edits and the
// id table, each on projects made in code.
#include "editor/library/catalogue.h"
#include "editor/ui/commands/commandtargets.h"
#include "editor/ui/commands/cutpoints.h"
#include "editor/ui/commands/montageedits.h"
#include "editor/ui/commands/timelinecommandtable.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;
using testsupport::A1;
using testsupport::V1;
using testsupport::V2;

namespace {

// Both V1 clips touch at frame 50 and the V2 clip spans that joint, 20 to 60. The last three
// numbers of each put are start, length and first source frame. The tests compare against the ids
// in the order a, b, c, so the calls must keep this order for a to stay the lowest id.
Project twoTracks(int32_t *a, int32_t *b, int32_t *c)
{
    Project p;
    const int32_t file = testsupport::addFile(p, 1000);
    *a = testsupport::put(p, file, V1, 0, 50, 100);
    *b = testsupport::put(p, file, V1, 50, 50, 300);
    *c = testsupport::put(p, file, V2, 20, 40, 500);
    return p;
}

} // namespace

class TstCommandCore : public QObject
{
    Q_OBJECT
private slots:
    void targetsWalkAscendingIds();
    void targetWithoutSelection();
    void drawingClipPrefersSelection();
    void cutPointsAndWalks();
    void montageEdits_data();
    void montageEdits();
    void mergeKeys();
    void table();
    void libraryKeys_data();
    void libraryKeys();
};

// The selection is a set, so its walking order is not the order of insertion. The target must come
// from sorted ids, or the same selection could edit a different clip from run to run.
void TstCommandCore::targetsWalkAscendingIds()
{
    int32_t a, b, c;
    const Project p = twoTracks(&a, &b, &c);
    // Whatever order the set was filled in, the lowest id on the kind wins.
    for (const QList<int32_t> &order : {QList<int32_t>{c, b, a}, QList<int32_t>{b, c, a}, QList<int32_t>{a, c, b}}) {
        EditSpot spot;
        for (int32_t id : order)
            spot.selection.insert(id);
        // The last argument is the track kind, 0 for video and 1 for sound. A result of 0 means no
        // clip was found.
        QCOMPARE(toolTarget(p, spot, 0), a);
        QCOMPARE(ascendingIds(spot.selection), (QList<int32_t>{a, b, c}));
    }
    EditSpot spot;
    spot.selection = {c, b};
    // The lower id wins even though c lies on the higher track. Track height counts only when the
    // search falls back to the playhead.
    QCOMPARE(toolTarget(p, spot, 0), b);
    // No sound clip selected and none under the playhead.
    QCOMPARE(toolTarget(p, spot, 1), 0);
}

void TstCommandCore::targetWithoutSelection()
{
    int32_t a, b, c;
    const Project p = twoTracks(&a, &b, &c);
    EditSpot spot;
    // Frame 30 lies in both a (0 to 50) and c (20 to 60), and V2 comes after V1, so c is found. At
    // 70 c has ended and only b (50 to 100) is left, and at 5000 there is nothing.
    spot.playhead = 30;
    // The last video track that has a clip under the playhead.
    QCOMPARE(toolTarget(p, spot, 0), c);
    spot.playhead = 70;
    QCOMPARE(toolTarget(p, spot, 0), b);
    spot.playhead = 5000;
    QCOMPARE(toolTarget(p, spot, 0), 0);
    spot.playhead = 30;
    spot.targetTrack = V1;
    // Here the target track decides, not the highest track: at frame 30 the answer is a on V1,
    // though c on V2 is under the playhead too.
    QCOMPARE(selectedOrUnderPlayhead(p, spot), QList<int32_t>{a});
    spot.targetTrack = A1; // not a video track: the first video track
    QCOMPARE(selectedOrUnderPlayhead(p, spot), QList<int32_t>{a});
}

void TstCommandCore::drawingClipPrefersSelection()
{
    Project p;
    Media m;
    m.hasVideo = true;
    m.still = true;
    m.generator = QStringLiteral("drawing");
    const int32_t drawing = p.addMedia(m);
    const int32_t low = testsupport::put(p, drawing, V1, 0, 100);
    const int32_t high = testsupport::put(p, drawing, V2, 0, 100);
    QCOMPARE(drawingClipAt(p, {}, 10), high);
    // A selected drawing beats the one above it, and of two selected ones the lower id is taken,
    // so the order in the braces does not matter.
    QCOMPARE(drawingClipAt(p, {high, low}, 10), low);
    // A clip's end is exclusive: 0 to 100 covers the frames 0 to 99, so nothing is found at 100.
    QCOMPARE(drawingClipAt(p, {}, 100), 0);
    // A locked track is passed over, so the search goes on to the drawing on V1 below it.
    testsupport::lock(p, V2);
    QCOMPARE(drawingClipAt(p, {}, 10), low);
}

void TstCommandCore::cutPointsAndWalks()
{
    int32_t a, b, c;
    Project p = twoTracks(&a, &b, &c);
    p.addMarker(75, QString());
    // The clip edges are 0 and 50, 50 and 100, 20 and 60, and the marker adds 75. The shared edge
    // at 50 appears once and the list is sorted.
    QCOMPARE(cutPoints(p), (QList<qint64>{0, 20, 50, 60, 75, 100}));
    // The walk leaves the current frame behind: from 50, itself a cut, it goes to 60 or back to
    // 20. At the last or first cut there is nowhere to go and the frame itself comes back.
    QCOMPARE(cutFrom(p, 50, true), qint64(60));
    QCOMPARE(cutFrom(p, 50, false), qint64(20));
    QCOMPARE(cutFrom(p, 100, true), qint64(100));
    QCOMPARE(cutFrom(p, 0, false), qint64(0));
    // V2 has edges at 20 and 60, and 60 is nearer to 55. A track without clips gives -1, because 0
    // is a valid cut.
    QCOMPARE(nearestCutOnTrack(p, V2, 55), qint64(60));
    QCOMPARE(nearestCutOnTrack(p, A1, 55), qint64(-1));
}

// The expected cut reads track:start-end@first source frame, with the end exclusive. Rows with
// select act on the V2 clip, the others on what the playhead finds.
void TstCommandCore::montageEdits_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("select");
    QTest::addColumn<qint64>("playhead");
    QTest::addColumn<QString>("cut");

    QTest::newRow("nudge right") << "nudgeRight" << true << qint64(0) << "V1:0-50@100 V1:50-100@300 V2:21-61@500";
    QTest::newRow("nudge left") << "nudgeLeft" << true << qint64(0) << "V1:0-50@100 V1:50-100@300 V2:19-59@500";
    // Trimming the start moves the start and the source frame together, so the end stays at 60 and
    // the picture stays in place. A slip changes only the source frame.
    QTest::newRow("trim start later") << "trimStartLater" << true << qint64(0)
                                      << "V1:0-50@100 V1:50-100@300 V2:21-60@501";
    QTest::newRow("trim end shorter") << "trimEndShorter" << true << qint64(0)
                                      << "V1:0-50@100 V1:50-100@300 V2:20-59@500";
    QTest::newRow("slip later") << "slipLater" << true << qint64(0) << "V1:0-50@100 V1:50-100@300 V2:20-60@501";
    // The ripple takes out the frames 50 to 60 on both tracks. The second V1 clip loses its first
    // ten, so its source goes from 300 to 310 and its end from 100 to 90, and the V2 clip ends at
    // 50 instead of 60.
    QTest::newRow("ripple start") << "rippleStart" << false << qint64(60) << "V1:0-50@100 V1:50-90@310 V2:20-50@500";
    QTest::newRow("unselected trims the clip under the playhead")
        << "trimEndShorter" << false << qint64(10) << "V1:0-49@100 V1:50-100@300 V2:20-60@500";
}

void TstCommandCore::montageEdits()
{
    QFETCH(QString, id);
    QFETCH(bool, select);
    QFETCH(qint64, playhead);
    QFETCH(QString, cut);
    int32_t a, b, c;
    Project p = twoTracks(&a, &b, &c);
    EditSpot spot;
    spot.playhead = playhead;
    // The rows without a selection look for their clip on this track.
    spot.targetTrack = V1;
    if (select)
        spot.selection = {c};
    const MontageEdit *edit = montageEdit(id);
    QVERIFY(edit);
    edit->apply(p, spot);
    QCOMPARE(testsupport::cut(p), cut);
    QString why;
    QVERIFY2(p.checkConsistency(&why), qPrintable(why));
}

// The edits run one after another on the same project, so later checks read the clip's present
// place instead of fixed numbers. A nudge key names no clip and no direction, a trim key names the
// direction, and slip and slide keys name the clip, here b as the lowest selected id.
void TstCommandCore::mergeKeys()
{
    int32_t a, b, c;
    Project p = twoTracks(&a, &b, &c);
    EditSpot spot;
    spot.selection = {c, b};
    QCOMPARE(montageEdit(QStringLiteral("nudgeLeft"))->apply(p, spot).mergeKey, QStringLiteral("nudge"));
    QCOMPARE(montageEdit(QStringLiteral("trimEndLonger"))->apply(p, spot).mergeKey, QStringLiteral("trimEndLonger"));
    QCOMPARE(montageEdit(QStringLiteral("slipEarlier"))->apply(p, spot).mergeKey, QStringLiteral("slip/%1").arg(b));
    QCOMPARE(montageEdit(QStringLiteral("slideLater"))->apply(p, spot).mergeKey, QStringLiteral("slide/%1").arg(b));
    QCOMPARE(montageEdit(QStringLiteral("markClip"))->apply(p, spot).mergeKey, QStringLiteral("marks"));
    QCOMPARE(p.markIn, p.clip(b)->start);
    // The out mark is inclusive, so it is the last frame of the clip and not its end.
    QCOMPARE(p.markOut, p.clip(b)->start + p.clip(b)->length - 1);
    // A duplicate hands back the new clips as the next selection, and neither original may be in
    // it.
    const EditOutcome dup = montageEdit(QStringLiteral("duplicate"))->apply(p, spot);
    QVERIFY(dup.select.has_value());
    QCOMPARE(dup.select->size(), 2);
    QVERIFY(!dup.select->contains(b) && !dup.select->contains(c));
    QString why;
    QVERIFY2(p.checkConsistency(&why), qPrintable(why));
}

// The first function added under an id stays: had the second replaced it, ran would be 100 and not
// 1. An empty function is refused, so its id is not listed either.
void TstCommandCore::table()
{
    TimelineCommandTable table;
    int ran = 0;
    QVERIFY(table.add(QStringLiteral("one"), [&] { ++ran; }));
    QVERIFY(!table.add(QStringLiteral("one"), [&] { ran += 100; }));
    QVERIFY(!table.add(QStringLiteral("none"), {}));
    QVERIFY(table.run(QStringLiteral("one")));
    QVERIFY(!table.run(QStringLiteral("unknown")));
    QVERIFY(!table.contains(QStringLiteral("none")));
    QCOMPARE(ran, 1);
    QCOMPARE(table.ids(), QStringList{QStringLiteral("one")});
}

void TstCommandCore::libraryKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("known");
    QTest::newRow("preset") << "preset:Warm look" << true;
    QTest::newRow("title") << "title:3" << true;
    QTest::newRow("design") << "design:lower third" << true;
    QTest::newRow("pack") << "pack:neon" << true;
    // What the timeline hands on for a drop on a clip.
    QTest::newRow("effect") << "effect:blur" << true;
    QTest::newRow("transition") << "transition:dip-black" << true;
    QTest::newRow("no name") << "preset:" << false;
    QTest::newRow("unknown prefix") << "script:rm" << false;
    QTest::newRow("no prefix") << "Warm look" << false;
    QTest::newRow("control characters") << QStringLiteral("preset:a\nb") << false;
    // The prefix is valid here, so the 300 letters of the name alone must cause the refusal.
    QTest::newRow("too long") << QStringLiteral("preset:") + QString(300, QLatin1Char('a')) << false;
}

void TstCommandCore::libraryKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, known);
    QCOMPARE(isLibraryKey(key), known);
}

// No application object is made, so a test added here must not need widgets or the GUI.
QTEST_APPLESS_MAIN(TstCommandCore)
#include "tst_commandcore.moc"

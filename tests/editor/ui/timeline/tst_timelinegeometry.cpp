// The timeline's geometry against its given numbers: frame x, zoom and fit,
// clip and row points, the header buttons, the lanes and transition targets.
#include "editor/library/catalogue.h"
#include "editor/ui/timeline/timelinegeometry.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;
using namespace editor::timeline;
using namespace testsupport;

namespace {

// V2 [24, 80), V1 [80, 136), A1 [136, 176), A2 [176, 216) at the default heights.
struct Fixture {
    // Project and view live side by side because the geometry functions take both on each call and
    // keep nothing between calls; a test can change either one and ask again without a setup step.
    Project p;
    // At scale 2 and no scroll a frame's x is 124 + 2 * frame, 124 being the right edge of the
    // track headers. The x values in the tables below rest on that sum.
    View view;
    // Clips a [0, 50) and b [50, 100) touch, while c [200, 240) stands after a gap on the same
    // track, so the tables can tell "a neighbour begins here" from "nothing follows". The sound
    // clip and the locked clip cover the same frames as a, on tracks that refuse transitions.
    int32_t a = 0, b = 0, c = 0, sound = 0, locked = 0;
    Fixture()
    {
        const int32_t media = addFile(p, 1000);
        a = put(p, media, V1, 0, 50);
        b = put(p, media, V1, 50, 50);
        c = put(p, media, V1, 200, 40);
        sound = put(p, media, A1, 0, 50);
        locked = put(p, media, V2, 0, 50);
        lock(p, V2);
        view.scale = 2.0;
        view.width = 1000;
        view.height = 400;
    }
};

} // namespace

// Pure arithmetic tests: a project and a view go in, points and hits come out, and no widget is
// built. The points tests and the hit tests share the same pixel numbers, so a button moved in one
// direction of the mapping but not in the other shows up as a failure.
class TestTimelineGeometry : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this slot first and then calls frameX once for each row. Column names and types
    // must match the QFETCH lines exactly, or the fetch fails while the test runs, not when it is
    // built.
    void frameX_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<qint64>("frame");
        QTest::addColumn<int>("x");
        QTest::newRow("frame 0 at the header's edge") << 2.0 << 0 << qint64(0) << 124;
        QTest::newRow("two pixels a frame") << 2.0 << 0 << qint64(10) << 144;
        // 0.5 * 101 = 50.5 pixels, less the scroll of 30 is 20.5, which rounds to 21; with the
        // header's 124 that gives 145.
        QTest::newRow("scrolled, half rounds up") << 0.5 << 30 << qint64(101) << 145;
        // 48 * 30 = 1440, less 1000 of scroll, plus 124 makes 564.
        QTest::newRow("fine zoom") << 48.0 << 1000 << qint64(30) << 564;
        // The product would not fit an int, so the expected x is a fixed ceiling instead of a
        // wrapped number.
        QTest::newRow("far frame stays finite") << 48.0 << 0 << qint64(UnboundedFrames) << 1000000000;
    }
    void frameX()
    {
        QFETCH(double, scale);
        QFETCH(int, scroll);
        QFETCH(qint64, frame);
        QFETCH(int, x);
        View v;
        v.scale = scale;
        v.scrollX = scroll;
        // The namespace must be spelled out: the slot's own name frameX hides the free function
        // inside this class.
        QCOMPARE(timeline::frameX(v, frame), x);
        // At a pixel a frame or more, the x leads back to its frame.
        if (scale >= 1 && frame < 1000000)
            QCOMPARE(frameAt(v, x), frame);
    }

    // The expected scale is (width - 164) / max(length, 10 * fps), held between 0.01 and 48. The
    // 164 is the header's 124 plus 40 pixels left free after the end.
    void fit_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("fps");
        QTest::addColumn<double>("scale");
        // 100 frames are fewer than 10 s at 25 fps, so 250 count: (1164 - 164) / 250 = 4.
        QTest::newRow("short edit counts as ten seconds") << 1164 << qint64(100) << 25 << 4.0;
        QTest::newRow("long edit") << 1164 << qint64(2000) << 25 << 0.5;
        // A length of 0 does not divide by zero, because ten seconds at 50 fps still count: 1250 /
        // 500 = 2.5.
        QTest::newRow("empty edit") << 1414 << qint64(0) << 50 << 2.5;
        // 100000 / 10 would be 10000 pixels a frame; the upper bound cuts it to 48.
        QTest::newRow("at most 48") << 100164 << qint64(10) << 1 << 48.0;
        // 236 pixels for ten million frames is far below the lower bound, so 0.01 is returned and
        // the edit does not fit the width.
        QTest::newRow("at least 0.01") << 400 << qint64(10000000) << 25 << 0.01;
    }
    void fit()
    {
        QFETCH(int, width);
        QFETCH(qint64, length);
        QFETCH(int, fps);
        QFETCH(double, scale);
        QCOMPARE(fitScale(width, length, fps), scale);
    }

    // Zooming from 2 to 8 must leave frame 300 where it is on screen. Before, it stands at 124 +
    // 600 - 100 = 624; after, the scroll has to be 1900, since 124 + 2400 - 1900 is 624 again.
    void zoomKeepsAnchor()
    {
        View v;
        v.scale = 2;
        v.scrollX = 100;
        const int before = timeline::frameX(v, 300);
        // The new scroll is worked out while the view still holds the old scale, from which the
        // anchor's present x comes. Setting the scale first would lose that x.
        v.scrollX = scrollKeeping(v, 8, 300);
        v.scale = 8;
        QCOMPARE(timeline::frameX(v, 300), before);
    }

    // Points are given at the middle of what they name, so a click sent there lands inside it.
    // Unknown ids and tracks must give -1 or a null point and not a place on some other row.
    void points()
    {
        Fixture f;
        QCOMPARE(rowBottom(f.p, f.view, V2), 80);
        QCOMPARE(rowBottom(f.p, f.view, V1), 136);
        QCOMPARE(rowBottom(f.p, f.view, A1), 176);
        QCOMPARE(rowBottom(f.p, f.view, 999), -1);
        // Frame 60 lies at 124 + 120 = 244, and V1's row [80, 136) has its middle at 108.
        QCOMPARE(clipPoint(f.p, f.view, f.b, 60), QPoint(244, 108));
        QCOMPARE(clipPoint(f.p, f.view, f.sound, 0), QPoint(124, 156));
        QCOMPARE(clipPoint(f.p, f.view, 999, 60), QPoint(0, 0));
        // Header buttons sit 15 pixels below the row's top, here 80 + 15, and do not follow the
        // horizontal scale.
        QCOMPARE(keysButtonPoint(f.p, f.view, V1), QPoint(48, 95));
        QCOMPARE(trackCrossPoint(f.p, f.view, V1), QPoint(112, 95));
        QVERIFY(trackCrossPoint(f.p, f.view, 999).isNull());
        QVERIFY(keysButtonPoint(f.p, f.view, 999).isNull());
        QCOMPARE(patchButtonPoint(f.p, f.view, V1), QPoint(67, 95));
        // A taller row moves the rows under it.
        f.p.track(V1)->height = 100;
        // V1 begins at 80 and is now 100 high, so it ends at 180, and A1 with its 40 pixels ends
        // at 220.
        QCOMPARE(rowBottom(f.p, f.view, V1), 180);
        QCOMPARE(rowBottom(f.p, f.view, A1), 220);
        f.view.scrollY = 20;
        QCOMPARE(rowBottom(f.p, f.view, V2), 60);
    }

    // Parts 0 to 4 number the places in one lane. Lane 1 spans 22 pixels from y 158, so each
    // part's y is its middle, 169; part 0 depends on the frame (124 + 2 * 10 = 144), the others
    // stand in the header.
    void lanes_data()
    {
        QTest::addColumn<int>("part");
        QTest::addColumn<QPoint>("point");
        // V1's lanes open: the first starts at 136, the second at 158.
        QTest::newRow("frame") << 0 << QPoint(144, 169);
        QTest::newRow("back arrow") << 1 << QPoint(83, 169);
        QTest::newRow("diamond") << 2 << QPoint(98, 169);
        QTest::newRow("forward arrow") << 3 << QPoint(113, 169);
        QTest::newRow("value") << 4 << QPoint(30, 169);
    }
    void lanes()
    {
        QFETCH(int, part);
        QFETCH(QPoint, point);
        Fixture f;
        // A closed track has no lanes, so there is no point to give even for a lane number that
        // would be valid once opened.
        QVERIFY(lanePoint(f.p, f.view, V1, 1, 10, part).isNull());
        f.view.lanesOpen.insert(V1);
        QCOMPARE(lanePoint(f.p, f.view, V1, 1, 10, part), point);
        // Lane numbers start at 0, so the count itself is the first number out of range.
        QVERIFY(lanePoint(f.p, f.view, V1, int(laneParams(0).size()), 10, part).isNull());
        // The lanes push the rows below them down, not the track's own row.
        QCOMPARE(rowBottom(f.p, f.view, V1), 136);
        // A1 starts after all of V1's lanes and keeps its own height of 40.
        QCOMPARE(rowBottom(f.p, f.view, A1), 136 + int(laneParams(0).size()) * kLaneHeight + 40);
        // The way back: the point just computed must hit the same track, lane and part.
        const Hit hit = hitTest(f.p, f.view, point);
        QCOMPARE(hit.track, V1);
        QCOMPARE(hit.lane, 1);
        // Ordered by part number, since part is the index; a new part has to be added here and in
        // the data at the same place.
        const HitKind kinds[] = {HitKind::Lane, HitKind::LaneBack, HitKind::LaneDiamond, HitKind::LaneForward,
                                 HitKind::LaneValue};
        QCOMPARE(hit.kind, kinds[part]);
    }

    // A clip's left half means its own head, its right half the head of the clip that begins
    // exactly at its end, if there is one. Outside a clip, three pixels of tolerance remain.
    void transitionTargets_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("target");
        // a [0,50) x 124..224, b [50,100) x 224..324, c [200,240) x 524..604 on V1 (y 80..136).
        QTest::newRow("left half of a") << QPoint(150, 100) << "a";
        // x 200 is frame 38, past a's middle at 25, and b starts at 50 where a ends, so b gets the
        // transition.
        QTest::newRow("right half of a, b begins at its end") << QPoint(200, 100) << "b";
        QTest::newRow("right half of b, nothing follows") << QPoint(310, 100) << "b";
        // c ends at x 604, so 607 is still taken and 608 in the next row is not.
        QTest::newRow("three pixels past the end") << QPoint(607, 100) << "c";
        QTest::newRow("four pixels past the end") << QPoint(608, 100) << "";
        QTest::newRow("three pixels before the start") << QPoint(521, 100) << "c";
        QTest::newRow("a gap") << QPoint(420, 100) << "";
        QTest::newRow("sound clip") << QPoint(150, 150) << "";
        QTest::newRow("locked picture track") << QPoint(150, 50) << "";
        QTest::newRow("header") << QPoint(60, 100) << "";
    }
    void transitionTargets()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, target);
        Fixture f;
        // Rows name clips by letter because the ids exist only after the fixture is built, once
        // for each row.
        const QHash<QString, int32_t> ids {{QStringLiteral("a"), f.a}, {QStringLiteral("b"), f.b},
                                           {QStringLiteral("c"), f.c}, {QString(), 0}};
        QCOMPARE(transitionTargetAt(f.p, f.view, point), ids.value(target));
    }

    // Small targets win over the larger ones they lie on: buttons over the header, a row's edge
    // over its row, a clip's ends over its body. The track is 0 where the hit belongs to no row.
    void hits_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("track");
        QTest::newRow("ruler") << QPoint(300, 10) << int(HitKind::Ruler) << 0;
        QTest::newRow("keys button") << QPoint(48, 95) << int(HitKind::KeysButton) << int(V1);
        QTest::newRow("source patch button") << QPoint(67, 95) << int(HitKind::PatchButton) << int(V1);
        QTest::newRow("cross") << QPoint(112, 95) << int(HitKind::Cross) << int(V1);
        QTest::newRow("header") << QPoint(20, 120) << int(HitKind::Header) << int(V1);
        // V1's bottom edge is at 136; one pixel above and two below both count, and both name V1,
        // the row that would be resized.
        QTest::newRow("row edge") << QPoint(400, 135) << int(HitKind::RowEdge) << int(V1);
        QTest::newRow("row edge, just below") << QPoint(30, 138) << int(HitKind::RowEdge) << int(V1);
        QTest::newRow("clip body") << QPoint(170, 100) << int(HitKind::ClipBody) << int(V1);
        // c spans x 524 to 604, so 602 falls in the zone for trimming and not in the body.
        QTest::newRow("two pixels inside the end") << QPoint(602, 100) << int(HitKind::ClipEnd) << int(V1);
        QTest::newRow("clip start") << QPoint(525, 100) << int(HitKind::ClipStart) << int(V1);
        QTest::newRow("empty") << QPoint(450, 100) << int(HitKind::Empty) << int(V1);
        QTest::newRow("below every row") << QPoint(450, 390) << int(HitKind::None) << 0;
    }
    void hits()
    {
        QFETCH(QPoint, point);
        QFETCH(int, kind);
        QFETCH(int, track);
        Fixture f;
        const Hit hit = hitTest(f.p, f.view, point);
        QCOMPARE(int(hit.kind), kind);
        QCOMPARE(hit.track, track);
    }

    // The edge can be caught a little to the side: x 546 is two pixels off, while 560 is sixteen
    // off and belongs to the clip's body.
    void transitionEdge()
    {
        Fixture f;
        f.p.clip(f.c)->transition.kind = QStringLiteral("dissolve");
        f.p.clip(f.c)->transition.length = 10;
        // c starts at x 524; its transition ends at frame 210, x 544.
        const Hit hit = hitTest(f.p, f.view, QPoint(546, 100));
        QCOMPARE(hit.kind, HitKind::TransitionEdge);
        QCOMPARE(hit.clip, f.c);
        QCOMPARE(hitTest(f.p, f.view, QPoint(560, 100)).kind, HitKind::ClipBody);
    }

    // Checks the trip from sequence frame to source frame and back, at normal, fast, slow and
    // reversed play.
    void keyFrames_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("reverse");
        QTest::newRow("normal") << 1.0 << false;
        QTest::newRow("fast") << 2.0 << false;
        QTest::newRow("slow") << 0.5 << false;
        QTest::newRow("reversed") << 1.0 << true;
    }
    void keyFrames()
    {
        QFETCH(double, speed);
        QFETCH(bool, reverse);
        Clip c;
        c.start = 100;
        c.length = 80;
        c.in = 40;
        c.speed = speed;
        c.reverse = reverse;
        // Steps of 7 visit twelve frames, from 100 to 177, inside the clip's [100, 180).
        for (int64_t f = c.start; f < c.start + c.length; f += 7) {
            const int64_t source = keySourceFrame(c, f);
            const int64_t back = keySequenceFrame(c, source);
            // Rounding may shift the way back. The tolerance is max(1, ceil(1 / speed)): one frame
            // at speeds 1 and 2, two at 0.5, where two sequence frames can share one source frame.
            QVERIFY2(std::abs(back - f) <= std::max<int64_t>(1, int64_t(std::ceil(1 / speed))),
                     qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(f).arg(source).arg(back)));
            // No tolerance here: wherever the way back lands, it must show the same source frame,
            // or a key would drift each time it is converted.
            QCOMPARE(keySourceFrame(c, back), source);
        }
    }

    // The payload is the id, a line break and the frame count. A missing or unreadable count gives
    // 0 and the drop still stands; without an id it fails.
    void dropTexts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("frames");
        QTest::newRow("id and frames") << QByteArray("wipe\n12") << true << "wipe" << qint64(12);
        QTest::newRow("id only") << QByteArray("wipe") << true << "wipe" << qint64(0);
        QTest::newRow("frames not a number") << QByteArray("wipe\nabc") << true << "wipe" << qint64(0);
        QTest::newRow("a third line") << QByteArray("wipe\n12\n99") << true << "wipe" << qint64(12);
        QTest::newRow("empty") << QByteArray() << false << "" << qint64(0);
        // The text is cut to 1024 bytes before it is split, so the line break and the 7 are gone
        // and the count falls back to 0.
        QTest::newRow("overlong text is cut") << QByteArray(5000, 'x') + "\n7" << true << QString(1024, 'x')
                                              << qint64(0);
    }
    void dropTexts()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QFETCH(QString, id);
        QFETCH(qint64, frames);
        QString gotId;
        // Starting at -1 shows whether the parser wrote the count: 0 is expected even from the row
        // that fails.
        int64_t gotFrames = -1;
        QCOMPARE(parseTransitionDrop(data, &gotId, &gotFrames), ok);
        QCOMPARE(gotId, id);
        QCOMPARE(gotFrames, frames);
    }

    // A key is a kind, a colon and a name, except camera, which stands alone.
    void libraryKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("needsClip");
        QTest::newRow("preset") << "preset:warm" << true << true;
        QTest::newRow("title") << "title:3" << true << false;
        QTest::newRow("design") << "design:lower" << true << false;
        QTest::newRow("3D layer") << "threed:layer" << true << true;
        QTest::newRow("pack") << "pack:zoom" << true << true;
        QTest::newRow("overlay") << "overlay:3" << true << false;
        QTest::newRow("particles") << "particles:2" << true << false;
        QTest::newRow("broadcast graphic") << "broadcast:4" << true << false;
        QTest::newRow("motion graphic") << "mg:1" << true << false;
        QTest::newRow("camera") << "camera" << true << false;
        QTest::newRow("camera with more") << "cameras" << false << false;
        // The two answers are independent: needing a clip follows from the kind before the colon,
        // even when the missing name makes the key unknown.
        QTest::newRow("kind without a name") << "preset:" << false << true;
        QTest::newRow("unknown kind") << "shell:rm" << false << false;
        QTest::newRow("control character") << "title:a\nb" << false << false;
        QTest::newRow("overlong") << QStringLiteral("title:") + QString(2000, 'a') << false << false;
    }
    void libraryKeys()
    {
        QFETCH(QString, key);
        QFETCH(bool, known);
        QFETCH(bool, needsClip);
        QCOMPARE(editor::isLibraryKey(key), known);
        QCOMPARE(editor::libraryKeyNeedsClip(key), needsClip);
    }
};

// Runs on QCoreApplication alone, which is enough for the geometry; a test that creates a widget
// does not belong here, as widgets need QApplication.
QTEST_GUILESS_MAIN(TestTimelineGeometry)
#include "tst_timelinegeometry.moc"

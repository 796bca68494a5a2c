/*
 * Tests where the multi-camera panel puts each angle, how large and what it names its pictures,
 * which clicks choose an angle and when it draws. Most tests take a project from threeCameras and
 * hand it to the panel through setClip with a clip id and a frame. From then on the pictures are
 * null until they are rendered, either by a direct refresh() or by the panel itself once it is
 * visible. Where the panel has to render or repaint by itself, the test waits on the event loop.
 * The two table-driven tests check geometry alone and need no project.
 */
#include "editor/ui/timeline/multicampanel.h"

#include "tests/support/projectbuilder.h"

#include <QSignalSpy>
#include <QtTest>

using namespace editor;
using namespace testsupport;

namespace {

// Three cameras in a multi-camera clip on V1: the first file named by its
// camera and timecode, the second by its reel, the third by its file name.
Project threeCameras(int32_t *clipId)
{
    Project p;
    const int32_t v3 = p.addTrack(0);
    QList<int32_t> ids;
    for (int32_t track : {V1, V2, v3})
        ids.append(put(p, addFile(p, 100, true, false), track, 0, 100));
    // These indices rely on p starting empty and on the loop adding one file for each track in
    // order, so media[0] to media[2] are the files on V1, V2 and v3.
    p.media[0].camera = QStringLiteral("Stage left");
    p.media[0].timecode = QStringLiteral("10:00:00:00");
    p.media[1].reel = QStringLiteral("R7");
    p.media[2].path = QStringLiteral("/media/wide.mov");
    // The clip id can only be read after this call: by then the first clip on V1 is the
    // multi-camera clip, not the one put there above.
    p.makeMulticam(ids, {0, 0, 0}, QStringLiteral("Cameras"), {});
    *clipId = p.clipsOnTrack(V1).constFirst()->id;
    return p;
}

// Counts the paint events sent to the object it filters. It overrides a plain virtual and declares
// no signals or slots, so it needs no Q_OBJECT.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        paints += e->type() == QEvent::Paint;
        // Returning false passes the event on, so the panel still paints while it is being
        // counted.
        return false;
    }
};

} // namespace

class TestMulticamPanel : public QObject
{
    Q_OBJECT
private slots:
    void grid_data();
    void grid();
    void pictureSizes_data();
    void pictureSizes();
    void labelsAndPictures();
    void clicks();
    void emptiesAndRepaints();
    void rendersOnlyWhileVisible();
};

void TestMulticamPanel::grid_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QRect>("cell");
    // A 416 x 256 panel: a 400 x 240 area at (8, 8); cells shrink by 3 on each side.
    QTest::newRow("1 angle fills the area") << 1 << 0 << QRect(11, 11, 394, 234);
    // Each cell is 400 / 2 = 200 wide, so angle 1 starts at 8 + 200 + 3 = 211 and keeps 200 - 6 =
    // 194.
    QTest::newRow("2 side by side, full height") << 2 << 1 << QRect(211, 11, 194, 234);
    QTest::newRow("3 in 2 x 2") << 3 << 2 << QRect(11, 131, 194, 114);
    QTest::newRow("4 in 2 x 2") << 4 << 3 << QRect(211, 131, 194, 114);
    // 400 / 3 is cut to 133: angle 4 is the middle of the second row, at 8 + 133 + 3 = 144 across
    // and 8 + 120 + 3 = 131 down.
    QTest::newRow("5 in 3 x 2") << 5 << 4 << QRect(144, 131, 127, 114);
    QTest::newRow("10 in 4 x 3") << 10 << 9 << QRect(111, 171, 94, 74);
}

void TestMulticamPanel::grid()
{
    QFETCH(int, count);
    QFETCH(int, angle);
    QFETCH(QRect, cell);
    MulticamPanel panel;
    panel.resize(416, 256);
    QCOMPARE(panel.cellRect(angle, count), cell);
}

void TestMulticamPanel::pictureSizes_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << QSize(384, 216);
    // Pictures keep the frame's proportions within 384 x 216. Height is the limit here, 216 * 1080
    // / 1920 = 121.5; in the next row it is width, 100 * 384 / 4000 = 9.6.
    QTest::newRow("1080 x 1920: 121 rounds down to 120") << QSize(1080, 1920) << QSize(120, 216);
    QTest::newRow("wide: 9.6 high rounds down to 8") << QSize(4000, 100) << QSize(384, 8);
}

void TestMulticamPanel::pictureSizes()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, picture);
    QCOMPARE(MulticamPanel::pictureSize(frame), picture);
}

void TestMulticamPanel::labelsAndPictures()
{
    int32_t id = 0;
    Project p = threeCameras(&id);
    // The third camera's track loses its clip: it is only "Camera 3".
    for (Sequence &s : p.sequences) {
        if (!s.multicam)
            continue;
        // The id is copied before the removal, and the third track of the multi-camera sequence is
        // the one that holds the third camera.
        const int32_t third = s.tracks.at(2).id;
        s.clips.removeIf([third](const Clip &c) { return c.track == third; });
    }
    MulticamPanel panel;
    panel.setClip(p, id, 12, false);
    QCOMPARE(panel.clipId(), id);
    QCOMPARE(panel.frame(), 12);
    QCOMPARE(panel.pictures().size(), 3);
    // setClip already makes room for a picture for each angle, but the images stay null until
    // something renders them.
    QVERIFY(panel.pictures()[0].isNull());
    panel.refresh();
    QCOMPARE(panel.names(),
             (QStringList{QStringLiteral("1  Stage left \u00B7 TC 10:00:00:00"), QStringLiteral("2  R7"),
                          QStringLiteral("Camera 3")}));
    // The camera without a clip gets a picture of full size too, so the grid has no odd cell.
    for (const QImage &picture : panel.pictures())
        QCOMPARE(picture.size(), QSize(384, 216));
    QVERIFY(!panel.isStale());

    Project plain;
    put(plain, addFile(plain, 100, true, false), V1, 0, 100);
    int32_t again = 0;
    // A fresh project in which the third camera still has its clip, so its label now falls back to
    // the file name.
    Project named = threeCameras(&again);
    panel.setClip(named, again, 0, true);
    panel.refresh();
    QCOMPARE(panel.names().at(2), QStringLiteral("3  wide.mov"));
}

void TestMulticamPanel::clicks()
{
    int32_t id = 0;
    const Project p = threeCameras(&id);
    MulticamPanel panel;
    panel.resize(416, 256);
    panel.setClip(p, id, 0, false);
    QSignalSpy chosen(&panel, &MulticamPanel::angleChosen);
    // Three angles use the 2 x 2 grid: x 300, y 60 lies in the top right cell, angle 1, and the
    // next click lies in the bottom left one, angle 2. The signal counts angles from 0, while the
    // labels count from 1.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 60));
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(50, 200));
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(4, 60));    // outer margin
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(208, 60));  // gap between two cells
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(300, 200)); // the empty fourth place
    QCOMPARE(chosen.size(), 2);
    QCOMPARE(chosen[0][0].toInt(), 1);
    QCOMPARE(chosen[1][0].toInt(), 2);
}

void TestMulticamPanel::emptiesAndRepaints()
{
    int32_t id = 0;
    const Project p = threeCameras(&id);
    MulticamPanel panel;
    panel.resize(416, 256);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Installed only once the window is exposed, so the painting done up to then is not counted.
    PaintCounter counter;
    panel.installEventFilter(&counter);
    panel.setClip(p, 0, 0, false); // already empty: no repaint
    QCoreApplication::processEvents();
    QCOMPARE(counter.paints, 0);
    panel.setClip(p, id, 3, false);
    QTRY_VERIFY(counter.paints > 0);
    QTRY_VERIFY(!panel.isStale());
    const QImage shown = panel.grab().toImage();
    // Current angle 0 framed in amber, the others in grey.
    QCOMPARE(shown.pixelColor(panel.cellRect(0, 3).left() + 2, panel.cellRect(0, 3).center().y()),
             QColor(245, 166, 35));
    QCOMPARE(shown.pixelColor(panel.cellRect(1, 3).left() + 1, panel.cellRect(1, 3).center().y()), QColor(42, 44, 50));
    QCOMPARE(shown.pixelColor(2, 2), QColor(6, 7, 8));
    // Reset after the grab, because grab() sends the panel a paint event of its own that would
    // satisfy the next wait.
    counter.paints = 0;
    // A frame outside any multi-camera clip empties the panel.
    panel.setClip(p, 0, 0, false);
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(panel.pictures().isEmpty());
    QCOMPARE(panel.clipId(), 0);
    QCOMPARE(panel.grab().toImage().pixelColor(panel.cellRect(0, 3).left() + 2, panel.cellRect(0, 3).center().y()),
             QColor(6, 7, 8));
}

void TestMulticamPanel::rendersOnlyWhileVisible()
{
    int32_t id = 0;
    const Project p = threeCameras(&id);
    MulticamPanel panel;
    panel.setClip(p, id, 5, false);
    // Gives a render that is started by a timer or a queued call time to show itself; checking at
    // once would prove nothing.
    QTest::qWait(300);
    QVERIFY(panel.isStale()); // hidden: nothing rendered
    QVERIFY(panel.pictures()[0].isNull());
    panel.show();
    QTRY_VERIFY(!panel.isStale());
    QVERIFY(!panel.pictures()[0].isNull());
    panel.setUseProxies(false);
    // Changing the proxy setting makes the pictures stale at once, and the visible panel then
    // renders them again without a call to refresh().
    QVERIFY(panel.isStale());
    QVERIFY(!panel.useProxies());
    QTRY_VERIFY(!panel.isStale());
}

QTEST_MAIN(TestMulticamPanel)
#include "tst_multicampanel.moc"

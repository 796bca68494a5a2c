/*
 * Checks a camera that shows a zoomed window of each scene, by moving a ManualClock by hand and
 * comparing the view at exact moments. moveTo() clamps and stores a target at once, while
 * currentView() follows the clock, so the tests order a move first and then advance the time. The
 * remaining tests cover the text form of a view, the transform that draws it, the saved JSON, and
 * reads from several threads during writes. A view is a zoom plus the window's centre as fractions
 * of the picture.
 */
#include "studio/engine/virtualcamera.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Lets CameraView serve as a Qt Test column type. It stands outside the namespace because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(CameraView)

namespace {

void compareView(const CameraView &got, const CameraView &want)
{
    // On failure this returns from the helper alone: the test is marked as failed, but its
    // following lines still run.
    QVERIFY2(std::abs(got.zoom - want.zoom) < 1e-9 && std::abs(got.x - want.x) < 1e-9
                 && std::abs(got.y - want.y) < 1e-9,
             qPrintable(got.toText() + QLatin1String(" != ") + want.toText()));
}

bool isClamped(const CameraView &v)
{
    // A window at zoom z covers 1/z of the picture, so its centre must stay 0.5/z away from the
    // edges: 0.25..0.75 at zoom 2, exactly 0.5 at zoom 1.
    const double lo = 0.5 / v.zoom - 1e-12;
    return v.zoom >= 1 && v.zoom <= 4 && v.x >= lo && v.x <= 1 - lo && v.y >= lo && v.y <= 1 - lo;
}

} // namespace

class TestVirtualCamera : public QObject
{
    Q_OBJECT
private slots:
    void untouchedSceneIsWholePicture();
    void targetIsClamped_data();
    void targetIsClamped();
    void movesFollowTheClock_data();
    void movesFollowTheClock();
    void replacedMoveStartsWhereTheCameraIs();
    void text_data();
    void text();
    void transformMapsTheWindowOntoTheCanvas();
    void savedFormRoundTrips();
    void readersAndWriterAtOnce();
};

void TestVirtualCamera::untouchedSceneIsWholePicture()
{
    VirtualCamera camera(std::make_shared<ManualClock>());
    compareView(camera.currentView(3), CameraView());
    compareView(camera.targetView(3), CameraView());
    QVERIFY(!camera.onlySetMoves(3));
    // The reads above must not create an entry for scene 3.
    QVERIFY(camera.views().isEmpty());
}

void TestVirtualCamera::targetIsClamped_data()
{
    QTest::addColumn<CameraView>("asked");
    QTest::addColumn<CameraView>("stored");
    // Zoom is limited before the centre: 8 becomes 4, and 0.5 / 4 = 0.125 is then the bound for x
    // and y.
    QTest::newRow("too close, off the corner") << CameraView{8, 0, 1} << CameraView{4, 0.125, 0.875};
    QTest::newRow("wider than whole") << CameraView{0.5, 0.2, 0.7} << CameraView{1, 0.5, 0.5};
    QTest::newRow("inside stays") << CameraView{2, 0.3, 0.7} << CameraView{2, 0.3, 0.7};
    QTest::newRow("zoom 2 edge") << CameraView{2, 0.1, 0.9} << CameraView{2, 0.25, 0.75};
}

void TestVirtualCamera::targetIsClamped()
{
    QFETCH(CameraView, asked);
    QFETCH(CameraView, stored);
    VirtualCamera camera(std::make_shared<ManualClock>());
    camera.moveTo(1, asked, 500);
    compareView(camera.targetView(1), stored);
    compareView(asked.clamped(), stored);
}

void TestVirtualCamera::movesFollowTheClock_data()
{
    QTest::addColumn<CameraView>("to");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<CameraView>("current");
    const CameraView four{4, 0.5, 0.5};
    // Zoom moves geometrically and the centre linearly. Half way from 1 to 4 is 2, the square root
    // of 4, and not 2.5, while x on its way from 0.5 to 0.125 stands at 0.3125.
    QTest::newRow("geometric half way") << four << 1000 << 500 << CameraView{2, 0.5, 0.5};
    QTest::newRow("start") << four << 1000 << 0 << CameraView{1, 0.5, 0.5};
    QTest::newRow("end") << four << 1000 << 1000 << four;
    QTest::newRow("after the end") << four << 1000 << 5000 << four;
    QTest::newRow("cut") << four << 0 << 0 << four;
    QTest::newRow("negative time cuts") << four << -40 << 0 << four;
    QTest::newRow("corner through the clamp")
        << CameraView{4, 0.125, 0.875} << 1000 << 500 << CameraView{2, 0.3125, 0.6875};
    // s(0.25) = 0.15625
    QTest::newRow("eased quarter") << CameraView{2, 0.25, 0.5} << 1000 << 250
                                   << CameraView{std::pow(2.0, 0.15625), 0.5 - 0.25 * 0.15625, 0.5};
}

void TestVirtualCamera::movesFollowTheClock()
{
    QFETCH(CameraView, to);
    QFETCH(int, ms);
    QFETCH(int, elapsed);
    QFETCH(CameraView, current);
    // Starting at 1000 instead of 0 shows that a move is timed from the moment it is ordered:
    // counted from 0, a 1000 ms move would be over at once.
    auto clock = std::make_shared<ManualClock>(1000);
    VirtualCamera camera(clock);
    camera.moveTo(4, to, ms);
    compareView(camera.targetView(4), to.clamped());
    clock->advance(elapsed);
    compareView(camera.currentView(4), current);
    QVERIFY(isClamped(camera.currentView(4)));
}

void TestVirtualCamera::replacedMoveStartsWhereTheCameraIs()
{
    auto clock = std::make_shared<ManualClock>();
    VirtualCamera camera(clock);
    camera.moveTo(9, CameraView{2, 0.5, 0.5}, 1000);
    clock->advance(300);
    camera.moveTo(9, CameraView{1, 0.5, 0.5}, 1000);
    // t = 0.3, s = 0.216: the new move starts at 2^0.216 and glides back from there.
    QCOMPARE(camera.currentView(9).zoom, std::pow(2.0, 0.216));
    compareView(camera.targetView(9), CameraView());
    clock->advance(500);
    // The zoom glides back along its exponent: half way from 0.216 to 0 is 0.108. The replacing
    // move takes its own full 1000 ms.
    QCOMPARE(camera.currentView(9).zoom, std::pow(2.0, 0.216 * 0.5));
    clock->advance(500);
    compareView(camera.currentView(9), CameraView());
}

void TestVirtualCamera::text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CameraView>("fallback");
    QTest::addColumn<CameraView>("read");
    const CameraView odd{9, 9, 9}; // not clamped, and must come back as it is
    QTest::newRow("clamped on reading") << "2,0.1,0.9" << odd << CameraView{2, 0.25, 0.75};
    QTest::newRow("blanks allowed") << " 1.5 , 0.5,0.42 " << odd << CameraView{1.5, 0.5, 0.42};
    QTest::newRow("two parts") << "2,0.5" << odd << odd;
    QTest::newRow("not a number") << "a,0.5,0.5" << odd << odd;
    QTest::newRow("four parts") << "1,2,3,4" << odd << odd;
    QTest::newRow("empty part") << "2,,0.5" << odd << odd;
    QTest::newRow("decimal comma is no number") << "1;5,0.5,0.5" << odd << odd;
}

void TestVirtualCamera::text()
{
    QFETCH(QString, text);
    QFETCH(CameraView, fallback);
    QFETCH(CameraView, read);
    const QLocale before;
    // German uses a decimal comma, which would clash with the comma between the parts, so reading
    // and writing must both ignore the default locale. That default is shared by the whole process
    // and is put back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    compareView(CameraView::fromText(text, fallback), read);
    QCOMPARE((CameraView{1.5, 0.5, 0.42}.toText()), QStringLiteral("1.500,0.5000,0.4200"));
    QCOMPARE(CameraView().toText(), QStringLiteral("1.000,0.5000,0.5000"));
    QLocale::setDefault(before);
}

void TestVirtualCamera::transformMapsTheWindowOntoTheCanvas()
{
    const QSize hd(1920, 1080);
    // At zoom 2 the window is 960 x 540 around the centre, from (480, 270) to (1440, 810), and its
    // corners land on those of the canvas.
    const QTransform t = CameraView{2, 0.5, 0.5}.transform(hd);
    QCOMPARE(t.map(QPointF(480, 270)), QPointF(0, 0));
    QCOMPARE(t.map(QPointF(1440, 810)), QPointF(1920, 1080));
    QVERIFY(CameraView().transform(hd).isIdentity());
    // An unclamped view is drawn as its clamped form: the window stays inside the picture.
    const QTransform corner = CameraView{8, 0, 1}.transform(hd);
    QCOMPARE(corner.map(QPointF(0, 1080 * 0.75)), QPointF(0, 0));
    QCOMPARE(corner.map(QPointF(480, 1080)), QPointF(1920, 1080));
}

void TestVirtualCamera::savedFormRoundTrips()
{
    auto clock = std::make_shared<ManualClock>();
    VirtualCamera camera(clock);
    camera.setOnlySetMoves(7, true);
    QCOMPARE(camera.views().size(), 1);
    compareView(camera.views().value(7).view, CameraView());
    QVERIFY(camera.views().value(7).onlySetMoves);
    camera.moveTo(7, CameraView{2, 0.5, 0.5}, 500); // the target shows at once, before the move ends
    compareView(camera.views().value(7).view, CameraView{2, 0.5, 0.5});
    camera.moveTo(12, CameraView{1.5, 0.5, 0.42}, 0);

    // The clock has not advanced since scene 7 was told to move, yet its new view is saved: the
    // text holds targets, not the position reached.
    const QJsonObject saved = QJsonDocument::fromJson(camera.savedText().toUtf8()).object();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.value("12").toObject(), (QJsonObject{{"view", "1.500,0.5000,0.4200"}, {"set", false}}));
    QVERIFY(!camera.savedText().contains(QLatin1Char('\n')));

    VirtualCamera restored(clock);
    restored.restore(camera.savedText() + QString());
    compareView(restored.currentView(7), CameraView{2, 0.5, 0.5}); // cut, not a move
    QVERIFY(restored.onlySetMoves(7));
    compareView(restored.currentView(12), CameraView{1.5, 0.5, 0.42});
    QVERIFY(!restored.onlySetMoves(12));

    VirtualCamera odd(clock);
    // Odd entries are read as far as possible: the key x becomes scene 0, its view is clamped, a
    // set that is not a bool counts as false, and an unreadable view becomes the whole picture.
    odd.restore(QStringLiteral(R"({"x":{"view":"8,0,1","set":"yes"},"5":{"view":"junk"}})"));
    compareView(odd.targetView(0), CameraView{4, 0.125, 0.875});
    QVERIFY(!odd.onlySetMoves(0));
    compareView(odd.targetView(5), CameraView());
    VirtualCamera none(clock);
    none.restore(QStringLiteral("not json"));
    QVERIFY(none.views().isEmpty());
}

void TestVirtualCamera::readersAndWriterAtOnce()
{
    auto clock = std::make_shared<ManualClock>();
    VirtualCamera camera(clock);
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    // Readers count bad views in an atomic, because a QVERIFY in the lambda would only return from
    // the lambda. r is captured by value, as the loop changes it while the threads run.
    for (int r = 0; r < 8; ++r)
        readers.emplace_back([&, r] {
            while (!stop.load()) {
                const CameraView v = camera.currentView(r % 3);
                if (!isClamped(v) || camera.targetView(r % 3).zoom < 1)
                    bad.fetch_add(1);
                (void)camera.onlySetMoves(r % 3);
            }
        });
    for (int i = 0; i < 20000; ++i) {
        // Zooms run from 1 to 4 and centres from 0 to 1, so many targets need clamping. Each scene
        // gets a new move after 9 ms of clock time while four in five moves last 40 to 160 ms, so
        // those are replaced on the way.
        camera.moveTo(i % 3, CameraView{1 + (i % 7) * 0.5, (i % 11) / 10.0, (i % 13) / 12.0}, i % 5 * 40);
        camera.setOnlySetMoves(i % 3, i % 2);
        clock->advance(3);
    }
    // Has to be set before joining, or the readers would not end. A check that returns early must
    // not stand between starting the threads and join(), since destroying a joinable std::thread
    // terminates the program.
    stop = true;
    for (std::thread &t : readers)
        t.join();
    QCOMPARE(bad.load(), 0);
    QCOMPARE(camera.views().size(), 3);
}

QTEST_GUILESS_MAIN(TestVirtualCamera)
#include "tst_virtualcamera.moc"

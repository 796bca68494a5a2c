// The bar over the Preview monitor: when it shows, where it stands and what
// its keys and check box do with the hub's player.
#include "studio/sources/capturehub.h"
#include "studio/ui/scenes/previewvideobar.h"
#include "studio/ui/widgets/videocontrols.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

// Puts a PreviewVideoBar on a plain QWidget that serves as the monitor, with a CaptureHub that
// plays a generated clip. Each test builds its own hub, monitor and bar, and tells the bar about
// its scene through callbacks such as videoId. The bar takes in those callbacks and the hub's
// state on refresh(), so a test calls it before looking at how a new state is shown. The clip is
// made once, by initTestCase(), and the tests that open it wait until the hub reports it present.
class TestPreviewVideoBar : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hiddenWithoutAnOpenVideo();
    void placement_data();
    void placement();
    void keysDriveThePlayer();

private:
    testsupport::TempDataDir m_dir;
    QString m_video; // 10 s at 25 fps
};

void TestPreviewVideoBar::initTestCase()
{
    testsupport::VideoSpec spec;
    // At the 25 fps noted on m_video, 250 frames last 10 s: the 00:10 that keysDriveThePlayer()
    // reads back, and room enough for its five-second step.
    spec.frames = 250;
    m_video = m_dir.filePath(QStringLiteral("clip.mp4"));
    QString error;
    QVERIFY2(testsupport::makeVideo(m_video, spec, &error), qPrintable(error));
}

void TestPreviewVideoBar::hiddenWithoutAnOpenVideo()
{
    CaptureHub hub(nullptr);
    QWidget monitor;
    monitor.resize(640, 360);
    monitor.show();
    PreviewVideoBar bar(&hub, &monitor);
    bar.refresh();
    QVERIFY(bar.isHidden()); // no callback: no video
    QString id;
    bar.videoId = [&] { return id; };
    // setWanted() is not called on this hub, so current() names the video while the bar stays
    // hidden.
    id = m_video; // known to the scene, not opened by the hub
    bar.refresh();
    QCOMPARE(bar.current(), m_video);
    QVERIFY(bar.isHidden());
}

void TestPreviewVideoBar::placement_data()
{
    QTest::addColumn<int>("monitorWidth");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("time");
    QTest::addColumn<bool>("check");
    // The width is the monitor's less 12 px on either side, but at least 260, and centred: 250
    // gives 260 at x = (250 - 260) / 2 = -5, 300 gives 276 at x = 12. The top is 200 - 64 = 136.
    QTest::newRow("narrow: 260 wide, overhanging both sides") << 250 << QRect(-5, 136, 260, 34) << false << false;
    QTest::newRow("small") << 300 << QRect(12, 136, 276, 34) << false << false;
    QTest::newRow("time shown") << 500 << QRect(12, 136, 476, 34) << true << false;
    QTest::newRow("check box shown") << 700 << QRect(12, 136, 676, 34) << true << true;
}

void TestPreviewVideoBar::placement()
{
    QFETCH(int, monitorWidth);
    CaptureHub hub(nullptr);
    hub.setWanted({m_video});
    QTRY_VERIFY_WITH_TIMEOUT(hub.videoState(m_video).present, 8000);
    QWidget monitor;
    monitor.resize(monitorWidth, 200);
    monitor.show();
    PreviewVideoBar bar(&hub, &monitor);
    bar.videoId = [this] { return m_video; };
    bar.refresh();
    QVERIFY(!bar.isHidden());
    QTEST(bar.geometry(), "geometry");
    QTEST(!bar.findChild<QLabel *>(QStringLiteral("videoTime"))->isHidden(), "time");
    QTEST(!bar.findChild<QCheckBox *>()->isHidden(), "check");
    // It follows the monitor's size.
    monitor.resize(monitorWidth + 100, 300);
    // No refresh() here: the bar has to notice the resize itself. Its bottom row is 300 - 64 + 34
    // - 1 = 269, as QRect::bottom() is inclusive.
    QTRY_COMPARE(bar.geometry().bottom(), 300 - 64 + 34 - 1);
    QCOMPARE(bar.width(), std::max(monitorWidth + 100 - 24, 260));
}

void TestPreviewVideoBar::keysDriveThePlayer()
{
    CaptureHub hub(nullptr);
    hub.setWanted({m_video});
    QTRY_VERIFY_WITH_TIMEOUT(hub.videoState(m_video).present, 8000);
    QWidget monitor;
    monitor.resize(800, 300);
    monitor.show();
    PreviewVideoBar bar(&hub, &monitor);
    QString id = m_video;
    bool fromStart = false;
    QList<bool> stored;
    bar.videoId = [&] { return id; };
    bar.fromStart = [&] { return fromStart; };
    bar.setFromStart = [&](bool on) { stored.append(on); };
    bar.refresh();
    auto *play = bar.findChild<QPushButton *>(QStringLiteral("videoPlay"));
    auto *pause = bar.findChild<QPushButton *>(QStringLiteral("videoPause"));
    auto *stop = bar.findChild<QPushButton *>(QStringLiteral("videoStop"));
    auto *box = bar.findChild<QCheckBox *>();
    QVERIFY(play && pause && stop && box);
    QVERIFY(!box->isChecked()); // read from the owner, sending nothing back
    QVERIFY(stored.isEmpty());
    QVERIFY(hub.videoState(m_video).playing);
    QVERIFY(play->styleSheet().contains(QStringLiteral("#1f8a4c")));

    stop->click();
    bar.refresh();
    QVERIFY(!hub.videoState(m_video).playing);
    QCOMPARE(hub.videoState(m_video).position, qint64(0));
    QVERIFY(pause->styleSheet().isEmpty()); // paused at 0: not marked
    QVERIFY(play->styleSheet().isEmpty());

    play->click();
    // Playing past 300 ms makes the pause land away from 0; at 0 the pause key would stay
    // unmarked, as after stop.
    QTRY_VERIFY(hub.videoState(m_video).position > 300);
    pause->click();
    bar.refresh();
    QVERIFY(!hub.videoState(m_video).playing);
    QVERIFY(pause->styleSheet().contains(QStringLiteral("#b58900")));
    const qint64 held = hub.videoState(m_video).position;
    QCOMPARE(bar.timeText(), QStringLiteral("%1 / 00:10").arg(videoTime(held)));

    // A page step seeks at once by five seconds, within the video.
    bar.findChild<QSlider *>()->triggerAction(QSlider::SliderPageStepAdd);
    // 4900 instead of 5000 accepts a seek that lands up to 100 ms short.
    QTRY_VERIFY(hub.videoState(m_video).position >= held + 4900);

    box->click();
    QCOMPARE(stored, QList<bool>{true});

    // The hub still holds the video; the empty id alone hides the bar.
    id.clear(); // Preview moved to a scene without a video
    bar.refresh();
    QVERIFY(bar.isHidden());
}

QTEST_MAIN(TestPreviewVideoBar)
#include "tst_previewvideobar.moc"

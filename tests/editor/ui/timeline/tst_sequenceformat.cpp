// An empty sequence takes its format from the first video put into it; the
// playback divisor reaches both players and the background renderer.
#include "tests/editor/ui/windowfixture.h"

#include "editor/app/performancesettings.h"
#include "editor/render/backgroundrender.h"
#include "editor/render/player.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "tests/support/projectbuilder.h"

#include <QActionGroup>
#include <QMenu>
#include <QTest>

using namespace editor;

// The first two tests call matchFormatToMedia on a bare project. The last one needs a whole
// window, since the divisor has to travel from the settings store to the monitors.
class TstSequenceFormat : public QObject
{
    Q_OBJECT
private slots:
    void matchFormatToMedia_data();
    void matchFormatToMedia();
    void aSequenceWithClipsKeepsItsFormat();
    void playbackDivisorReachesBothPlayers();
};

void TstSequenceFormat::matchFormatToMedia_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("fps");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("still");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("rate");
    QTest::newRow("even sides, 29.97 to 30") << QSize(1919, 1081) << 29.97 << true << false << QSize(1918, 1080) << 30;
    QTest::newRow("23.976 to 24") << QSize(1920, 1080) << 23.976 << true << false << QSize(1920, 1080) << 24;
    QTest::newRow("59.94 to 60") << QSize(1280, 720) << 59.94 << true << false << QSize(1280, 720) << 60;
    QTest::newRow("48 to 50") << QSize(1280, 720) << 48.0 << true << false << QSize(1280, 720) << 50;
    QTest::newRow("100 to 120") << QSize(1280, 720) << 100.0 << true << false << QSize(1280, 720) << 120;
    QTest::newRow("12 to 24") << QSize(1280, 720) << 12.0 << true << false << QSize(1280, 720) << 24;
    // 24.5 is as far from 24 as from 25, and 27.5 as far from 25 as from 30. Both go to 25, so a
    // tie follows neither the lower nor the higher rate.
    QTest::newRow("tie at 24.5 keeps 25") << QSize(640, 480) << 24.5 << true << false << QSize(640, 480) << 25;
    QTest::newRow("tie at 27.5 keeps 25") << QSize(640, 480) << 27.5 << true << false << QSize(640, 480) << 25;
    // An unknown rate must not block the size: the frame becomes 640 x 480 while the project's 50
    // stays.
    QTest::newRow("rate 0: size only") << QSize(640, 480) << 0.0 << true << false << QSize(640, 480) << 50;
    // The still has a usable size and rate, so only its still flag can be what keeps the format as
    // it was.
    QTest::newRow("a still changes nothing") << QSize(640, 480) << 25.0 << true << true << QSize(1920, 1080) << 50;
    QTest::newRow("sound changes nothing") << QSize() << 0.0 << false << false << QSize(1920, 1080) << 50;
}

void TstSequenceFormat::matchFormatToMedia()
{
    QFETCH(QSize, size);
    QFETCH(double, fps);
    QFETCH(bool, video);
    QFETCH(bool, still);
    QFETCH(QSize, frameSize);
    QFETCH(int, rate);
    Project p;
    // Differs from the default of 25, so that a rate left alone can be told from one that was set
    // to 25.
    p.fps = 50;
    Media m;
    m.size = size;
    m.fps = fps;
    m.hasVideo = video;
    m.still = still;
    MediaArea::matchFormatToMedia(m, p);
    QCOMPARE(p.size, frameSize);
    QCOMPARE(p.fps, rate);
}

void TstSequenceFormat::aSequenceWithClipsKeepsItsFormat()
{
    Project p;
    const int32_t media = testsupport::addFile(p, 10, false, true);
    // One clip on a sound track is enough to make the sequence count as filled, even though it
    // says nothing about picture size.
    testsupport::put(p, media, testsupport::A2, 0, 10);
    Media m;
    // Both size and rate differ from the project's defaults, so a change to either would show
    // below.
    m.size = QSize(640, 480);
    m.fps = 30;
    m.hasVideo = true;
    MediaArea::matchFormatToMedia(m, p);
    QCOMPARE(p.size, QSize(1920, 1080));
    QCOMPARE(p.fps, 25);
}

void TstSequenceFormat::playbackDivisorReachesBothPlayers()
{
    WindowFixture f;
    QCOMPARE(f.w().panels()->programMonitor()->player()->playbackScale(), 1);
    PerformanceSettings half;
    half.playbackScale = 2;
    auto store = std::make_shared<PerformanceStore>();
    store->store(half);
    // The store has to be in the context before the settings are applied, as the window reads the
    // divisor from there.
    f.context->setPerformance(store);
    f.w().applyPerformanceSettings();
    QCOMPARE(f.w().panels()->programMonitor()->player()->playbackScale(), 2);
    QCOMPARE(f.w().panels()->sourceMonitor()->player()->playbackScale(), 2);
    // The background renderer fits the scale in itself: it gets the player's
    // whole picture size, so it draws the frames the player looks for.
    QCOMPARE(f.w().panels()->backgroundRenderer()->target(), f.w().panels()->programMonitor()->player()->pictureSize());

    // Choosing in the playback menu writes the settings and applies them.
    f.context->registerPerformanceWriter([store](const PerformanceSettings &s) { store->store(s); });
    QMenu menu;
    f.w().fillPreviewMenu(&menu);
    QCOMPARE(menu.actions().size(), 3);
    // The entries stand for the divisors 1, 2 and 4 in that order; the 2 applied above ticks the
    // second.
    QVERIFY(menu.actions().at(1)->isChecked());
    menu.actions().at(2)->trigger();
    QCOMPARE(store->settings().playbackScale, 4);
    QCOMPARE(f.w().panels()->programMonitor()->player()->playbackScale(), 4);
    QCOMPARE(f.w().panels()->sourceMonitor()->player()->playbackScale(), 4);
    // Still the whole picture size at a quarter resolution, not 320 x 180: the divisor is not
    // taken off the target.
    QCOMPARE(f.w().panels()->backgroundRenderer()->target(), QSize(1280, 720));
    QCOMPARE(f.w().bars()->statusText(), QStringLiteral("Playback resolution: 1/4"));
    // The three are one choice: the ticked one is not offered as a change.
    f.w().fillPreviewMenu(&menu);
    // In an exclusive group, choosing the ticked action again cannot untick it, so one of the
    // three stays ticked.
    QVERIFY(menu.actions().at(2)->isChecked() && menu.actions().at(2)->actionGroup()
            && menu.actions().at(2)->actionGroup()->isExclusive());
}

QTEST_MAIN(TstSequenceFormat)
#include "tst_sequenceformat.moc"

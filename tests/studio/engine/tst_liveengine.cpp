// The live engine driven tick by tick without its thread: composition,
// transitions, fade to black, intros, replays and Program outputs.
#include "studio/engine/liveengine.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/firstdifference.h"
#include "studio/app/eventlog.h"
#include "studio/engine/streamencoder.h"
#include "studio/model/studiocontext.h"

#include "encodertesthelpers.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// Builds one source whose rect is given in fractions of the picture, so the default covers it all
// and a rect of 0.25 by 0.25 covers 80 by 45 pixels of a 320x180 picture. Fields not passed here
// keep the defaults of Source.
Source layer(qint64 id, int kind, QColor color = Qt::white, QRectF rect = QRectF(0, 0, 1, 1))
{
    Source s;
    s.id = id;
    s.kind = kind;
    s.color = color;
    s.rect = rect;
    return s;
}

// Makes a scene that fills the picture with one flat colour, so a single pixel is enough to tell
// which scene is on air.
Scene colorScene(qint64 id, QColor color)
{
    Scene s;
    s.id = id;
    // The source id is derived from the scene id (scene 2 gets source 20), so the scenes mixed in
    // one test never share a source id.
    s.sources = {layer(id * 10, 1, color)};
    return s;
}

// Makes a clip as a replay store would hand it out: JPEG bytes with a time in milliseconds. The
// clip lasts from its first to its last frame, so 41 frames at 100 ms run from 1000 to 5000 and
// last 4000 ms, not 4100.
QList<ReplayBuffer::Frame> jpegFrames(int count, qint64 stepMs, QSize size = QSize(160, 90), qint64 first = 1000)
{
    QList<ReplayBuffer::Frame> frames;
    for (int i = 0; i < count; ++i) {
        QImage picture(size, QImage::Format_RGB32);
        // Green moves by 40 a frame and wraps at 256, so neighbouring frames differ: frame 6 has
        // 240 and frame 7 has 280 - 256 = 24. Frame 0 is the plain (0, 0, 200) that the fitting
        // test looks for.
        picture.fill(QColor(0, (i * 40) % 256, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // JPEG is lossy even at quality 95, so pictures that went through here are compared with a
        // tolerance and not exactly.
        picture.save(&buffer, "JPG", 95);
        frames.append({first + i * stepMs, bytes});
    }
    return frames;
}

// A picture that compresses badly, for the memory budget.
QImage noise(int seed, int w = 320, int h = 180)
{
    return testsupport::noisePicture(seed, w, h);
}

// Compares the three colour channels one by one and ignores alpha. The default tolerance of 3
// takes up rounding, such as 127 against 128 for half of 255. Negated with a large tolerance it
// shows that a pixel is clearly another colour.
bool near(QRgb a, QColor b, int tolerance = 3)
{
    return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance
        && std::abs(qBlue(a) - b.blue()) <= tolerance;
}

} // namespace

// Each test builds its own engine and plays the clock itself by passing millisecond times to the
// step methods, so most results do not depend on how fast the machine is. A request such as start,
// stop or cancel is picked up by the next step, and durations count from that step and not from
// the call. Only the tests with encoders, replay stores or a thread pool wait for real work.
class TestLiveEngine : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the private slots in the order they are declared and pairs a test with its
    // table through the _data suffix. Rename both together, or QFETCH finds no columns.
    void blendFramesWeights_data();
    void blendFramesWeights();
    void mixProgressesAndCompletes();
    void automaticPositionsAtFiftyTicks();
    void transitionKindsDraw_data();
    void transitionKindsDraw();
    void stingerCutsAtTheHalf();
    void cutCompletesOnSecondTick();
    void styleTransitionCompletes();
    void cancelReturnsToProgram();
    void secondTransitionReplacesFirst();
    void fadeToBlackTakesOneSecond_data();
    void fadeToBlackTakesOneSecond();
    void introTiming_data();
    void introTiming();
    void introStopJumpsToEnding();
    void replayClipLengths_data();
    void replayClipLengths();
    void replayBlendsSlowMotion_data();
    void replayBlendsSlowMotion();
    void replaySequenceSignalsOnce();
    void replayStopFadesOut();
    void newClipReplacesTheOneOnAir();
    void newIntroReplacesTheOneOnAir();
    void replayPictureFitted();
    void replayTagInCorner();
    void portraitOutputCropped();
    void zoomedOutputShowsQuarter();
    void replayStoreGetsOnePictureATick();
    void outputOnMainEncoderReplacesMainFeed();
    void ownSceneOutputsRunAsJobs();
    void overlaysOnlyWithOverlays();
    void overlaysOverAStillAsDrawn();
    void telestrationMarksDrawIn();
    void angleChangeEmptiesItsStoreOnly();
    void wipeFadesTheTagIn();
    void receiversMayCallBack();
    void transitionReceiversMayCallBack();
    void replayStoresShareOneBudget();
    void lateJobsAreLoggedAndAwaited_data();
    void lateJobsAreLoggedAndAwaited();
};

// The weight counts in 256ths of b. At 128 each channel is the mean of the two: (200 + 10) / 2 =
// 105, (100 + 20) / 2 = 60 and (40 + 250) / 2 = 145.
void TestLiveEngine::blendFramesWeights_data()
{
    QTest::addColumn<int>("weight");
    QTest::addColumn<bool>("withB");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("0 is a") << 0 << true << QColor(200, 100, 40);
    QTest::newRow("256 is b") << 256 << true << QColor(10, 20, 250);
    QTest::newRow("128 is the mean") << 128 << true << QColor(105, 60, 145);
    // Without a second picture the blend goes towards black, so the full weight leaves nothing of
    // a and half the weight halves it.
    QTest::newRow("null b is black") << 256 << false << QColor(0, 0, 0);
    QTest::newRow("half to black") << 128 << false << QColor(100, 50, 20);
}

void TestLiveEngine::blendFramesWeights()
{
    QFETCH(int, weight);
    QFETCH(bool, withB);
    QFETCH(QColor, expected);
    QImage a(64, 37, QImage::Format_RGB32), b(64, 37, QImage::Format_RGB32), out(64, 37, QImage::Format_RGB32);
    a.fill(QColor(200, 100, 40));
    b.fill(QColor(10, 20, 250));
    blendFrames(out, a, withB ? &b : nullptr, weight);
    // First, middle and last row, each at both ends, so a blend that stops short of the last row
    // or column is noticed.
    for (int y : {0, 18, 36})
        for (int x : {0, 63}) {
            QCOMPARE(qAlpha(out.pixel(x, y)), 255);
            QCOMPARE(QColor(out.pixel(x, y)), expected);
        }
}

// Runs a 1000 ms mix in five ticks, with the calls in the order a tick needs them: step the
// transition, signal the outcome, then compose with the snapshot and position the step returned.
void TestLiveEngine::mixProgressesAndCompletes()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    QSignalSpy progress(&engine, &LiveEngine::transitionProgress);
    QSignalSpy finished(&engine, &LiveEngine::transitionFinished);
    engine.startTransition(0, 1000, colorScene(2, Qt::blue), QString(), 0);

    QList<double> positions;
    QList<int> reds;
    // The first step is at 5000 and gives position 0, since the transition's clock starts with its
    // first tick. The tick at 6000 is 1000 ms later and completes it.
    for (qint64 now = 5000; now <= 6000; now += 250) {
        const auto t = engine.stepTransition(now);
        engine.emitTransitionOutcome(t);
        const QImage picture = engine.compose(QSize(320, 180), now, t.snapshot, t.position, true);
        reds.append(qRed(picture.pixel(160, 90)));
        // The completing tick carries no snapshot, which is why five ticks give only four
        // positions.
        if (t.snapshot)
            positions.append(t.position);
    }
    QCOMPARE(positions, (QList<double>{0, 0.25, 0.5, 0.75}));
    QCOMPARE(reds.first(), 255);
    // Red must fall with every tick of the mix. The last value is left out here because it is
    // checked exactly below.
    for (int i = 1; i < reds.size() - 1; ++i)
        QVERIFY(reds[i] < reds[i - 1]);
    QCOMPARE(reds.last(), 0); // the tick that completes already shows the target as Program
    QCOMPARE(engine.programCompositor.scene().id, qint64(2));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(progress.last().at(0).toDouble(), 1.0);
    QCOMPARE(progress.last().at(1).toDouble(), 1.0);
    QVERIFY(!engine.transitionRunning());
}

// Steps a 1000 ms transition every 20 ms, so each tick must move it by exactly 0.02. Any drift
// would shift the completing tick away from 1000 ms.
void TestLiveEngine::automaticPositionsAtFiftyTicks()
{
    LiveEngine engine(nullptr, nullptr);
    engine.startTransition(1, 1000, colorScene(2, Qt::blue), QString(), 0);
    int ticks = 0;
    for (qint64 now = 100;; now += 20, ++ticks) {
        const auto t = engine.stepTransition(now);
        if (t.completed) {
            QCOMPARE(now - 100, qint64(1000));
            break;
        }
        // Adding 1 to both sides is needed because qFuzzyCompare compares relatively and does not
        // work when one value is 0, as on the first tick.
        QVERIFY(t.snapshot);
        QVERIFY(qFuzzyCompare(t.position + 1, ticks * 0.02 + 1));
    }
    // The loop breaks before the increment, so this counts the ticks with a position, 0 to 0.98.
    // The completing tick is the 51st.
    QCOMPARE(ticks, 50);
}

// Left and right are the colours expected on the two sides of the middle column. A mix looks the
// same on both sides, while a push at half shows the two scenes next to each other.
void TestLiveEngine::transitionKindsDraw_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("position");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    QTest::newRow("mix 0 is Program") << 0 << 0.0 << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("mix half") << 0 << 0.5 << QColor(127, 0, 128) << QColor(127, 0, 128);
    QTest::newRow("push half") << 1 << 0.5 << QColor(Qt::red) << QColor(Qt::blue);
    // A kind number without a drawing of its own must still give a picture, and that picture is
    // the mix.
    QTest::newRow("other kinds mix") << 9 << 0.5 << QColor(127, 0, 128) << QColor(127, 0, 128);
}

void TestLiveEngine::transitionKindsDraw()
{
    QFETCH(int, kind);
    QFETCH(double, position);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    LiveEngine engine(nullptr, nullptr);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    // No transition is started here, so the incoming scene has to be put into its compositor by
    // hand. compose() then works only from the two compositors and the transition passed to it.
    engine.incomingCompositor.setScene(colorScene(2, Qt::blue));
    LiveEngine::ActiveTransition t;
    t.kind = LiveEngine::ActiveTransition::Kind(kind);
    const QImage picture = engine.compose(QSize(1920, 1080), 10, t, position, true);
    QVERIFY(near(picture.pixel(100, 500), left));
    // Columns 959 and 960 lie on either side of the seam of a push at half, since 1920 * 0.5 =
    // 960. A seam off by more than rounding fails one of them.
    QVERIFY(near(picture.pixel(959, 500), left));
    QVERIFY(near(picture.pixel(960, 500), right));
    QVERIFY(near(picture.pixel(1900, 500), right));
}

// A stinger does not blend the scenes: the base changes from Program to the incoming scene at half
// the length, hidden under the stinger's own picture.
void TestLiveEngine::stingerCutsAtTheHalf()
{
    LiveEngine engine(nullptr, nullptr);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    QSignalSpy progress(&engine, &LiveEngine::transitionProgress);
    // A stinger video without a picture yet: only the base is drawn, the cut still happens.
    engine.startTransition(2, 1000, colorScene(2, Qt::blue), "stinger:intro.webm", 0);
    // With a length of 1000 ms the tick at 490 is at 0.49 and still shows red, and the tick at 500
    // is at 0.5 and already shows blue.
    for (qint64 now : {0, 490, 500}) {
        const auto t = engine.stepTransition(now);
        engine.emitTransitionOutcome(t);
        const QImage picture = engine.compose(QSize(320, 180), now, t.snapshot, t.position, true);
        QCOMPARE(QColor(picture.pixel(10, 10)), now < 500 ? QColor(Qt::red) : QColor(Qt::blue));
    }
    QCOMPARE(progress.size(), 3);
    // The second value of the progress signal follows the cut and not the position: it stays 0 at
    // 0.49 and is 1 from the half on.
    QCOMPARE(progress.at(1).at(1).toDouble(), 0.0);
    QCOMPARE(progress.at(2).at(1).toDouble(), 1.0);
    // The built-in stinger paints over the base and ends on the incoming scene.
    engine.startTransition(2, 800, colorScene(3, Qt::green), "builtin:1", 0);
    // The clock of the new stinger starts at its first tick, 1000, so ticks 1000 to 1700 draw it
    // and the one at 1800 completes it.
    qint64 now = 1000;
    for (;; now += 100) {
        const auto t = engine.stepTransition(now);
        if (t.completed)
            break;
        QCOMPARE(engine.compose(QSize(320, 180), now, t.snapshot, t.position, true).size(), QSize(320, 180));
    }
    QCOMPARE(engine.programCompositor.scene().id, qint64(3));
}

// A transition of length 0 still takes two ticks: the first returns a snapshot and the second
// completes. Code that waits for the end must therefore not expect it from the first step.
void TestLiveEngine::cutCompletesOnSecondTick()
{
    LiveEngine engine(nullptr, nullptr);
    QSignalSpy finished(&engine, &LiveEngine::transitionFinished);
    engine.startTransition(0, 0, colorScene(2, Qt::blue), QString(), 0);
    auto t = engine.stepTransition(40);
    QVERIFY(t.snapshot && !t.completed);
    t = engine.stepTransition(73);
    QVERIFY(t.completed);
    engine.emitTransitionOutcome(t);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(engine.programCompositor.scene().id, qint64(2));

    // A T-bar cut: position 1 completes on the next tick.
    engine.beginManualTransition(colorScene(3, Qt::green));
    // The position is set before any tick, so the manual transition is complete at the first step.
    // Unlike the timed cut above, it has no tick with a snapshot.
    engine.setTransitionPosition(1.0);
    QVERIFY(engine.stepTransition(100).completed);
    QCOMPARE(engine.programCompositor.scene().id, qint64(3));
}

// Checks that the last argument of startTransition() reaches the snapshot as its value, and that a
// style draws on each tick up to its end.
void TestLiveEngine::styleTransitionCompletes()
{
    LiveEngine engine(nullptr, nullptr);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    engine.startTransition(3, 600, colorScene(2, Qt::blue), QString(), 2);
    for (qint64 now = 0;; now += 100) {
        const auto t = engine.stepTransition(now);
        if (t.completed)
            break;
        // The snapshot may be read only after the check for completion above, because a completing
        // tick has none.
        QCOMPARE(t.snapshot->value, 2);
        QCOMPARE(engine.compose(QSize(320, 180), now, t.snapshot, t.position, true).size(), QSize(320, 180));
    }
    // With no transition passed, compose() draws Program alone, which must be the incoming scene
    // by now.
    QCOMPARE(QColor(engine.compose(QSize(320, 180), 700, std::nullopt, 0, true).pixel(5, 5)), QColor(Qt::blue));
}

// A manual transition moves only through setTransitionPosition(). Cancelling it leaves Program
// untouched and is reported by the finished signal with false.
void TestLiveEngine::cancelReturnsToProgram()
{
    LiveEngine engine(nullptr, nullptr);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    QSignalSpy progress(&engine, &LiveEngine::transitionProgress);
    QSignalSpy finished(&engine, &LiveEngine::transitionFinished);
    engine.beginManualTransition(colorScene(2, Qt::blue));
    engine.setTransitionPosition(0.6);
    auto t = engine.stepTransition(0);
    engine.emitTransitionOutcome(t);
    QCOMPARE(t.position, 0.6);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first().at(1).toDouble(), 0.6);
    // The T-bar staying put keeps the position.
    QCOMPARE(engine.stepTransition(500).position, 0.6);
    // Emptied so that the count below covers only the tick of the cancel, which must signal no
    // progress.
    progress.clear();
    engine.cancelTransition();
    // The cancel is carried out by this step and not by the call itself, so the outcome with its
    // cancelled flag comes from here.
    t = engine.stepTransition(600);
    engine.emitTransitionOutcome(t);
    QVERIFY(t.cancelled && !t.snapshot);
    QCOMPARE(progress.size(), 0);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(engine.programCompositor.scene().id, qint64(1));
    QCOMPARE(QColor(engine.compose(QSize(64, 36), 700, std::nullopt, 0, true).pixel(5, 5)), QColor(Qt::red));
    // Without a transition, setting a position or cancelling does nothing.
    engine.setTransitionPosition(0.5);
    engine.cancelTransition();
    QVERIFY(!engine.transitionRunning());
}

// Starting a transition while another runs drops the first one without a finished signal for it.
// Only the second one is reported.
void TestLiveEngine::secondTransitionReplacesFirst()
{
    LiveEngine engine(nullptr, nullptr);
    QSignalSpy finished(&engine, &LiveEngine::transitionFinished);
    engine.startTransition(0, 1000, colorScene(2, Qt::blue), QString(), 0);
    engine.emitTransitionOutcome(engine.stepTransition(0));
    engine.startTransition(0, 200, colorScene(3, Qt::green), QString(), 0);
    // First tick of the second transition, so its 200 ms run from 100 to 300. The first transition
    // would only have been at 0.3 by then.
    engine.emitTransitionOutcome(engine.stepTransition(100));
    QCOMPARE(finished.size(), 0);
    engine.emitTransitionOutcome(engine.stepTransition(300));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(engine.programCompositor.scene().id, qint64(3));
}

void TestLiveEngine::fadeToBlackTakesOneSecond_data()
{
    QTest::addColumn<int>("rate");
    QTest::newRow("25") << 25;
    QTest::newRow("30") << 30;
    QTest::newRow("60") << 60;
}

// The fade moves by one stepFade() call a tick, with a step taken from the canvas rate. Calling it
// as often as the rate says must therefore take it from picture to black, whatever the rate.
void TestLiveEngine::fadeToBlackTakesOneSecond()
{
    QFETCH(int, rate);
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(64, 36), rate);
    engine.programCompositor.setScene(colorScene(1, QColor(200, 150, 100)));
    QCOMPARE(QColor(engine.compose(QSize(64, 36), 0, std::nullopt, 0, true).pixel(1, 1)), QColor(200, 150, 100));
    engine.setFadeToBlack(true);
    for (int i = 0; i < rate; ++i)
        engine.stepFade();
    QImage black = engine.compose(QSize(64, 36), 1000, std::nullopt, 0, true);
    QCOMPARE(black.pixel(1, 1), qRgba(0, 0, 0, 255));
    QCOMPARE(black.pixel(63, 35), qRgba(0, 0, 0, 255));
    engine.setFadeToBlack(false);
    // Half a second back up. At 25 frames this is 12 steps, because 25 / 2 is cut to 12, which
    // gives 200 * 12 / 25 = 96 for red, and at 30 or 60 it gives 100. The range below allows for
    // both.
    for (int i = 0; i < rate / 2; ++i)
        engine.stepFade();
    const QRgb half = engine.compose(QSize(64, 36), 1500, std::nullopt, 0, true).pixel(1, 1);
    QVERIFY(qRed(half) > 80 && qRed(half) < 120);
    // More steps than are left, so the level has to stop at 0 and not run past it. Level 0 is the
    // untouched picture.
    for (int i = 0; i < rate; ++i)
        engine.stepFade();
    QCOMPARE(engine.fadeLevel(), 0.0);
    QCOMPARE(QColor(engine.compose(QSize(64, 36), 2500, std::nullopt, 0, true).pixel(1, 1)), QColor(200, 150, 100));
}

// A holding intro waits 750 ms before its end and plays that rest once it is stopped. With 5000 ms
// it waits at 4250, and a stop at 8000 ends it at 8000 + 750 = 8750.
void TestLiveEngine::introTiming_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("holds");
    QTest::addColumn<qint64>("stopAt");  // -1: never stopped
    QTest::addColumn<qint64>("endsAt");  // first tick time without the intro
    QTest::addColumn<double>("heldAt");  // position seen at 3000 ms
    QTest::newRow("5000 holding, stopped at 8000") << 0 << 5000 << true << qint64(8000) << qint64(8750) << 3000.0;
    // Shorter than the 750 ms ending, so the hold position is 0 instead of negative. After the
    // stop the full 500 ms play, from 6000 to 6500.
    QTest::newRow("500 holding shows its first picture") << 0 << 500 << true << qint64(6000) << qint64(6500) << 0.0;
    // This style stays on air 300 ms past its length and then leaves by itself, so the end is 6000
    // + 300.
    QTest::newRow("6000 video ends at 6300") << 6 << 6000 << false << qint64(-1) << qint64(6300) << 3000.0;
    QTest::newRow("2000 not holding ends alone") << 0 << 2000 << false << qint64(-1) << qint64(2000) << -1.0;
}

void TestLiveEngine::introTiming()
{
    QFETCH(int, kind);
    QFETCH(int, length);
    QFETCH(bool, holds);
    QFETCH(qint64, stopAt);
    QFETCH(qint64, endsAt);
    QFETCH(double, heldAt);
    LiveEngine engine(nullptr, nullptr);
    QSignalSpy state(&engine, &LiveEngine::introStateChanged);
    auto intro = std::make_shared<IntroPlay>();
    intro->style = kind;
    intro->length = length;
    intro->hold = holds;
    engine.playIntro(intro);
    qint64 ended = -1;
    // A tick of 50 ms hits each of the expected end times exactly, 8750, 6500, 6300 and 2000, so
    // they can be compared without a tolerance.
    for (qint64 now = 0; now <= 12000; now += 50) {
        // The stop is asked before the step, so it takes effect in this same tick. With -1 it
        // never matches.
        if (now == stopAt)
            engine.stopIntro();
        engine.stepIntro(now);
        if (now == 3000 && heldAt >= 0)
            QCOMPARE(engine.introPositionMs(), heldAt);
        // 4800 ms have passed, but the intro waits at 5000 - 750 = 4250.
        if (now == 4800 && holds && length == 5000)
            QCOMPARE(engine.introPositionMs(), 4250.0);
        // Keeps only the first tick without the intro. This also requires the intro to be on air
        // from its first step on, or the end would be recorded as 0.
        if (!engine.introOnAir() && ended < 0)
            ended = now;
    }
    QCOMPARE(ended, endsAt);
    // One signal for going on air and one for leaving, and none for reaching the hold or for the
    // stop.
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(state.at(1).at(0).toBool(), false);
}

// Stopping a holding intro before it reached its hold position skips what lies between. After 1000
// ms it jumps to 4250 and plays the last 750 ms from there.
void TestLiveEngine::introStopJumpsToEnding()
{
    LiveEngine engine(nullptr, nullptr);
    auto intro = std::make_shared<IntroPlay>();
    intro->length = 5000;
    intro->hold = true;
    QList<double> painted;
    EngineHooks hooks;
    // Stands in for the intro painting: it notes the position it is asked to draw and fills the
    // area yellow, so both the call and its place in the picture can be checked.
    hooks.paintIntro = [&](QPainter &p, const QRectF &r, const IntroPlay &, double pos, const QImage &, bool) {
        painted.append(pos);
        p.fillRect(r, Qt::yellow);
    };
    auto context = std::make_shared<StudioContext>();
    // The hooks are copied into a const object here, so a hook set on the local variable later
    // would not arrive. The list of positions is captured by reference and is still shared.
    context->engineHooks = std::make_shared<const EngineHooks>(hooks);
    engine.setContext(context);
    engine.playIntro(intro);
    engine.stepIntro(0);
    engine.stopIntro();
    engine.stepIntro(1000);
    QCOMPARE(engine.introPositionMs(), 4250.0);
    const QImage picture = engine.compose(QSize(64, 36), 1000, std::nullopt, 0, false); // drawn without overlays too
    QCOMPARE(QColor(picture.pixel(3, 3)), QColor(Qt::yellow));
    QCOMPARE(painted, QList<double>{4250.0});
    // 749 ms after the jump the intro is at 4999 and still on air. One millisecond later it
    // reaches its length and is gone.
    engine.stepIntro(1749);
    QVERIFY(engine.introOnAir());
    engine.stepIntro(1750);
    QVERIFY(!engine.introOnAir());
}

// The time on air is the clip's 4000 ms divided by the speed, plus the hold: 4000 / 0.5 = 8000,
// and 11000 with a 3 s hold. The speed is kept between 0.05 and 1, so 0.01 gives 4000 / 0.05 =
// 80000.
void TestLiveEngine::replayClipLengths_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("holdMs");
    QTest::addColumn<qint64>("onAirMs");
    QTest::newRow("4 s at half speed") << 0.5 << qint64(0) << qint64(8000);
    QTest::newRow("with a 3 s hold") << 0.5 << qint64(3000) << qint64(11000);
    QTest::newRow("speed above 1 is 1") << 3.0 << qint64(0) << qint64(4000);
    QTest::newRow("speed below 0.05 is 0.05") << 0.01 << qint64(0) << qint64(80000);
}

void TestLiveEngine::replayClipLengths()
{
    QFETCH(double, speed);
    QFETCH(qint64, holdMs);
    QFETCH(qint64, onAirMs);
    LiveEngine engine(nullptr, nullptr);
    const auto frames = jpegFrames(41, 100); // 1000..5000
    // The hold is given as a frame time, not as a time on air. 3000 is frame (3000 - 1000) / 100 =
    // 20, reached after 2000 / 0.5 = 4000 ms.
    engine.startReplayClip(frames, speed, nullptr, 3000, holdMs);
    engine.stepReplay(10000);
    QVERIFY(engine.replayOnAir());
    QCOMPARE(engine.clipOnAir()->endMs - engine.clipOnAir()->startMs, onAirMs);
    if (holdMs > 0) {
        // Frozen on the hold frame (index 20) from 4 s to 7 s into the clip.
        engine.stepReplay(10000 + 4500);
        QCOMPARE(engine.clipOnAir()->position, 20.0);
        engine.stepReplay(10000 + 6900);
        QCOMPARE(engine.clipOnAir()->position, 20.0);
        QCOMPARE(engine.frameBlend(), 0.0);
    }
    // The end time itself no longer belongs to the clip: it is on air one millisecond before and
    // gone at that tick.
    engine.stepReplay(10000 + onAirMs - 1);
    QVERIFY(engine.replayOnAir());
    engine.stepReplay(10000 + onAirMs);
    QVERIFY(!engine.replayOnAir());

    // A clip of one frame is ignored.
    engine.startReplayClip(frames.mid(0, 1), 1, nullptr, -1, 0);
    engine.stepReplay(100000);
    QVERIFY(!engine.replayOnAir());
}

// With a tick of 20 ms and frames 20 ms apart, quarter speed moves by 0.25 frame a tick and falls
// between frames. Normal speed lands on a whole frame each time, so there is nothing to blend.
void TestLiveEngine::replayBlendsSlowMotion_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<bool>("blends");
    QTest::newRow("quarter speed blends") << 0.25 << true;
    QTest::newRow("normal speed shows the nearest") << 1.0 << false;
}

void TestLiveEngine::replayBlendsSlowMotion()
{
    QFETCH(double, speed);
    QFETCH(bool, blends);
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 50);
    engine.startReplayClip(jpegFrames(50, 20), speed, nullptr, -1, 0); // a 50 frames a second store
    bool blended = false;
    // Stops at 780 ms, before the faster clip ends at 49 * 20 = 980 ms, so clipOnAir() has a clip
    // on each tick.
    for (qint64 now = 0; now < 800; now += 20) {
        engine.stepReplay(now);
        blended = blended || engine.frameBlend() > 0;
        QVERIFY(!engine.clipOnAir()->picture.isNull());
    }
    QCOMPARE(blended, blends);
}

// Three clips of 1000 ms play as one replay: the state signal comes once at the start and once at
// the end, not for each clip.
void TestLiveEngine::replaySequenceSignalsOnce()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setReplayLook(ReplayLook());
    QSignalSpy state(&engine, &LiveEngine::replayStateChanged);
    engine.playReplaySequence({jpegFrames(11, 100), jpegFrames(11, 100), jpegFrames(11, 100)}, {1, 1});
    QList<double> mixes;
    qint64 now = 0;
    // Nothing is on air before the first step, hence the extra condition for 0. The limit of 5000
    // ends the loop if the replay never does.
    for (; now < 5000 && (now == 0 || engine.replayOnAir()); now += 20) {
        engine.stepReplay(now);
        // -1 marks the tick on which the replay has left, which is always the last entry.
        mixes.append(engine.replayOnAir() ? engine.replayMix() : -1);
    }
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(state.at(1).at(0).toBool(), false);
    // Fades in on the first clip, cuts between clips, fades out after the third.
    QVERIFY(mixes.first() < 0.5);
    QCOMPARE(mixes.at(1000 / 20 + 2), 1.0);  // just after the first cut
    QCOMPARE(mixes.at(2000 / 20 + 2), 1.0);
    // The last entry is the -1, so the third from the end is the last but one tick on air, where
    // the fade out is past its half but not yet at 0.
    QVERIFY(mixes.at(mixes.size() - 3) < 0.5 && mixes.at(mixes.size() - 3) > 0);
    QVERIFY(now >= 3000 && now <= 3100);
}

// A stop does not cut. The step after it moves the clip's end to 240 ms from then, 120 + 240 =
// 360, and the replay fades out until that time.
void TestLiveEngine::replayStopFadesOut()
{
    LiveEngine engine(nullptr, nullptr);
    engine.startReplayClip(jpegFrames(41, 100), 1, nullptr, -1, 0);
    engine.stepReplay(0);
    engine.stepReplay(100);
    engine.stopReplay();
    engine.stepReplay(120);
    QVERIFY(engine.replayOnAir());
    QCOMPARE(engine.clipOnAir()->endMs, qint64(360));
    engine.stepReplay(240);
    // Half of the 240 ms fade is left: (360 - 240) / 240 = 0.5.
    QCOMPARE(engine.replayMix(), 0.5);
    engine.stepReplay(360);
    QVERIFY(!engine.replayOnAir());
}

void TestLiveEngine::newClipReplacesTheOneOnAir()
{
    LiveEngine engine(nullptr, nullptr);
    QSignalSpy state(&engine, &LiveEngine::replayStateChanged);
    engine.startReplayClip(jpegFrames(41, 100), 1, nullptr, -1, 0);
    engine.stepReplay(0);
    engine.stepReplay(1000);
    QCOMPARE(engine.replayMix(), 1.0);
    engine.startReplayClip(jpegFrames(21, 100), 0.5, nullptr, -1, 0);
    engine.stepReplay(1020);
    // Replay follows replay on air: no fade and no second "playing".
    QCOMPARE(state.size(), 1);
    QVERIFY(!engine.clipOnAir()->fadeIn);
    QCOMPARE(engine.clipOnAir()->startMs, qint64(1020));
    // The new clip has its own length, 2000 ms at half speed, and counts from the step that put it
    // on air. Nothing of the old clip's end time remains.
    QCOMPARE(engine.clipOnAir()->endMs, qint64(1020 + 4000));
    QCOMPARE(engine.replayMix(), 1.0);
    engine.stepReplay(1020 + 4000);
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(1).at(0).toBool(), false);
}

void TestLiveEngine::newIntroReplacesTheOneOnAir()
{
    LiveEngine engine(nullptr, nullptr);
    QSignalSpy state(&engine, &LiveEngine::introStateChanged);
    // A stop with nothing on air is dropped at the next tick, not kept for the next intro.
    engine.stopIntro();
    engine.stepIntro(0);
    auto first = std::make_shared<IntroPlay>();
    first->length = 5000;
    first->hold = true;
    engine.playIntro(first);
    engine.stepIntro(100);
    // 5900 ms after its start the first intro is long past 4250 and waits there.
    engine.stepIntro(6000);
    QCOMPARE(engine.introPositionMs(), 4250.0);
    engine.stopIntro();
    engine.stepIntro(6100); // the first one is ending
    auto second = std::make_shared<IntroPlay>();
    second->length = 2000;
    engine.playIntro(second);
    // The new intro starts from position 0 and must not inherit the stop or the ending of the
    // first. To receivers the intro has been on air without a break, so no further signal is sent.
    engine.stepIntro(6200);
    QCOMPARE(engine.introPositionMs(), 0.0);
    QCOMPARE(state.size(), 1);
    engine.stepIntro(8199);
    QVERIFY(engine.introOnAir());
    engine.stepIntro(8200);
    QVERIFY(!engine.introOnAir());
    QCOMPARE(state.size(), 2);
    QCOMPARE(state.at(1).at(0).toBool(), false);
}

// A replay picture keeps its shape on the canvas. 120x90 becomes 240x180 on a 320x180 canvas,
// which leaves black bars of 40 pixels at the sides, while 160x90 fills it.
void TestLiveEngine::replayPictureFitted()
{
    for (const QSize frame : {QSize(120, 90), QSize(160, 90)}) {
        LiveEngine engine(nullptr, nullptr);
        engine.setCanvas(QSize(320, 180), 30);
        engine.setReplayTag(false);
        engine.programCompositor.setScene(colorScene(1, Qt::red));
        ReplayLook look;
        look.transition = ReplayLook::Transition::Cut;
        engine.setReplayLook(look);
        engine.startReplayClip(jpegFrames(5, 40, frame), 1, nullptr, -1, 0);
        engine.stepReplay(0);
        QCOMPARE(engine.replayMix(), 1.0); // a cut shows the replay fully from its first tick
        const QImage picture = engine.compose(QSize(320, 180), 0, std::nullopt, 0, true);
        // Compares the frame's shape with 16:9 without a division: 120 * 9 = 1080 is below 90 * 16
        // = 1440, while 160 * 9 = 1440 is not.
        const bool pillarBoxed = frame.width() * 9 < frame.height() * 16;
        // Column 2 lies inside the left bar if there is one. Comparing the two conditions checks
        // both directions: black with bars, and not black without them.
        QCOMPARE(QColor(picture.pixel(2, 90)) == QColor(Qt::black), pillarBoxed);
        QVERIFY(near(picture.pixel(160, 90), QColor(0, 0, 200), 12));
    }
}

// Checks the edges of the tag pixel by pixel at full canvas size. Corner 3 is the lower right one,
// and the replay cuts in so that the tag is there at full strength on the first tick.
void TestLiveEngine::replayTagInCorner()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(1920, 1080), 30);
    ReplayLook look;
    look.transition = ReplayLook::Transition::Cut;
    look.corner = 3;
    look.badge = false;
    engine.setReplayLook(look);
    engine.startReplayClip(jpegFrames(5, 40), 1, nullptr, -1, 0);
    engine.stepReplay(0);
    const QImage picture = engine.compose(QSize(1920, 1080), 0, std::nullopt, 0, true);
    // unit 54: the box spans rows 972..1025 and ends 54 pixels from the right edge.
    QVERIFY(near(picture.pixel(1920 - 55, 1080 - 108), look.color, 2));
    // Column 1866 is the first one right of the box, and in the next check row 971 is the first
    // one above it.
    QVERIFY(!near(picture.pixel(1920 - 54, 1080 - 100), look.color, 30));
    QVERIFY(!near(picture.pixel(1920 - 60, 1080 - 109), look.color, 30));
    // Near its lower edge the box is darker than the colour of the look: darker(150) divides the
    // brightness by 1.5. Row 1024 is still inside and row 1027 is below the box.
    QVERIFY(near(picture.pixel(1920 - 55, 1080 - 56), look.color.darker(150), 2));
    QVERIFY(!near(picture.pixel(1920 - 55, 1080 - 53), look.color.darker(150), 30));
}

void TestLiveEngine::portraitOutputCropped()
{
    // A portrait output needs a landscape frame of its full height to be cut from. 1920 * 16 / 9
    // is 3413.3, which comes out as 3412. A landscape size stays as it is.
    QCOMPARE(outputFrameSize(QSize(1080, 1920)), QSize(3412, 1920));
    QCOMPARE(outputFrameSize(QSize(1280, 720)), QSize(1280, 720));
    QImage frame(3412, 1920, QImage::Format_RGB32);
    // Each pixel carries its own column number in red and green, so the crop can be read back from
    // the output: column 1166 is stored as 142 and 4. Only the first four rows are filled, so only
    // those may be checked.
    for (int x = 0; x < frame.width(); ++x)
        for (int y = 0; y < 4; ++y)
            frame.setPixel(x, y, qRgb(x % 256, x / 256, 0));
    OutputConfig c;
    c.size = QSize(1080, 1920);
    Compositor none(nullptr);
    const QImage out = LiveEngine::outputPicture(c, frame, none, 0);
    QCOMPARE(out.size(), QSize(1080, 1920));
    // The crop is taken from the middle, (3412 - 1080) / 2 = 1166. Exact equality shows that the
    // picture is cut and not scaled.
    QCOMPARE(out.pixel(0, 0), frame.pixel(1166, 0));
    QCOMPARE(out.pixel(1079, 2), frame.pixel(1166 + 1079, 2));
    // A landscape output of the frame size is the frame itself.
    c.size = QSize(3412, 1920);
    // The same pixel address means that no copy was made. constBits() is needed for this, since
    // bits() would detach the shared picture and give a new address.
    QVERIFY(LiveEngine::outputPicture(c, frame, none, 0).constBits() == frame.constBits());
}

// A zoom of 200 per cent shows half the width and half the height. The look position places that
// window in the free space: 0 per cent is the left edge, and 100 per cent of the 200 - 100 free
// rows starts it at row 100.
void TestLiveEngine::zoomedOutputShowsQuarter()
{
    QImage frame(400, 200, QImage::Format_RGB32);
    QPainter p(&frame);
    p.fillRect(0, 0, 200, 100, Qt::red);
    p.fillRect(200, 0, 200, 100, Qt::green);
    p.fillRect(0, 100, 200, 100, Qt::blue);
    p.fillRect(200, 100, 200, 100, Qt::yellow);
    p.end();
    OutputConfig c;
    c.size = QSize(400, 200);
    c.lookZoom = 200;
    c.lookX = 0;
    c.lookY = 100;
    QCOMPARE(outputSourceRect(c, frame.size()), QRectF(0, 100, 200, 100));
    Compositor none(nullptr);
    const QImage out = LiveEngine::outputPicture(c, frame, none, 0);
    // The blue quarter is scaled up to the whole output, so opposite corners are both blue.
    QVERIFY(near(out.pixel(10, 10), Qt::blue));
    QVERIFY(near(out.pixel(390, 190), Qt::blue));
}

// One tick may compose several pictures for different uses, but the replay store must get only one
// of them, or the replay would hold the same moment twice. Thirty calls at ten times give ten
// frames, in canvas size.
void TestLiveEngine::replayStoreGetsOnePictureATick()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    engine.setReplayKeep(true, 10);
    for (qint64 now = 0; now < 1000; now += 100) {
        engine.programCompositor.setScene(colorScene(1, QColor(int(now / 4), 0, 0))); // no still repeats
        engine.compose(QSize(320, 180), now, std::nullopt, 0, true);
        engine.compose(QSize(320, 180), now, std::nullopt, 0, true);
        engine.compose(QSize(128, 72), now, std::nullopt, 0, true);
        // A busy store drops pictures by design; let it catch up so only
        // the one-per-tick rule decides the count.
        QTRY_VERIFY(engine.programReplayStore().idle());
    }
    const auto frames = engine.programReplayStore().frames(0, 1000);
    QCOMPARE(frames.size(), 10);
    QCOMPARE(QImage::fromData(frames.first().jpeg, "JPG").size(), QSize(320, 180));
}

// When an output is set on the engine's own main encoder, its pictures take the place of the plain
// Program feed there. Feeding both would double the frame count, so the exact 20 below is the
// point of the test.
void TestLiveEngine::outputOnMainEncoderReplacesMainFeed()
{
    using namespace enctest;
    StreamEncoder main(toneSource());
    StreamEncoder other(toneSource());
    QTemporaryDir dir;
    EncoderSettings s;
    s.size = QSize(320, 180);
    s.destinations = {{"file", dir.filePath("main.mkv"), ""}};
    main.start(s);
    s.destinations = {{"file", dir.filePath("other.mkv"), ""}};
    other.start(s);
    QVERIFY(waitForState(main, StreamEncoder::Live));
    QVERIFY(waitForState(other, StreamEncoder::Live));

    LiveEngine engine(nullptr, &main);
    engine.setCanvas(QSize(320, 180), 30);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    OutputConfig zoomed;
    zoomed.encoder = &main;
    zoomed.size = QSize(320, 180);
    zoomed.lookZoom = 200;
    OutputConfig wrongSize;
    wrongSize.encoder = &other;
    wrongSize.size = QSize(640, 360);
    engine.setOutputs({zoomed, wrongSize});
    const qint64 t0 = monotonicMs();
    for (int i = 0; i < 20; ++i) {
        // Lets the encoder catch up before each new picture, so that at most two are waiting and
        // none is lost to a full queue. This keeps the exact count below independent of the
        // machine.
        QTRY_VERIFY(main.stats().frames >= i - 2);
        const QImage program = engine.compose(QSize(320, 180), i * 33, std::nullopt, 0, true);
        engine.feedOutputs(program, i * 33, t0 + i * 33, std::nullopt, 0);
    }
    // Both encoders are stopped before the counts are read, as pictures could still be on their
    // way until then.
    main.stop();
    other.stop();
    QCOMPARE(main.stats().frames, qint64(20)); // the output's pictures only, never the programme picture too
    QCOMPARE(main.stats().refused, qint64(0));
    QCOMPARE(other.stats().refused, qint64(20)); // a size the encoder does not take is its own business
}

// An output with a scene of its own is drawn apart from Program, in a job for each picture. The
// timing file then tells how many jobs ran and for which encoder.
void TestLiveEngine::ownSceneOutputsRunAsJobs()
{
    using namespace enctest;
    QTemporaryDir dir;
    const QString timing = dir.filePath("iso.txt");
    qputenv("JORV_ISO_TIMING", timing.toLocal8Bit()); // read at the first output job of the process
    StreamEncoder own(toneSource());
    EncoderSettings s;
    s.size = QSize(320, 180);
    s.destinations = {{"file", dir.filePath("own.mkv"), ""}};
    own.start(s);
    QVERIFY(waitForState(own, StreamEncoder::Live));
    LiveEngine engine(nullptr, nullptr);
    OutputConfig c;
    c.kind = OutputConfig::OwnScene;
    c.scene = colorScene(4, Qt::green);
    c.encoder = &own;
    c.size = s.size;
    engine.setOutputs({c});
    const qint64 t0 = monotonicMs();
    for (int i = 0; i < 10; ++i) {
        // The Program picture is null on purpose: an output with its own scene must not need it.
        engine.feedOutputs(QImage(), i * 33, t0 + i * 33, std::nullopt, 0);
        // Here the time has to really pass, because the jobs run in the background at their own
        // speed.
        QThread::msleep(33);
    }
    engine.setOutputs({}); // waits for the jobs still running
    own.stop();
    // Only half of the ten pictures are required, since a slow machine may drop some. The line
    // count below accounts for the dropped ones too.
    QVERIFY(own.stats().frames >= 5);
    QFile f(timing);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Without trimmed() the newline at the end would add an empty line to the count.
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), int(own.stats().frames + own.stats().dropped));
    const QList<QByteArray> first = lines.first().split(' ');
    QCOMPARE(first.size(), 3);
    QCOMPARE(first[0], QByteArray("draw"));
    for (const QByteArray &line : lines)
        QCOMPARE(line.split(' ').at(1), first[1]); // one number for one encoder
}

// The last argument of compose() decides whether the overlay scene is drawn, so one tick can give
// both the full and the clean picture. The overlay covers 80x45 pixels: (10, 10) is inside and
// (200, 100) is outside.
void TestLiveEngine::overlaysOnlyWithOverlays()
{
    LiveEngine engine(nullptr, nullptr);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    Scene overlay;
    overlay.id = 9;
    overlay.sources = {layer(90, 1, Qt::yellow, QRectF(0, 0, 0.25, 0.25))};
    engine.overlayCompositor.setScene(overlay);
    const QImage with = engine.compose(QSize(320, 180), 0, std::nullopt, 0, true);
    const QImage clean = engine.compose(QSize(320, 180), 0, std::nullopt, 0, false);
    QCOMPARE(QColor(with.pixel(10, 10)), QColor(Qt::yellow));
    QCOMPARE(QColor(with.pixel(200, 100)), QColor(Qt::red));
    QCOMPARE(QColor(clean.pixel(10, 10)), QColor(Qt::red));
}

// The overlays over a still shown as it is: the picture the painter makes of
// the still and the overlays, and the still itself is left as it was.
void TestLiveEngine::overlaysOverAStillAsDrawn()
{
    const QSize size(320, 180);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("still.png"));
    // PNG keeps each pixel and the picture has the size of the canvas, so the still is drawn
    // unscaled and an exact comparison is possible. RGB32 matches the format expected of the
    // composed picture.
    const QImage file = noise(5).convertToFormat(QImage::Format_RGB32);
    QVERIFY(file.save(path));
    LiveEngine engine(nullptr, nullptr);
    Scene program;
    program.id = 1;
    Source still = layer(10, int(SourceKind::Image));
    still.path = path;
    program.sources = {still};
    engine.programCompositor.setScene(program);
    Scene overlay;
    overlay.id = 9;
    Source words = layer(91, int(SourceKind::Text), Qt::white, QRectF(0.1, 0.6, 0.6, 0.2));
    words.text = QStringLiteral("Anna Petrosyan");
    overlay.sources = {layer(90, 1, QColor(255, 255, 0, 120), QRectF(0.05, 0.55, 0.7, 0.3)), words};
    engine.overlayCompositor.setScene(overlay);
    Compositor drawn(nullptr);
    drawn.setScene(overlay);
    // Several ticks are needed to notice overlays painted into the cached still itself: the half
    // transparent yellow would then grow denser with each tick.
    for (const qint64 t : {0, 40, 80}) {
        const QImage picture = engine.compose(size, t, std::nullopt, 0, true);
        // A deep copy, so that painting the expected picture leaves file as it is for the
        // comparison at the end.
        QImage expected = file.copy();
        QPainter p(&expected);
        drawn.drawOverlays(p, size, t);
        p.end();
        QCOMPARE(picture.format(), expected.format());
        QCOMPARE(firstDifference(picture, expected), QString());
    }
    QCOMPARE(firstDifference(engine.programCompositor.cachedImage(path), file), QString());
}

// A mark becomes due when the clip reaches its frame, and -1 means not due yet. Marks of the same
// frame start one after the other, 350 ms apart, and each takes 550 ms to draw, so the second
// starts at 500 + 350 = 850 while the first is still drawing.
void TestLiveEngine::telestrationMarksDrawIn()
{
    LiveEngine engine(nullptr, nullptr);
    auto drawing = std::make_shared<Telestration>();
    const auto markOn = [](int frame) {
        TeleMark mark;
        mark.start = frame;
        return mark;
    };
    drawing->marks = {markOn(5), markOn(5), markOn(30)};
    engine.startReplayClip(jpegFrames(41, 100), 1, drawing, -1, 0);
    engine.stepReplay(0);
    QCOMPARE(engine.clipOnAir()->markStarts, (QList<qint64>{-1, -1, -1}));
    engine.stepReplay(500); // position 5: the two marks of frame 5 become due together
    QCOMPARE(engine.clipOnAir()->markStarts, (QList<qint64>{500, 850, -1}));
    engine.stepReplay(775);
    // Half drawn: (775 - 500) / 550 = 0.5.
    QCOMPARE(engine.clipOnAir()->markProgress.at(0), 0.5);
    QCOMPARE(engine.clipOnAir()->markProgress.at(1), 0.0);
    // The second mark is done exactly now, at 850 + 550 = 1400. The third belongs to frame 30,
    // which comes only at 3000 ms.
    engine.stepReplay(1400);
    QCOMPARE(engine.clipOnAir()->markProgress.at(0), 1.0);
    QCOMPARE(engine.clipOnAir()->markProgress.at(1), 1.0);
    QCOMPARE(engine.clipOnAir()->markProgress.at(2), 0.0);
}

// Each angle has its own store, matched by position in the list. Changing one entry must empty
// that store, or a replay would mix two cameras, while the others keep their frames.
void TestLiveEngine::angleChangeEmptiesItsStoreOnly()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setReplayAngles({"camera:a", "camera:b"});
    engine.setReplayKeep(true, 10);
    QVERIFY(engine.angleStore(0).isEnabled() && engine.angleStore(1).isEnabled());
    QVERIFY(!engine.angleStore(2).isEnabled());
    for (int i = 0; i < 4; ++i) {
        QImage p(160, 90, QImage::Format_RGB32);
        p.fill(QColor(i * 50, 0, 0));
        engine.angleStore(0).add(p, i * 40);
        engine.angleStore(1).add(p, i * 40);
    }
    // The stores take pictures in the background, so their contents are settled only once they are
    // idle.
    QTRY_VERIFY(engine.angleStore(0).idle() && engine.angleStore(1).idle());
    QVERIFY(!engine.angleStore(1).range().empty);
    engine.setReplayAngles({"camera:a", "camera:c"});
    QVERIFY(!engine.angleStore(0).range().empty);
    QVERIFY(engine.angleStore(1).range().empty);
    // The store is emptied but stays switched on, so it can record the new camera at once.
    QVERIFY(engine.angleStore(1).isEnabled());
    engine.setReplayKeep(false, 10);
    QVERIFY(!engine.angleStore(0).isEnabled());
}

// With a wipe the mix is 1 from the first tick and the moving band decides what is seen. The band
// takes 240 ms.
void TestLiveEngine::wipeFadesTheTagIn()
{
    LiveEngine engine(nullptr, nullptr);
    ReplayLook look;
    look.transition = ReplayLook::Transition::Wipe;
    engine.setReplayLook(look);
    engine.startReplayClip(jpegFrames(41, 100), 1, nullptr, -1, 0);
    engine.stepReplay(0);
    QCOMPARE(engine.replayMix(), 1.0);
    QVERIFY(engine.replayWipe() < 0.2);
    engine.stepReplay(100);
    // The wipe runs 40 ms ahead of the time passed: (100 + 40) / 240 here, 40 / 240 = 0.17 on the
    // first tick, and the full 1 at 200 ms.
    QCOMPARE(engine.replayWipe(), 140.0 / 240);
    engine.stepReplay(200);
    QCOMPARE(engine.replayWipe(), 1.0);
    engine.programCompositor.setScene(colorScene(1, Qt::red));
    engine.stepReplay(100 + 3800); // 100 ms from the end: the band moves back
    const QImage picture = engine.compose(QSize(640, 360), 3900, std::nullopt, 0, true);
    QCOMPARE(QColor(picture.pixel(635, 180)), QColor(Qt::red)); // live is right of the band
}

void TestLiveEngine::receiversMayCallBack()
{
    // A receiver connected directly may call the engine from the signal.
    LiveEngine engine(nullptr, nullptr);
    // Runs inside stepReplay(), on the same thread. If the engine still held a lock that
    // stopReplay() needs while it signals, this call would hang.
    connect(&engine, &LiveEngine::replayStateChanged, &engine, [&](bool on) { if (on) engine.stopReplay(); },
            Qt::DirectConnection);
    connect(&engine, &LiveEngine::introStateChanged, &engine, [&](bool on) { if (on) engine.stopIntro(); },
            Qt::DirectConnection);
    engine.startReplayClip(jpegFrames(11, 100), 1, nullptr, -1, 0);
    engine.stepReplay(0);
    engine.stepReplay(20);
    // The stop asked during the first step is carried out by the second: 20 + 240 = 260.
    QCOMPARE(engine.clipOnAir()->endMs, qint64(260)); // the stop asked from the signal
    auto intro = std::make_shared<IntroPlay>();
    intro->length = 3000;
    intro->hold = true;
    engine.playIntro(intro);
    engine.stepIntro(0);
    engine.stepIntro(10);
    // The intro's stop is picked up in the same way by the second step, which jumps to the ending
    // at 3000 - 750 = 2250.
    QCOMPARE(engine.introPositionMs(), 2250.0);
}

void TestLiveEngine::transitionReceiversMayCallBack()
{
    // The transition is signalled with its lock released: a receiver may start the next one.
    LiveEngine engine(nullptr, nullptr);
    QList<bool> runningSeen;
    connect(&engine, &LiveEngine::transitionProgress, &engine,
            [&](double, double) { runningSeen.append(engine.transitionRunning()); }, Qt::DirectConnection);
    connect(&engine, &LiveEngine::transitionFinished, &engine, [&](bool completed) {
        // Program already holds the new scene when the finished signal arrives. The check for
        // scene 2 keeps the receiver from starting another transition after its own one ends.
        if (completed && engine.programCompositor.scene().id == 2)
            engine.startTransition(1, 100, colorScene(3, Qt::green), QString(), 0);
    }, Qt::DirectConnection);
    engine.startTransition(0, 100, colorScene(2, Qt::blue), QString(), 0);
    engine.emitTransitionOutcome(engine.stepTransition(0));
    engine.emitTransitionOutcome(engine.stepTransition(100));
    QCOMPARE(engine.programCompositor.scene().id, qint64(2));
    QVERIFY(engine.transitionRunning());
    // First tick of the push started by the receiver. Its 100 ms count from here, so it completes
    // at 250.
    const TickTransition next = engine.stepTransition(150);
    QVERIFY(next.snapshot && next.snapshot->kind == LiveEngine::ActiveTransition::Kind::Push);
    engine.emitTransitionOutcome(next);
    engine.emitTransitionOutcome(engine.stepTransition(250));
    QCOMPARE(engine.programCompositor.scene().id, qint64(3));
    // Progress is signalled before finished. On the completing tick at 100 it therefore sees no
    // running transition, although the receiver of finished starts the next one right after.
    QCOMPARE(runningSeen, (QList<bool>{true, false, true, false}));
}

void TestLiveEngine::replayStoresShareOneBudget()
{
    // Programme and angle stores of one engine give up frames against one budget.
    LiveEngine engine(nullptr, nullptr);
    engine.replay().budget().setLimit(2000000);
    engine.setReplayAngles({"camera:a"});
    engine.setReplayKeep(true, 30);
    ReplayBuffer &program = engine.programReplayStore();
    ReplayBuffer &angle = engine.angleStore(0);
    // Both stores are filled in turn and allowed to settle each time, so the total is measured
    // with no picture still being encoded. The limit may be passed by a small margin only.
    for (int n = 0; n < 120; ++n) {
        program.add(noise(n), n * 33);
        angle.add(noise(1000 + n), n * 33);
        QTRY_VERIFY(program.idle() && angle.idle());
        QVERIFY(engine.replay().budget().totalBytes() <= 2000000 + 2 * 200000);
    }
    // Neither store may be emptied to make room for the other: both still have something to replay
    // after giving up frames.
    QVERIFY(!program.range().empty);
    QVERIFY(!angle.range().empty);
    QVERIFY(program.range().bytes + angle.range().bytes <= 2000000 + 200000);
    engine.setReplayKeep(false, 30);
    // Switching the replay off must return all bytes to the budget, or the stores would start with
    // less room the next time.
    QCOMPARE(engine.replay().budget().totalBytes(), 0);
}

void TestLiveEngine::lateJobsAreLoggedAndAwaited_data()
{
    QTest::addColumn<int>("jobMs");
    QTest::addColumn<bool>("inTime");
    QTest::newRow("quick job") << 0 << true;
    QTest::newRow("job past the limit") << 400 << false;
}

// waitForPoolJobs() reports whether the jobs ended within the limit, but it returns only when they
// have ended either way. A late job costs an entry in the log and never leaves work running behind
// the caller.
void TestLiveEngine::lateJobsAreLoggedAndAwaited()
{
    QFETCH(int, jobMs);
    QFETCH(bool, inTime);
    // The flag is set on a pool thread and read here, hence the atomic.
    QThreadPool pool;
    std::atomic<bool> done{false};
    pool.start([&] {
        QThread::msleep(jobMs);
        done = true;
    });
    // The event log is shared by the whole process and may hold entries of earlier tests, so only
    // those added from here on are counted.
    const int before = int(EventLog::instance()->eventEntries().size());
    const QString text = QStringLiteral("late jobs %1 s");
    QCOMPARE(waitForPoolJobs(pool, 50, text), inTime);
    // The wait never ends under a running job, whatever the limit.
    QVERIFY(done.load());
    const QList<EventLog::Entry> entries = EventLog::instance()->eventEntries().mid(before);
    QCOMPARE(entries.size(), inTime ? 0 : 1);
    if (!inTime) {
        QCOMPARE(entries.first().level, LogLevel::Error);
        QCOMPARE(entries.first().area, QStringLiteral("engine"));
        // The number is in whole seconds, so times below one second appear as 0.
        QCOMPARE(entries.first().text, QStringLiteral("late jobs 0 s"));
    }
}

QTEST_MAIN(TestLiveEngine) // the replay tag needs the font database of a GUI application
#include "tst_liveengine.moc"

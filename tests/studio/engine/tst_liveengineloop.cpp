// The live engine on its own thread: the draw-rate rule, load control and
// resynchronisation read from the tick timing lines, the window pictures,
// and a scene going through the engine and the stream encoder to a
// recording and to the local RTMP server.
#include "studio/engine/liveengine.h"
#include "studio/engine/streamencoder.h"

#include "encodertesthelpers.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace enctest;

namespace {

struct TickLine
{
    qint64 nowMs = 0;
    int transition = 0;
    qint64 composeUs = 0;
    qint64 outputsUs = 0;
    qint64 handoffUs = 0;
    qint64 gridUs = 0; // the tick's place on the grid, from the loop's start
};

QString gridPathOf(const QString &timing)
{
    return timing + QStringLiteral(".grid");
}

// The timing line of each tick, with its place on the grid from the file
// beside it (the same tick on the same line of each).
QList<TickLine> readTicks(const QString &path)
{
    QList<TickLine> lines;
    QFile f(path), grid(gridPathOf(path));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text) || !grid.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    while (!f.atEnd() && !grid.atEnd()) {
        const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
        const QByteArray place = grid.readLine().trimmed();
        if (parts.size() != 7)
            continue;
        lines.append({parts[0].toLongLong(), parts[1].toInt(), parts[2].toLongLong(), parts[3].toLongLong(),
                      parts[4].toLongLong(), place.toLongLong()});
    }
    return lines;
}

QList<qint64> gaps(const QList<TickLine> &lines, int from = 1, int to = -1)
{
    QList<qint64> g;
    if (to < 0)
        to = lines.size();
    for (int i = std::max(1, from); i < to; ++i)
        g.append(lines[i].nowMs - lines[i - 1].nowMs);
    return g;
}

double median(QList<qint64> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}

// The ticks' steps on the grid: one period, or a resynchronisation, which
// only a tick later than the limit may cause and which moves the grid by more.
qint64 gridStep(const QList<TickLine> &lines, int i)
{
    return lines[i].gridUs - lines[i - 1].gridUs;
}

// Steps between the ticks' places on the grid, from tick `from` on.
QList<qint64> gridSteps(const QList<TickLine> &lines, int from = 1)
{
    QList<qint64> g;
    for (int i = std::max(1, from); i < lines.size(); ++i)
        g.append(gridStep(lines, i));
    return g;
}

bool onePeriod(qint64 stepUs, int rate)
{
    return std::abs(double(stepUs) - qint64(1000000000.0 / rate) / 1000.0) <= 1;
}

bool pastTheResyncLimit(qint64 stepUs, int rate)
{
    return double(stepUs) > (LiveEngine::kResyncPeriods + 1) * (qint64(1000000000.0 / rate) / 1000.0);
}

// The first tick whose step is neither, said; empty when there is none.
QString offTheGrid(const QList<TickLine> &lines, int rate)
{
    for (int i = 1; i < lines.size(); ++i)
        if (!onePeriod(gridStep(lines, i), rate) && !pastTheResyncLimit(gridStep(lines, i), rate))
            return QStringLiteral("tick %1 moved %2 us on the grid").arg(i).arg(gridStep(lines, i));
    return QString();
}

Scene patternAndPicture(const QString &picturePath)
{
    Source pattern;
    pattern.id = 1;
    pattern.kind = 0;
    Source picture;
    picture.id = 2;
    picture.kind = 3;
    picture.path = picturePath;
    picture.rect = QRectF(0.6, 0.1, 0.3, 0.3);
    Scene s;
    s.id = 7;
    s.sources = {pattern, picture};
    return s;
}

} // namespace

class TestLiveEngineLoop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void drawRateRule_data();
    void drawRateRule();
    void loadControlFallsBackAndReturns();
    void stallResynchronises();
    void lateTickKeepsTheGrid();
    void lateTicksLeaveNoHoleInTheRecording();
    void windowTicks_data();
    void windowTicks();
    void transitionTicksMarked();
    void windowPicturesRotate();
    void gridPicturesAtTheTileSize_data();
    void gridPicturesAtTheTileSize();
    void recordingEndToEnd();
    void rtmpEndToEnd();

private:
    void runFor(LiveEngine &engine, int ms);
    testsupport::TempDataDir m_dir;
    QString m_timing;
};

void TestLiveEngineLoop::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_timing = m_dir.filePath("ticks.txt");
    // Both read once, at the first tick of the process.
    qputenv("JORV_TICK_TIMING", m_timing.toLocal8Bit());
    qputenv("JORV_TICK_GRID", gridPathOf(m_timing).toLocal8Bit());
}

void TestLiveEngineLoop::runFor(LiveEngine &engine, int ms)
{
    QFile::remove(m_timing);
    QFile::remove(gridPathOf(m_timing));
    engine.start(QThread::HighPriority);
    QTest::qWait(ms);
    engine.shutdown();
}

void TestLiveEngineLoop::drawRateRule_data()
{
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("drawRate");
    QTest::newRow("30 smooth doubles") << true << 30 << 1080 << 60;
    QTest::newRow("30 plain") << false << 30 << 1080 << 30;
    QTest::newRow("25 smooth doubles") << true << 25 << 720 << 50;
    QTest::newRow("50 never doubles") << true << 50 << 1080 << 50;
    QTest::newRow("2160 lines never double") << true << 30 << 2160 << 30;
}

void TestLiveEngineLoop::drawRateRule()
{
    QFETCH(bool, smooth);
    QFETCH(int, rate);
    QFETCH(int, height);
    QFETCH(int, drawRate);
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(height * 16 / 9, height), rate);
    engine.setSmoothSlowMotion(smooth);
    QCOMPARE(engine.drawRate(), drawRate);
    runFor(engine, 1500);
    const QList<TickLine> lines = readTicks(m_timing);
    QVERIFY2(lines.size() > 20, qPrintable(QString::number(lines.size())));
    // The grid the loop puts its ticks on, whenever a busy machine wakes it.
    const double m = median(gridSteps(lines));
    QVERIFY2(onePeriod(qint64(m), drawRate),
             qPrintable(QStringLiteral("median step %1 us, period %2 ms").arg(m).arg(1000.0 / drawRate)));
}

void TestLiveEngineLoop::loadControlFallsBackAndReturns()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    engine.setSmoothSlowMotion(true);
    QCOMPARE(engine.drawRate(), 60);
    std::atomic<int> slowMs{40};
    engine.setProgramHook([&](const QImage &) { QThread::msleep(slowMs.load()); });
    QFile::remove(m_timing);
    QFile::remove(gridPathOf(m_timing));
    engine.start(QThread::HighPriority);
    QTRY_VERIFY_WITH_TIMEOUT(engine.heavyLoad(), 10000);
    QCOMPARE(engine.drawRate(), 30);
    QTest::qWait(500);
    // Switching smooth slow motion on again cannot double the rate while heavy.
    engine.setSmoothSlowMotion(true);
    QCOMPARE(engine.drawRate(), 30);
    slowMs = 0;
    QTRY_VERIFY_WITH_TIMEOUT(!engine.heavyLoad(), 10000);
    QCOMPARE(engine.drawRate(), 60);
    QTest::qWait(800);
    engine.shutdown();

    const QList<TickLine> lines = readTicks(m_timing);
    // Heavy ticks carry the hook's 40 ms in their hand-off column.
    int lastHeavy = -1, firstHeavy = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].handoffUs >= 35000) {
            lastHeavy = i;
            if (firstHeavy < 0)
                firstHeavy = i;
        }
    QVERIFY(firstHeavy >= 0 && lastHeavy > firstHeavy + 10);
    // At the fallen-back rate every tick is a window tick and so every tick is slow.
    int consecutive = 0, best = 0;
    for (int i = firstHeavy; i <= lastHeavy; ++i) {
        consecutive = lines[i].handoffUs >= 35000 ? consecutive + 1 : 0;
        best = std::max(best, consecutive);
    }
    QVERIFY2(best >= 8, qPrintable(QString::number(best)));
    // After the load fell, the loop ticks at 60 again.
    const int tail = std::max(lastHeavy + 1, int(lines.size()) - 30);
    const double m = median(gridSteps(lines, tail));
    QVERIFY2(onePeriod(qint64(m), 60), qPrintable(QString::number(m)));
}

void TestLiveEngineLoop::stallResynchronises()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    std::atomic<int> calls{0};
    engine.setProgramHook([&](const QImage &) {
        if (++calls == 15)
            QThread::msleep(400); // more than five periods
    });
    runFor(engine, 1800);
    const QList<TickLine> lines = readTicks(m_timing);
    // The stalled tick: the hook's sleep is in its hand-off time.
    const int stall =
        int(std::find_if(lines.begin(), lines.end(), [](const TickLine &t) { return t.handoffUs >= 400000; })
            - lines.begin());
    QVERIFY2(stall < lines.size() - 10, "no stall seen");
    // No burst of catch-up ticks on the old grid (eleven ticks at once): the
    // grid starts again where the stalled tick ended, and the ticks keep it.
    QVERIFY2(gridStep(lines, stall + 1) >= 400000, qPrintable(QString::number(gridStep(lines, stall + 1))));
    const QString off = offTheGrid(lines, 30);
    QVERIFY2(off.isEmpty(), qPrintable(off));
}

void TestLiveEngineLoop::lateTickKeepsTheGrid()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    std::atomic<int> calls{0};
    engine.setProgramHook([&](const QImage &) {
        if (++calls == 15)
            QThread::msleep(70); // about two periods late
    });
    runFor(engine, 1500);
    const QList<TickLine> lines = readTicks(m_timing);
    // The tick that ran long: the hook's sleep is in its hand-off time.
    const int late =
        int(std::find_if(lines.begin(), lines.end(), [](const TickLine &t) { return t.handoffUs >= 70000; })
            - lines.begin());
    QVERIFY2(late < lines.size() - 10, "no late tick seen");
    // Each tick takes the next place on the grid: the ones after the late tick
    // neither skip the places they missed nor move the grid to when they
    // began. Only a stall past the resynchronisation limit (the machine's,
    // not this test's) may move it elsewhere.
    QVERIFY2(onePeriod(gridStep(lines, late + 1), 30), qPrintable(QString::number(gridStep(lines, late + 1))));
    const QString off = offTheGrid(lines, 30);
    QVERIFY2(off.isEmpty(), qPrintable(off));
    // The frames after the late tick are stamped with their places, not when they began.
    QVERIFY(lines[late + 1].nowMs * 1000 - lines[late + 1].gridUs >= 30000);
}

// Ticks that start late, after one that ran long, still draw the pictures
// of their own frames: the recording has a picture for every frame.
void TestLiveEngineLoop::lateTicksLeaveNoHoleInTheRecording()
{
    if (testsupport::findProgram("ffprobe").isEmpty())
        QSKIP("ffprobe is needed to check the recordings");
    const QString path = m_dir.filePath("late ticks.mkv");
    StreamEncoder main(toneSource());
    EncoderSettings s;
    s.size = QSize(320, 180);
    s.fps = 30;
    s.videoKbps = 800;
    s.destinations = {{"file", path, ""}};
    main.start(s);
    QVERIFY(waitForState(main, StreamEncoder::Live));
    LiveEngine engine(nullptr, &main);
    engine.setCanvas(s.size, s.fps);
    std::atomic<int> calls{0};
    engine.setProgramHook([&](const QImage &) {
        if (++calls == 15)
            QThread::msleep(70); // the next ticks start one to two periods late
    });
    runFor(engine, 1500);
    main.stop();
    const QList<TickLine> lines = readTicks(m_timing);
    const QList<qint64> g = gaps(lines);
    QVERIFY2(std::any_of(g.begin(), g.end(), [](qint64 v) { return v >= 65; }), "no late tick seen");
    // Only time the engine dropped (a stall past resynchronisation) or
    // pictures the encoder could not take may leave frames out.
    const double period = 1000.0 / s.fps;
    qint64 allowed = main.stats().dropped;
    for (qint64 v : g)
        if (v > (LiveEngine::kResyncPeriods + 1) * period)
            allowed += qint64(v / period);
    const PacketInfo packets = videoPackets(path);
    QVERIFY(packets.times.size() > 20);
    const int left = framesLeftOut(packets, s.fps);
    QVERIFY2(left <= allowed, qPrintable(QStringLiteral("%1 frames left out, %2 allowed").arg(left).arg(allowed)));
}

void TestLiveEngineLoop::windowTicks_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<int>("every");
    QTest::newRow("60: every second tick") << 30 << true << 2;
    QTest::newRow("50: every tick") << 25 << true << 1;
}

void TestLiveEngineLoop::windowTicks()
{
    QFETCH(int, rate);
    QFETCH(bool, smooth);
    QFETCH(int, every);
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), rate);
    engine.setSmoothSlowMotion(smooth);
    std::atomic<int> hooks{0};
    engine.setProgramHook([&](const QImage &) { ++hooks; });
    runFor(engine, 1000);
    const int ticks = readTicks(m_timing).size();
    QVERIFY(ticks > 30);
    QVERIFY2(std::abs(hooks.load() - (ticks + every - 1) / every) <= 1,
             qPrintable(QStringLiteral("%1 hooks over %2 ticks").arg(hooks.load()).arg(ticks)));
}

void TestLiveEngineLoop::transitionTicksMarked()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(320, 180), 30);
    QSignalSpy finished(&engine, &LiveEngine::transitionFinished);
    Scene target;
    target.id = 5;
    engine.startTransition(0, 300, target, QString(), 0);
    runFor(engine, 800);
    QCOMPARE(finished.size(), 1);
    const QList<TickLine> lines = readTicks(m_timing);
    int marked = 0;
    for (const TickLine &l : lines)
        marked += l.transition;
    QVERIFY2(marked >= 8 && marked <= 11, qPrintable(QString::number(marked)));
    QCOMPARE(lines.first().transition, 1);
    QCOMPARE(lines.last().transition, 0);
}

void TestLiveEngineLoop::windowPicturesRotate()
{
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(640, 360), 30);
    QList<Scene> scenes;
    for (int i = 0; i < 9; ++i) {
        Scene s;
        s.id = 100 + i;
        scenes.append(s);
    }
    engine.setThumbnailScenes(scenes.mid(0, 3));
    engine.setGridScenes(scenes);
    std::mutex m;
    QList<int> thumbs, tiles;
    QList<QSize> previews, programs;
    connect(&engine, &LiveEngine::thumbnailReady, this, [&](int index, const QImage &picture) {
        std::lock_guard lock(m);
        thumbs.append(index);
        QCOMPARE(picture.size(), LiveEngine::kThumbnailSize);
        engine.thumbnailBusy[index] = false;
    }, Qt::DirectConnection);
    connect(&engine, &LiveEngine::gridFrameReady, this, [&](int index, const QImage &picture) {
        {
            std::lock_guard lock(m);
            tiles.append(index);
            QCOMPARE(picture.size(), LiveEngine::kGridSize);
        }
        if (index != 5) // a tile the window keeps is skipped from then on
            engine.releaseGridTile(index);
    }, Qt::DirectConnection);
    connect(&engine, &LiveEngine::previewFrameReady, this, [&](const QImage &picture) {
        std::lock_guard lock(m);
        previews.append(picture.size());
        engine.previewBusy = false;
    }, Qt::DirectConnection);
    connect(&engine, &LiveEngine::programFrameReady, this, [&](const QImage &picture) {
        std::lock_guard lock(m);
        programs.append(picture.size());
        engine.programBusy = false;
    }, Qt::DirectConnection);
    runFor(engine, 700);
    std::lock_guard lock(m);
    QVERIFY(thumbs.size() >= 6);
    QCOMPARE(thumbs.mid(0, 6), (QList<int>{0, 1, 2, 0, 1, 2}));
    QVERIFY(tiles.size() >= 12);
    QCOMPARE(tiles.mid(0, 12), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2}));
    QCOMPARE(tiles.count(5), 1);
    QVERIFY(!previews.isEmpty() && previews.first() == LiveEngine::kPreviewSize);
    QVERIFY(!programs.isEmpty() && programs.first() == QSize(640, 360));
}

void TestLiveEngineLoop::gridPicturesAtTheTileSize_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("drawn");
    QTest::newRow("a tile's size") << QSize(595, 335) << QSize(595, 335);
    QTest::newRow("larger than 720p") << QSize(4000, 2000) << QSize(1280, 720);
    QTest::newRow("tiny") << QSize(10, 5) << QSize(64, 36);
}

void TestLiveEngineLoop::gridPicturesAtTheTileSize()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, drawn);
    LiveEngine engine(nullptr, nullptr);
    engine.setCanvas(QSize(640, 360), 30);
    Scene s;
    s.id = 7;
    engine.setGridScenes({s, s});
    QCOMPARE(engine.gridPictureSize(), LiveEngine::kGridSize);
    engine.setGridPictureSize(asked);
    QCOMPARE(engine.gridPictureSize(), drawn);
    std::mutex m;
    QList<QSize> sizes;
    connect(&engine, &LiveEngine::gridFrameReady, this, [&](int index, const QImage &picture) {
        {
            std::lock_guard lock(m);
            sizes.append(picture.size());
        }
        engine.releaseGridTile(index);
    }, Qt::DirectConnection);
    runFor(engine, 400);
    std::lock_guard lock(m);
    QVERIFY(!sizes.isEmpty());
    QCOMPARE(sizes.count(drawn), sizes.size());
}

void TestLiveEngineLoop::recordingEndToEnd()
{
    if (testsupport::findProgram("ffprobe").isEmpty())
        QSKIP("ffprobe is needed to check the recordings");
    const QString picturePath = m_dir.filePath("logo.png");
    QImage logo(200, 120, QImage::Format_ARGB32);
    logo.fill(QColor(250, 200, 0));
    QVERIFY(testsupport::makePicture(picturePath, logo));

    StreamEncoder main(toneSource());
    StreamEncoder portrait(toneSource());
    EncoderSettings s;
    s.size = QSize(640, 360);
    s.fps = 30;
    s.videoKbps = 1500;
    s.destinations = {{"file", m_dir.filePath("programme.mkv"), ""}};
    main.start(s);
    EncoderSettings p = s;
    p.size = QSize(360, 640);
    p.destinations = {{"file", m_dir.filePath("portrait.mp4"), ""}};
    portrait.start(p);
    QVERIFY(waitForState(main, StreamEncoder::Live));
    QVERIFY(waitForState(portrait, StreamEncoder::Live));

    LiveEngine engine(nullptr, &main);
    engine.setCanvas(s.size, 30);
    engine.programCompositor.setScene(patternAndPicture(picturePath));
    OutputConfig out;
    out.encoder = &portrait;
    out.size = p.size;
    engine.setOutputs({out});
    runFor(engine, 3000);
    main.stop();
    portrait.stop();
    QCOMPARE(main.stats().refused, qint64(0));
    QCOMPARE(portrait.stats().refused, qint64(0));

    for (const auto &[file, size] : {std::pair{QString("programme.mkv"), s.size}, std::pair{QString("portrait.mp4"), p.size}}) {
        const QJsonObject v = streamOf(testsupport::probe(m_dir.filePath(file)), "video");
        QCOMPARE(v.value("codec_name").toString(), QString("h264"));
        QCOMPARE(v.value("width").toInt(), size.width());
        QCOMPARE(v.value("height").toInt(), size.height());
        QCOMPARE(v.value("r_frame_rate").toString(), QString("30/1"));
        const int frames = videoPackets(m_dir.filePath(file)).times.size();
        QVERIFY2(frames >= 60 && frames <= 95, qPrintable(QStringLiteral("%1: %2 frames").arg(file).arg(frames)));
    }
}

void TestLiveEngineLoop::rtmpEndToEnd()
{
    const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
    if (port.isEmpty())
        QSKIP("JORV_TEST_RTMP_PORT is not set: no local RTMP server");
    if (testsupport::findProgram("ffmpeg").isEmpty())
        QSKIP("ffmpeg is needed to pull the stream back");
    const QString picturePath = m_dir.filePath("logo2.png");
    QImage logo(200, 120, QImage::Format_ARGB32);
    logo.fill(QColor(0, 200, 250));
    QVERIFY(testsupport::makePicture(picturePath, logo));

    StreamEncoder main(toneSource());
    EncoderSettings s;
    s.size = QSize(640, 360);
    s.fps = 30;
    s.videoKbps = 1500;
    const QString key = QStringLiteral("engine-%1").arg(QCoreApplication::applicationPid());
    s.destinations = {{"rtmp", QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(QString(port)), key}};
    main.start(s);
    QVERIFY(waitForState(main, StreamEncoder::Live));
    LiveEngine engine(nullptr, &main);
    engine.setCanvas(s.size, 30);
    engine.programCompositor.setScene(patternAndPicture(picturePath));
    engine.start(QThread::HighPriority);
    QTest::qWait(800);
    const QString pulled = m_dir.filePath("pulled.flv");
    // The puller's copy drops the pictures before its first key frame but keeps
    // the sound, so it runs long enough to hold two seconds of pictures at least.
    QProcess pull;
    pull.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pull.start(testsupport::findProgram("ffmpeg"),
               {"-y", "-v", "error", "-i", QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(QString(port), key), "-c",
                "copy", "-t", "4", "-f", "flv", pulled});
    QVERIFY(pull.waitForStarted());
    QVERIFY(pull.waitForFinished(20000));
    engine.shutdown();
    main.stop();
    const QJsonObject v = streamOf(testsupport::probe(pulled), "video");
    QCOMPARE(v.value("codec_name").toString(), QString("h264"));
    QCOMPARE(v.value("width").toInt(), 640);
    QCOMPARE(v.value("height").toInt(), 360);
    QCOMPARE(v.value("r_frame_rate").toString(), QString("30/1"));
    const int packets = videoPackets(pulled).times.size();
    QVERIFY2(packets > 45, qPrintable(QString::number(packets)));
}

QTEST_MAIN(TestLiveEngineLoop) // pictures with text need the font database of a GUI application
#include "tst_liveengineloop.moc"

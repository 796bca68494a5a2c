// Slow-motion replay against FFmpeg: the same JPEG frames, kept by a real
// replay store, are played by the engine tick by tick and retimed by
// ffmpeg's setpts (where the engine shows the nearest frame) or setpts with
// minterpolate's blend (where it mixes two neighbours); every output frame
// of the engine is compared with ffmpeg's frame of the same instant.
#include "studio/engine/liveengine.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

constexpr QSize kSize(320, 180);

// Each frame differs from its neighbours by a large step of grey and a bar
// that moves, so a frame shown a tick early or late cannot pass.
QImage sourceFrame(int i)
{
    QImage picture(kSize, QImage::Format_RGB32);
    const int grey = 20 + (i * 37) % 200;
    picture.fill(QColor(grey, grey, grey));
    QPainter p(&picture);
    p.fillRect(QRect((i * 6) % (kSize.width() - 24), 0, 24, kSize.height()), QColor(250, 250, 250));
    p.fillRect(QRect(0, (i * 5) % (kSize.height() - 20), kSize.width(), 20), QColor(8, 8, 8));
    return picture;
}

// The frames as the engine keeps them: through a replay store at fps.
QList<ReplayBuffer::Frame> storedFrames(int count, int fps)
{
    ReplayBuffer store(1080, 2);
    store.setEnabled(true);
    store.setSeconds(60);
    for (int i = 0; i < count; ++i) {
        store.add(sourceFrame(i), 1000 + qint64(i) * 1000 / fps);
        while (!store.idle()) // the store drops pictures beyond a short queue
            std::this_thread::yield();
    }
    return store.frames(0, 1 << 30);
}

// ffmpeg's frames of the JPEGs at fps through the filter, as grey pictures.
QList<QImage> ffmpegFrames(const QList<ReplayBuffer::Frame> &frames, int fps, const QString &filter)
{
    QTemporaryDir dir;
    for (int i = 0; i < frames.size(); ++i) {
        QFile f(dir.filePath(QStringLiteral("f%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) || f.write(frames[i].jpeg) != frames[i].jpeg.size())
            return {};
    }
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-framerate"), QString::number(fps),
             QStringLiteral("-i"), dir.filePath(QStringLiteral("f%04d.jpg")), QStringLiteral("-vf"), filter,
             QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
             QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    const QByteArray raw = p.readAllStandardOutput();
    const qsizetype frameBytes = qsizetype(kSize.width()) * kSize.height();
    QList<QImage> out;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        QImage grey(kSize, QImage::Format_Grayscale8);
        for (int y = 0; y < kSize.height(); ++y)
            memcpy(grey.scanLine(y), raw.constData() + at + qsizetype(y) * kSize.width(), size_t(kSize.width()));
        out.append(grey);
    }
    return out;
}

double meanDifference(const QImage &a, const QImage &b)
{
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < ga.height(); ++y) {
        const uchar *ra = ga.constScanLine(y);
        const uchar *rb = gb.constScanLine(y);
        for (int x = 0; x < ga.width(); ++x)
            sum += std::abs(int(ra[x]) - int(rb[x]));
    }
    return double(sum) / (ga.width() * ga.height());
}

} // namespace

class TestReplaySlowMotion : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg is not installed");
    }

    void matchesFfmpeg_data()
    {
        QTest::addColumn<int>("storeFps");
        QTest::addColumn<int>("broadcastFps");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("blends");
        // A store kept at twice the broadcast rate plays half speed frame by frame.
        QTest::newRow("50 fps kept, 50%") << 50 << 25 << 0.5 << QStringLiteral("setpts=2*PTS,fps=25") << false;
        QTest::newRow("50 fps kept, 100%") << 50 << 25 << 1.0 << QStringLiteral("fps=25") << false;
        QTest::newRow("25 fps kept, 50%") << 25 << 25 << 0.5
                                          << QStringLiteral("setpts=2*PTS,minterpolate=fps=25:mi_mode=blend:scd=none") << true;
        QTest::newRow("50 fps kept, 25%") << 50 << 25 << 0.25
                                          << QStringLiteral("setpts=4*PTS,minterpolate=fps=25:mi_mode=blend:scd=none") << true;
        QTest::newRow("25 fps kept, 25%") << 25 << 25 << 0.25
                                          << QStringLiteral("setpts=4*PTS,minterpolate=fps=25:mi_mode=blend:scd=none") << true;
        QTest::newRow("25 fps kept, 50% on 50 fps") << 25 << 50 << 0.5
                                                    << QStringLiteral("setpts=2*PTS,minterpolate=fps=50:mi_mode=blend:scd=none")
                                                    << true;
    }
    void matchesFfmpeg()
    {
        QFETCH(int, storeFps);
        QFETCH(int, broadcastFps);
        QFETCH(double, speed);
        QFETCH(QString, filter);
        QFETCH(bool, blends);
        const QList<ReplayBuffer::Frame> frames = storedFrames(storeFps, storeFps); // one second kept
        QCOMPARE(frames.size(), storeFps);
        const QList<QImage> reference = ffmpegFrames(frames, storeFps, filter);
        QVERIFY(!reference.isEmpty());

        LiveEngine engine(nullptr, nullptr);
        engine.setCanvas(kSize, broadcastFps);
        engine.setReplayTag(false);
        ReplayLook look;
        look.transition = ReplayLook::Transition::Cut;
        engine.setReplayLook(look);
        engine.startReplayClip(frames, speed, nullptr, -1, 0);
        QList<QImage> played;
        int blended = 0;
        for (int k = 0;; ++k) {
            const qint64 now = 50000 + qint64(k) * 1000 / broadcastFps;
            engine.stepReplay(now);
            if (!engine.replayOnAir())
                break;
            blended += engine.frameBlend() > 0 ? 1 : 0;
            played.append(engine.compose(kSize, now, std::nullopt, 0, true));
        }
        // On air for the clip's length stretched by the speed, one frame per broadcast frame.
        const double expected = (frames.last().ms - frames.first().ms) / speed * broadcastFps / 1000.0;
        QVERIFY2(std::abs(played.size() - expected) <= 1, qPrintable(QString::number(played.size())));
        QCOMPARE(blended > 0, blends);
        // ffmpeg stops at the last source frame's instant or one before it.
        QVERIFY2(reference.size() >= played.size() - qsizetype(2 / speed) - 1, qPrintable(QString::number(reference.size())));
        const int compared = int(std::min(played.size(), reference.size()));
        double worst = 0;
        for (int k = 0; k < compared; ++k) {
            const double d = meanDifference(played[k], reference[k]);
            worst = std::max(worst, d);
            QVERIFY2(d < 1.5, qPrintable(QStringLiteral("frame %1 differs by %2").arg(k).arg(d)));
            // The comparison tells neighbouring instants apart.
            if (k + 1 < compared && meanDifference(reference[k], reference[k + 1]) > 8)
                QVERIFY(meanDifference(played[k], reference[k + 1]) > 4);
        }
        qInfo("%d frames compared (engine %d, ffmpeg %d), worst mean difference %.2f", compared, int(played.size()),
              int(reference.size()), worst);
    }
};

QTEST_MAIN(TestReplaySlowMotion)
#include "tst_replayslowmotion.moc"

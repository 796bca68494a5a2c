// The timecode links: the reader's sound hand-over, its clock and channel
// choice, and both links on the test sound server, checked with libltc.
#include "studio/control/ltcgenerator.h"
#include "studio/control/ltcreader.h"
#include "studio/model/studioclock.h"
#include "tests/support/loadbound.h"
#include "tests/support/soundcheck.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <ltc.h>

#include <cmath>

namespace {

// Interleaved 16-bit sound with the code on channel `channel` and a quiet
// other channel that would decode as nothing.
QByteArray codeBytes(int rate, qint64 first, int count, int channels, int channel, QStringList *made)
{
    LtcEncoder encoder(48000, rate);
    std::vector<float> samples;
    for (int i = 0; i < count; ++i) {
        const Timecode t = Timecode::fromFrameCount(first + i, rate, false);
        *made << t.toString();
        encoder.encodeFrame(t, samples, 0.5f);
    }
    encoder.encodeFrame(Timecode(), samples, 0.5f);
    QByteArray bytes;
    for (float s : samples) {
        for (int c = 0; c < channels; ++c) {
            const qint16 v = c == channel ? qint16(s * 32767) : qint16(0);
            bytes.append(char(v & 0xff));
            bytes.append(char((v >> 8) & 0xff));
        }
    }
    return bytes;
}

// The frame count at 25 frames a second of a label "hh:mm:ss:ff".
qint64 countAt25(const QString &label)
{
    const QStringList p = label.split(QLatin1Char(':'));
    if (p.size() != 4)
        return -1;
    return Timecode{p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt(), false, true}.toFrameCount(25);
}

} // namespace

class TestLtcReader : public QObject
{
    Q_OBJECT
private slots:
    void splitSampleFramesWait_data();
    void splitSampleFramesWait();
    void channelLimits_data();
    void channelLimits();
    void currentRunsOnTheSteadyClock();
    void generatorFollowsTheTimeOfDay();
    void readerHearsLibltc();
    void generatorKeepsPlaying();
};

void TestLtcReader::splitSampleFramesWait_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("chunk");
    QTest::newRow("stereo right, odd reads") << 2 << 1 << 1001;
    QTest::newRow("stereo left, tiny reads") << 2 << 0 << 7;
    QTest::newRow("mono, odd reads") << 1 << 0 << 333;
    QTest::newRow("stereo right, three bytes") << 2 << 1 << 3;
}

void TestLtcReader::splitSampleFramesWait()
{
    QFETCH(int, channels);
    QFETCH(int, channel);
    QFETCH(int, chunk);
    LtcReader reader(std::make_shared<ManualClock>());
    reader.setLayout(channels, channel);
    QSignalSpy spy(&reader, &LtcReader::timecode);
    QStringList made;
    const QByteArray bytes = codeBytes(25, 25 * 3600, 50, channels, channel, &made);
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        reader.takeSound(bytes.mid(at, chunk));
    QStringList read;
    for (const QList<QVariant> &args : spy)
        read << args.at(0).toString();
    // Tiny reads finish at most one frame each, so every frame is seen.
    QCOMPARE(read, made);
}

void TestLtcReader::channelLimits_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("layoutChannels");
    QTest::addColumn<int>("read");
    QTest::newRow("index 2 of two") << 2 << 2 << 2 << 1;
    QTest::newRow("negative") << 2 << -1 << 2 << 0;
    QTest::newRow("mono") << 1 << 1 << 1 << 0;
    QTest::newRow("more than two") << 6 << 3 << 2 << 1;
}

void TestLtcReader::channelLimits()
{
    QFETCH(int, channels);
    QFETCH(int, requested);
    QFETCH(int, layoutChannels);
    QFETCH(int, read);
    LtcReader reader(std::make_shared<ManualClock>());
    reader.setLayout(channels, requested);
    QCOMPARE(reader.channels(), layoutChannels);
    QCOMPARE(reader.channel(), read);
}

void TestLtcReader::currentRunsOnTheSteadyClock()
{
    auto clock = std::make_shared<ManualClock>(5000);
    LtcReader reader(clock);
    QVERIFY(!reader.current().valid);
    QStringList made;
    // 24 frames a second, not yet wrapped: the rate is unknown and the code runs on at 25.
    reader.takeSound(codeBytes(24, 24 * 60, 10, 1, 0, &made));
    QCOMPARE(reader.lastRate(), 0);
    QCOMPARE(reader.current().toString(), made.last());
    QCOMPARE(reader.currentTimecode().toString(), made.last());
    clock->advance(400);
    QCOMPARE(reader.current().toString(), QStringLiteral("00:01:00:19")); // 9 + 400 ms at 25
    // A step of the computer's time changes nothing.
    clock->setLocalNow(QDateTime(QDate(2030, 6, 1), QTime(3, 0), QTimeZone::utc()));
    QCOMPARE(reader.current().toString(), QStringLiteral("00:01:00:19"));
    clock->setLocalNow(QDateTime(QDate(2020, 6, 1), QTime(3, 0), QTimeZone::utc()));
    clock->advance(600);
    QVERIFY(reader.current().valid);
    clock->advance(1);
    QVERIFY(!reader.current().valid);
    QCOMPARE(reader.current().toString(), QStringLiteral("--:--:--:--"));
    // After the first wrap the rate is known.
    reader.takeSound(codeBytes(24, 24 * 61 + 20, 10, 1, 0, &made));
    QCOMPARE(reader.lastRate(), 24);
}

void TestLtcReader::generatorFollowsTheTimeOfDay()
{
    if (!testsupport::testSoundServer())
        QSKIP("needs the test command's sound server");
    testsupport::NullSink sink(QStringLiteral("ltcout"), 1);
    QVERIFY(sink.loaded());
    auto clock = std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc()));
    LtcGenerator generator(clock);
    QVERIFY(!generator.current().valid);
    QString error;
    QVERIFY2(generator.start("ltcout", 25.0, &error), qPrintable(error));
    QVERIFY(generator.running());
    // From the time of the start on, 200 ms queued at most.
    const qint64 noon = Timecode{12, 0, 0, 0, false, true}.toFrameCount(25);
    QVERIFY(generator.current().toFrameCount(25) - noon >= 0);
    QVERIFY(generator.current().toFrameCount(25) - noon < 6);
    QVERIFY(sink.waitForPlayer(5000));
    generator.stop();
    QVERIFY(!generator.running());
    QVERIFY(!generator.current().valid);
    // Drop frame at 29.97 from the same time of day.
    QVERIFY2(generator.start("ltcout", 29.97, &error), qPrintable(error));
    const Timecode drop = generator.current();
    QVERIFY(drop.dropFrame);
    QCOMPARE(drop.toString().left(9), QStringLiteral("12:00:00;"));
    QVERIFY(drop.frames < 7);
}

void TestLtcReader::readerHearsLibltc()
{
    if (!testsupport::testSoundServer())
        QSKIP("needs the test command's sound server");
    testsupport::NullSink sink(QStringLiteral("ltcin"), 2);
    QVERIFY(sink.loaded());
    // The sound system lists no monitors as inputs: a remapped source hears the sink.
    QProcess load;
    load.start(QStringLiteral("pactl"),
               {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                QStringLiteral("master=ltcin.monitor"), QStringLiteral("source_name=ltcmic")});
    QVERIFY(load.waitForFinished(5000) && load.exitCode() == 0);
    const QString module = QString::fromUtf8(load.readAllStandardOutput()).trimmed();
    auto unload = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module});
    });
    QVERIFY(testsupport::waitUntilListed(QStringLiteral("ltcmic"), true));
    // Five seconds of libltc's code from 10:00:00:00 on the right channel.
    constexpr int kFrames = 125;
    LTCEncoder *encoder = ltc_encoder_create(48000, 25, LTC_TV_625_50, LTC_BGF_DONT_TOUCH);
    SMPTETimecode start{};
    start.hours = 10;
    ltc_encoder_set_timecode(encoder, &start);
    QByteArray bytes;
    for (int i = 0; i < kFrames; ++i) {
        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t *buf = nullptr;
        const int n = ltc_encoder_get_bufferptr(encoder, &buf, 1);
        for (int k = 0; k < n; ++k) {
            const qint16 v = qint16((int(buf[k]) - 128) * 200);
            bytes.append(2, char(0));
            bytes.append(char(v & 0xff));
            bytes.append(char((v >> 8) & 0xff));
        }
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    LtcReader reader(StudioClock::system());
    QSignalSpy spy(&reader, &LtcReader::timecode);
    QString error;
    QVERIFY2(reader.start("ltcmic", 1, &error), qPrintable(error));
    QCOMPARE(reader.channels(), 2);
    QCOMPARE(reader.channel(), 1);
    // The code is played once the reader hears the input, not into a stream still connecting.
    QVERIFY(testsupport::waitForRecorder(QStringLiteral("ltcmic"), testsupport::boundUnderLoad(10000)));
    QProcess pacat;
    pacat.start(QStringLiteral("pacat"),
                {QStringLiteral("-d"), QStringLiteral("ltcin"), QStringLiteral("--format=s16le"),
                 QStringLiteral("--rate=48000"), QStringLiteral("--channels=2"), QStringLiteral("--raw")});
    QVERIFY(pacat.waitForStarted());
    pacat.write(bytes);
    pacat.closeWriteChannel();
    // The reader names the last frame of each hand-over of sound, and a busy
    // machine hands over more at a time: the frames heard are judged by their
    // labels, not by how many were named. Silence after the code may leave
    // its last frame unclosed.
    const qint64 first = countAt25(QStringLiteral("10:00:00:00"));
    const qint64 last = first + kFrames - 1;
    QStringList heard;
    const auto lastHeard = [&] {
        for (qsizetype i = heard.size(); i < spy.size(); ++i)
            heard << spy.at(i).at(0).toString();
        return heard.isEmpty() ? -1 : countAt25(heard.last());
    };
    QTRY_VERIFY2_WITH_TIMEOUT(lastHeard() >= last - 5, qPrintable(heard.join(QLatin1Char(' '))),
                              testsupport::boundUnderLoad(20000));
    const Timecode now = reader.current();
    QVERIFY(now.valid);
    QCOMPARE(now.hours, 10);
    QCOMPARE(now.minutes, 0);
    QCOMPARE(reader.lastRate(), 25);
    // Only frames that were played, in their order, from the code's first
    // seconds to its end.
    for (qsizetype i = 0; i < heard.size(); ++i) {
        const qint64 at = countAt25(heard[i]);
        QVERIFY2(at >= first && at <= last, qPrintable(heard.join(QLatin1Char(' '))));
        QVERIFY2(i == 0 || at > countAt25(heard[i - 1]), qPrintable(heard.join(QLatin1Char(' '))));
    }
    QVERIFY2(countAt25(heard.first()) - first < 50, qPrintable(heard.join(QLatin1Char(' '))));
    QVERIFY(pacat.waitForFinished(testsupport::boundUnderLoad(10000)));
    reader.stop();
    QVERIFY(!reader.current().valid);
}

void TestLtcReader::generatorKeepsPlaying()
{
    if (!testsupport::testSoundServer())
        QSKIP("needs the test command's sound server");
    testsupport::NullSink sink(QStringLiteral("ltcrec"), 1);
    QVERIFY(sink.loaded());
    QVERIFY(testsupport::waitUntilListed(QStringLiteral("ltcrec"), false));
    auto clock = std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc()));
    LtcGenerator generator(clock);
    QString error;
    QVERIFY2(generator.start("ltcrec", 25.0, &error), qPrintable(error));
    QProcess parec;
    parec.start(QStringLiteral("parec"),
                {QStringLiteral("-d"), QStringLiteral("ltcrec.monitor"), QStringLiteral("--format=s16le"),
                 QStringLiteral("--rate=48000"), QStringLiteral("--channels=1"), QStringLiteral("--raw")});
    QVERIFY(parec.waitForStarted());
    // Two seconds of sound, far more than the 200 ms queued at the start.
    QByteArray recorded;
    QTRY_VERIFY_WITH_TIMEOUT((recorded += parec.readAllStandardOutput()).size() >= 2 * 96000,
                             testsupport::boundUnderLoad(20000));
    parec.kill();
    parec.waitForFinished();
    generator.stop();

    LTCDecoder *decoder = ltc_decoder_create(1920, 32);
    std::vector<ltcsnd_sample_t> samples;
    for (qsizetype i = 0; i + 1 < recorded.size(); i += 2) {
        const qint16 v = qint16(uchar(recorded[i]) | (uchar(recorded[i + 1]) << 8));
        samples.push_back(ltcsnd_sample_t(128 + v / 256));
    }
    LTCFrameExt frame;
    QStringList read;
    // The decoder queues a few frames only: read after every frame's worth.
    for (size_t at = 0; at < samples.size(); at += 1920) {
        ltc_decoder_write(decoder, samples.data() + at, std::min<size_t>(1920, samples.size() - at), ltc_off_t(at));
        while (ltc_decoder_read(decoder, &frame)) {
            SMPTETimecode t;
            ltc_frame_to_time(&t, &frame.ltc, 0);
            read << QString::asprintf("%02d:%02d:%02d:%02d", t.hours, t.mins, t.secs, t.frame);
        }
    }
    ltc_decoder_free(decoder);
    QVERIFY2(read.size() >= 40, qPrintable(read.join(' ')));
    QVERIFY(read.first().startsWith(QStringLiteral("09:30:0")));
    // Frames follow one another without a gap.
    for (qsizetype i = 1; i < read.size(); ++i) {
        QCOMPARE(countAt25(read[i]) - countAt25(read[i - 1]), qint64(1));
    }
}

QTEST_GUILESS_MAIN(TestLtcReader)
#include "tst_ltcreader.moc"

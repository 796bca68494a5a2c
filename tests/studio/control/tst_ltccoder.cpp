// The timecode sound coder pair: frame lengths and bits, our frames read
// back by our decoder and by libltc, and libltc's frames read by ours.
#include "studio/control/ltcdecoder.h"
#include "studio/control/ltcencoder.h"
#include "studio/control/ltcselftest.h"

#include <QRegularExpression>
#include <QTest>

#include <ltc.h>

#include <cmath>
#include <vector>

namespace {

struct Decoded
{
    QList<Timecode> frames;
    QList<int> rates; // the decoder's rate after each frame
};

// Feeds the samples one frame's length at a time, as sound blocks arrive.
Decoded decodeAll(const std::vector<float> &samples, int block = 480)
{
    LtcDecoder decoder;
    Decoded out;
    for (size_t at = 0; at < samples.size(); at += size_t(block)) {
        const int n = int(std::min(samples.size() - at, size_t(block)));
        // Several frames in one block would hide all but the last; blocks are shorter than a frame.
        if (decoder.feed(samples.data() + at, n)) {
            out.frames << decoder.lastFrame();
            out.rates << decoder.rate();
        }
    }
    return out;
}

std::vector<float> encodeRun(double fps, int rate, bool drop, qint64 first, int count, float amplitude,
                             QList<Timecode> *made = nullptr)
{
    LtcEncoder encoder(48000, fps);
    std::vector<float> samples;
    for (int i = 0; i < count; ++i) {
        const Timecode t = Timecode::fromFrameCount(first + i, rate, drop);
        if (made)
            *made << t;
        encoder.encodeFrame(t, samples, amplitude);
    }
    return samples;
}

} // namespace

class TestLtcCoder : public QObject
{
    Q_OBJECT
private slots:
    void frameLength_data();
    void frameLength();
    void dropFrameLengths();
    void evenZerosAndPolarityBit_data();
    void evenZerosAndPolarityBit();
    void roundTrip_data();
    void roundTrip();
    void rateLearntAtFirstWrap_data();
    void rateLearntAtFirstWrap();
    void noiseBelowThresholdIsIgnored();
    void libltcReadsOurs_data();
    void libltcReadsOurs();
    void oursReadsLibltc_data();
    void oursReadsLibltc();
    void selfTest();
};

void TestLtcCoder::frameLength_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("samples");
    QTest::newRow("25") << 25.0 << 1920;
    QTest::newRow("24") << 24.0 << 2000;
    QTest::newRow("30") << 30.0 << 1600;
}

void TestLtcCoder::frameLength()
{
    QFETCH(double, fps);
    QFETCH(int, samples);
    LtcEncoder encoder(48000, fps);
    for (int i = 0; i < 3; ++i) {
        std::vector<float> out;
        encoder.encodeFrame(Timecode::fromFrameCount(i, int(fps), false), out, 0.5f);
        QCOMPARE(int(out.size()), samples);
    }
    if (fps == 25.0) {
        // 12 samples a half bit: the first bit of frame 0 (a 0) is one run of 24.
        std::vector<float> out;
        LtcEncoder(48000, 25.0).encodeFrame(Timecode::fromFrameCount(0, 25, false), out, 0.5f);
        int run = 1;
        while (out[size_t(run)] == out[0])
            ++run;
        QCOMPARE(run, 24);
    }
}

void TestLtcCoder::dropFrameLengths()
{
    LtcEncoder encoder(48000, 29.97);
    size_t total = 0;
    size_t firstFive = 0;
    for (int i = 0; i < 500; ++i) {
        std::vector<float> out;
        encoder.encodeFrame(Timecode::fromFrameCount(i, 30, true), out, 0.5f);
        QVERIFY(out.size() == 1601 || out.size() == 1602);
        total += out.size();
        if (i == 4)
            firstFive = total;
    }
    QCOMPARE(firstFive, size_t(8008));
    QCOMPARE(total, size_t(800800)); // 1601.6 on average
}

void TestLtcCoder::evenZerosAndPolarityBit_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("correction");
    QTest::addColumn<int>("untouched");
    QTest::newRow("25") << 25.0 << 59 << 27;
    QTest::newRow("24") << 24.0 << 27 << 59;
    QTest::newRow("29.97") << 29.97 << 27 << 59;
    QTest::newRow("30") << 30.0 << 27 << 59;
}

void TestLtcCoder::evenZerosAndPolarityBit()
{
    QFETCH(double, fps);
    QFETCH(int, correction);
    QFETCH(int, untouched);
    const bool drop = std::abs(fps - 29.97) < 0.01;
    const int rate = drop ? 30 : int(std::lround(fps));
    bool corrected = false;
    for (int i = 0; i < rate * 4; ++i) {
        const std::bitset<80> bits = LtcEncoder::frameBits(Timecode::fromFrameCount(i, rate, drop), fps);
        QCOMPARE((80 - bits.count()) % 2, size_t(0));
        QVERIFY(!bits[untouched]);
        corrected |= bits[correction];
        QCOMPARE(bool(bits[10]), drop);
    }
    QVERIFY(corrected);
    // Even zeros and a frame ending on a 1 make every frame start at the same level.
    LtcEncoder encoder(48000, fps);
    std::vector<float> out;
    float firstLevel = 0;
    for (int i = 0; i < 10; ++i) {
        const size_t start = out.size();
        encoder.encodeFrame(Timecode::fromFrameCount(i, rate, drop), out, 0.5f);
        if (i == 0)
            firstLevel = out[start];
        QCOMPARE(out[start], firstLevel);
    }
}

void TestLtcCoder::roundTrip_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<float>("amplitude");
    QTest::newRow("25 half") << 25.0 << 0.5f;
    QTest::newRow("25 inverted") << 25.0 << -0.5f;
    QTest::newRow("25 quiet") << 25.0 << 0.021f;
    QTest::newRow("24 full") << 24.0 << 1.0f;
    QTest::newRow("30 inverted quiet") << 30.0 << -0.03f;
    QTest::newRow("29.97") << 29.97 << 0.3f;
}

void TestLtcCoder::roundTrip()
{
    QFETCH(double, fps);
    QFETCH(float, amplitude);
    const bool drop = std::abs(fps - 29.97) < 0.01;
    const int rate = drop ? 30 : int(std::lround(fps));
    QList<Timecode> made;
    // Across the minute at 10:01:00, where drop frame skips its labels.
    const qint64 first = Timecode{10, 0, 59, 20, drop, true}.toFrameCount(rate);
    std::vector<float> samples = encodeRun(fps, rate, drop, first, 3 * rate, amplitude, &made);
    // The last frame is completed by the first edge of the next one.
    LtcEncoder(48000, fps).encodeFrame(Timecode(), samples, amplitude);
    const Decoded d = decodeAll(samples);
    QCOMPARE(d.frames.size(), made.size());
    for (int i = 0; i < made.size(); ++i)
        QCOMPARE(d.frames[i].toString(), made[i].toString());
}

void TestLtcCoder::rateLearntAtFirstWrap_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("rate");
    QTest::newRow("25") << 25.0 << 25;
    QTest::newRow("24") << 24.0 << 24;
    QTest::newRow("30") << 30.0 << 30;
    QTest::newRow("29.97 drop") << 29.97 << 30;
}

void TestLtcCoder::rateLearntAtFirstWrap()
{
    QFETCH(double, fps);
    QFETCH(int, rate);
    const bool drop = std::abs(fps - 29.97) < 0.01;
    // From frame 5 of a second, so the first wrap comes after rate - 5 frames.
    const Decoded d = decodeAll(encodeRun(fps, rate, drop, 5, 2 * rate, 0.5f));
    QVERIFY(d.frames.size() > rate);
    for (int i = 0; i < d.frames.size(); ++i) {
        const bool wrapped = i >= rate - 5;
        QCOMPARE(d.rates[i], drop || wrapped ? rate : 0);
    }
}

void TestLtcCoder::noiseBelowThresholdIsIgnored()
{
    std::vector<float> quiet(48000);
    for (size_t i = 0; i < quiet.size(); ++i)
        quiet[i] = float(((i * 7919) % 13) - 6) * 0.019f / 6;
    LtcDecoder decoder;
    QVERIFY(!decoder.feed(quiet.data(), int(quiet.size())));
    QVERIFY(!decoder.lastFrame().valid);
}

void TestLtcCoder::libltcReadsOurs_data()
{
    QTest::addColumn<double>("fps");
    QTest::newRow("25") << 25.0;
    QTest::newRow("30") << 30.0;
}

void TestLtcCoder::libltcReadsOurs()
{
    QFETCH(double, fps);
    const int rate = int(fps);
    QList<Timecode> made;
    std::vector<float> samples = encodeRun(fps, rate, false, 12 * 3600 * rate, 2 * rate, 0.5f, &made);
    LtcEncoder(48000, fps).encodeFrame(Timecode(), samples, 0.5f);
    LTCDecoder *decoder = ltc_decoder_create(int(48000 / fps), 64);
    ltc_decoder_write_float(decoder, samples.data(), samples.size(), 0);
    LTCFrameExt frame;
    QList<QString> read;
    while (ltc_decoder_read(decoder, &frame)) {
        SMPTETimecode t;
        ltc_frame_to_time(&t, &frame.ltc, 0);
        read << Timecode{t.hours, t.mins, t.secs, t.frame, false, true}.toString();
    }
    ltc_decoder_free(decoder);
    QVERIFY(read.size() >= made.size() - 1);
    // libltc may miss the very first frame while it learns the bit length.
    const int skip = made.size() - read.size();
    for (int i = 0; i < read.size(); ++i)
        QCOMPARE(read[i], made[i + skip].toString());
}

void TestLtcCoder::oursReadsLibltc_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("standard");
    QTest::newRow("25") << 25.0 << int(LTC_TV_625_50);
    QTest::newRow("24") << 24.0 << int(LTC_TV_FILM_24);
    QTest::newRow("30") << 30.0 << int(LTC_TV_1125_60);
}

void TestLtcCoder::oursReadsLibltc()
{
    QFETCH(double, fps);
    QFETCH(int, standard);
    LTCEncoder *encoder = ltc_encoder_create(48000, fps, LTC_TV_STANDARD(standard), LTC_BGF_DONT_TOUCH);
    SMPTETimecode start{};
    start.hours = 9;
    start.mins = 59;
    start.secs = 58;
    start.frame = 0;
    ltc_encoder_set_timecode(encoder, &start);
    std::vector<float> samples;
    const int frames = 3 * int(fps);
    for (int i = 0; i < frames + 1; ++i) {
        ltc_encoder_encode_frame(encoder);
        ltcsnd_sample_t *buf = nullptr;
        const int n = ltc_encoder_get_bufferptr(encoder, &buf, 1);
        for (int k = 0; k < n; ++k)
            samples.push_back((float(buf[k]) - 128.0f) / 128.0f);
        ltc_encoder_inc_timecode(encoder);
    }
    ltc_encoder_free(encoder);
    const Decoded d = decodeAll(samples);
    QCOMPARE(d.frames.size(), frames);
    const int rate = int(fps);
    const qint64 first = Timecode{9, 59, 58, 0, false, true}.toFrameCount(rate);
    for (int i = 0; i < frames; ++i)
        QCOMPARE(d.frames[i].toString(), Timecode::fromFrameCount(first + i, rate, false).toString());
}

void TestLtcCoder::selfTest()
{
    const QStringList lines = ltcSelfTest();
    QCOMPARE(lines.size(), 4);
    const QStringList rates{"25", "24", "29.97", "30"};
    const QList<int> made{75, 72, 90, 90};
    const QRegularExpression re(
        QStringLiteral(R"(^(\S+) fps: made (\d+), read (\d+), first (\S+), last (\S+), rate (\d+)$)"));
    for (int i = 0; i < 4; ++i) {
        const QRegularExpressionMatch m = re.match(lines[i]);
        QVERIFY2(m.hasMatch(), qPrintable(lines[i]));
        QCOMPARE(m.captured(1), rates[i]);
        QCOMPARE(m.captured(2).toInt(), made[i]);
        const int read = m.captured(3).toInt();
        // Each block ends before the edge that completes its own frame, so the last one stays unread.
        QCOMPARE(read, made[i] - 1);
        const bool drop = i == 2;
        const int rate = drop ? 30 : rates[i].toInt();
        const auto parse = [&](const QString &text) {
            const QStringList p = text.split(QRegularExpression(QStringLiteral("[:;]")));
            return Timecode{p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt(), drop, true};
        };
        QCOMPARE(m.captured(4), (Timecode{10, 0, 59, 20, drop, true}.toString()));
        QCOMPARE(parse(m.captured(5)).toFrameCount(rate) - parse(m.captured(4)).toFrameCount(rate), qint64(read - 1));
        QCOMPARE(m.captured(6).toInt(), rate);
    }
}

QTEST_GUILESS_MAIN(TestLtcCoder)
#include "tst_ltccoder.moc"

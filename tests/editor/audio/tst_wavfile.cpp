/*
 * Checks the path of a recorded take: samples turned into 16-bit PCM, a level for the meter, a
 * free file name, and the WAV file itself. The header is read field by field and then, where
 * ffprobe is installed, by FFmpeg as a second opinion. Sample data is built from short lists of
 * numbers, so each row shows its input and result.
 */
#include "editor/audio/wavfile.h"
#include "tests/support/mediafixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>

using namespace editor;

namespace {

// Copies the values in the machine's own byte order, which matches WAV's on a little-endian
// machine.
template <typename T>
QByteArray bytesOf(std::initializer_list<T> values)
{
    QByteArray out;
    for (T v : values)
        out.append(reinterpret_cast<const char *>(&v), sizeof v);
    return out;
}

QByteArray pcm(std::initializer_list<int16_t> values)
{
    return bytesOf<int16_t>(values);
}

} // namespace

class TstWavFile : public QObject
{
    Q_OBJECT

private slots:
    void conversion_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("out");
        // Floats beyond 1 are held at 32767 and -32767, so -32768 does not come out of this
        // format. A half becomes 16384, rounded rather than cut.
        QTest::newRow("float") << bytesOf<float>({1.5f, -1.5f, 0.5f, -0.5f, 0.0f}) << int(QAudioFormat::Float)
                               << pcm({32767, -32767, 16384, -16384, 0});
        // Unsigned 8-bit silence is 128, so a value v becomes (v - 128) * 256: 0 gives -32768 and
        // 255 gives 127 * 256 = 32512.
        QTest::newRow("unsigned 8") << bytesOf<uint8_t>({0, 128, 255}) << int(QAudioFormat::UInt8)
                                    << pcm({-32768, 0, 32512});
        // Keeps the upper 16 bits: 70000 / 65536 is 1 and a remainder. -1 stays -1, where a
        // division rounding towards zero would give 0.
        QTest::newRow("signed 32") << bytesOf<int32_t>({70000, -1}) << int(QAudioFormat::Int32) << pcm({1, -1});
        QTest::newRow("signed 16") << pcm({5, -7}) << int(QAudioFormat::Int16) << pcm({5, -7});
        // Five bytes hold one float and a stray byte, which is dropped.
        QTest::newRow("partial sample") << bytesOf<float>({0.25f}) + QByteArray(1, '\x7f') << int(QAudioFormat::Float)
                                        << pcm({8192});
        QTest::newRow("unknown") << pcm({1, 2}) << int(QAudioFormat::Unknown) << QByteArray();
    }

    void conversion()
    {
        QFETCH(QByteArray, in);
        QFETCH(int, format);
        QFETCH(QByteArray, out);
        // The sample format travels through the table as an int and is cast back here.
        QCOMPARE(toPcm16(in, QAudioFormat::SampleFormat(format)), out);
    }

    void level_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("level");
        // The magnitude 32768 does not fit in an int16_t, so it has to be taken in a wider type to
        // reach 100.
        QTest::newRow("full negative") << pcm({0, -32768, 4}) << 100;
        QTest::newRow("full positive") << pcm({32767}) << 99;
        // The rows fit a scale from -60 dB to 0: 328 / 32768 is 0.01, or -40 dB, and 20 / 60 gives
        // 33. Fractions are cut, which is why 32767 shows 99. A single step, near -90 dB, falls
        // below the scale and gives 0.
        QTest::newRow("-40 dB") << pcm({-12, 328}) << 33;
        QTest::newRow("one") << pcm({1, 0}) << 0;
        QTest::newRow("silence") << pcm({0, 0}) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }

    void level()
    {
        QFETCH(QByteArray, block);
        QFETCH(int, level);
        QCOMPARE(pcm16LevelPercent(block), level);
    }

    void header()
    {
        // Two seconds of 48 kHz stereo: 384000 sample bytes after 44 header bytes.
        QTemporaryDir dir;
        const QString path = dir.filePath("take.wav");
        QByteArray samples(384000, '\0');
        for (int i = 0; i < 96000 * 2; ++i) {
            // i / 2 is the frame number, so left and right get the same value.
            const int16_t v = int16_t(10000 * std::sin(2 * M_PI * 1000 * (i / 2) / 48000.0));
            qToLittleEndian<int16_t>(v, samples.data() + 2 * i);
        }
        QVERIFY(writeWavFile(path, samples, 48000, 2));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        QCOMPARE(all.size(), 384044);
        const auto *h = reinterpret_cast<const uchar *>(all.constData());
        QCOMPARE(all.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out its own first 8 bytes: 384044 - 8 = 384036.
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 4), 384036u);
        QCOMPARE(all.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 16), 16u);
        QCOMPARE(qFromLittleEndian<uint16_t>(h + 20), uint16_t(1));
        QCOMPARE(qFromLittleEndian<uint16_t>(h + 22), uint16_t(2));
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 24), 48000u);
        // Bytes per second: 48000 frames of 4 bytes, the frame size checked on the next line.
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 28), 192000u);
        QCOMPARE(qFromLittleEndian<uint16_t>(h + 32), uint16_t(4));
        QCOMPARE(qFromLittleEndian<uint16_t>(h + 34), uint16_t(16));
        QCOMPARE(all.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<uint32_t>(h + 40), 384000u);
        // The samples run to the end of the file, with nothing added after them.
        QCOMPARE(all.mid(44), samples);

        // FFmpeg reads it back as what was written.
        if (testsupport::findProgram("ffprobe").isEmpty())
            QSKIP("ffprobe is not installed");
        const QJsonObject info = testsupport::probe(path);
        const QJsonObject stream = info.value("streams").toArray().at(0).toObject();
        QCOMPARE(stream.value("codec_name").toString(), QStringLiteral("pcm_s16le"));
        QCOMPARE(stream.value("sample_rate").toString(), QStringLiteral("48000"));
        QCOMPARE(stream.value("channels").toInt(), 2);
        // ffprobe gives the rate and duration as text but the channel count as a number, hence the
        // different conversions.
        QCOMPARE(info.value("format").toObject().value("duration").toString().toDouble(), 2.0);

        // A 44.1 kHz mono file says so in its header.
        const QString mono = dir.filePath("mono.wav");
        QVERIFY(writeWavFile(mono, pcm({1, 2, 3}), 44100, 1));
        const QJsonObject m = testsupport::probe(mono).value("streams").toArray().at(0).toObject();
        QCOMPARE(m.value("sample_rate").toString(), QStringLiteral("44100"));
        QCOMPARE(m.value("channels").toInt(), 1);
    }

    // No folder can be made under /proc, even by root, so the failure does not depend on who runs
    // the test.
    void unwritable() { QVERIFY(!writeWavFile("/proc/nowhere/take.wav", pcm({1}), 48000, 2)); }

    void freeNames()
    {
        // A take never overwrites another: " (2)", " (3)" before ".wav".
        QTemporaryDir dir;
        const QString base = "Voice 2026-01-02 10-11-12";
        QCOMPARE(freeWavPath(dir.path(), base), dir.filePath(base + ".wav"));
        QVERIFY(writeWavFile(dir.filePath(base + ".wav"), pcm({1}), 48000, 2));
        QCOMPARE(freeWavPath(dir.path(), base), dir.filePath(base + " (2).wav"));
        // An unfinished take holds its name too: with only " (2).wav.part" there, the next free
        // name is already " (3)".
        QFile part(dir.filePath(base + " (2).wav.part"));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.close();
        QCOMPARE(freeWavPath(dir.path(), base), dir.filePath(base + " (3).wav"));
    }
};

QTEST_GUILESS_MAIN(TstWavFile)
#include "tst_wavfile.moc"

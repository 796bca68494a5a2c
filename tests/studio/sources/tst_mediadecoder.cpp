// The sound of a surround file played by the studio: folded to stereo as
// ffmpeg -ac 2 folds it, a loud file below full scale. An interlaced film's
// pictures woven whole, one for each frame at its own time, on every pass.
// After a seek the sound starts at the time, unbroken.
#include "studio/sources/mediadecoder.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/soundcheck.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <vector>

// Each test makes its file with ffmpeg or a helper and pulls it through a MediaDecoder by calling
// step() until it returns something other than Ok. The callbacks fill plain locals without a lock.
class TestMediaDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void surroundFoldsAsFfmpeg_data();
    void surroundFoldsAsFfmpeg();
    void wovenOnePictureForEachFrame_data();
    void wovenOnePictureForEachFrame();
    void soundStartsAtTheSeek_data();
    void soundStartsAtTheSeek();
    void seekDecodesOnlyWhatIsShownOrNeeded_data();
    void seekDecodesOnlyWhatIsShownOrNeeded();

private:
    // Shared by all tests and removed with the object, so files that must not replace each other
    // need names of their own.
    QTemporaryDir m_dir;
};

void TestMediaDecoder::surroundFoldsAsFfmpeg_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<double>("amplitude");
    QTest::newRow("5.1 tone") << 6 << 0.25;
    QTest::newRow("7.1 tone") << 8 << 0.25;
    // Near full scale in each channel, so a plain sum of channels would go over it.
    QTest::newRow("loud 5.1") << 6 << 0.95;
}

void TestMediaDecoder::surroundFoldsAsFfmpeg()
{
    QFETCH(int, channels);
    QFETCH(double, amplitude);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    // Gives each row its own pair of files, such as surround-6-0.25.wav and folded-6-0.25.wav.
    const QString tag = QStringLiteral("%1-%2").arg(channels).arg(amplitude);
    const QString source = m_dir.filePath(QStringLiteral("surround-%1.wav").arg(tag));
    const QString folded = m_dir.filePath(QStringLiteral("folded-%1.wav").arg(tag));
    QVERIFY(testsupport::makeToneWav(source, 1000, 2.0, amplitude, 48000, channels));
    // The reference: ffmpeg's own fold of the same file.
    QVERIFY(testsupport::runFfmpeg({QStringLiteral("-i"), source, QStringLiteral("-ac"), QStringLiteral("2"), folded}));

    MediaDecoder decoder;
    QString error;
    QVERIFY2(decoder.open(source, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
    std::vector<float> sound;
    // A frame is two floats, left and right, hence 2 * frames values.
    const auto keep = [&sound](const float *stereo, int frames, qint64) {
        sound.insert(sound.end(), stereo, stereo + 2 * frames);
    };
    // The body is empty because the work is done in the callback; the video callback is left empty
    // as the file has only sound.
    while (decoder.step({}, keep) == MediaDecoder::Step::Ok) {
    }
    // The second from 0.5 to 1.5 s, the same span measured in ffmpeg's file below, clear of both
    // ends of the tone.
    const size_t from = MediaDecoder::kSoundRate / 2, count = MediaDecoder::kSoundRate;
    QVERIFY(sound.size() >= 2 * (from + count));
    float peak = 0;
    for (float v : sound)
        peak = std::max(peak, std::fabs(v));
    for (int channel = 0; channel < 2; ++channel) {
        double sum = 0;
        for (size_t i = from; i < from + count; ++i)
            sum += double(sound[2 * i + channel]) * sound[2 * i + channel];
        // Ten times the logarithm of the mean square, in dB: a sine of amplitude 0.25 has a mean
        // square of 0.03125, about -15 dB.
        const double rms = 10 * std::log10(sum / double(count));
        const double expected = testsupport::measureSound(folded, 0.5, 1.5, channel).rms;
        QVERIFY2(std::fabs(rms - expected) < 0.5,
                 qPrintable(QStringLiteral("channel %1: %2 dB, ffmpeg %3 dB").arg(channel).arg(rms).arg(expected)));
    }
    // Taken over the whole sound, since clipping would leave samples at full scale. Front, centre
    // and surround added with the usual weights 1, 0.707 and 0.707 would reach 0.95 * 2.41, about
    // 2.3, if they carry the same tone.
    QVERIFY2(peak < 0.999f, qPrintable(QString::number(peak)));
}

void TestMediaDecoder::wovenOnePictureForEachFrame_data()
{
    QTest::addColumn<bool>("interlaced");
    QTest::addColumn<bool>("weave");
    QTest::newRow("interlaced, woven") << true << true;
    // The control row: it shows that the film's frames really come flagged as interlaced when they
    // are not woven.
    QTest::newRow("interlaced, as decoded") << true << false;
    QTest::newRow("progressive") << false << true;
}

void TestMediaDecoder::wovenOnePictureForEachFrame()
{
    QFETCH(bool, interlaced);
    QFETCH(bool, weave);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    constexpr int kFrames = 10;
    const QString film =
        m_dir.filePath(interlaced ? QStringLiteral("interlaced.mkv") : QStringLiteral("progressive.mkv"));
    // tinterlace joins two pictures into one frame, so the interlaced film starts from 50 a second
    // and both films end up with 25.
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=s=320x240:r=%1,scroll=h=0.01").arg(interlaced ? 50 : 25)};
    // The fields are tagged top first and coded as interlaced, so the decoder sees the flag that
    // the count below relies on.
    if (interlaced)
        args += {QStringLiteral("-vf"), QStringLiteral("tinterlace=mode=interleave_top,setfield=tff"),
                 QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"), QStringLiteral("-x264-params"),
                 QStringLiteral("tff=1")};
    args += {QStringLiteral("-frames:v"), QString::number(kFrames), QStringLiteral("-c:v"), QStringLiteral("libx264"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), film};
    QVERIFY(testsupport::runFfmpeg(args));

    MediaDecoder decoder;
    decoder.setWeaveFields(weave);
    QString error;
    QVERIFY2(decoder.open(film, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
    QList<qint64> expected;
    // 0, 40 and so on to 360 ms. One picture for each field would give twice as many, 20 ms apart.
    for (int n = 0; n < kFrames; ++n)
        expected.append(n * 40);
    // The first pass, and another from the start as a looping file plays.
    for (int pass = 0; pass < 2; ++pass) {
        QList<qint64> times;
        int combed = 0;
        const auto keep = [&](const AVFrame *frame, qint64 ms) {
            times.append(ms);
            combed += frame->interlaced_frame ? 1 : 0;
        };
        while (decoder.step(keep, {}) == MediaDecoder::Step::Ok) {
        }
        QCOMPARE(times, expected);
        // Only the unwoven interlaced film may keep the flag, on all 10 frames; woven and
        // progressive pictures carry none.
        QCOMPARE(combed, interlaced && !weave ? kFrames : 0);
        // Called after the end was reached, so the next pass also checks that the decoder can
        // start again from there and give the same times.
        QVERIFY(decoder.seek(0));
    }
}

void TestMediaDecoder::soundStartsAtTheSeek_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("encode");
    QTest::addColumn<int>("ms");
    const QStringList tenSeconds{"-g", "250"};
    const QStringList second{"-g", "25"};
    const QStringList soundFirst = testsupport::soundFirstFragments();
    // 12000 ms is picture 300. With a key frame every 250 pictures the decoder has to start from
    // 10 s, two seconds early; with one every 25 the time is itself a key frame.
    QTest::newRow(".ts, 10 s groups") << "ts" << tenSeconds << 12000;
    QTest::newRow(".ts, 1 s groups") << "ts" << second << 12000;
    QTest::newRow(".mp4, 10 s groups") << "mp4" << tenSeconds << 12000;
    QTest::newRow(".mp4, sound first, at a key frame") << "mp4" << second + soundFirst << 12000;
    // 12520 ms is picture 313, 13 pictures after the key frame at 12 s.
    QTest::newRow(".mp4, sound first") << "mp4" << second + soundFirst << 12520;
}

// What a player keeps after a seek (nothing that ends before the time):
// the sound from the time on within one sound frame, each frame once, in order.
void TestMediaDecoder::soundStartsAtTheSeek()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, encode);
    QFETCH(int, ms);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString film = testsupport::seekFilm(m_dir.path(), suffix, 30, encode);
    QVERIFY(!film.isEmpty());
    MediaDecoder decoder;
    QString error;
    QVERIFY2(decoder.open(film, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
    // Without sound the loop below would read the film to its end and fail only then.
    QVERIFY(decoder.hasSound());
    QVERIFY(decoder.seek(ms));
    // Where a piece of sound starts, and its length in frames, enough to work out where the next
    // must start.
    struct Piece
    {
        qint64 ms;
        int frames;
    };
    QList<Piece> sound;
    qint64 picture = -1;
    const auto onVideo = [&](const AVFrame *, qint64 at) {
        if (picture < 0)
            picture = at;
    };
    const auto onSound = [&](const float *, int frames, qint64 at) {
        // Times are whole milliseconds, so one that starts up to 1 ms early by rounding still
        // counts: for 12000, from 11999 on.
        if (at + 1 >= ms)
            sound.append({at, frames});
    };
    // Goes on until a picture has come and the sound reaches two seconds past the time, whichever
    // the file gives first. isEmpty() is tested before last(), which needs an element.
    while ((picture < 0 || sound.isEmpty() || sound.last().ms < ms + 2000)
           && decoder.step(onVideo, onSound) == MediaDecoder::Step::Ok) {
    }
    QVERIFY(picture >= 0 && !sound.isEmpty());
    constexpr int kAacFrame = 1024;
    // One AAC frame is 1024 samples, about 21 ms at 48 kHz: the first piece kept may start that
    // much late, as a frame begun before the time is left out.
    QVERIFY2(sound.first().ms <= ms + kAacFrame * 1000 / MediaDecoder::kSoundRate,
             qPrintable(QStringLiteral("sound from %1 ms").arg(sound.first().ms)));
    for (qsizetype i = 1; i < sound.size(); ++i) {
        // Each piece must start where the one before it ends. The 1 ms allowed covers rounding,
        // while a lost or repeated AAC frame would be far more.
        const qint64 next = sound[i - 1].ms + qint64(sound[i - 1].frames) * 1000 / MediaDecoder::kSoundRate;
        QVERIFY2(std::abs(sound[i].ms - next) <= 1,
                 qPrintable(QStringLiteral("sound at %1 ms after %2 ms").arg(sound[i].ms).arg(sound[i - 1].ms)));
    }
}

namespace {

// A picture's bytes, plane by plane, row by row (not the padding).
QByteArray pictureBytes(const AVFrame *f)
{
    QByteArray out;
    // An unknown format gives no descriptor, and the result is then empty.
    const AVPixFmtDescriptor *d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    for (int plane = 0; d && plane < 3 && f->data[plane]; ++plane) {
        // Chroma sizes are rounded up, so odd sizes keep their last column and row. For 160x90 in
        // 4:2:0 that is 160 * 90 + 2 * 80 * 45 = 21600 bytes. It takes one byte for a sample, so
        // it suits 8-bit planar formats only.
        const int w = plane == 0 ? f->width : AV_CEIL_RSHIFT(f->width, d->log2_chroma_w);
        const int h = plane == 0 ? f->height : AV_CEIL_RSHIFT(f->height, d->log2_chroma_h);
        // Copied row by row because linesize may exceed the width, and padding could differ
        // between equal pictures.
        for (int y = 0; y < h; ++y)
            out.append(reinterpret_cast<const char *>(f->data[plane] + qsizetype(y) * f->linesize[plane]), w);
    }
    return out;
}

} // namespace

void TestMediaDecoder::seekDecodesOnlyWhatIsShownOrNeeded_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    QTest::addColumn<int>("ms");
    // Without the pyramid no B-frame serves as a reference, so all of them before the time can be
    // left out. The group of 50 puts the key frames at 0 and 2000 ms.
    const QStringList flat{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50",
                           "-bf",  "3",       "-x264-params", "b-pyramid=none"};
    QTest::newRow("H.264 .mp4") << "flat.mp4" << flat << 1600;
    // Pictures lie at 1600 and 1640 ms; the one at 1600 counts as before the time and 1640 is the
    // first shown.
    QTest::newRow("H.264 .ts, between two frames") << "flat.ts" << flat << 1620;
    QTest::newRow("MPEG-2 .ts") << "mpeg2.ts" << QStringList{"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2", "-g", "50"}
                                << 1600;
}

// After a seek into a group of pictures, the pictures from the time on are
// those a plain read decodes; of those before it, which nobody is shown,
// the ones no other picture is made from (here most) are not decoded.
void TestMediaDecoder::seekDecodesOnlyWhatIsShownOrNeeded()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    QFETCH(int, ms);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString film = m_dir.filePath(name);
    QVERIFY(testsupport::runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=4"} + encode
                                   + QStringList{film}));
    // Time to picture bytes from a plain read; being sorted by time, it also gives the order the
    // sought pictures must follow.
    QMap<qint64, QByteArray> plain;
    {
        MediaDecoder decoder;
        QString error;
        QVERIFY2(decoder.open(film, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
        const auto keep = [&](const AVFrame *f, qint64 at) { plain.insert(at, pictureBytes(f)); };
        while (decoder.step(keep, {}) == MediaDecoder::Step::Ok) {
        }
    }
    // Four seconds at 25 a second; two pictures with the same time would fall together and make it
    // fewer.
    QCOMPARE(plain.size(), 100);
    MediaDecoder decoder;
    QString error;
    QVERIFY2(decoder.open(film, MediaDecoder::localFileOptions(), {}, &error), qPrintable(error));
    QVERIFY(decoder.seek(ms));
    int before = 0;
    QList<qint64> after;
    // A failed check returns from the callback only, so the loop goes on and the test is still
    // marked as failed. A time the plain read did not have gives empty bytes and fails as well.
    const auto check = [&](const AVFrame *f, qint64 at) {
        if (at + 1 < ms) {
            ++before;
            return;
        }
        after.append(at);
        QVERIFY2(plain.value(at) == pictureBytes(f), qPrintable(QStringLiteral("picture at %1 ms").arg(at)));
    };
    // Ten are enough, as about 60 pictures follow the time.
    while (after.size() < 10 && decoder.step(check, {}) == MediaDecoder::Step::Ok) {
    }
    QCOMPARE(after.size(), 10);
    // The first shown is the one at the time (the plain read's first from it on).
    QCOMPARE(after.first(), plain.lowerBound(ms - 1).key());
    // Each must be the very next key of the plain read, so a picture dropped after the seek is
    // caught even when those shown are right.
    for (qsizetype i = 1; i < after.size(); ++i)
        QCOMPARE(after[i], std::next(plain.find(after[i - 1])).key());
    // 40 pictures lie between the key frame at 0 and the time; most are B-frames.
    QVERIFY2(before > 0 && before < 20, qPrintable(QStringLiteral("%1 pictures before the time").arg(before)));
}

QTEST_GUILESS_MAIN(TestMediaDecoder)
#include "tst_mediadecoder.moc"

// Interlaced films read as whole progressive pictures: each frame as
// ffmpeg's bwdif weaves it, not its two fields combed together.
#include "editor/render/mediareader.h"
#include "tests/support/mediafixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace editor;

namespace {

// The film is made at this size and read back at it, so neither picture is scaled before the two
// are compared.
const QSize kSize(1920, 1080);
// Frame rate of the finished film. The moving source runs at twice this rate, because two of its
// pictures become the two fields of one frame.
constexpr int kFps = 25;

} // namespace

// Both tests make a film with ffmpeg, read it through MediaReader and compare the result with a
// reference decoded from the same film. The encoder's losses are therefore in both pictures and do
// not count as a difference.
class TestDeinterlacer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wovenAsBwdifWeavesIt_data();
    void wovenAsBwdifWeavesIt();
    void progressiveFramesAfterInterlacedOnesStayAsTheyAre();

private:
    QTemporaryDir m_dir;
};

void TestDeinterlacer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A skip in initTestCase skips the whole test program's cases, as each of them needs ffmpeg to
    // make its film.
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
}

void TestDeinterlacer::wovenAsBwdifWeavesIt_data()
{
    // The value is pasted into the filter name (interleave_top, interleave_bottom) and into the
    // file names, so it must keep ffmpeg's spelling.
    QTest::addColumn<QString>("order");
    QTest::newRow("top field first") << "top";
    QTest::newRow("bottom field first") << "bottom";
}

void TestDeinterlacer::wovenAsBwdifWeavesIt()
{
    QFETCH(QString, order);
    // A 1080i camera film of a picture moving both ways, fields 1/50 s apart;
    // untagged, so read with BT.709's weights as HD is.
    const bool top = order == QLatin1String("top");
    const QString film = m_dir.filePath(order + QStringLiteral(".mkv"));
    // The source gives 0.6 s at 50 pictures a second, 30 in all, which tinterlace joins in pairs
    // to 15 frames at 25 a second. That leaves frames after number 10, the last one compared. The
    // field order is set on the frames by setfield and in the coded stream by the x264 parameter,
    // and the two must agree.
    QVERIFY(testsupport::runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=%1x%2:r=%3:d=0.6,scroll=h=0.004:v=0.002")
             .arg(kSize.width())
             .arg(kSize.height())
             .arg(2 * kFps),
         QStringLiteral("-vf"),
         QStringLiteral("tinterlace=mode=interleave_%1,setfield=%2").arg(order, top ? "tff" : "bff"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"),
         QStringLiteral("-x264-params"), top ? QStringLiteral("tff=1") : QStringLiteral("bff=1"),
         QStringLiteral("-crf"), QStringLiteral("12"), QStringLiteral("-preset"), QStringLiteral("veryfast"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), film}));

    MediaReader reader;
    QVERIFY(reader.open(film, false));
    // Every frame from 0 to 10 is asked for in turn, as in playback, though only 3 and 10 are
    // compared; each reference costs a run of ffmpeg.
    for (int n = 0; n <= 10; ++n) {
        // Times are in microseconds: frame 3 is at 120000 and frame 10 at 400000. The division by
        // 25 leaves no remainder, so a request falls exactly on its frame.
        const QImage picture = reader.picture(int64_t(n) * 1000000 / kFps, kSize);
        if (n != 3 && n != 10)
            continue;
        const QString reference = m_dir.filePath(QStringLiteral("%1-%2.png").arg(order).arg(n));
        // With send_frame bwdif gives one picture per frame, not one per field, so select's n
        // counts the same frames as the loop. The colour matrix and range are named because the
        // film is untagged and ffmpeg would otherwise pick a matrix itself. Passthrough keeps the
        // one selected frame from being repeated to fill the time before it.
        QVERIFY(
            testsupport::runFfmpeg({QStringLiteral("-i"), film, QStringLiteral("-vf"),
                                    QStringLiteral("bwdif=mode=send_frame,select=eq(n\\,%1),"
                                                   "scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24")
                                        .arg(n),
                                    QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-fps_mode"),
                                    QStringLiteral("passthrough"), reference}));
        const QImage expected(reference);
        QCOMPARE(picture.size(), kSize);
        QCOMPARE(expected.size(), kSize);
        const double db = testsupport::psnr(picture, expected);
        // On an 8-bit scale 35 dB is a root mean square error of about 4.5 levels in 255, which
        // leaves room for rounding but not for combed edges.
        QVERIFY2(db >= 35, qPrintable(QStringLiteral("frame %1: %2 dB against ffmpeg's bwdif").arg(n).arg(db)));
    }
}

// Mixed broadcast content: once interlaced frames have been woven, the
// progressive ones after them are shown as decoded, not woven as well.
void TestDeinterlacer::progressiveFramesAfterInterlacedOnesStayAsTheyAre()
{
    const QString source = QStringLiteral("testsrc2=s=640x480:r=%1:d=1,scroll=v=0.01").arg(kFps);
    // Without B-frames the coded order is the display order, which keeps timing simple for a raw
    // stream that carries no container timestamps.
    const QStringList h264 {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-bf"),
                            QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    const QString interlaced = m_dir.filePath(QStringLiteral("interlaced.h264"));
    const QString progressive = m_dir.filePath(QStringLiteral("progressive.h264"));
    QVERIFY(testsupport::runFfmpeg(QStringList {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source}
                                   + h264
                                   + QStringList {QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"),
                                                  QStringLiteral("-x264-params"), QStringLiteral("tff=1"),
                                                  QStringLiteral("-f"), QStringLiteral("h264"), interlaced}));
    QVERIFY(testsupport::runFfmpeg(QStringList {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source}
                                   + h264 + QStringList {QStringLiteral("-f"), QStringLiteral("h264"), progressive}));
    const QString joined = m_dir.filePath(QStringLiteral("mixed.h264"));
    QFile out(joined);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Raw H.264 byte streams can be joined end to end. With 25 frames in each part, the film is
    // interlaced from 0 to 1 s and progressive from 1 to 2 s.
    for (const QString &part : {interlaced, progressive}) {
        QFile in(part);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QVERIFY(out.write(in.readAll()) > 0);
    }
    // Closing flushes what is still buffered, so that ffmpeg reads the whole joined stream.
    out.close();
    const QString film = m_dir.filePath(QStringLiteral("mixed.mkv"));
    // The frame rate has to be given for the raw input. Copying the stream keeps each half coded
    // as it was; encoding again would make both halves alike.
    QVERIFY(testsupport::runFfmpeg({QStringLiteral("-framerate"), QString::number(kFps), QStringLiteral("-i"), joined,
                                    QStringLiteral("-c"), QStringLiteral("copy"), film}));

    MediaReader reader;
    QVERIFY(reader.open(film, false));
    // One reader serves all three times. The picture at 0.4 s comes from the interlaced half and
    // is not compared; it only makes the reader weave before the progressive frames at 1.2 s and
    // 1.6 s are asked for.
    for (double seconds : {0.4, 1.2, 1.6}) {
        const QImage picture = reader.picture(std::llround(seconds * 1000000), QSize(640, 480));
        if (seconds < 1)
            continue;
        const QImage expected = testsupport::frameDecodedAt(film, seconds);
        const double db = testsupport::psnr(picture, expected);
        QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 s: %2 dB against ffmpeg's plain decode").arg(seconds).arg(db)));
    }
}

QTEST_GUILESS_MAIN(TestDeinterlacer)
#include "tst_deinterlacer.moc"

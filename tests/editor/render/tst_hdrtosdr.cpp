// HDR films (PQ and HLG, BT.2020) read as ffmpeg's own tone-mapping chain
// shows them in SDR, said to be HDR when looked at, and kept as they are
// for an HDR film.
#include "editor/render/mediareader.h"
#include "tests/support/hdrreference.h"
#include "tests/support/mediafixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace editor;

namespace {

const QSize kSize(320, 180);
constexpr double kAt = 0.4;
// The chain ffmpeg users run for HDR films on SDR screens, shown as BT.709.
const QString kReferenceChain = testsupport::hdrToSdrReference()
    + QStringLiteral(",scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24");

} // namespace

class TestHdrToSdr : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mappedAsFfmpegMapsIt_data();
    void mappedAsFfmpegMapsIt();

private:
    QTemporaryDir m_dir;
};

void TestHdrToSdr::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
}

void TestHdrToSdr::mappedAsFfmpegMapsIt_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::newRow("PQ") << "smpte2084";
    QTest::newRow("HLG") << "arib-std-b67";
}

void TestHdrToSdr::mappedAsFfmpegMapsIt()
{
    QFETCH(QString, transfer);
    // A moving pattern coded in 10 bits, tagged as an HDR camera tags it.
    const QString film = m_dir.filePath(transfer + QStringLiteral(".mkv"));
    QVERIFY(testsupport::runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=s=%1x%2:r=25:d=1").arg(kSize.width()).arg(kSize.height()), QStringLiteral("-vf"),
         QStringLiteral("gblur=sigma=1.5,setparams=color_primaries=bt2020:color_trc=%1:colorspace=bt2020nc:range=tv,"
                        "format=yuv420p10le")
             .arg(transfer),
         QStringLiteral("-c:v"), QStringLiteral("ffv1"), film}));
    const QString reference = m_dir.filePath(transfer + QStringLiteral(".png"));
    QVERIFY(testsupport::runFfmpeg({QStringLiteral("-ss"), QString::number(kAt), QStringLiteral("-i"), film,
                                    QStringLiteral("-vf"), kReferenceChain, QStringLiteral("-frames:v"),
                                    QStringLiteral("1"), reference}));
    const QImage expected(reference);
    QCOMPARE(expected.size(), kSize);

    const MediaInfo info = openMediaFile(film);
    QVERIFY(info.ok);
    QVERIFY(info.hdr);

    MediaReader reader;
    QVERIFY(reader.open(film, false));
    const QImage mapped = reader.picture(int64_t(kAt * 1000000), kSize);
    QCOMPARE(mapped.size(), kSize);
    const double db = testsupport::psnr(mapped, expected);
    QVERIFY2(db >= 30, qPrintable(QStringLiteral("%1 dB against ffmpeg's tone mapping").arg(db)));

    // For an HDR film the code values go on as they are, read with BT.2020's matrix.
    const QString plain = m_dir.filePath(transfer + QStringLiteral("-kept.png"));
    QVERIFY(testsupport::runFfmpeg(
        {QStringLiteral("-ss"), QString::number(kAt), QStringLiteral("-i"), film, QStringLiteral("-vf"),
         QStringLiteral("scale=in_color_matrix=bt2020:in_range=tv:out_range=pc,format=rgb24"),
         QStringLiteral("-frames:v"), QStringLiteral("1"), plain}));
    MediaReader keeping;
    keeping.setKeepHdr(true);
    QVERIFY(keeping.open(film, false));
    const QImage kept = keeping.picture(int64_t(kAt * 1000000), kSize);
    const double keptDb = testsupport::psnr(kept, QImage(plain));
    QVERIFY2(keptDb >= 35, qPrintable(QStringLiteral("%1 dB against ffmpeg's BT.2020 reading").arg(keptDb)));
    QVERIFY(testsupport::psnr(kept, mapped) < db);

    // An SDR film is not said to be HDR.
    testsupport::VideoSpec sdr;
    const QString sdrFilm = m_dir.filePath(QStringLiteral("sdr.mkv"));
    QVERIFY(testsupport::makeVideo(sdrFilm, sdr));
    QVERIFY(!openMediaFile(sdrFilm).hdr);
}

QTEST_GUILESS_MAIN(TestHdrToSdr)
#include "tst_hdrtosdr.moc"

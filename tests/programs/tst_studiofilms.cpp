// HDR and interlaced films on a scene of the real studio program, read back
// from its recording of Program with ffmpeg: an HDR film (PQ or HLG, BT.2020)
// shows as ffmpeg's zscale and tonemap chain maps it to SDR, and the event
// log says so once; a 1080i film goes on air woven as ffmpeg's bwdif weaves
// it, and a progressive one as it is decoded.
#include "studio/app/database.h"
#include "tests/support/hdrreference.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// pal100bars: eight bars of full colours, each 80 pixels wide.
constexpr int kBarsWidth = 640;
constexpr int kBarsHeight = 360;
constexpr int kBars = 8;
// How far Program's colour may be from ffmpeg's: its 8-bit steps and the recording's coding.
constexpr int kLevels = 6;
// The chain ffmpeg users run for HDR films on SDR screens.
const QString kToSdrChain = testsupport::hdrToSdrReference();
// What ffmpeg's reading of the film and of the recording is compared in: a
// middle part of the picture, where the pattern moves, read with BT.709's
// weights (the film is untagged, and HD is read so; the recording says so).
const QString kCompared =
    QStringLiteral("crop=480:270:720:404,scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24");
constexpr int kComparedWidth = 480;
constexpr int kComparedHeight = 270;
constexpr int kFilmFps = 25;
constexpr int kRecordSeconds = 6;

void makeStudio(const QString &folder, const QString &film, int height)
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    const qint64 scene = db.addScene(QStringLiteral("Film"));
    Source clip;
    clip.kind = int(SourceKind::VideoFile);
    clip.name = QStringLiteral("Film");
    clip.path = film;
    db.addSource(scene, clip);
    db.setSetting(QStringLiteral("output/height"), height);
    db.setSetting(QStringLiteral("output/fps"), kFilmFps);
}

QString recordProgram(const testsupport::TempDataDir &home)
{
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto r = testsupport::runProgram(
        QStringLiteral("Tremola"),
        {QStringLiteral("--test-record"), QStringLiteral("program"), QStringLiteral("--record-dir"), folder,
         QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--quit-after"),
         QString::number(kRecordSeconds)},
        home, 120000);
    if (r.code != 0)
        qWarning("%s", qPrintable(r.err));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

// Every picture ffmpeg makes of a film through that filter, from..to seconds.
QList<QImage> pictures(const QString &file, const QString &filter, double from, double to)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-vf"),
             filter + QStringLiteral(",trim=start=%1:end=%2,").arg(from).arg(to) + kCompared,
             QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-f"),
             QStringLiteral("rawvideo"), QStringLiteral("-")});
    if (!p.waitForFinished(120000))
        return {};
    const QByteArray bytes = p.readAllStandardOutput();
    const qsizetype size = qsizetype(kComparedWidth) * kComparedHeight * 3;
    QList<QImage> out;
    for (qsizetype at = 0; at + size <= bytes.size(); at += size)
        out.append(QImage(reinterpret_cast<const uchar *>(bytes.constData() + at), kComparedWidth, kComparedHeight,
                          kComparedWidth * 3, QImage::Format_RGB888)
                       .convertToFormat(QImage::Format_RGB32));
    return out;
}

// The best PSNR of a picture against any of those.
double bestPsnr(const QImage &picture, const QList<QImage> &candidates)
{
    double best = 0;
    for (const QImage &c : candidates)
        best = std::max(best, testsupport::psnr(picture, c));
    return best;
}

struct FieldCounts
{
    int interlaced = -1; // top and bottom field first
    int progressive = -1;
};

// ffmpeg's idet over a whole film: its multi-frame detection.
FieldCounts idetCounts(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-i"), file, QStringLiteral("-vf"), QStringLiteral("idet"),
                                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(120000))
        return {};
    const QString log = QString::fromUtf8(p.readAllStandardError());
    static const QRegularExpression multi(
        QStringLiteral("Multi frame detection: TFF:\\s*(\\d+) BFF:\\s*(\\d+) Progressive:\\s*(\\d+)"));
    const QRegularExpressionMatch m = multi.match(log);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toInt() + m.captured(2).toInt(), m.captured(3).toInt()};
}

} // namespace

class TestStudioFilms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void hdrMappedOnProgram_data();
    void hdrMappedOnProgram();
    void interlacedWovenOnProgram_data();
    void interlacedWovenOnProgram();
};

void TestStudioFilms::initTestCase()
{
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
}

void TestStudioFilms::hdrMappedOnProgram_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<QString>("colours"); // as the event log names them, empty for SDR
    QTest::newRow("PQ") << "smpte2084" << "PQ (HDR) BT.2020";
    QTest::newRow("HLG") << "arib-std-b67" << "HLG (HDR) BT.2020";
    QTest::newRow("SDR") << "bt709" << QString();
}

void TestStudioFilms::hdrMappedOnProgram()
{
    QFETCH(QString, transfer);
    QFETCH(QString, colours);
    const bool hdr = !colours.isEmpty();
    testsupport::TempDataDir home;
    // Colour bars coded in 10 bits, tagged as an HDR camera tags them; the
    // SDR film is tagged BT.709 throughout.
    const QString film = home.filePath(QStringLiteral("bars.mkv"));
    const QString primaries = hdr ? QStringLiteral("bt2020") : QStringLiteral("bt709");
    const QString matrix = hdr ? QStringLiteral("bt2020nc") : QStringLiteral("bt709");
    QVERIFY(testsupport::runFfmpeg(
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("pal100bars=s=%1x%2:r=%3:d=%4")
             .arg(kBarsWidth)
             .arg(kBarsHeight)
             .arg(kFilmFps)
             .arg(kRecordSeconds + 4),
         QStringLiteral("-vf"),
         QStringLiteral("setparams=color_primaries=%1:color_trc=%2:colorspace=%3:range=tv,format=%4")
             .arg(primaries, transfer, matrix, hdr ? QStringLiteral("yuv420p10le") : QStringLiteral("yuv420p")),
         QStringLiteral("-c:v"), QStringLiteral("ffv1"), film}));
    // ffmpeg's SDR picture of the film: mapped when it is HDR, as decoded otherwise.
    const QImage expected =
        testsupport::frameDecodedAt(film, 1, hdr ? kToSdrChain + QStringLiteral(",format=rgb24")
                                                 : QStringLiteral("format=rgb24"));
    QCOMPARE(expected.size(), QSize(kBarsWidth, kBarsHeight));

    makeStudio(home.subdir(QStringLiteral("data")), film, kBarsHeight);
    const QString recording = recordProgram(home);
    QVERIFY(!recording.isEmpty());
    for (int bar = 0; bar < kBars; ++bar) {
        const QPoint at(kBarsWidth * (2 * bar + 1) / (2 * kBars), kBarsHeight / 2);
        const QColor want = expected.pixelColor(at);
        const QList<QColor> track = testsupport::pixelTrack(recording, at);
        QVERIFY2(track.size() > 60, qPrintable(QString::number(track.size())));
        qInfo("bar %d: %d,%d,%d on Program, ffmpeg's %d,%d,%d", bar, track.last().red(), track.last().green(),
              track.last().blue(), want.red(), want.green(), want.blue());
        // Once the film plays, every picture to the end is ffmpeg's colour.
        for (qsizetype i = track.size() / 2; i < track.size(); ++i)
            QVERIFY2(testsupport::colorsNear(track[i], want, kLevels),
                     qPrintable(QStringLiteral("bar %1, picture %2: %3,%4,%5, ffmpeg's %6,%7,%8")
                                    .arg(bar)
                                    .arg(i)
                                    .arg(track[i].red())
                                    .arg(track[i].green())
                                    .arg(track[i].blue())
                                    .arg(want.red())
                                    .arg(want.green())
                                    .arg(want.blue())));
    }
    // Said once, with the file and its colours.
    const QString log = testsupport::studioEventLog(home);
    QCOMPARE(log.count(QStringLiteral("shown mapped to SDR")), hdr ? 1 : 0);
    if (hdr)
        QVERIFY2(log.contains(QStringLiteral("The video file %1 is %2;").arg(film, colours)), qPrintable(log));
}

void TestStudioFilms::interlacedWovenOnProgram_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("top field first") << "tff";
    QTest::newRow("bottom field first") << "bff";
    QTest::newRow("progressive") << "progressive";
}

void TestStudioFilms::interlacedWovenOnProgram()
{
    QFETCH(QString, order);
    const bool interlaced = order != QLatin1String("progressive");
    testsupport::TempDataDir home;
    // A 1080i camera film of a picture moving both ways, its fields 1/50 s
    // apart; the progressive film shows the same picture 25 times a second.
    const QString film = home.filePath(QStringLiteral("camera.mkv"));
    const QString source = QStringLiteral("testsrc2=s=1920x1080:r=%1:d=%2,scroll=h=0.004:v=0.002")
                               .arg(interlaced ? 2 * kFilmFps : kFilmFps)
                               .arg(kRecordSeconds + 2);
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
    if (interlaced)
        args += {QStringLiteral("-vf"),
                 QStringLiteral("tinterlace=mode=interleave_%1,setfield=%2")
                     .arg(order == QLatin1String("tff") ? QStringLiteral("top") : QStringLiteral("bottom"), order),
                 QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"), QStringLiteral("-x264-params"),
                 order + QStringLiteral("=1")};
    args += {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("16"),
             QStringLiteral("-preset"), QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"),
             QStringLiteral("yuv420p"), film};
    QVERIFY(testsupport::runFfmpeg(args));

    makeStudio(home.subdir(QStringLiteral("data")), film, 1080);
    const QString recording = recordProgram(home);
    QVERIFY(!recording.isEmpty());

    // ffmpeg finds Program's pictures whole, not two fields apart.
    const FieldCounts counts = idetCounts(recording);
    qInfo("idet: %d interlaced, %d progressive", counts.interlaced, counts.progressive);
    QVERIFY2(counts.progressive > 50 && counts.interlaced * 10 < counts.progressive,
             qPrintable(QStringLiteral("idet: %1 interlaced, %2 progressive")
                            .arg(counts.interlaced)
                            .arg(counts.progressive)));

    // Pictures of the recording's middle against the film's own pictures
    // near that time: woven by bwdif for an interlaced film, as decoded for a
    // progressive one; and closer to those than to the other kind.
    const QList<QImage> woven = pictures(film, QStringLiteral("bwdif=mode=send_frame"), 0.5, kRecordSeconds);
    const QList<QImage> decoded = pictures(film, QStringLiteral("null"), 0.5, kRecordSeconds);
    QVERIFY(woven.size() > 50 && decoded.size() > 50);
    const QList<QImage> shown = pictures(recording, QStringLiteral("null"), 2.5, 3.5);
    QVERIFY(shown.size() >= 20);
    for (qsizetype i = 0; i < shown.size(); i += 5) {
        const double asWoven = bestPsnr(shown[i], woven);
        const double asDecoded = bestPsnr(shown[i], decoded);
        const double own = interlaced ? asWoven : asDecoded;
        const double other = interlaced ? asDecoded : asWoven;
        const QString figures = QStringLiteral("picture %1: %2 dB against ffmpeg's bwdif, %3 dB against its decode")
                                    .arg(i)
                                    .arg(asWoven, 0, 'f', 1)
                                    .arg(asDecoded, 0, 'f', 1);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(own >= 30 && own > other + 3, qPrintable(figures));
    }
}

QTEST_MAIN(TestStudioFilms)
#include "tst_studiofilms.moc"

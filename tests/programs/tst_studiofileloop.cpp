// The studio program run unattended with a short moving film on its scene,
// looping: the recording of Program never stands still for long (ffmpeg's
// freezedetect) and every recorded picture is a whole picture of the film
// (close to one ffmpeg decodes from it), across three loops, for each codec
// in a transport stream and in its usual container.
#include "studio/app/database.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

constexpr int kFilmSeconds = 2;
constexpr int kLoops = 3;
// Program and its recording: small, so that many runs stay short.
constexpr int kOutputHeight = 360;
constexpr int kRecordHeight = 180;
// Pictures are compared this small: the scaling and the two encodings
// between the film and the recording blur away only detail.
const QSize kCompareSize(80, 45);
// A recorded picture this far from every picture of the film is not whole
// (grey blocks of a decoder that started without its key frame).
constexpr double kWholeDb = 24;
// The longest standstill allowed in a moving picture. A loop that waits for
// the next key frame stands a whole group of pictures (1 s here) or for good;
// a busy machine's late or repeated pictures stand far shorter.
constexpr double kFreezeSeconds = 0.6;

// Every picture of a film at that size, as ffmpeg decodes it.
QList<QImage> picturesOf(const QString &file, QSize size)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file, QStringLiteral("-map"),
             QStringLiteral("0:v:0"), QStringLiteral("-fps_mode"), QStringLiteral("passthrough"), QStringLiteral("-vf"),
             QStringLiteral("scale=%1:%2:flags=area,format=rgb24").arg(size.width()).arg(size.height()),
             QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    const QByteArray bytes = p.readAllStandardOutput();
    const qsizetype each = qsizetype(size.width()) * size.height() * 3;
    QList<QImage> out;
    for (qsizetype at = 0; at + each <= bytes.size(); at += each) {
        QImage picture(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y)
            memcpy(picture.scanLine(y), bytes.constData() + at + qsizetype(y) * size.width() * 3,
                   size_t(size.width()) * 3);
        out.append(picture);
    }
    return out;
}

// The standstills ffmpeg's freezedetect finds in a film from `from` seconds on, in seconds each.
QList<double> standstillsOf(const QString &file, double from, double *length)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("info"), QStringLiteral("-ss"), QString::number(from, 'f', 3),
             QStringLiteral("-i"), file, QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-vf"),
             QStringLiteral("freezedetect=n=-50dB:d=%1").arg(kFreezeSeconds / 2), QStringLiteral("-f"),
             QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {-1};
    const QString log = QString::fromUtf8(p.readAllStandardError());
    // The time of the last picture read: a standstill still on at the end lasts to it.
    static const QRegularExpression timeRe(QStringLiteral("time=(\\d+):(\\d+):([\\d.]+)"));
    double end = 0;
    for (auto it = timeRe.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        end = m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
    }
    *length = end;
    static const QRegularExpression eventRe(QStringLiteral("freeze_(start|duration): ([\\d.]+)"));
    QList<double> out;
    double start = -1;
    for (auto it = eventRe.globalMatch(log); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("start")) {
            start = m.captured(2).toDouble();
        } else {
            out.append(m.captured(2).toDouble());
            start = -1;
        }
    }
    if (start >= 0)
        out.append(std::max(0.0, end - start));
    return out;
}

} // namespace

class TestStudioFileLoop : public QObject
{
    Q_OBJECT
private slots:
    void loopsWithoutStandstillOrBrokenPictures_data();
    void loopsWithoutStandstillOrBrokenPictures();
};

void TestStudioFileLoop::loopsWithoutStandstillOrBrokenPictures_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("encode");
    const QStringList h264{QStringLiteral("-c:v"),     QStringLiteral("libx264"),  QStringLiteral("-preset"),
                           QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    const QStringList hevc{QStringLiteral("-c:v"),         QStringLiteral("libx265"),        QStringLiteral("-preset"),
                           QStringLiteral("veryfast"),     QStringLiteral("-pix_fmt"),       QStringLiteral("yuv420p"),
                           QStringLiteral("-x265-params"), QStringLiteral("log-level=error")};
    const QStringList aac{QStringLiteral("-c:a"), QStringLiteral("aac")};
    const QStringList second{QStringLiteral("-g"), QStringLiteral("25")};
    // x264's and x265's own group of 250 pictures: the film's only key frame is its first.
    // The other codecs and containers restart through the same key frame seek,
    // checked without the program in the file player's test.
    QTest::newRow("H.264 .ts, one key frame") << QStringLiteral("ts") << h264 + aac;
    QTest::newRow("H.264 .ts, key frame every second") << QStringLiteral("ts") << h264 + second + aac;
    QTest::newRow("HEVC .ts, one key frame") << QStringLiteral("ts") << hevc + aac;
    QTest::newRow("H.264 .mp4") << QStringLiteral("mp4") << h264 + aac;
}

void TestStudioFileLoop::loopsWithoutStandstillOrBrokenPictures()
{
    QFETCH(QString, suffix);
    QFETCH(QStringList, encode);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    testsupport::TempDataDir home;
    const QString film = home.filePath(QStringLiteral("film.") + suffix);
    QVERIFY(testsupport::runFfmpeg(
        QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("testsrc2=size=320x180:rate=25:duration=%1").arg(kFilmSeconds), QStringLiteral("-f"),
                    QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(kFilmSeconds)}
        + encode + QStringList{film}));
    const QList<QImage> source = picturesOf(film, kCompareSize);
    QCOMPARE(source.size(), kFilmSeconds * 25);
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Film"));
        Source clip;
        clip.kind = int(SourceKind::VideoFile);
        clip.name = QStringLiteral("Film");
        clip.path = film;
        db.addSource(scene, clip);
        db.setSetting(QStringLiteral("output/height"), kOutputHeight);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto run =
        testsupport::runProgram(QStringLiteral("Tremola"),
                                {QStringLiteral("--test-record"), QStringLiteral("program"),
                                 QStringLiteral("--record-dir"), folder, QStringLiteral("--record-height"),
                                 QString::number(kRecordHeight), QStringLiteral("--record-after"), QStringLiteral("0"),
                                 QStringLiteral("--quit-after"), QString::number(kFilmSeconds * (kLoops + 1) + 6)},
                                home, 120000);
    QVERIFY2(run.code == 0, qPrintable(run.err.right(2000)));
    const QStringList files = QDir(folder).entryList(QDir::Files);
    QVERIFY(!files.isEmpty());
    const QString recording = QDir(folder).filePath(files.first());

    const QList<QImage> recorded = picturesOf(recording, kCompareSize);
    QVERIFY(!recorded.isEmpty());
    const QJsonObject probe = testsupport::probe(recording);
    const QStringList rate = probe.value(QStringLiteral("streams"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QStringLiteral("avg_frame_rate"))
                                 .toString()
                                 .split(QLatin1Char('/'));
    QCOMPARE(rate.size(), 2);
    const double fps = rate[0].toDouble() / rate[1].toDouble();
    QVERIFY(fps > 0);
    // The likeness of each recorded picture to the film picture closest to it.
    QList<double> likeness;
    for (const QImage &picture : recorded) {
        double best = 0;
        for (const QImage &s : source)
            best = std::max(best, testsupport::psnr(picture, s));
        likeness.append(best);
    }
    const auto first = std::find_if(likeness.cbegin(), likeness.cend(), [](double db) { return db >= kWholeDb; });
    QVERIFY2(first != likeness.cend(), "the film never showed on Program");
    const qsizetype from = first - likeness.cbegin();
    const double firstSeconds = double(from) / fps;
    int broken = 0;
    double worst = 99;
    for (qsizetype i = from; i < likeness.size(); ++i) {
        broken += likeness[i] < kWholeDb ? 1 : 0;
        worst = std::min(worst, likeness[i]);
    }
    double length = 0;
    const QList<double> standstills = standstillsOf(recording, firstSeconds, &length);
    double longest = 0;
    double total = 0;
    for (double s : standstills) {
        longest = std::max(longest, s);
        total += s;
    }
    const QString figures = QStringLiteral("film from %1 s of %2 s recorded; %3 of %4 pictures broken (worst %5 dB); "
                                           "standstills %6 s in all, longest %7 s")
                                .arg(firstSeconds, 0, 'f', 2)
                                .arg(length + firstSeconds, 0, 'f', 2)
                                .arg(broken)
                                .arg(likeness.size() - from)
                                .arg(worst, 0, 'f', 1)
                                .arg(total, 0, 'f', 2)
                                .arg(longest, 0, 'f', 2);
    qInfo("%s", qPrintable(figures));
    // The recording saw the film loop three times.
    QVERIFY2(length >= kLoops * kFilmSeconds + 0.5, qPrintable(figures));
    QVERIFY2(broken == 0, qPrintable(figures));
    QVERIFY2(longest < kFreezeSeconds, qPrintable(figures));
}

QTEST_MAIN(TestStudioFileLoop)
#include "tst_studiofileloop.moc"

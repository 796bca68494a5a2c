/*
 * Makes small films with ffmpeg while it runs and holds the clip library and its probe against
 * what ffmpeg and ffprobe say of them. Some tests check plain rules or call probeVideo() on one
 * file; others build a ClipLibrary over in-memory settings and usually go through addFolder(),
 * rescan(), waitForProbes() and then info(). Films share one temporary folder for the whole run.
 * packetLimitEndsTheSearch() reads the film darkOpeningIsSkipped() leaves there, so their order
 * matters. Without ffmpeg or ffprobe everything is skipped.
 */
#include "studio/playout/cliplibrary.h"

#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/memorysettings.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <cmath>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::MemorySettings;

// A clip made by ffmpeg from a lavfi graph.
bool lavfiClip(const QString &path, const QString &graph, const QStringList &extra = {})
{
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QProcess p;
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", graph};
    // What the caller adds comes after the first input, so it can hold encoder options or a second
    // input such as a tone. The output path has to stay last.
    args << extra << "-pix_fmt"
         << "yuv420p" << path;
    p.start(ffmpeg, args);
    // A program that fails to finish within a minute, reports an error or leaves an empty file
    // counts as failure, so callers wrap this in QVERIFY.
    return p.waitForFinished(60000) && p.exitCode() == 0 && QFileInfo(path).size() > 0;
}

qint64 ffprobeMs(const QString &path)
{
    const QJsonObject format = testsupport::probe(path).value("format").toObject();
    // Seconds with six decimals: whole microseconds, then truncated as the library does.
    const qint64 us = std::llround(format.value("duration").toString().toDouble() * 1e6);
    return us / 1000;
}

// Makes the folders on the way and replaces an existing file. A failed QVERIFY here marks the test
// as failed but returns only from this helper, so the caller runs on.
void touch(const QString &path, const QByteArray &bytes = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestClipLibrary : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void videoFiles_data();
    void videoFiles();
    void pathsFromDraggedData();
    void pictureRules_data();
    void pictureRules();
    void foldersAndFilter();
    void scanStopsAtTheCap();
    void durationsEqualFfprobe_data();
    void durationsEqualFfprobe();
    void pictureLooksAQuarterIn();
    void transportStreamPictureIsWhole_data();
    void transportStreamPictureIsWhole();
    void pictureInTheFilmsColours_data();
    void pictureInTheFilmsColours();
    void darkOpeningIsSkipped();
    void packetLimitEndsTheSearch();
    void portraitPicture();
    void measuresOnceStoresPerBatchAndReadsBack();
    void noDataFolderKeepsPicturesOutOfTheWorkingFolder();
    void hostileFiles_data();
    void hostileFiles();
    void measuresOnlyOnIdleCores();
    void cameraAndDiscFilmsAreListed();
    void oneNameOfEveryEndingStandsApart();

private:
    // One folder for every test, removed with the object. Tests take file or folder names of their
    // own in it so as not to meet each other's films.
    QTemporaryDir m_dir;
    QString m_clips;
};

void TestClipLibrary::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clips = m_dir.filePath("clips");
    QDir().mkpath(m_clips);
    // A skip here skips the whole class, including the tests that need no film.
    if (testsupport::findProgram("ffmpeg").isEmpty() || testsupport::findProgram("ffprobe").isEmpty())
        QSKIP("ffmpeg and ffprobe are needed");
}

void TestClipLibrary::videoFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("video");
    QTest::newRow("upper case") << "/x/CLIP.MOV" << true;
    QTest::newRow("last suffix") << "/x/a.b.mkv" << true;
    // Only the last suffix counts, so a download still in progress is not taken for a film.
    QTest::newRow("partial download") << "/x/clip.mp4.part" << false;
    QTest::newRow("m2ts") << "/x/match.M2ts" << true;
    QTest::newRow("AVCHD mts") << "/x/00001.MTS" << true;
    QTest::newRow("no suffix") << "/x/mp4" << false;
    QTest::newRow("picture") << "/x/still.png" << false;
    // The suffix must match as a whole, dot included; ending in the same letters as a known one is
    // not enough.
    QTest::newRow("pattern letters only") << "/x/a.p4" << false;
}

void TestClipLibrary::videoFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, video);
    QCOMPARE(isVideoFile(path), video);
    QCOMPARE(videoPatterns().size(), 14); // the library's 13 and the AVCHD camera's .mts
    QCOMPARE(videoPatterns().first(), QStringLiteral("*.mp4"));
}

void TestClipLibrary::pathsFromDraggedData()
{
    QMimeData data;
    // The web address is dropped although its suffix fits, and the text file although it is local.
    // The two films left keep the order in which they were dragged.
    data.setUrls({QUrl::fromLocalFile("/a/one.mp4"), QUrl("https://host/two.mp4"), QUrl::fromLocalFile("/a/notes.txt"),
                  QUrl::fromLocalFile("/a/Three.WEBM")});
    QCOMPARE(videoPathsFromMime(&data), QStringList({"/a/one.mp4", "/a/Three.WEBM"}));
    QCOMPARE(videoPathsFromMime(nullptr), QStringList());
}

void TestClipLibrary::pictureRules_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pictureHeight");
    // Height for a width of 192: 1080 × 192 / 1920 = 108.
    QTest::newRow("1080p") << 1920 << 1080 << 108;
    // 1920 × 192 / 1080 = 341.3, cut to 341.
    QTest::newRow("portrait") << 1080 << 1920 << 341;
    // With no width there is no shape to keep, so the 16:9 height is used and nothing is divided
    // by zero.
    QTest::newRow("no width") << 0 << 720 << 108;
    // 192 / 1920 would give no rows at all; 2 is the smallest height.
    QTest::newRow("a strip") << 1920 << 1 << 2;
}

void TestClipLibrary::pictureRules()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pictureHeight);
    QCOMPARE(probePictureHeight(width, height), pictureHeight);
    // Films up to 4 s are looked at from the start, longer ones from a quarter in: 4004 / 4 =
    // 1001.
    QCOMPARE(probeSeekMs(2000), 0);
    QCOMPARE(probeSeekMs(4000), 0);
    QCOMPARE(probeSeekMs(4004), 1001);
    QCOMPARE(probeSeekMs(60000), 15000);
    QImage grey(192, pictureHeight, QImage::Format_ARGB32);
    grey.fill(qRgb(100, 100, 100));
    // Sampled rows over a divisor of (h / 4 + 1) rows of 49: a little below the grey itself.
    const int rows = (pictureHeight + 3) / 4;
    QCOMPARE(probeBrightness(grey), 100 * 48 * rows / ((pictureHeight / 4 + 1) * 49));
}

void TestClipLibrary::foldersAndFilter()
{
    const QString root = m_dir.filePath("lib");
    touch(root + "/clips/Evening NEWS 2.mp4");
    touch(root + "/clips/sport.mkv");
    touch(root + "/clips/inner/deep.mov");
    touch(root + "/clips/readme.txt");
    // This folder's path begins with the whole path of the other, so a plain comparison of text
    // would mix up their files.
    touch(root + "/clips2/other.mp4");
    StudioContext context;
    context.setDataFolder(m_dir.filePath("data-folders"));
    MemorySettings settings;
    ClipLibrary lib(context, settings);
    // The pictures folder is made by the constructor, before any probe has run.
    QVERIFY(QDir(lib.picturesFolder()).exists());

    QVERIFY(lib.addFolder(root + "/clips"));
    // The same folder with a slash at the end is refused as already there.
    QVERIFY(!lib.addFolder(root + "/clips/"));
    QVERIFY(lib.addFolder(root + "/clips2"));
    QVERIFY(lib.addFolder(root + "/clips/inner")); // nested: its files still listed once
    // Every change of the folder list has reached the settings without a separate save.
    QCOMPARE(settings.values.value(ClipLibrary::kFoldersKey).toStringList(), lib.folders());
    lib.rescan();
    // Sorted by file name across all folders and without regard to case; otherwise "Evening" would
    // come before "deep". The nested film appears once although two folders lead to it.
    QCOMPARE(lib.files(),
             QStringList({root + "/clips/inner/deep.mov", root + "/clips/Evening NEWS 2.mp4",
                          root + "/clips2/other.mp4", root + "/clips/sport.mkv"}));
    // The text is looked for in the file name alone and in either case, so "clips", which is only
    // in the paths, finds nothing.
    QCOMPARE(lib.filtered("news", {}), QStringList({root + "/clips/Evening NEWS 2.mp4"}));
    QCOMPARE(lib.filtered("clips", {}), QStringList());
    QCOMPARE(lib.filtered({}, root + "/clips").size(), 3); // not the files of clips2
    QCOMPARE(lib.filtered({}, root + "/clips2/"), QStringList({root + "/clips2/other.mp4"}));

    // Three folders have the indexes 0 to 2, so 3 is refused.
    QVERIFY(!lib.removeFolder(3));
    QVERIFY(lib.removeFolder(0));
    lib.rescan();
    // Taking out the outer folder keeps deep.mov, which is still reached through the nested
    // folder's own entry.
    QCOMPARE(lib.files(), QStringList({root + "/clips/inner/deep.mov", root + "/clips2/other.mp4"}));
    QVERIFY(lib.waitForProbes(20000));
}

void TestClipLibrary::scanStopsAtTheCap()
{
    const QString root = m_dir.filePath("many");
    QDir().mkpath(root + "/a");
    QDir().mkpath(root + "/b");
    // Three files too many, dealt out in turn to two folders, so neither folder holds them all and
    // the cap has to count across both. Numbers padded to five digits make name order the same as
    // number order.
    for (int i = 0; i < ClipLibrary::kMaxFiles + 3; ++i)
        touch(QStringLiteral("%1/%2/f%3.ts").arg(root, i % 2 ? "a" : "b").arg(i, 5, 10, QLatin1Char('0')));
    StudioContext context;
    context.setDataFolder(m_dir.filePath("data-many"));
    MemorySettings settings;
    ClipLibrary lib(context, settings);
    lib.addFolder(root + "/a");
    lib.addFolder(root + "/b");
    lib.rescan();
    QCOMPARE(lib.files().size(), ClipLibrary::kMaxFiles);
    // Strictly rising names show at once that the list is sorted and that no file is in it twice.
    for (int i = 1; i < lib.files().size(); ++i)
        QVERIFY(QFileInfo(lib.files()[i - 1]).fileName() < QFileInfo(lib.files()[i]).fileName());
    QVERIFY(lib.waitForProbes(120000));
    // The empty files were all measured, and stored in one write.
    QCOMPARE(settings.writes.value(ClipLibrary::kMediaKey), 1);
    QCOMPARE(lib.info(lib.files().first()).ms, 0);
}

void TestClipLibrary::durationsEqualFfprobe_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("graph");
    QTest::addColumn<QStringList>("extra");
    QTest::newRow("mp4 2 s") << "two.mp4"
                             << "testsrc2=s=320x180:r=25:d=2" << QStringList{"-c:v", "libx264"};
    QTest::newRow("mkv 6.4 s") << "six.mkv"
                               << "testsrc2=s=320x240:r=30:d=6.4" << QStringList{"-c:v", "libx264"};
    QTest::newRow("ts 3 s") << "three.ts"
                            << "testsrc2=s=160x120:r=25:d=3" << QStringList{"-c:v", "mpeg2video"};
    // The sound lasts 2.7 s and the picture 2.5 s, so the length must be that of the whole file
    // and not of the picture alone.
    QTest::newRow("mov with sound") << "tone.mov"
                                    << "testsrc2=s=320x240:r=25:d=2.5"
                                    << QStringList{"-f", "lavfi", "-i", "sine=f=440:d=2.7", "-c:v", "mpeg4"};
}

void TestClipLibrary::durationsEqualFfprobe()
{
    QFETCH(QString, name);
    QFETCH(QString, graph);
    QFETCH(QStringList, extra);
    const QString path = m_dir.filePath(name);
    QVERIFY(lavfiClip(path, graph, extra));
    const VideoProbe probe = probeVideo(path);
    QVERIFY(probe.ms > 0);
    // Equal to the millisecond, which holds only if the library cuts off the rest as ffprobeMs()
    // does and doesn't round.
    QCOMPARE(probe.ms, ffprobeMs(path));
    QCOMPARE(probe.picture.width(), 192);
}

void TestClipLibrary::pictureLooksAQuarterIn()
{
    // A luma ramp by frame number with a key frame every 5 frames: 8 s, so the
    // picture is looked for at 2 s (frame 50); from the start it would be dark.
    const QString path = m_dir.filePath("ramp.mp4");
    QVERIFY(lavfiClip(path, "nullsrc=s=320x240:r=25:d=8,geq=lum='16+2*N':cb=128:cr=128",
                      {"-c:v", "libx264", "-g", "5", "-color_range", "tv"}));
    const VideoProbe probe = probeVideo(path);
    QCOMPARE(probe.ms, ffprobeMs(path));
    QVERIFY(!probe.picture.isNull());
    // Frame N shows about 2.33 N in RGB.
    const int frame = qRound(probeBrightness(probe.picture) * 48.0 / 49.0 / (2 * 255.0 / 219.0));
    // With a key frame every 5 frames, frames 45 and 50 are the last ones up to 2 s; the range
    // takes in both with a little room for coding loss.
    QVERIFY2(frame >= 44 && frame <= 51, qPrintable(QString::number(frame)));

    const QString shortPath = m_dir.filePath("ramp-short.mp4");
    // At 2 s the film is too short for the quarter rule, so the search begins at frame 0.
    QVERIFY(lavfiClip(shortPath, "nullsrc=s=320x240:r=25:d=2,geq=lum='16+2*N':cb=128:cr=128",
                      {"-c:v", "libx264", "-g", "5"}));
    // From the start: frames under a mean of 14 are passed over, about frame 6 is taken.
    const int early = qRound(probeBrightness(probeVideo(shortPath).picture) * 48.0 / 49.0 / (2 * 255.0 / 219.0));
    QVERIFY2(early >= 5 && early <= 8, qPrintable(QString::number(early)));
}

void TestClipLibrary::transportStreamPictureIsWhole_data()
{
    QTest::addColumn<QStringList>("encode");
    const QStringList second{"-g", "25"};
    QTest::newRow("H.264, key frame every second")
        << QStringList{"-c:v", "libx264", "-preset", "veryfast"} + second;
    // 8 s are 200 frames, fewer than libx264's default distance of 250 between key frames, so the
    // first frame is the only place where decoding can start.
    QTest::newRow("H.264, one key frame") << QStringList{"-c:v", "libx264", "-preset", "veryfast"};
    QTest::newRow("HEVC, key frame every second")
        << QStringList{"-c:v", "libx265", "-preset", "veryfast", "-x265-params", "log-level=error"} + second;
}

// A quarter into a transport stream, whose demuxer lands past key frames,
// the picture is one of the film's key frames before that time as ffmpeg
// decodes it, not the next group's nor grey blocks.
void TestClipLibrary::transportStreamPictureIsWhole()
{
    QFETCH(QStringList, encode);
    const QString path = m_dir.filePath("film.ts");
    QVERIFY(lavfiClip(path, "testsrc2=s=320x180:r=25:d=8", encode));
    const VideoProbe probe = probeVideo(path);
    QVERIFY(!probe.picture.isNull());
    // Compared small, where the two scalers agree.
    const auto small = [](const QImage &image) {
        return image.scaled(64, 36, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    double best = 0;
    // The three whole seconds up to a quarter of 8 s, which are the key frames when there is one
    // every second. The best match counts, because any of them is a proper answer.
    for (const double seconds : {0.0, 1.0, 2.0}) {
        const QImage expected = testsupport::frameDecodedAt(path, seconds);
        QVERIFY(!expected.isNull());
        best = std::max(best, testsupport::psnr(small(probe.picture), small(expected)));
    }
    // The test pattern moves all the time, so a frame from another moment or one with broken
    // blocks differs clearly more than coding and scaling do.
    QVERIFY2(best >= 28, qPrintable(QStringLiteral("%1 dB").arg(best, 0, 'f', 1)));
}

void TestClipLibrary::pictureInTheFilmsColours_data()
{
    QTest::addColumn<QString>("graph");
    QTest::addColumn<QStringList>("tags");
    // The colour tags are written into the film, so the probe can read which matrix to use and
    // need not go by the picture size.
    QTest::newRow("BT.709 HD") << "smptehdbars=s=1280x720:r=25:d=2"
                               << QStringList{"-colorspace", "bt709",      "-color_primaries",
                                              "bt709",       "-color_trc", "bt709"};
    QTest::newRow("BT.601 SD") << "smptebars=s=640x480:r=25:d=2"
                               << QStringList{"-colorspace", "smpte170m",  "-color_primaries",
                                              "smpte170m",   "-color_trc", "smpte170m"};
}

void TestClipLibrary::pictureInTheFilmsColours()
{
    // The playlist's picture of a film shows its colours as a player (and the
    // studio's sources) read them: ffmpeg's own picture of the same film.
    QFETCH(QString, graph);
    QFETCH(QStringList, tags);
    // A file for each row, since the rows share one temporary folder.
    const QString path = m_dir.filePath(QStringLiteral("bars-%1.mp4").arg(QTest::currentDataTag()).replace(' ', '-'));
    // Lossless coding, so that a difference in colour comes from the conversion to RGB and not
    // from the encoder.
    QVERIFY(lavfiClip(path, graph, QStringList{"-c:v", "libx264", "-qp", "0"} + tags));
    const VideoProbe probe = probeVideo(path);
    QVERIFY(!probe.picture.isNull());
    // The bars stand still, so this need not be the very frame the probe took.
    const QImage reference = testsupport::frameAt(path, 1.0);
    QVERIFY(!reference.isNull());
    // The middle of each of the seven bars across the top.
    for (int bar = 0; bar < 7; ++bar) {
        // The HD pattern has a side panel of one eighth at each end and its seven bars share the
        // six eighths between. The middle of bar 0 is thus (1 + 3/7) / 8 = 0.179 of the width
        // there, and 0.5 / 7 = 0.071 in the SD pattern.
        const double x = graph.startsWith("smptehd") ? (1 + 6 * (bar + 0.5) / 7) / 8 : (bar + 0.5) / 7;
        // A quarter of the way down is inside the tall top bars in both patterns.
        const QRgb got = probe.picture.pixel(int(x * probe.picture.width()), probe.picture.height() / 4);
        const QRgb want = reference.pixel(int(x * reference.width()), reference.height() / 4);
        QVERIFY2(testsupport::colorsNear(QColor(got), QColor(want), 4),
                 qPrintable(
                     QStringLiteral("bar %1: %2, %3 wanted").arg(bar).arg(QColor(got).name(), QColor(want).name())));
    }
}

void TestClipLibrary::darkOpeningIsSkipped()
{
    // 100 dark frames, the 91st a little lighter than the others, then bright:
    // the 91st dark frame is taken, neither an earlier nor a later one.
    const QString path = m_dir.filePath("dark.mkv");
    // Luma 25 comes out near 10 in RGB, luma 19 near 3 and luma 200 above 210. The frames are
    // numbered from 0, so the 91st is N = 90.
    QVERIFY(lavfiClip(path, "nullsrc=s=320x240:r=50:d=3,geq=lum='if(eq(N,90),25,if(lt(N,100),19,200))':cb=128:cr=128",
                      {"-c:v", "libx264", "-qp", "0"}));
    const VideoProbe probe = probeVideo(path);
    QCOMPARE(probe.ms, 3000);
    QVERIFY(!probe.picture.isNull());
    const int b = probeBrightness(probe.picture);
    // At least 8 rules out the darker frames around it, and staying below the dark mean rules out
    // the bright ones after frame 100.
    QVERIFY2(b >= 8 && b < kProbeDarkMean, qPrintable(QString::number(b)));
}

void TestClipLibrary::packetLimitEndsTheSearch()
{
    const QString path = m_dir.filePath("dark.mkv"); // made by the test before
    // Run by itself this test stops here, because the film comes from darkOpeningIsSkipped().
    QVERIFY(QFileInfo::exists(path));
    ProbeLimits limits;
    // 60 packets end before frame 90, and the dark frames already passed are not handed out in its
    // place.
    limits.maxPackets = 60;
    const VideoProbe probe = probeVideo(path, limits);
    QCOMPARE(probe.ms, 3000); // the length is known before the search
    QVERIFY(probe.picture.isNull());
    // Back to the defaults each time, so that one limit alone is at work in each case.
    limits = {};
    limits.maxBytes = 1; // the header alone is more
    QVERIFY(probeVideo(path, limits).picture.isNull());
    // The time limit runs on the clock it is given.
    limits = {};
    // The clock stands still, so the time used is always 0. A limit of 0 ms is therefore reached
    // at once and one of 1 ms never is.
    limits.clock = std::make_shared<ManualClock>(5000);
    limits.maxMillis = 0;
    QVERIFY(probeVideo(path, limits).picture.isNull());
    limits.maxMillis = 1;
    QVERIFY(!probeVideo(path, limits).picture.isNull());
}

void TestClipLibrary::portraitPicture()
{
    const QString path = m_dir.filePath("portrait.mp4");
    // ffmpeg makes its 4:2:0 with BT.601's weights; said so, since a film of
    // this size that says nothing is read as BT.709.
    QVERIFY(
        lavfiClip(path, "color=c=0x3080c0:s=1080x1920:r=25:d=0.2", {"-c:v", "libx264", "-colorspace", "smpte170m"}));
    const VideoProbe probe = probeVideo(path);
    QCOMPARE(probe.picture.size(), QSize(192, 341));
    // The centre of a single-coloured film, well away from any edge. Red and blue lie far apart
    // (48 and 192), so swapped channels would show as well.
    const QRgb mid = probe.picture.pixel(96, 170);
    QVERIFY(qAbs(qBlue(mid) - 0xc0) < 8 && qAbs(qRed(mid) - 0x30) < 8);
}

void TestClipLibrary::noDataFolderKeepsPicturesOutOfTheWorkingFolder()
{
    const QString clip = m_dir.filePath("scratch/a.mp4");
    QDir().mkpath(m_dir.filePath("scratch"));
    QVERIFY(lavfiClip(clip, "testsrc2=s=320x240:r=25:d=1", {"-c:v", "libx264"}));
    const QString work = m_dir.filePath("work");
    // An empty folder becomes the working folder, so a picture written to a relative path would
    // land there and be found below.
    QDir().mkpath(work);
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));
    StudioContext context; // no data folder
    MemorySettings settings;
    QString folder;
    {
        // In a block of its own, so that the library is gone before its scratch folder is looked
        // for.
        ClipLibrary lib(context, settings);
        folder = lib.picturesFolder();
        // A film can be measured without lying in one of the library's folders; none has been
        // added here.
        lib.requestProbe(clip);
        QVERIFY(lib.waitForProbes(20000));
        QVERIFY(QFileInfo(lib.info(clip).pic).isAbsolute());
        QVERIFY(QFile::exists(lib.info(clip).pic));
    }
    // The working folder belongs to the whole process, so it is put back before the later tests
    // run.
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(QDir(work).isEmpty());
    // The scratch pictures go with the library.
    QVERIFY(!QDir(folder).exists());
}

void TestClipLibrary::measuresOnceStoresPerBatchAndReadsBack()
{
    const QString a = m_dir.filePath("batch/a.mp4");
    const QString b = m_dir.filePath("batch/b.mkv");
    QDir().mkpath(m_dir.filePath("batch"));
    QVERIFY(lavfiClip(a, "testsrc2=s=320x240:r=25:d=1.5", {"-c:v", "libx264"}));
    QVERIFY(lavfiClip(b, "testsrc2=s=320x240:r=25:d=5", {"-c:v", "libx264"}));
    const QString broken = m_dir.filePath("batch/broken.mov");
    // Carries a film's suffix but nothing that can be decoded, so it is listed and queued like the
    // others.
    touch(broken, QByteArray(4096, 'x'));

    StudioContext context;
    context.setDataFolder(m_dir.filePath("data-batch"));
    MemorySettings settings;
    {
        ClipLibrary lib(context, settings);
        // Both spies are in place before rescan() queues the work, so no signal is missed.
        QSignalSpy changed(&lib, &ClipLibrary::mediaChanged);
        QSignalSpy done(&lib, &ClipLibrary::probesDone);
        lib.addFolder(m_dir.filePath("batch"));
        lib.rescan();
        QCOMPARE(lib.pendingProbes(), 3);
        QCOMPARE(lib.info(a).pic, MediaInfo::kUnderWay);
        QCOMPARE(lib.itemText(b), QStringLiteral("b.mkv\nreading...  ·  batch"));
        QCOMPARE(lib.thumbnail(a).size(), QSize(96, 54));
        lib.requestProbe(a); // under way: not again
        QCOMPARE(lib.pendingProbes(), 3);
        QVERIFY(lib.waitForProbes(30000));
        // One change for each file, the broken one included, but a single end signal and a single
        // write for the whole batch.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(done.count(), 1);
        QCOMPARE(settings.writes.value(ClipLibrary::kMediaKey), 1);

        QCOMPARE(lib.info(a).ms, ffprobeMs(a));
        QCOMPARE(lib.info(b).ms, ffprobeMs(b));
        QCOMPARE(lib.lengthOf(broken), 0);
        QCOMPARE(lib.info(broken).ms, 0);
        // An empty picture path differs from kUnderWay: the file has been measured and has none.
        // That record is kept too, so the file isn't tried again.
        QCOMPARE(lib.info(broken).pic, QString());
        // Pictures are named by the path's digest.
        const QString digest = QCryptographicHash::hash(a.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
        QCOMPARE(lib.info(a).pic, QDir(lib.picturesFolder()).filePath(digest + ".jpg"));
        QImage pic(lib.info(a).pic);
        // 320 × 240 scaled to a width of 192 gives 240 × 192 / 320 = 144 rows.
        QCOMPARE(pic.size(), QSize(192, 144));
        QCOMPARE(lib.thumbnail(a).size(), QSize(192, 144));
        QCOMPARE(lib.thumbnail(broken).pixel(10, 10), qRgb(30, 30, 34));
        QCOMPARE(lib.itemText(b), QStringLiteral("b.mkv\n00:00:05  ·  batch"));

        lib.requestProbe(a); // measured: not again
        QCOMPARE(lib.pendingProbes(), 0);
    }
    // The store is keyed by full path and holds the broken file as well. Lengths are written as
    // text, not as JSON numbers.
    const QJsonObject stored =
        QJsonDocument::fromJson(settings.values.value(ClipLibrary::kMediaKey).toByteArray()).object();
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.value(b).toObject().value("ms").toString(), QString::number(ffprobeMs(b)));

    // A later run finds the lengths and measures nothing, even with a picture gone.
    QFile::remove(ClipLibrary(context, settings).info(a).pic);
    // Turns one stored length into a plain number, since both forms have to be read back.
    settings.values.insert(ClipLibrary::kMediaKey,
                           settings.values.value(ClipLibrary::kMediaKey)
                               .toByteArray()
                               .replace(QByteArray("\"ms\":\"5000\""), QByteArray("\"ms\":5000")));
    ClipLibrary again(context, settings);
    QCOMPARE(again.info(b).ms, 5000);
    QCOMPARE(again.lengthOf(a), ffprobeMs(a));
    again.rescan();
    // Neither the missing picture nor the broken film starts a new measurement; the stored record
    // alone decides.
    QCOMPARE(again.pendingProbes(), 0);
}

void TestClipLibrary::hostileFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // An empty name means that no file is written at all, and its folder doesn't exist either.
    QTest::newRow("missing") << "" << QByteArray();
    QTest::newRow("empty") << "empty.mp4" << QByteArray("");
    QTest::newRow("text") << "words.mkv" << QByteArray("not a video at all\n").repeated(200);
    QTest::newRow("noise") << "noise.ts" << QByteArray(200000, '\x47');
    // A playlist under a film's suffix: text that points to another source must not end up as a
    // picture.
    QTest::newRow("playlist") << "list.m2ts" << QByteArray("#EXTM3U\n#EXTINF:10,\nhttp://127.0.0.1:9/x.ts\n");
    // These bytes only mark the row; the test replaces them with the first third of a real film.
    QTest::newRow("truncated") << "cut.mp4" << QByteArray("cut");
}

void TestClipLibrary::hostileFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QString path =
        m_dir.filePath(name.isEmpty() ? QStringLiteral("nowhere/none.mp4") : QStringLiteral("hostile/") + name);
    if (name == "cut.mp4") {
        const QString whole = m_dir.filePath("whole.mp4");
        QVERIFY(lavfiClip(whole, "testsrc2=s=640x360:r=25:d=4", {"-c:v", "libx264"}));
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // ffmpeg writes an MP4's index at the end by default, so the first third keeps picture
        // data but loses the table needed to find it.
        bytes = in.readAll().left(in.size() / 3);
    }
    if (!name.isEmpty())
        touch(path, bytes);
    QElapsedTimer t;
    t.start();
    const VideoProbe probe = probeVideo(path);
    // Real time, not a manual clock: whatever the bytes are, the probe has to come back soon.
    QVERIFY(t.elapsed() < 10000);
    QVERIFY(probe.ms >= 0);
    // The cut film may give a picture or none, but one it does give must have the usual width.
    if (name != "cut.mp4")
        QVERIFY(probe.picture.isNull());
    else
        QVERIFY(probe.picture.isNull() || probe.picture.width() == 192);
}

namespace {

// Threads of this process in Linux's idle scheduling class.
int idleThreads()
{
    int idle = 0;
    // Linux lists each thread of the process here by its id. A thread that ends in the meantime
    // yields -1 from the call below and isn't counted.
    for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (sched_getscheduler(tid.toInt()) == SCHED_IDLE)
            ++idle;
    return idle;
}

} // namespace

// A measurement held open on a pipe shows the thread it runs on; it must be
// one that yields to every other thread (a "lowest" priority is no change in
// the normal scheduling class).
void TestClipLibrary::measuresOnlyOnIdleCores()
{
    const QString pipe = m_dir.filePath("waiting.mp4");
    // Opening a named pipe for reading blocks until someone opens it for writing, which holds the
    // measuring thread still for as long as the test needs.
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    StudioContext context;
    context.setDataFolder(m_dir.filePath("data-idle"));
    MemorySettings settings;
    ClipLibrary lib(context, settings);
    // A failing check still lets the waiting reader go before the library waits for it.
    struct Release
    {
        QByteArray path;
        ~Release()
        {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    } release{QFile::encodeName(pipe)};
    // Taken with the library already built, so that the one thread found later must come from the
    // request.
    QCOMPARE(idleThreads(), 0);
    lib.requestProbe(pipe); // the reader waits in open() for a writer
    // The thread starts and lowers itself on its own time, so the count is polled.
    QTRY_COMPARE(idleThreads(), 1);
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
    QVERIFY(writer >= 0);
    ::close(writer); // end of file: the measurement gives up
    QVERIFY(lib.waitForProbes(10000));
    QCOMPARE(lib.info(pipe).ms, 0);
}

// The films cameras and discs write are listed and measured like any other;
// their pictures, written as JPEG, look as the PNG of the same picture when
// another program reads them.
void TestClipLibrary::cameraAndDiscFilmsAreListed()
{
    const QString root = m_dir.filePath("camera");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(testsupport::makeMediaForm(root + "/programme.mpg", "mpg"));
    QVERIFY(testsupport::makeMediaForm(root + "/00001.MTS", "mts"));
    // A smooth and nearly still gradient, coded without loss, makes any shift or banding added by
    // the JPEG easy to measure. The last option writes the longer packets that discs use in place
    // of plain transport stream ones.
    QVERIFY(lavfiClip(root + "/smooth.m2ts", "gradients=s=320x180:r=25:d=2:speed=0.00001",
                      {"-c:v", "libx264", "-qp", "0", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}));
    touch(root + "/notes.txt");
    StudioContext context;
    context.setDataFolder(m_dir.filePath("data-camera"));
    MemorySettings settings;
    ClipLibrary lib(context, settings);
    QVERIFY(lib.addFolder(root));
    lib.rescan();
    // The upper-case ending is accepted and kept as written; the text file is left out.
    QCOMPARE(lib.files(), QStringList({root + "/00001.MTS", root + "/programme.mpg", root + "/smooth.m2ts"}));
    QVERIFY(lib.waitForProbes(60000));
    for (const QString &file : lib.files())
        QVERIFY2(lib.info(file).ms >= 900, qPrintable(file));
    const QString jpeg = lib.info(root + "/smooth.m2ts").pic;
    QVERIFY(jpeg.endsWith(".jpg"));
    const QString png = m_dir.filePath("smooth-twin.png");
    // Probed again to get the same picture before JPEG coding, and saved without loss as the
    // yardstick.
    QVERIFY(probeVideo(root + "/smooth.m2ts").picture.save(png, "PNG"));
    // Both files go through the same outside decoder, so a JPEG whose colours are read differently
    // there would show, which loading it back with Qt might not.
    const QImage read = testsupport::frameDecodedAt(jpeg, 0), twin = testsupport::frameDecodedAt(png, 0);
    QVERIFY(!read.isNull() && read.size() == twin.size());
    const double db = testsupport::psnr(read, twin);
    QVERIFY2(db >= 40, qPrintable(QString::number(db, 'f', 1) + " dB"));
}

// Films of one name in every camera and disc form: each listed by its whole
// file name, ending and all, and each with a picture of its own.
void TestClipLibrary::oneNameOfEveryEndingStandsApart()
{
    const QString root = m_dir.filePath("endings");
    QVERIFY(QDir().mkpath(root));
    const QStringList forms{"mts", "m2ts", "mpg", "ts"};
    for (const QString &form : forms)
        QVERIFY(testsupport::makeMediaForm(root + "/clip." + form, form == "ts" ? QStringLiteral("mts") : form));
    StudioContext context;
    context.setDataFolder(m_dir.filePath("data-endings"));
    MemorySettings settings;
    ClipLibrary lib(context, settings);
    QVERIFY(lib.addFolder(root));
    lib.rescan();
    QCOMPARE(lib.files().size(), forms.size());
    QVERIFY(lib.waitForProbes(60000));
    QStringList names;
    QStringList without;
    for (const QString &file : lib.files()) {
        names << lib.itemText(file).section(u'\n', 0, 0);
        // Picture names come from the whole path, ending included, so four films called "clip"
        // don't write over each other. Failures are gathered so that the message names every film
        // without a picture.
        if (QImage(lib.info(file).pic).isNull())
            without << QFileInfo(file).fileName();
    }
    // With the same base name the endings alone set the order.
    QCOMPARE(names, (QStringList{"clip.m2ts", "clip.mpg", "clip.mts", "clip.ts"}));
    QVERIFY2(without.isEmpty(), qPrintable(without.join(", ")));
}

// Runs without a display: the library has to manage with QImage, since pixmaps would need a GUI
// application.
QTEST_GUILESS_MAIN(TestClipLibrary)
#include "tst_cliplibrary.moc"

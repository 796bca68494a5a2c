/*
 * Exercises MediaReader and the functions around it on real files: pictures by time, seeking,
 * fitting, transparency, hardware and thread choice, refused paths, probing and key pictures.
 * initTestCase writes two films into a shared temporary folder before the other tests run; further
 * files are made where they are needed. A test typically opens a reader, asks picture() for a time
 * in microseconds and a box, and compares the result with a number painted into the frame, with
 * another reader or with ffmpeg's own decoding. Tests that depend on decoding settings put them
 * into an EditorContext before they create the reader.
 */
#include "editor/model/editorcontext.h"
#include "editor/render/audiodecoder.h"
#include "editor/render/mediareader.h"
#include "platform/threadpriority.h"
#include "tests/support/mediafixtures.h"

#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <memory>
#include <thread>

using namespace editor;

// All tests write into one folder, so a new test needs file names of its own, and a test with data
// rows needs one per row where the contents differ. Only the two films made at the start are meant
// to be shared, and no test may change them.
class TestMediaReader : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a slot of this name once before the others. A slot ending in _data fills the
    // table for the slot of the same name without the ending, which then runs once per row.
    void initTestCase();
    void stillKeepsAlphaOnlyWhenAsked();
    void readersOfOneStillShareItsPictures();
    void stillOpenedByManyAtOnceIsReadOnce();
    void framesByTime_data();
    void framesByTime();
    void backwardsAndLongJumps();
    void seeksBackAfterTheEnd();
    void fittedSizes_data();
    void fittedSizes();
    void protocolPathsRefused_data();
    void protocolPathsRefused();
    void probesVideoAndStills();
    void cameraFromMetadata_data();
    void cameraFromMetadata();
    void unreadableFilesNeverCrash();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void deviceTypes_data();
    void deviceTypes();
    void sameFramesWithAndWithoutHardware();
    void sameFramesOnOneThread();
    void seeksShowWhatPlayingShows_data();
    void seeksShowWhatPlayingShows();
    void decoderThreadsKeepTheNormalShare();
    void decoderThreadsAreKnown();
    void smallVideoNeverUsesHardware();
    void frameLengthFromTheRate_data();
    void frameLengthFromTheRate();
    void anamorphicFramesWiden();
    void coverArtIsNotVideo();
    void orientedJpegComesOutUpright();
    void everyColumnAtItsOwnSize_data();
    void everyColumnAtItsOwnSize();
    void transportStreamsMatchFfmpeg_data();
    void transportStreamsMatchFfmpeg();
    void oneKeyFrameIsNotReadToTheEndPerSeek();
    void keyPicturesAndInterruptedReads_data();
    void keyPicturesAndInterruptedReads();
    void turnedFilmsShowUpright_data();
    void turnedFilmsShowUpright();
    void stillsOfEverySuffix_data();
    void stillsOfEverySuffix();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // QTemporaryDir removes the folder with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_ramp;     // 320 x 240, 25 fps, 150 frames
    QString m_hd;       // 1280 x 720, 25 fps, 10 frames
};

void TestMediaReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::VideoSpec shape;
    // 150 frames at 25 fps are 6 s, the length the probing test expects. Seeking tests rely on the
    // frame count too: 149 is the last frame.
    shape.frames = 150;
    m_ramp = path(QStringLiteral("ramp.mkv"));
    QString error;
    QVERIFY2(testsupport::makeVideo(m_ramp, shape, &error), qPrintable(error));
    testsupport::VideoSpec hd;
    hd.width = 1280;
    // The larger film is the one for the hardware and thread comparisons; the 320 x 240 ramp is
    // expected to stay on the processor.
    hd.height = 720;
    hd.frames = 10;
    m_hd = path(QStringLiteral("hd.mkv"));
    QVERIFY2(testsupport::makeVideo(m_hd, hd, &error), qPrintable(error));
}

void TestMediaReader::stillKeepsAlphaOnlyWhenAsked()
{
    QImage picture(64, 48, QImage::Format_ARGB32);
    // Half-transparent red: alpha 128 has to survive the file and the reader unchanged in the
    // first case and disappear in the second.
    picture.fill(QColor(255, 0, 0, 128));
    const QString file = path(QStringLiteral("half.png"));
    QVERIFY(testsupport::makePicture(file, picture));

    MediaReader withAlpha;
    QVERIFY(withAlpha.open(file, true));
    const QImage a = withAlpha.picture(0, QSize(64, 48));
    // Premultiplying changes the colour channels but not alpha, so the 128 can be compared
    // exactly.
    QCOMPARE(a.format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(qAlpha(a.pixel(10, 10)), 128);

    MediaReader opaque;
    QVERIFY(opaque.open(file, false));
    const QImage b = opaque.picture(0, QSize(64, 48));
    // RGB32 has no alpha channel, so whoever draws this picture cannot blend it by mistake.
    QCOMPARE(b.format(), QImage::Format_RGB32);
    QCOMPARE(b.size(), QSize(64, 48));
}

void TestMediaReader::readersOfOneStillShareItsPictures()
{
    QImage small(32, 24, QImage::Format_RGB32);
    small.fill(QColor(200, 40, 10));
    // One odd corner pixel makes the scaled picture uneven near that corner, so the exact
    // comparison below also covers the scaling method and not just a flat colour.
    small.setPixelColor(0, 0, QColor(10, 220, 30));
    const QString file = path(QStringLiteral("shared.png"));
    QVERIFY(testsupport::makePicture(file, small));
    const QImage expected = small.scaled(QSize(320, 240), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // Two readers of the file (two clips, two export workers) hold one
    // fitted copy, the same pixels as a copy of their own would have.
    auto first = std::make_unique<MediaReader>();
    MediaReader second;
    QVERIFY(first->open(file, false));
    QVERIFY(second.open(file, false));
    // The still is 4:3, so in a box of 640 x 240 the height decides: 240 x 4 / 3 = 320.
    const QImage a = first->picture(0, QSize(640, 240));
    const QImage b = second.picture(0, QSize(640, 240));
    QCOMPARE(a.size(), QSize(320, 240));
    // Equal addresses mean one shared buffer, not merely equal pixels. constBits() is needed for
    // this: bits() would detach the image and give it a buffer of its own.
    QCOMPARE(a.constBits(), b.constBits());
    QCOMPARE(a.convertToFormat(QImage::Format_RGB32), expected);

    // The file written anew is read anew, by a reader opened after.
    first.reset();
    // Only the second reader still holds the old pictures now. The third must not be handed those,
    // although the file has the same path.
    QImage blue(32, 24, QImage::Format_RGB32);
    blue.fill(QColor(10, 20, 230));
    // The pause gives the new file a later time stamp. Its 40 x 30 pixels differ from the old 32 x
    // 24 as well, yet both fit the box as 320 x 240, so only the colour tells the two apart in the
    // result.
    QTest::qWait(20);
    QVERIFY(QFile::remove(file));
    QVERIFY(testsupport::makePicture(file, blue.scaled(40, 30)));
    MediaReader third;
    QVERIFY(third.open(file, false));
    const QImage c = third.picture(0, QSize(640, 240));
    QCOMPARE(c.size(), QSize(320, 240));
    QCOMPARE(QColor(c.pixel(160, 120)), QColor(10, 20, 230));
    // The reader that was open before keeps showing what it read.
    QCOMPARE(second.picture(0, QSize(640, 240)).constBits(), b.constBits());
}

// An export's workers all open the film's stills at its first frame: the
// first decodes each, the others wait for its picture (taking no processor
// time of their own).
void TestMediaReader::stillOpenedByManyAtOnceIsReadOnce()
{
    // Noise, so that decoding it takes a while and the readers open together.
    QImage noise(2400, 1600, QImage::Format_RGB32);
    // A fixed seed gives the same noise on each run. The unsigned arithmetic wraps around by
    // definition, so the long chain of products is well defined.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The shift drops the lowest 8 bits of the generator, which vary least, and leaves 24
            // for the colour; the top byte is set so that the pixel is opaque.
            row[x] = 0xFF000000u | (seed >> 8);
        }
    }
    const QString file = path(QStringLiteral("many-at-once.png"));
    QVERIFY(testsupport::makePicture(file, noise));

    constexpr int kReaders = 4;
    std::vector<std::unique_ptr<MediaReader>> readers;
    for (int i = 0; i < kReaders; ++i)
        readers.push_back(std::make_unique<MediaReader>());
    // Plain chars, because each thread writes its own element at the same time as the others. A
    // vector<bool> packs its values into shared words, and writing neighbouring ones from several
    // threads would be a data race.
    std::vector<char> opened(kReaders, 0);
    std::vector<double> cpuSeconds(kReaders, 0);
    std::atomic<int> waiting{kReaders};
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i)
        threads.emplace_back([&, i] {
            // A starting gate: each thread takes one off the count and spins until it reaches 0,
            // so the four open() calls begin together. Without it the first might finish before
            // the last thread even exists.
            for (--waiting; waiting.load() > 0;)
                std::this_thread::yield();
            timespec from{}, to{};
            // This clock counts only the processor time of the calling thread. A reader that
            // sleeps until another has decoded the picture adds almost nothing, which is what
            // tells it from one that decodes.
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &from);
            opened[size_t(i)] = readers[size_t(i)]->open(file, false);
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &to);
            // The nanosecond difference may be negative and still adds up: from 1.9 s to 2.1 s it
            // is 1 - 0.8 = 0.2.
            cpuSeconds[size_t(i)] = double(to.tv_sec - from.tv_sec) + (to.tv_nsec - from.tv_nsec) * 1e-9;
        });
    // The results may be read only after the join. The checks stand below and not in the threads,
    // because QVERIFY merely returns from the function it is in.
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < kReaders; ++i)
        QVERIFY(opened[size_t(i)]);
    const double most = *std::max_element(cpuSeconds.begin(), cpuSeconds.end());
    // Decoders are told by comparison with the slowest, not by a fixed time that would depend on
    // the machine. With 0.20, 0.01, 0.01 and 0.01 s the limit is 0.10 and one counts; had all four
    // decoded, four would.
    const auto decoded = std::count_if(cpuSeconds.begin(), cpuSeconds.end(), [most](double s) { return s > most / 2; });
    QVERIFY2(decoded == 1, qPrintable(QStringLiteral("%1 of %2 readers decoded the still").arg(decoded).arg(kReaders)));
    const QImage first = readers[0]->picture(0, noise.size());
    // Asked for at its own size, the still is not scaled, so even noise must come back exactly.
    QCOMPARE(first.convertToFormat(QImage::Format_RGB32), noise);
    for (int i = 1; i < kReaders; ++i)
        QCOMPARE(readers[size_t(i)]->picture(0, noise.size()).constBits(), first.constBits());
}

void TestMediaReader::framesByTime_data()
{
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<int>("frame");
    QTest::newRow("0") << qint64(0) << 0;
    QTest::newRow("40000") << qint64(40000) << 1;
    QTest::newRow("80000") << qint64(80000) << 2;
    // Frame 1 shows from 40 ms on; the file's millisecond times may have
    // been rounded by up to half a millisecond.
    QTest::newRow("38000 before frame 1") << qint64(38000) << 0;
    QTest::newRow("39498 before frame 1") << qint64(39498) << 0;
    QTest::newRow("39500 within the rounding of frame 1") << qint64(39500) << 1;
    QTest::newRow("negative counts as 0") << qint64(-5000) << 0;
}

void TestMediaReader::framesByTime()
{
    QFETCH(qint64, timeUs);
    QFETCH(int, frame);
    MediaReader reader;
    QVERIFY(reader.open(m_ramp, false));
    // 1000000 / 25 = 40000 microseconds for each frame.
    QCOMPARE(reader.frameUs(), qint64(40000));
    const QImage p = reader.picture(timeUs, QSize(320, 240));
    QCOMPARE(p.size(), QSize(320, 240));
    QCOMPARE(p.format(), QImage::Format_RGB32);
    QCOMPARE(testsupport::frameNumberOf(p), frame);
}

void TestMediaReader::backwardsAndLongJumps()
{
    MediaReader reader;
    QVERIFY(reader.open(m_ramp, false));
    // Covers reading on (0 to 3), a jump ahead (3 to 53), steps back (53 to 10, 111 to 5) and a
    // long jump (10 to 110). The painted number repeats every 32 frames, so 53 reads as 21 and 110
    // as 14.
    for (int f : {0, 1, 2, 3, 53, 10, 110, 111, 5}) {
        const QImage p = reader.picture(qint64(f) * 40000, QSize(320, 240));
        QCOMPARE(testsupport::frameNumberOf(p), f % 32);
    }
    // The same frame again hands out the same picture without converting it.
    const QImage once = reader.picture(5 * 40000, QSize(320, 240));
    const QImage twice = reader.picture(5 * 40000, QSize(320, 240));
    QCOMPARE(once.constBits(), twice.constBits());
}

void TestMediaReader::seeksBackAfterTheEnd()
{
    MediaReader reader;
    QVERIFY(reader.open(m_ramp, false));
    // Beyond the end the last frame stays.
    QCOMPARE(testsupport::frameNumberOf(reader.picture(60000000, QSize(320, 240))), 149 % 32);
    // The decoder has reached the end of the file at this point, so going back has to restart it;
    // the next line then checks that reading on works after that restart.
    QCOMPARE(testsupport::frameNumberOf(reader.picture(2 * 40000, QSize(320, 240))), 2);
    QCOMPARE(testsupport::frameNumberOf(reader.picture(3 * 40000, QSize(320, 240))), 3);
    // The latest time there is still lies beyond the end.
    QCOMPARE(testsupport::frameNumberOf(reader.picture(std::numeric_limits<int64_t>::max(), QSize(320, 240))), 149 % 32);
    QCOMPARE(testsupport::frameNumberOf(reader.picture(40000, QSize(320, 240))), 1);
}

void TestMediaReader::fittedSizes_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("same") << QSize(320, 240) << QSize(320, 240) << QSize(320, 240);
    QTest::newRow("4:3 in 16:9") << QSize(320, 240) << QSize(160, 90) << QSize(120, 90);
    // The width of 101 gives a height of 75.75; both sides then go down to the next even number,
    // 100 and 74.
    QTest::newRow("odd sides round down to even") << QSize(320, 240) << QSize(101, 101) << QSize(100, 74);
    // Two pixels are the least a side can have, even where that is more than the box allows.
    QTest::newRow("1x1 gives 2x2") << QSize(320, 240) << QSize(1, 1) << QSize(2, 2);
    QTest::newRow("empty box") << QSize(320, 240) << QSize(0, 0) << QSize();
    QTest::newRow("empty source") << QSize(0, 0) << QSize(320, 240) << QSize();
}

void TestMediaReader::fittedSizes()
{
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    QCOMPARE(fitPictureSize(source, box), fitted);
    // The reader is asked only in rows whose source has the size of the ramp film, the one file
    // opened here; the other row tests the calculation alone.
    if (source == QSize(320, 240)) {
        MediaReader reader;
        QVERIFY(reader.open(m_ramp, false));
        const QImage p = reader.picture(0, box);
        if (!fitted.isEmpty())
            QCOMPARE(p.size(), fitted);
        // A box without area gives a null picture, not an error or a picture of some smallest
        // size.
        QCOMPARE(p.isNull(), fitted.isEmpty());
    }
}

void TestMediaReader::protocolPathsRefused_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("prefixed");
    QTest::newRow("http") << QStringLiteral("http://127.0.0.1:9/x.mp4") << true;
    QTest::newRow("concat") << QStringLiteral("concat:a.mp4|b.mp4") << true;
    QTest::newRow("pipe") << QStringLiteral("pipe:0") << true;
    QTest::newRow("file scheme") << QStringLiteral("file:/etc/passwd") << true;
    QTest::newRow("png over http") << QStringLiteral("http://127.0.0.1:9/x.png") << true;
    // A colon counts only where a scheme would stand. Here a slash comes before it, so this is an
    // ordinary file name.
    QTest::newRow("absolute") << QStringLiteral("/tmp/a:b.mp4") << false;
    QTest::newRow("relative") << QStringLiteral("media/clip.mp4") << false;
}

void TestMediaReader::protocolPathsRefused()
{
    // This variable hides the class's path() function for the rest of the test, and the rows give
    // their paths as they are, not inside the temporary folder.
    QFETCH(QString, path);
    QFETCH(bool, prefixed);
    QCOMPARE(hasProtocolPrefix(path), prefixed);
    // The plain paths are tested for their prefix only, since no such files are made. For the
    // others each way in has to refuse by itself: the reader, the probe and the opening of an
    // input.
    if (prefixed) {
        MediaReader reader;
        QVERIFY(!reader.open(path, false));
        QVERIFY(reader.picture(0, QSize(64, 64)).isNull());
        QVERIFY(!openMediaFile(path).ok);
        QVERIFY(!openLocalInput(path));
    }
}

void TestMediaReader::probesVideoAndStills()
{
    const MediaInfo v = openMediaFile(m_ramp);
    QVERIFY(v.ok);
    QVERIFY(v.hasVideo);
    QVERIFY(!v.hasAudio);
    QVERIFY(!v.still);
    QCOMPARE(v.size, QSize(320, 240));
    QCOMPARE(v.fps, 25.0);
    // Within two frames of 6 s, since containers round the length and may or may not count the
    // last frame's own duration.
    QVERIFY(qAbs(v.durationUs - 6000000) <= 80000);

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString still = path(QStringLiteral("green.jpg"));
    QVERIFY(testsupport::makePicture(still, picture));
    const MediaInfo s = openMediaFile(still);
    QVERIFY(s.ok && s.still && s.hasVideo);
    QCOMPARE(s.size, QSize(40, 30));
    // A still has no length of its own, so 0 is a valid answer here and no sign of failure; ok
    // tells the two apart.
    QCOMPARE(s.durationUs, 0);

    QVERIFY(testsupport::makeToneWav(path(QStringLiteral("tone.wav")), 440, 1.0, 0.5));
    const MediaInfo a = openMediaFile(path(QStringLiteral("tone.wav")));
    QVERIFY(a.ok && a.hasAudio && !a.hasVideo);
    // Without a picture the size stays an invalid QSize, which is not the same as 0 x 0.
    QVERIFY(!a.size.isValid());

    const MediaInfo missing = openMediaFile(path(QStringLiteral("missing.mp4")));
    QVERIFY(!missing.ok);
    QCOMPARE(missing.error, QStringLiteral("The file could not be opened."));
    // The file is just as absent as the .mp4 above, but its suffix leads to the still pictures'
    // own message.
    const MediaInfo badStill = openMediaFile(path(QStringLiteral("missing.png")));
    QCOMPARE(badStill.error, QStringLiteral("The picture could not be read."));
}

void TestMediaReader::cameraFromMetadata_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("camera");
    // The make is put before the model only if the model does not already start with it. The
    // comparison ignores case, and the model keeps its own spelling.
    QTest::newRow("model begins with make") << "Canon" << "canon EOS R5" << "canon EOS R5";
    QTest::newRow("make prefixed") << "Sony" << "ILCE-7" << "Sony ILCE-7";
    QTest::newRow("make alone") << "Nikon" << "" << "Nikon";
    QTest::newRow("neither") << "" << "" << "";
}

void TestMediaReader::cameraFromMetadata()
{
    QFETCH(QString, make);
    QFETCH(QString, model);
    QFETCH(QString, camera);
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    // The row's name makes the file name unique, with its spaces turned into underscores.
    const QString out = path(QStringLiteral("meta-%1.mov").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    // The film is copied without encoding it again. The use_metadata_tags flag makes the muxer
    // write the tags under the names given here, reel_name among them.
    QStringList args {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), m_ramp,
                      QStringLiteral("-c"), QStringLiteral("copy"), QStringLiteral("-movflags"), QStringLiteral("use_metadata_tags")};
    // An empty value writes no tag at all, so the last row tests a file that lacks both.
    if (!make.isEmpty())
        args << QStringLiteral("-metadata") << QStringLiteral("make=") + make;
    if (!model.isEmpty())
        args << QStringLiteral("-metadata") << QStringLiteral("model=") + model;
    args << QStringLiteral("-metadata") << QStringLiteral("reel_name=A001") << out;
    // execute() returns the program's exit code, or a negative number if it could not start or
    // crashed, so 0 covers all these failures.
    QCOMPARE(QProcess::execute(ffmpeg, args), 0);
    const MediaInfo info = openMediaFile(out);
    QVERIFY(info.ok);
    QCOMPARE(info.camera, camera);
    QCOMPARE(info.reel, QStringLiteral("A001"));
}

void TestMediaReader::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pipe");
    QTest::newRow("pipe as video") << QStringLiteral("pipe.mp4") << true;
    QTest::newRow("pipe as still") << QStringLiteral("pipe.png") << true;
    QTest::newRow("folder as video") << QStringLiteral("folder.mp4") << false;
}

void TestMediaReader::onlyRegularFilesAreRead()
{
    // A pipe nobody writes to would block any reader that opened it.
    QFETCH(QString, name);
    QFETCH(bool, pipe);
    const QString p = path(name);
    // mkfifo makes the pipe and returns at once; only opening it for reading waits for a writer.
    // The test would therefore hang, not fail, if one of the calls below opened it.
    if (pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(p).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkpath(p));
    // The names end like media files, so the suffix alone would let them through; what counts is
    // the type of the file itself.
    QVERIFY(!isLocalMediaFile(p));
    QVERIFY(!openLocalInput(p));
    QVERIFY(!openMediaFile(p).ok);
    MediaReader reader;
    QVERIFY(!reader.open(p, isStillImageFile(p)));
    AudioDecoder sound;
    QVERIFY(!openAudioDecoder(sound, p));
    // The counterpart: an ordinary file is accepted, so the refusals above do not come from a
    // check that refuses everything.
    QVERIFY(isLocalMediaFile(m_ramp));
}

void TestMediaReader::unreadableFilesNeverCrash()
{
    const QString garbage = path(QStringLiteral("garbage.mp4"));
    QFile g(garbage);
    QVERIFY(g.open(QIODevice::WriteOnly));
    QByteArray bytes(100000, '\0');
    // The pattern is fixed, so a failure can be repeated. The largest product, 99999 x 7919, is
    // about 792 million and fits an int.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) ^ (i >> 3));
    g.write(bytes);
    g.close();
    MediaReader reader;
    QVERIFY(!reader.open(garbage, false));
    // A reader whose open() failed can still be asked and answers with a null picture.
    QVERIFY(reader.picture(0, QSize(64, 64)).isNull());

    // A video cut off in the middle gives what it has and never crashes.
    QFile whole(m_ramp);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // A transport stream keeps no index at its end, so the first half remains readable by itself.
    const QString cut = path(QStringLiteral("cut.ts"));
    testsupport::VideoSpec shape;
    shape.frames = 50;
    QVERIFY(testsupport::makeVideo(cut, shape));
    QFile c(cut);
    QVERIFY(c.open(QIODevice::ReadWrite));
    // 50 frames last 2 s, so about 1 s is left. Of the times asked below, 1.9 s lies beyond the
    // cut, and 0.04 s then goes back again.
    c.resize(c.size() / 2);
    c.close();
    MediaReader partial;
    // Opening may fail or succeed, and the pictures are not checked: the point is that each call
    // returns.
    if (partial.open(cut, false)) {
        for (qint64 t : {qint64(0), qint64(1000000), qint64(1900000), qint64(40000)})
            partial.picture(t, QSize(320, 240));
    }

    const QString badPng = path(QStringLiteral("bad.png"));
    QFile b(badPng);
    QVERIFY(b.open(QIODevice::WriteOnly));
    // The signature is that of a real PNG, so the file passes for one at first sight and fails
    // only when the contents are read.
    b.write("\x89PNG\r\n\x1a\n garbage");
    b.close();
    MediaReader still;
    QVERIFY(!still.open(badPng, true));
    QVERIFY(decodeVideoFrame(badPng, 0, QSize(64, 64)).isNull());
}

void TestMediaReader::deviceTypes_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QStringList>("types");
    // QCOMPARE compares the order as well, so vaapi has to come before vdpau.
    QTest::newRow("auto") << "auto" << QStringList {"vaapi", "vdpau"};
    QTest::newRow("off") << "off" << QStringList {};
    QTest::newRow("cuda") << "cuda" << QStringList {"cuda"};
    // A name that is not known is passed on as it is, not replaced or dropped. It then fails as a
    // device, which the hardware test uses to reach the fallback.
    QTest::newRow("unknown name") << "nonsense" << QStringList {"nonsense"};
}

void TestMediaReader::deviceTypes()
{
    QFETCH(QString, setting);
    QFETCH(QStringList, types);
    QCOMPARE(hardwareDeviceTypes(setting), types);
}

// A context whose readers follow performance, set to decode on the processor.
static std::shared_ptr<EditorContext> processorContext(const std::shared_ptr<FixedPerformance> &performance)
{
    const auto context = std::make_shared<EditorContext>();
    context->setPerformance(performance);
    // The settings are copied, changed and set again, so everything except the decoding choice
    // keeps its value. The caller holds the same object and can change it further after the
    // context is made.
    PerformanceSettings s = performance->settings();
    s.decode = QStringLiteral("off");
    performance->setSettings(s);
    return context;
}

void TestMediaReader::sameFramesWithAndWithoutHardware()
{
    // Without a usable device the hardware request falls back to the processor
    // silently; with one, the pixels must agree within rounding.
    const auto performance = std::make_shared<FixedPerformance>();
    const auto context = processorContext(performance);
    PerformanceSettings s = performance->settings();
    MediaReader cpu(context);
    // Opened while the setting is still "off", before the loop below changes it; it stays the
    // reference for all three modes.
    QVERIFY(cpu.open(m_hd, false));
    QVERIFY(!cpu.isHardware());
    for (const QString &mode : {QStringLiteral("vaapi"), QStringLiteral("auto"), QStringLiteral("nonsense")}) {
        s.decode = mode;
        performance->setSettings(s);
        MediaReader other(context);
        QVERIFY(other.open(m_hd, false));
        for (int f : {0, 3, 7}) {
            const QImage a = cpu.picture(f * 40000, QSize(640, 360));
            const QImage b = other.picture(f * 40000, QSize(640, 360));
            QCOMPARE(a.size(), b.size());
            // The largest difference in a colour channel over every seventh pixel of every seventh
            // row, 92 x 52 samples. The step is odd, so both even and odd columns and rows are
            // met.
            int worst = 0;
            for (int y = 0; y < a.height(); y += 7) {
                for (int x = 0; x < a.width(); x += 7) {
                    const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                    worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
                }
            }
            QVERIFY2(worst <= 3, qPrintable(QStringLiteral("%1: %2").arg(mode).arg(worst)));
        }
    }
    // Asking again for a device that failed is cheap and still falls back.
    MediaReader again(context);
    QVERIFY(again.open(m_hd, false));
    QVERIFY(activeHardwareDecoders() >= 0);
}

// A reader told to decode a light HD file on one thread shows every frame
// as a reader with the settings' frame threads does, read on in order and
// after jumps back and forth.
void TestMediaReader::sameFramesOnOneThread()
{
    const auto context = processorContext(std::make_shared<FixedPerformance>());
    MediaReader threaded(context);
    MediaReader single(context);
    // Set before open(), as the decoder's threads are made for the file being opened.
    single.setThreadsUpToHd(1);
    QVERIFY(threaded.open(m_hd, false));
    QVERIFY(single.open(m_hd, false));
    // Reads on from 0 to 3, jumps to 8 and 9, goes back to 4 and 5, then to the start and ahead
    // once more.
    for (int f : {0, 1, 2, 3, 8, 9, 4, 5, 0, 7}) {
        const QImage a = threaded.picture(f * 40000, QSize(1280, 720));
        const QImage b = single.picture(f * 40000, QSize(1280, 720));
        QVERIFY(!a.isNull());
        // Both readers decode on the processor, so the pictures must be identical; the small
        // difference allowed between a device and the processor has no place here.
        QVERIFY2(a == b, qPrintable(QStringLiteral("frame %1").arg(f)));
    }
}

void TestMediaReader::seeksShowWhatPlayingShows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    // Each film has 100 frames. A key frame every 50 gives two groups, starting at frames 0 and
    // 50; the MPEG rows with 30 start theirs at 0, 30, 60 and 90.
    const QStringList h264{"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "50"};
    QTest::newRow("H.264 .mp4, B-frames in a pyramid") << "pyramid.mp4" << h264;
    // Without the pyramid no B-frame serves as a source for another, so the order in which frames
    // are stored and shown differs from that of the row above.
    QTest::newRow("H.264 .ts, B-frames made from nothing else")
        << "flat.ts" << h264 + QStringList{"-x264-params", "b-pyramid=none"};
    QTest::newRow("HEVC .mp4") << "hevc.mp4"
                               << QStringList{"-c:v", "libx265", "-x265-params", "log-level=error:keyint=50"};
    QTest::newRow("MPEG-2 .ts") << "mpeg2.ts" << QStringList{"-c:v", "mpeg2video", "-q:v", "3", "-bf", "2", "-g", "30"};
    QTest::newRow("MPEG-4 .mp4") << "mpeg4.mp4" << QStringList{"-c:v", "mpeg4", "-q:v", "3", "-bf", "2", "-g", "30"};
}

// Pictures reached by seeks (forwards, backwards, into a group of pictures
// and at its key frame, after a frame's time, within the rounding before it
// and just before it) are the very ones a reader playing the film from its start
// shows, on frame threads and on one.
void TestMediaReader::seeksShowWhatPlayingShows()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString file = path(name);
    QVERIFY(testsupport::runFfmpeg(QStringList{"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=4"} + encode
                                   + QStringList{file}));
    const QSize size(160, 90);
    MediaReader playing;
    QVERIFY(playing.open(file, false));
    // Asked for in order from the first frame to the last, so this reader only ever reads on. Its
    // pictures are the reference for the two that jump.
    QList<QImage> played;
    for (int f = 0; f < 100; ++f)
        played.append(playing.picture(qint64(f) * 40000, size));
    MediaReader threaded;
    MediaReader single;
    single.setThreadsUpToHd(1);
    QVERIFY(threaded.open(file, false));
    QVERIFY(single.open(file, false));
    // The order mixes long and short jumps. 49 and 50 stand on either side of a group's start, and
    // 13 after 12 asks for neighbours.
    for (const int f : {61, 40, 99, 12, 13, 75, 49, 50, 0, 88, 26, 3}) {
        // After the frame's time, a microsecond before it (the rounding of
        // a wanted time), and 1.5 ms before it, where the frame before shows.
        for (const qint64 off : {qint64(5000), qint64(-1), qint64(-1500)}) {
            // For frame 61 the times are 2445000, 2439999 and 2438500. The first two show frame
            // 61, the last one frame 60. For frame 0 the negative times become 0, so there is no
            // frame before to expect.
            const qint64 at = std::max<qint64>(0, qint64(f) * 40000 + off);
            const int shown = off == -1500 && f > 0 ? f - 1 : f;
            const QString where = QStringLiteral("frame %1 at %2 us").arg(shown).arg(at);
            MediaReader *readers[] = {&threaded, &single};
            for (MediaReader *reader : readers) {
                const QImage p = reader->picture(at, size);
                // Compared for equality: the same decoder on the same data has no reason to
                // differ, and a picture built on the wrong source frames would show at once.
                QVERIFY2(!p.isNull() && p == played[shown], qPrintable(where));
            }
            // Back to a time well before, so that the next one is sought.
            threaded.picture(0, size);
            single.picture(0, size);
        }
    }
}

namespace {

// Threads of this process, and those of them in the idle share.
QStringList programThreads()
{
    // Linux lists each thread of a process here as a folder named by its thread id. The main
    // thread is among them.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

int idleThreads()
{
    // A thread may end between the listing and the question. sched_getscheduler() then returns -1,
    // which is not SCHED_IDLE, so it is simply not counted.
    int idle = 0;
    for (const QString &tid : programThreads())
        if (sched_getscheduler(tid.toInt()) == SCHED_IDLE)
            ++idle;
    return idle;
}

} // namespace

// A reader opened by a thread in the idle share (an export's worker far
// ahead of its encoder) decodes on threads of the normal share: the
// worker's share is its own, and a decoder left idle would starve beside
// any busy program.
void TestMediaReader::decoderThreadsKeepTheNormalShare()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("FFmpeg makes no decoder threads on one processor");
    const auto context = processorContext(std::make_shared<FixedPerformance>());
    bool madeIdle = false, read = false, stillIdle = false;
    qsizetype made = -1;
    int idle = -1;
    const int idleBefore = idleThreads();
    // The work runs on a thread of its own, so that the idle share ends with it and the main
    // thread keeps its normal one. On Linux a new thread starts with the scheduling policy of the
    // thread that makes it, so decoder threads would become idle here if nothing were done about
    // it.
    std::thread opener([&] {
        madeIdle = platform::setCurrentThreadIdle(true);
        const qsizetype before = programThreads().size();
        MediaReader reader(context);
        // The second picture lies before the first, so the threads are also looked at after a
        // seek.
        read = reader.open(m_hd, false) && !reader.picture(3 * 40000, QSize(1280, 720)).isNull()
            && !reader.picture(0, QSize(1280, 720)).isNull();
        // Counted inside the thread, while the reader is alive. Its decoder threads end with it
        // when the lambda returns, and the count would then be back where it began.
        made = programThreads().size() - before;
        idle = idleThreads();
        stillIdle = platform::currentThreadIdle();
    });
    opener.join();
    // Checked only now because a QVERIFY inside the lambda would return from the lambda alone and
    // the test would go on.
    QVERIFY2(madeIdle, "this machine refuses the idle share");
    QVERIFY(read);
    QVERIFY2(made > 0, "the decoder made no threads of its own");
    QVERIFY(stillIdle);
    // The opener alone.
    QCOMPARE(idle, idleBefore + 1);
}

// The decoder's own threads are known, for a user far ahead of need to
// give them the idle share; a seek keeps them and the share they were given.
void TestMediaReader::decoderThreadsAreKnown()
{
    if (QThread::idealThreadCount() < 2)
        QSKIP("FFmpeg makes no decoder threads on one processor");
    const auto context = processorContext(std::make_shared<FixedPerformance>());
    const int idleBefore = idleThreads();
    // Taken before the reader exists, so that a thread id found here cannot belong to its decoder.
    const QStringList before = programThreads();
    MediaReader reader(context);
    QVERIFY(reader.open(m_ramp, false));
    QVERIFY(!reader.picture(100 * 40000, QSize(320, 240)).isNull());
    // Asked for after a picture has been read, when the decoder has been at work.
    const std::vector<int> made = reader.decoderThreads();
    QVERIFY2(!made.empty(), "the decoder made no threads of its own");
    for (const int id : made) {
        // The ids have to be new and still running. An id of another thread would put some
        // unrelated work into the idle share.
        QVERIFY(!before.contains(QString::number(id)));
        QVERIFY(programThreads().contains(QString::number(id)));
        QVERIFY(platform::setThreadIdle(id, true));
    }
    QCOMPARE(idleThreads(), idleBefore + int(made.size()));
    // The share is given to a thread by its id and does not touch the caller's own.
    QVERIFY(!platform::currentThreadIdle());
    // Back to an earlier frame: a seek.
    QVERIFY(!reader.picture(10 * 40000, QSize(320, 240)).isNull());
    // The same ids in the same order: the seek empties the decoder but does not build a new one,
    // so a share given once need not be given again.
    QVERIFY(reader.decoderThreads() == made);
    QCOMPARE(idleThreads(), idleBefore + int(made.size()));
    for (const int id : made)
        QVERIFY(platform::setThreadIdle(id, false));
    // Counted while the reader is still open, so the number falls because the threads got their
    // normal share back and not because they ended.
    QCOMPARE(idleThreads(), idleBefore);
}

void TestMediaReader::smallVideoNeverUsesHardware()
{
    const auto performance = std::make_shared<FixedPerformance>();
    // Not made by processorContext(), which turns hardware off: here the size of the film has to
    // be the reason for using the processor.
    const auto context = std::make_shared<EditorContext>();
    context->setPerformance(performance);
    const DecoderStatistics before = performance->decoderStatistics();
    MediaReader reader(context);
    QVERIFY(reader.open(m_ramp, false));
    QVERIFY(!reader.isHardware());
    const DecoderStatistics after = performance->decoderStatistics();
    // The count of fallbacks stays, so no device was tried and given up; the film went straight to
    // the processor and is counted there once.
    QCOMPARE(after.fallbacks, before.fallbacks);
    QCOMPARE(after.processorFiles, before.processorFiles + 1);
    QCOMPARE(after.lastDecoder, QStringLiteral("cpu"));
}

void TestMediaReader::frameLengthFromTheRate_data()
{
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("frameUs");
    QTest::newRow("25") << 25 << qint64(40000);
    // 1000000 / 120 is 8333.33, and the fraction is dropped.
    QTest::newRow("120") << 120 << qint64(8333);
    QTest::newRow("1000") << 1000 << qint64(1000);
}

void TestMediaReader::frameLengthFromTheRate()
{
    QFETCH(int, fps);
    QFETCH(qint64, frameUs);
    testsupport::VideoSpec shape;
    shape.fps = fps;
    shape.frames = 8;
    // The frames here are as short as 1 ms. A container that stores times in whole milliseconds,
    // as Matroska usually does, could not hold 8333 microseconds.
    const QString file = path(QStringLiteral("rate%1.nut").arg(fps));
    QVERIFY(testsupport::makeVideo(file, shape));
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    QCOMPARE(reader.frameUs(), frameUs);
    // Frame 3 at its own time, and just before the next one within the tolerance.
    const qint64 tolerance = std::min<qint64>(frameUs / 4, 2000);
    QCOMPARE(testsupport::frameNumberOf(reader.picture(3 * frameUs, QSize(320, 240))), 3);
    QCOMPARE(testsupport::frameNumberOf(reader.picture(4 * frameUs - tolerance - 1, QSize(320, 240))), 3);
}

void TestMediaReader::anamorphicFramesWiden()
{
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString out = path(QStringLiteral("anamorphic.mkv"));
    // setsar only writes down that each sample is wider than high; the stored frame keeps its 1440
    // columns. A reader that went by the stored size would give 960 x 720 in the box below.
    QCOMPARE(QProcess::execute(ffmpeg, {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("color=c=blue:s=1440x1080:d=0.2:r=25,setsar=4/3"),
                                        QStringLiteral("-c:v"), QStringLiteral("libx264"), out}),
             0);
    MediaReader reader;
    QVERIFY(reader.open(out, false));
    // 1440 x 1080 at a sample aspect of 4:3 shows as 1920 x 1080.
    QCOMPARE(reader.picture(0, QSize(960, 960)).size(), QSize(960, 540));
}

void TestMediaReader::coverArtIsNotVideo()
{
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    QVERIFY(testsupport::makeToneWav(path(QStringLiteral("song.wav")), 440, 1.0, 0.5));
    QImage cover(64, 64, QImage::Format_RGB32);
    cover.fill(Qt::yellow);
    QVERIFY(testsupport::makePicture(path(QStringLiteral("cover.png")), cover));
    const QString out = path(QStringLiteral("song.mp4"));
    // The cover is mapped first, so it is the first video stream of the file and would be found by
    // anyone who just takes that. Only its attached_pic mark says that it is no film.
    QCOMPARE(QProcess::execute(ffmpeg, {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-i"), path(QStringLiteral("song.wav")), QStringLiteral("-i"),
                                        path(QStringLiteral("cover.png")), QStringLiteral("-map"), QStringLiteral("1"),
                                        QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-c:a"),
                                        QStringLiteral("aac"), QStringLiteral("-c:v"), QStringLiteral("png"),
                                        QStringLiteral("-disposition:v:0"), QStringLiteral("attached_pic"), out}),
             0);
    const MediaInfo info = openMediaFile(out);
    QVERIFY(!info.hasVideo);
    QVERIFY(info.hasAudio);
    // Sound alone is enough for the probe to succeed, while the reader, which needs pictures, has
    // to refuse the same file.
    QVERIFY(info.ok);
    MediaReader reader;
    QVERIFY(!reader.open(out, false));
}

void TestMediaReader::orientedJpegComesOutUpright()
{
    QImage wide(60, 20, QImage::Format_RGB32);
    wide.fill(Qt::white);
    const QString file = path(QStringLiteral("turned.jpg"));
    // Stored lying, with the tag a phone writes (Qt's own writer turns the pixels instead).
    QVERIFY(testsupport::makeTaggedJpeg(file, wide, 6));
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    // Turned upright the picture is 20 x 60. A height of 200 gives a width of 66.67, which goes
    // down to the even 66.
    QCOMPARE(reader.picture(0, QSize(200, 200)).size(), QSize(66, 200));
}

void TestMediaReader::everyColumnAtItsOwnSize_data()
{
    QTest::addColumn<QSize>("size");
    // This width is a multiple of 16. The ones below leave 6, 8 and 8 columns over, which a
    // conversion working in blocks has to finish separately.
    QTest::newRow("1280 x 720") << QSize(1280, 720);
    QTest::newRow("854 x 480") << QSize(854, 480);
    QTest::newRow("1000 x 562") << QSize(1000, 562);
    QTest::newRow("72 x 38") << QSize(72, 38);
}

// Read at the film's own size, its last column is converted like the rest.
void TestMediaReader::everyColumnAtItsOwnSize()
{
    QFETCH(QSize, size);
    testsupport::VideoSpec grey;
    grey.width = size.width();
    grey.height = size.height();
    grey.frames = 2;
    // Each frame is the same flat grey, whatever its number, so a column that differs can only
    // come from the way it was converted. The size is captured by value, as the function is called
    // later by makeVideo.
    grey.painter = [size](int) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(180, 180, 180));
        return picture;
    };
    const QString file = path(QStringLiteral("grey %1.mkv").arg(size.width()));
    QString error;
    QVERIFY2(testsupport::makeVideo(file, grey, &error), qPrintable(error));
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    const QImage p = reader.picture(0, size);
    QCOMPARE(p.size(), size);
    // Top, middle and bottom row, each at the first and the last column. The tolerance of 12
    // leaves room for what the encoding and the change of colour range do to the grey.
    for (int y : {0, size.height() / 2, size.height() - 1})
        for (int x : {0, size.width() - 1})
            QVERIFY2(qAbs(qGray(p.pixel(x, y)) - 180) <= 12,
                     qPrintable(QStringLiteral("%1,%2: %3").arg(x).arg(y).arg(qGray(p.pixel(x, y)))));
}

void TestMediaReader::transportStreamsMatchFfmpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encode");
    QTest::addColumn<QSize>("size");
    // How ffmpeg's reference picture is filtered: interlaced frames are woven.
    QTest::addColumn<QString>("reference");
    const QStringList h264 {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                            QStringLiteral("yuv420p")};
    // Broadcast streams start well above 0, with one key frame per group of pictures.
    QTest::newRow("H.264 .ts from 11.4 s") << QStringLiteral("h264.ts")
                                           << (h264 + QStringList {QStringLiteral("-output_ts_offset"), QStringLiteral("10")})
                                           << QSize(320, 240) << QString();
    // Transport streams count time in steps of 1/90000 s. 36000 s are 3240000000 of them, more
    // than a signed 32-bit integer holds.
    QTest::newRow("H.264 .mts from 10 h") << QStringLiteral("h264.mts")
                                          << (h264 + QStringList {QStringLiteral("-output_ts_offset"), QStringLiteral("36000")})
                                          << QSize(320, 240) << QString();
    QTest::newRow("H.264 1080i .m2ts, key frame every second")
        << QStringLiteral("h264i.m2ts")
        << (h264 + QStringList {QStringLiteral("-flags"), QStringLiteral("+ilme+ildct"), QStringLiteral("-g"),
                                QStringLiteral("25"), QStringLiteral("-x264-params"), QStringLiteral("tff=1"),
                                QStringLiteral("-colorspace"), QStringLiteral("bt709"), QStringLiteral("-preset"),
                                QStringLiteral("ultrafast"), QStringLiteral("-mpegts_m2ts_mode"), QStringLiteral("1"),
                                QStringLiteral("-output_ts_offset"), QStringLiteral("10")})
        << QSize(1920, 1080) << QStringLiteral("bwdif=mode=send_frame");
    QTest::newRow("MPEG-2 .ts") << QStringLiteral("mpeg2.ts")
                                << QStringList {QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-q:v"),
                                                QStringLiteral("2"), QStringLiteral("-g"), QStringLiteral("12"),
                                                QStringLiteral("-output_ts_offset"), QStringLiteral("10")}
                                << QSize(320, 240) << QString();
    QTest::newRow("HEVC .ts") << QStringLiteral("hevc.ts")
                              << QStringList {QStringLiteral("-c:v"), QStringLiteral("libx265"), QStringLiteral("-x265-params"),
                                              QStringLiteral("log-level=error"), QStringLiteral("-output_ts_offset"),
                                              QStringLiteral("10")}
                              << QSize(320, 240) << QString();
}

// A transport stream's pictures are the ones ffmpeg decodes at the same
// times, forwards, backwards and after long jumps.
void TestMediaReader::transportStreamsMatchFfmpeg()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encode);
    QFETCH(QSize, size);
    QFETCH(QString, reference);
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString file = path(name);
    // The format is named outright, so the three suffixes used in the rows all give a transport
    // stream. 6 s at 25 fps are 150 frames.
    QCOMPARE(QProcess::execute(ffmpeg, QStringList {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                                    QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                    QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=6")
                                                        .arg(size.width())
                                                        .arg(size.height())}
                                           + encode + QStringList {QStringLiteral("-f"), QStringLiteral("mpegts"), file}),
             0);
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    QStringList figures;
    double worst = 99;
    // Each is the time of a frame: 1.08 s is frame 27 and 5.6 s frame 140. The fifth goes back
    // over more than 4 s, the others go ahead.
    for (double seconds : {0.0, 0.4, 2.2, 5.6, 1.08, 4.0}) {
        const QImage expected = testsupport::frameDecodedAt(file, seconds, reference);
        QVERIFY(!expected.isNull());
        // Rounded and not cut off, because a value such as 1.08 has no exact binary form and its
        // product could end just below the whole microsecond.
        const double db = testsupport::psnr(reader.picture(std::llround(seconds * 1000000), size), expected);
        figures.append(QStringLiteral("%1 s: %2 dB").arg(seconds).arg(db, 0, 'f', 1));
        worst = std::min(worst, db);
    }
    // Checked after the loop, so that a failure lists the figures of all the times and shows
    // whether one jump or the whole film is wrong. A higher figure means a closer picture.
    QVERIFY2(worst >= 35, qPrintable(figures.join(QStringLiteral(", "))));
}

namespace {

// Bytes this process has read from files and pipes so far.
qint64 bytesReadSoFar()
{
    // The rchar line counts what read calls returned, also where the data came from the cache and
    // not from the disk, so the figure does not depend on whether the file was read before. -1
    // means that the system does not offer it.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

// A transport stream whose only key frame is its first shows ffmpeg's
// pictures, and each seek reads it at most about once, not to its end for
// every step back.
void TestMediaReader::keyPicturesAndInterruptedReads_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("quickReader"); // opened for key pictures only
    const QString mp4 = QStringLiteral("mp4");
    QTest::newRow("H.264") << QStringLiteral("libx264") << mp4 << false;
    QTest::newRow("HEVC") << QStringLiteral("libx265") << mp4 << false;
    QTest::newRow("HEVC in Matroska") << QStringLiteral("libx265") << QStringLiteral("mkv") << false;
    QTest::newRow("H.264, quick reader") << QStringLiteral("libx264") << mp4 << true;
    QTest::newRow("HEVC, quick reader") << QStringLiteral("libx265") << mp4 << true;
}

// The key picture is the key frame nearest the time, and alone; an
// interrupted read gives no picture, and the next one the exact frame.
void TestMediaReader::keyPicturesAndInterruptedReads()
{
    QFETCH(QString, codec);
    QFETCH(QString, suffix);
    QFETCH(bool, quickReader);
    // The film has 200 frames, with key frames at 0, 50, 100 and 150.
    constexpr int kGroup = 50;
    const QString film = path(codec + QStringLiteral("-squares.") + suffix);
    // The name holds the codec and the suffix only, so the rows for the quick reader use the film
    // that an earlier row made. A row run by itself makes its own.
    if (!QFile::exists(film))
        QVERIFY(testsupport::makeSquaresFilm(film, QSize(480, 270), 4 * kGroup, codec, kGroup));
    const QSize size(480, 270);
    const auto numberAt = [](const QImage &picture) { return testsupport::squaresNumberOf(picture); };
    MediaReader reader;
    // Set before open(), like the number of threads.
    reader.setKeyPicturesOnly(quickReader);
    QVERIFY(reader.open(film, false));
    struct Ask
    {
        int frame;
        int key;
    };
    // Nearest either way, and the same key frame again without decoding.
    for (const Ask ask : {Ask {10, 0}, Ask {30, 50}, Ask {140, 150}, Ask {170, 150}, Ask {199, 200 - kGroup}}) {
        const int64_t before = decodedVideoFrames();
        const QImage key = reader.keyPicture(ask.frame * 40000, size);
        QCOMPARE(numberAt(key), ask.key);
        QCOMPARE(reader.keyPictureTimeUs(), int64_t(ask.key) * 40000);
        // At most one frame is decoded for each question, so nothing between the key frame and the
        // time asked for is touched. For 170, which shares key frame 150 with the question before,
        // none is needed.
        QVERIFY(decodedVideoFrames() - before <= 1);
    }
    // This reader was opened for key pictures alone, so the exact frames below are not asked of
    // it.
    if (quickReader)
        return;
    // Decoding from the key frame to frame 120 is stopped after a few packets.
    int asked = 0;
    // Answers no three times and yes at the fourth call. It holds a reference to asked, so it must
    // not be called once that variable is gone.
    reader.setInterrupt([&asked] { return ++asked > 3; });
    QVERIFY(reader.picture(120 * 40000, size).isNull());
    // Exactly four calls: after the first yes the reader stops and does not ask again.
    QCOMPARE(asked, 4);
    reader.setInterrupt({});
    // Frame 120 needs the 20 frames since key frame 100. It must be exact although the stopped
    // read left the decoder somewhere between the two.
    QCOMPARE(numberAt(reader.picture(120 * 40000, size)), 120);
    QCOMPARE(numberAt(reader.picture(121 * 40000, size)), 121);
    // After a key picture the exact pictures are as before.
    QCOMPARE(numberAt(reader.keyPicture(121 * 40000, size)), 100);
    QCOMPARE(numberAt(reader.picture(122 * 40000, size)), 122);
    QCOMPARE(numberAt(reader.picture(37 * 40000, size)), 37);
}

void TestMediaReader::oneKeyFrameIsNotReadToTheEndPerSeek()
{
    const QString ffmpeg = testsupport::findProgram(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        QSKIP("ffmpeg is not installed");
    if (bytesReadSoFar() < 0)
        QSKIP("this system does not count the bytes a process reads");
    const QString file = path(QStringLiteral("onekey.ts"));
    // 120 s at 25 fps are 3000 frames. With an endless key interval and scene cuts turned off,
    // only the first of them is a key frame, so every seek has to begin at the start or read on
    // from where the reader is.
    QCOMPARE(QProcess::execute(ffmpeg, {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"),
                                        QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                        QStringLiteral("testsrc2=size=320x240:rate=25:duration=120"),
                                        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                        QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                                        QStringLiteral("yuv420p"), QStringLiteral("-x264-params"),
                                        QStringLiteral("keyint=infinite:scenecut=0"),
                                        QStringLiteral("-output_ts_offset"), QStringLiteral("10"),
                                        QStringLiteral("-f"), QStringLiteral("mpegts"), file}),
             0);
    const QList<double> times {20.0, 60.0, 100.0, 30.0};
    QList<QImage> expected;
    // Made before the counting starts, since what this process reads for the reference pictures
    // would otherwise be added to the reader's share.
    for (double seconds : times) {
        expected.append(testsupport::frameDecodedAt(file, seconds));
        QVERIFY(!expected.last().isNull());
    }
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    const qint64 before = bytesReadSoFar();
    QStringList figures;
    double worst = 99;
    for (int i = 0; i < times.size(); ++i) {
        const double db = testsupport::psnr(reader.picture(std::llround(times[i] * 1000000), QSize(320, 240)),
                                            expected[i]);
        figures.append(QStringLiteral("%1 s: %2 dB").arg(times[i]).arg(db, 0, 'f', 1));
        worst = std::min(worst, db);
    }
    // The four times lie at 1/6, 1/2, 5/6 and 1/4 of the film. Decoding from the start for each
    // would read 1.75 times the file; running on to the end for each would reach 4 and fail.
    const double passes = double(bytesReadSoFar() - before) / double(QFileInfo(file).size());
    QVERIFY2(worst >= 35, qPrintable(figures.join(QStringLiteral(", "))));
    // From the start to each time once, plus the few seconds waited for a key.
    QVERIFY2(passes < 4, qPrintable(QStringLiteral("%1 reads of the file").arg(passes, 0, 'f', 1)));
}

void TestMediaReader::turnedFilmsShowUpright_data()
{
    QTest::addColumn<int>("rotate"); // the MOV muxer's tag
    QTest::addColumn<int>("mirror"); // 1 left-right, 2 upside down
    QTest::addColumn<QSize>("shown");
    // A quarter turn swaps width and height, while a half turn and the mirrored films keep them.
    QTest::newRow("rotate 90") << 90 << 0 << QSize(240, 320);
    QTest::newRow("rotate 180") << 180 << 0 << QSize(320, 240);
    QTest::newRow("rotate 270") << 270 << 0 << QSize(240, 320);
    QTest::newRow("mirrored") << 0 << 1 << QSize(320, 240);
    QTest::newRow("upside down") << 0 << 2 << QSize(320, 240);
}

// A phone's film is shown as ffmpeg turns it, also in thumbnails and in its
// stored size.
void TestMediaReader::turnedFilmsShowUpright()
{
    QFETCH(int, rotate);
    QFETCH(int, mirror);
    QFETCH(QSize, shown);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString file = path(QStringLiteral("turned %1 %2.mov").arg(rotate).arg(mirror));
    QString error;
    QVERIFY2(testsupport::makeTurnedFilm(file, QStringLiteral("testsrc2=size=320x240:rate=25"), rotate, mirror, &error),
             qPrintable(error));
    // The filter depends on the mirroring alone; the rotation is not passed to it.
    const QString filter = testsupport::turnedFilmFilter(mirror);
    QCOMPARE(openMediaFile(file).size, shown);
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    for (double seconds : {0.0, 1.2}) {
        const QImage expected = testsupport::frameDecodedAt(file, seconds, filter);
        QCOMPARE(expected.size(), shown);
        // A square box of 320 holds both the lying and the standing film at full size, so nothing
        // is scaled and the comparison is pixel for pixel.
        const QImage got = reader.picture(std::llround(seconds * 1000000), QSize(320, 320));
        QCOMPARE(got.size(), shown);
        const double db = testsupport::psnr(got, expected);
        QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 s: %2 dB").arg(seconds).arg(db)));
    }
    // A thumbnail is made by a function of its own, without the reader opened above, so its
    // turning is checked separately, at the frame for 1.2 s.
    const QImage thumbnail = decodeVideoFrame(file, 1200000, QSize(320, 320));
    QVERIFY2(testsupport::psnr(thumbnail, testsupport::frameDecodedAt(file, 1.2, filter)) >= 35, "thumbnail");
}

void TestMediaReader::stillsOfEverySuffix_data()
{
    QTest::addColumn<QString>("suffix");
    for (const char *suffix : {"png", "jpg", "jpeg", "bmp", "tif", "tiff", "webp"})
        QTest::newRow(suffix) << QString::fromLatin1(suffix);
}

// Every still the editor takes is read as ImageMagick, which wrote it, reads it.
void TestMediaReader::stillsOfEverySuffix()
{
    QFETCH(QString, suffix);
    const QString convert = testsupport::findProgram(QStringLiteral("convert"));
    if (convert.isEmpty())
        QSKIP("ImageMagick is not installed");
    const QString file = path(QStringLiteral("still.") + suffix);
    // The yellow rectangle sits in the upper left, so a picture that came out mirrored or upside
    // down would not match.
    QCOMPARE(QProcess::execute(convert, {QStringLiteral("-size"), QStringLiteral("96x64"), QStringLiteral("gradient:red-blue"),
                                         QStringLiteral("-fill"), QStringLiteral("yellow"), QStringLiteral("-draw"),
                                         QStringLiteral("rectangle 10,10 40,30"), file}),
             0);
    QVERIFY(isStillImageFile(file));
    const MediaInfo info = openMediaFile(file);
    QVERIFY2(info.ok, qPrintable(info.error));
    QVERIFY(info.still);
    QCOMPARE(info.size, QSize(96, 64));
    MediaReader reader;
    QVERIFY(reader.open(file, false));
    QProcess back;
    // The finished file is converted back, and not the drawing it came from, so what the .jpg
    // format loses is in both pictures and does not count against the reader. The output goes to
    // the pipe without another file.
    back.start(convert, {file, QStringLiteral("png:-")});
    // While it waits, QProcess also collects the output, so a picture larger than the pipe's
    // buffer does not block the program.
    QVERIFY(back.waitForFinished(30000));
    const QImage expected = QImage::fromData(back.readAllStandardOutput(), "PNG");
    const double db = testsupport::psnr(reader.picture(0, QSize(96, 64)), expected);
    QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 dB").arg(db)));
}

// Starts the tests with a QCoreApplication, which is enough for QImage and needs no display. The
// moc file is included after it because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestMediaReader)
#include "tst_mediareader.moc"

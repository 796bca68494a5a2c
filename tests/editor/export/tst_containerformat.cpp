// Container and codec tables, the container of a file name and the
// settings made from a file name alone.
#include "editor/export/containerformat.h"
#include "editor/model/project.h"

#include <QTest>

using namespace editor;

class TestContainerFormat : public QObject
{
    Q_OBJECT

private slots:
    // Row order and count are fixed here: a new container changes the 13, and mp4 has to stay
    // first and ac3 last. Keys match by exact case, so MP4 finds nothing and the lookup gives a
    // null result.
    void table()
    {
        const QList<ContainerFormat> rows = containerFormats();
        QCOMPARE(rows.size(), 13);
        QCOMPARE(rows.first().key, QStringLiteral("mp4"));
        QCOMPARE(rows.last().key, QStringLiteral("ac3"));
        QVERIFY(findContainerFormat(QStringLiteral("mp4")));
        QVERIFY(!findContainerFormat(QStringLiteral("MP4")));
        // Lists compare in order. Opus stands first and is also what settingsForFormat() picks for
        // a .webm file.
        QCOMPARE(findContainerFormat(QStringLiteral("webm"))->audioCodecs, QStringList({"opus", "none"}));
    }

    // A key without a name is no error but comes back as given, so "H264" stays "H264" while
    // "h264" becomes its display name. Profiles do likewise: xq and high are returned unchanged.
    void names()
    {
        QCOMPARE(videoCodecName(QStringLiteral("H264")), QStringLiteral("H264"));
        QCOMPARE(videoCodecName(QStringLiteral("h264")), QStringLiteral("H.264 (AVC)"));
        QCOMPARE(audioCodecName(QStringLiteral("pcm24")), QStringLiteral("PCM 24-bit (uncompressed)"));
        QCOMPARE(codecProfileName(QStringLiteral("mpeg2"), QString()), QStringLiteral("4:2:0"));
        QCOMPARE(codecProfileName(QStringLiteral("prores"), QStringLiteral("xq")), QStringLiteral("xq"));
        QCOMPARE(codecProfileName(QStringLiteral("h264"), QStringLiteral("high")), QStringLiteral("high"));
        QCOMPARE(codecProfileName(QStringLiteral("dnxhr"), QStringLiteral("444")),
                 QStringLiteral("444 (10-bit, full colour)"));
        QCOMPARE(codecProfiles(QStringLiteral("prores")).size(), 6);
        QVERIFY(codecProfiles(QStringLiteral("h264")).isEmpty());
        // Each pair takes one codec that has the trait and one that lacks it, so a function with a
        // fixed answer fails.
        QVERIFY(codecSupportsHdr(QStringLiteral("av1")) && !codecSupportsHdr(QStringLiteral("h264")));
        QVERIFY(codecSupportsAlpha(QStringLiteral("ffv1")) && !codecSupportsAlpha(QStringLiteral("dnxhr")));
        QVERIFY(codecUsesBitrate(QStringLiteral("mpeg2")) && !codecUsesBitrate(QStringLiteral("prores")));
    }

    // Suffixes match in either case, several can lead to one container (m2ts to ts, aif to aiff),
    // and an image suffix leads to sequence. A suffix such as avi, or none at all, falls back to
    // mp4.
    void containerForPath_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("container");
        QTest::newRow("MOV") << "Film.MOV"
                             << "mov";
        QTest::newRow("m2ts") << "clip.m2ts"
                              << "ts";
        QTest::newRow("aif") << "take.aif"
                             << "aiff";
        QTest::newRow("TIF") << "frame_0001.TIF"
                             << "sequence";
        QTest::newRow("avi") << "film.avi"
                             << "mp4";
        QTest::newRow("no dot") << "film"
                                << "mp4";
        // The dot in the folder name must not be taken for the start of the suffix.
        QTest::newRow("webm") << "/a.b/x.webm"
                              << "webm";
    }

    void containerForPath()
    {
        QFETCH(QString, file);
        // The editor:: prefix is needed because the slot of the same name hides the free function
        // inside this class. The same holds for settingsForFormat() below.
        QTEST(editor::containerForPath(file), "container");
    }

    // For a sequence the suffix follows the picture codec, with png when none is given. For mkv it
    // is the container's own and the codec plays no part.
    void suffixes()
    {
        QCOMPARE(outputSuffix(QStringLiteral("sequence"), QStringLiteral("jpeg")), QStringLiteral("jpg"));
        QCOMPARE(outputSuffix(QStringLiteral("sequence"), QStringLiteral("tiff")), QStringLiteral("tif"));
        QCOMPARE(outputSuffix(QStringLiteral("sequence"), QString()), QStringLiteral("png"));
        QCOMPARE(outputSuffix(QStringLiteral("sequence"), QStringLiteral("exr")), QStringLiteral("exr"));
        QCOMPARE(outputSuffix(QStringLiteral("mkv"), QStringLiteral("h264")), QStringLiteral("mkv"));
    }

    // The video rate scales from 16000 kbps at 1920x1080 by pixel count and, above 30 frames a
    // second, by fps / 30. So 1080p at 50 gives 16000 * 50 / 30 = 26666 with the fraction dropped,
    // and 1280x720 at 25 gives 16000 * 4 / 9 = 7111.
    void settingsForFormat_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<int>("audioKbps");
        QTest::addColumn<int>("kbps");
        // ProRes uses no bit rate, as names() checks, but the field is filled all the same: four
        // times the pixels of 1080p give 4 * 16000.
        QTest::newRow("mov 4k30") << "out.mov" << QSize(3840, 2160) << 30 << "prores"
                                  << "hq"
                                  << "pcm24" << 192 << 64000;
        // A sound file gets no video codec, yet its video rate is still worked out from the
        // project.
        QTest::newRow("mp3") << "song.mp3" << QSize(1920, 1080) << 25 << "none"
                             << ""
                             << "mp3" << 320 << 16000;
        QTest::newRow("png") << "render.png" << QSize(1920, 1080) << 25 << "png"
                             << ""
                             << "none" << 192 << 16000;
        QTest::newRow("jpg") << "still.JPG" << QSize(1920, 1080) << 25 << "jpeg"
                             << ""
                             << "none" << 192 << 16000;
        QTest::newRow("mp4 60") << "a.mp4" << QSize(1920, 1080) << 60 << "h264"
                                << ""
                                << "aac" << 192 << 32000;
        QTest::newRow("mp4 50") << "a.mkv" << QSize(1920, 1080) << 50 << "h264"
                                << ""
                                << "aac" << 192 << 26666;
        QTest::newRow("720") << "a.ts" << QSize(1280, 720) << 25 << "h264"
                             << ""
                             << "aac" << 192 << 7111;
        // By pixel count alone 320x240 would come to about 592 kbps, so this row shows the floor
        // of 1500.
        QTest::newRow("webm") << "a.webm" << QSize(320, 240) << 25 << "vp9"
                              << ""
                              << "opus" << 160 << 1500;
        QTest::newRow("mxf") << "a.mxf" << QSize(1920, 1080) << 25 << "dnxhr"
                             << "hq"
                             << "pcm24" << 192 << 16000;
        QTest::newRow("ac3") << "a.ac3" << QSize(1920, 1080) << 25 << "none"
                             << ""
                             << "ac3" << 448 << 16000;
        QTest::newRow("wav") << "a.wav" << QSize(1920, 1080) << 25 << "none"
                             << ""
                             << "pcm24" << 256 << 16000;
    }

    void settingsForFormat()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        QFETCH(int, fps);
        Project project;
        project.size = size;
        project.fps = fps;
        const EncodeSettings s = editor::settingsForFormat(file, project);
        QCOMPARE(s.path, file);
        QCOMPARE(s.size, size);
        QCOMPARE(s.fps, fps);
        // The codecs follow from the file name, but the container field itself is left empty
        // rather than filled in.
        QVERIFY(s.container.isEmpty());
        QTEST(s.videoCodec(), "video");
        QTEST(s.profile, "profile");
        QTEST(s.audioCodec, "audio");
        QTEST(s.audioKbps, "audioKbps");
        QTEST(s.videoKbps, "kbps");
    }
};

QTEST_GUILESS_MAIN(TestContainerFormat)
#include "tst_containerformat.moc"

// The ISO recording's timecodes, file names, cut list and description.
#include "studio/engine/isorecording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The expected texts are written out by hand, so a change of format in the code under test shows
// here as a difference. The folders used are temporary ones, removed when their test ends.
class TestIsoRecording : public QObject
{
    Q_OBJECT
private slots:
    void timecodes_data();
    void timecodes();
    void startTimecode_data();
    void startTimecode();
    void filesAreNumbered();
    void cutListGolden();
    void cutListSkipsCutsWithoutClip();
    void soundOnly();
};

// Rows are read both ways, frame to text and back. At 25 fps ten hours are 900000 frames, so
// 900037 leaves 37, which is one second and twelve frames.
void TestIsoRecording::timecodes_data()
{
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("fps");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << 25 << "00:00:00:00";
    QTest::newRow("ten hours at 30") << qint64(1080000) << 30 << "10:00:00:00";
    QTest::newRow("frames") << qint64(900037) << 25 << "10:00:01:12";
    // A day at 25 fps is 2160000 frames; the 26 past it read as one second and one frame.
    QTest::newRow("wraps at a day") << qint64(24 * 3600 * 25 + 26) << 25 << "00:00:01:01";
}

void TestIsoRecording::timecodes()
{
    QFETCH(qint64, frame);
    QFETCH(int, fps);
    QFETCH(QString, text);
    QCOMPARE(isoTimecodeText(frame, fps), text);
    // The text holds no day, so a frame past midnight cannot be had back from it and is checked
    // one way only.
    if (frame < 24 * 3600 * fps)
        QCOMPARE(isoTimecodeFrame(text, fps), frame);
}

// The expected start lies a second and a half after the given time, cut to whole frames: 37 of
// 37.5 at 25 fps, read as 1:12, and 45 at 30 fps, read as 1:15. An empty answer takes the
// milliseconds since midnight in its place.
void TestIsoRecording::startTimecode_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("fps");
    QTest::addColumn<qint64>("midnightMs");
    QTest::addColumn<QString>("start");
    QTest::newRow("source at 25") << "10:00:00:00" << 25 << qint64(0) << "10:00:01:12";
    QTest::newRow("drop-frame mark") << "10:00:00;00" << 30 << qint64(0) << "10:00:01:15";
    QTest::newRow("no source: time of day") << "" << 25 << qint64((9 * 3600 + 30 * 60) * 1000) << "09:30:01:12";
    // Without a frames field the answer comes back as it is, with no second and a half added.
    QTest::newRow("three fields kept") << "10:00:00" << 25 << qint64(0) << "10:00:00";
    // The semicolon is read like a colon and no frame numbers are dropped: 36000 seconds at 30 fps
    // are 1080000 frames.
    QCOMPARE(isoTimecodeFrame(QStringLiteral("10:00:00;00"), 30), qint64(1080000));
}

void TestIsoRecording::startTimecode()
{
    QFETCH(QString, answer);
    QFETCH(int, fps);
    QFETCH(qint64, midnightMs);
    QFETCH(QString, start);
    QCOMPARE(isoStartTimecode(answer, fps, midnightMs), start);
}

void TestIsoRecording::filesAreNumbered()
{
    QTemporaryDir dir;
    QList<IsoFile> files;
    // None of these files is created, so the numbers come from the list alone. Each path has to be
    // appended before the next is asked for, or the same name would be given again.
    for (int i = 0; i < 3; ++i)
        files.append(
            {QStringLiteral("CAM Guest"), isoFilePath(dir.path(), QStringLiteral("CAM Guest"), "mp4", files), 0});
    QCOMPARE(QFileInfo(files[0].path).fileName(), QStringLiteral("CAM Guest.mp4"));
    QCOMPARE(QFileInfo(files[1].path).fileName(), QStringLiteral("CAM Guest 2.mp4"));
    QCOMPARE(QFileInfo(files[2].path).fileName(), QStringLiteral("CAM Guest 3.mp4"));
    // A folder that already holds a file of that name keeps it.
    QFile earlier(QDir(dir.path()).filePath(QStringLiteral("Program.mov")));
    // Opening for writing creates the empty file. The list passed below is empty, so only the
    // folder can make the name clash.
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    QCOMPARE(QFileInfo(isoFilePath(dir.path(), QStringLiteral("Program"), "mov", {})).fileName(),
             QStringLiteral("Program 2.mov"));
    // Another format of the same name clashes on the base name.
    QCOMPARE(QFileInfo(isoFilePath(dir.path(), QStringLiteral("CAM Guest"), "mkv", files)).fileName(),
             QStringLiteral("CAM Guest 4.mkv"));
}

// A cut lasts until the next one, so three cuts make two events and the last only closes the list.
void TestIsoRecording::cutListGolden()
{
    const QList<IsoFile> files{{"Program", "/x/ISO 2026-12-27_10-00-00/Program.mp4", 0},
                               {"SCENE News", "/x/ISO 2026-12-27_10-00-00/SCENE News.mp4", 42}};
    // Scene 42 has its own file; scene 7 has none and falls back to the Program file, listed under
    // 0. The cut at 5000 ms is 125 frames in, which puts it at 10:00:06:12.
    const QList<IsoCut> cuts{{0, 42}, {5000, 7}, {12000, 0}};
    const QString expected =
        QStringLiteral("TITLE: JORV ISO ISO 2026-12-27_10-00-00\n"
                       "FCM: NON-DROP FRAME\n"
                       "\n"
                       "001  AX       V     C        10:00:01:12 10:00:06:12 10:00:01:12 10:00:06:12\n"
                       "* FROM CLIP NAME: SCENE News.mp4\n"
                       "\n"
                       "002  AX       V     C        10:00:06:12 10:00:13:12 10:00:06:12 10:00:13:12\n"
                       "* FROM CLIP NAME: Program.mp4\n"
                       "\n");
    QCOMPARE(isoCutListText(QStringLiteral("ISO 2026-12-27_10-00-00"), QStringLiteral("10:00:01:12"), 25, files, cuts),
             expected);

    QTemporaryDir dir;
    QString why;
    QVERIFY(writeIsoLists(dir.path(), QStringLiteral("10:00:01:12"), 25, files, cuts, &why));
    QFile edl(QDir(dir.path()).filePath(QStringLiteral("Program cuts.edl")));
    QVERIFY(edl.open(QIODevice::ReadOnly));
    // Opened without text translation, so a carriage return added on writing would be seen.
    const QByteArray bytes = edl.readAll();
    QVERIFY(!bytes.contains('\r'));
    // The title carries the folder's name, so the expected text is built again for the temporary
    // folder.
    QCOMPARE(bytes,
             isoCutListText(QDir(dir.path()).dirName(), QStringLiteral("10:00:01:12"), 25, files, cuts).toUtf8());
    QFile text(QDir(dir.path()).filePath(QStringLiteral("ISO.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(),
             QByteArray("JORV ISO\nStart timecode: 10:00:01:12\nFrame rate: 25\n\nProgram.mp4\nSCENE News.mp4\n"));
    // A folder that cannot be written to gives false and a reason.
    QVERIFY(!writeIsoLists(QStringLiteral("/nonexistent/iso"), QString(), 25, files, cuts, &why));
    QVERIFY(!why.isEmpty());
}

void TestIsoRecording::cutListSkipsCutsWithoutClip()
{
    // No Program file: the cut to scene 7 has no clip and takes no number;
    // a cut and the closing cut at the same moment make no event.
    const QList<IsoFile> files{{"SCENE A", "/f/SCENE A.mp4", 1}, {"SCENE B", "/f/SCENE B.mp4", 2}};
    // Scene 1 runs from 1000 to 2000 ms and scene 2 from 3000 to 4000. The stretches of scene 7
    // leave gaps in the times, while the numbers go straight from 001 to 002.
    const QList<IsoCut> cuts{{0, 7}, {1000, 1}, {2000, 7}, {3000, 2}, {4000, 2}, {4000, 0}};
    const QString text = isoCutListText(QStringLiteral("ISO"), QStringLiteral("00:00:00:00"), 25, files, cuts);
    QCOMPARE(text,
             QStringLiteral("TITLE: JORV ISO ISO\nFCM: NON-DROP FRAME\n\n"
                            "001  AX       V     C        00:00:01:00 00:00:02:00 00:00:01:00 00:00:02:00\n"
                            "* FROM CLIP NAME: SCENE A.mp4\n\n"
                            "002  AX       V     C        00:00:03:00 00:00:04:00 00:00:03:00 00:00:04:00\n"
                            "* FROM CLIP NAME: SCENE B.mp4\n\n"));
}

void TestIsoRecording::soundOnly()
{
    QTemporaryDir dir;
    // With this folder in place the description closes with a line on the sound; cutListGolden has
    // no such folder and expects no such line.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sound")));
    QString why;
    QVERIFY(writeIsoLists(dir.path(), QStringLiteral("10:00:01:12"), 25, {}, {{0, 5}, {3000, 0}}, &why));
    QFile text(QDir(dir.path()).filePath(QStringLiteral("ISO.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QCOMPARE(text.readAll(),
             QByteArray("JORV ISO\nStart timecode: 10:00:01:12\nFrame rate: 25\n\n"
                        "Sound: each mixer channel as a WAV file, from the same start\n"));
    QFile edl(QDir(dir.path()).filePath(QStringLiteral("Program cuts.edl")));
    QVERIFY(edl.open(QIODevice::ReadOnly));
    // The cut list is written even without a clip, but the cut to scene 5 gets no event.
    QVERIFY(!edl.readAll().contains("001"));
}

QTEST_MAIN(TestIsoRecording)
#include "tst_isorecording.moc"

// The editor's --list-presets, --export and --send modes, run as the program.
#include "editor/model/project.h"
#include "studio/app/editorlink.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace editor;

namespace {

// Returns the first stream of the given type. When there is none, the empty object reads as "" for
// a codec name and 0 for a number, so a table row can expect "" to mean that the file has no such
// stream.
QJsonObject streamOf(const QJsonObject &probe, const QString &type)
{
    for (const QJsonValue &v : probe.value("streams").toArray())
        if (v.toObject().value("codec_type").toString() == type)
            return v.toObject();
    return {};
}

} // namespace

// Each test starts the editor through run() and judges it from outside: exit code, printed lines,
// and the files it leaves. initTestCase() first writes one clip and three project files into
// m_home, and the later slots use them. Across the tests, code 2 goes with input that cannot be
// used, 4 with an export or send that fails, and 1 with failed queue checks. Slots share the
// folder and the process environment, so each one picks its own output names and sets the inbox it
// needs.
class TestExportModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // The studio's link entry goes into this test's own settings.
        qputenv("XDG_CONFIG_HOME", m_home.subdir("config").toUtf8());
        // These numbers must agree with what writeProject() states about the clip: 192x108 with
        // sound, and 10 frames, which at 25 fps last 400000 microseconds.
        testsupport::VideoSpec spec;
        spec.width = 192;
        spec.height = 108;
        spec.frames = 10;
        spec.withTone = true;
        QVERIFY(testsupport::makeVideo(m_home.filePath("clip.mkv"), spec));
        m_project = writeProject("edit.jorvedit", 10);
        // Zero frames gives a project that lists the clip as media but has nothing on its tracks.
        // It opens normally, so the failure comes later, at the export.
        m_empty = writeProject("empty.jorvedit", 0);
        QFile bad(m_home.filePath("bad.jorvedit"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // The text may stay in QFile's buffer until bad goes out of scope at the end of this
        // method. That is early enough, because no test has started the program yet.
        bad.write("not a project");
    }

    void listPresets()
    {
        // This folder is only named, not created, so the last check can show that listing presets
        // leaves the data folder unmade.
        const QString data = m_home.filePath("never-made");
        const auto r = run({"--list-presets", "--data-dir", data});
        QCOMPARE(r.code, 0);
        // Skipping empty parts drops the piece after the final newline, so the size is the number
        // of presets. TestExportPreset::listShape() expects the same 87, and a new preset changes
        // both.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 87);
        QCOMPARE(lines.first(), QStringLiteral("yt-4k\tmp4\tYouTube 4K (2160p)"));
        QCOMPARE(lines.last(), QString::fromUtf8("vtool-prores\tmov\tVideo tool · ProRes 4444 (best quality)"));
        QVERIFY(!QFileInfo::exists(data));
    }

    // The line column is only the start of the printed output. An empty video or audio means no
    // such stream, and rows with a non-zero code never reach the stream checks. Every row needs
    // its own output name, since a failing row demands that its file does not exist.
    void exportModes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<int>("channels");
        // Without options the file suffix alone picks the format: .mov gives ProRes with 24-bit
        // PCM, .wav gives the same sound and no picture.
        QTest::newRow("by file type mov") << QStringList() << "a.mov" << 0 << "OK export: "
                                          << "prores"
                                          << "pcm_s24le" << 2;
        QTest::newRow("by file type wav") << QStringList() << "a.wav" << 0 << "OK export: "
                                          << ""
                                          << "pcm_s24le" << 2;
        QTest::newRow("preset") << QStringList{"--preset", "wav16"} << "b.wav" << 0 << "OK export: "
                                << ""
                                << "pcm_s16le" << 2;
        QTest::newRow("unknown preset") << QStringList{"--preset", "nope"} << "c.mp4" << 2 << "FAIL preset: nope"
                                        << ""
                                        << "" << 0;
        QTest::newRow("wrong case preset")
            << QStringList{"--preset", "YT-1080"} << "d.mp4" << 2 << "FAIL preset: YT-1080"
            << ""
            << "" << 0;
        // The JSON uses the editor's own codec names, while the expected columns hold the names
        // the probe reports, so mpeg2 comes back as mpeg2video.
        QTest::newRow("settings overlay")
            << QStringList{"--settings", R"({"codec":"mpeg2","audioCodec":"mp2"})"} << "e.ts" << 0 << "OK export: "
            << "mpeg2video"
            << "mp2" << 2;
        // This row and the next expect exactly what a plain .mov export gives. Settings that are
        // valid JSON but no object, or no JSON at all, are passed over and do not fail the export.
        QTest::newRow("settings not an object") << QStringList{"--settings", "[1]"} << "f.mov" << 0 << "OK export: "
                                                << "prores"
                                                << "pcm_s24le" << 2;
        QTest::newRow("settings not json") << QStringList{"--settings", "{nope"} << "g.mov" << 0 << "OK export: "
                                           << "prores"
                                           << "pcm_s24le" << 2;
        QTest::newRow("surround") << QStringList{"--surround"} << "h.mkv" << 0 << "OK export: "
                                  << "h264"
                                  << "aac" << 6;
        // With both switches given, the larger layout is used: 8 channels, not 6.
        QTest::newRow("seven one wins") << QStringList{"--surround", "--surround71"} << "i.mkv" << 0 << "OK export: "
                                        << "h264"
                                        << "aac" << 8;
        // AC-3 carries at most 5.1, so the 8 channels asked for come out as 6.
        QTest::newRow("seven one clamped") << QStringList{"--surround71"} << "j.ac3" << 0 << "OK export: "
                                           << ""
                                           << "ac3" << 6;
        QTest::newRow("prores preset") << QStringList{"--preset", "prores-422"} << "l.mov" << 0
                                       << "OK export: Exported with prores_ks."
                                       << "prores"
                                       << "pcm_s24le" << 2;
        // The preset is known, so the failure is 4 and not 2. The row relies on libvvenc being
        // unavailable to the editor on the machine that runs the test.
        QTest::newRow("no encoder") << QStringList{"--preset", "vvc"} << "k.mp4" << 4 << "FAIL export: "
                                    << ""
                                    << "" << 0;
    }

    void exportModes()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, output);
        QFETCH(int, code);
        QFETCH(QString, line);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        const QString path = m_home.filePath(output);
        const auto r = run(QStringList{m_project, "--export", path} + args);
        // The message carries both output streams, because a bare comparison of codes would not
        // tell why the program failed.
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        QVERIFY2(r.out.startsWith(line), qPrintable(r.out));
        // Checked before the split on the code, so neither a finished nor a failed export may
        // leave its part file behind.
        QVERIFY(!QFile::exists(path + ".part"));
        if (code != 0) {
            QVERIFY(!QFile::exists(path));
            // Only the vvc row has this argument. Its output has to name the encoder that was
            // wanted, beyond the general prefix in the table.
            if (args.contains("vvc"))
                QVERIFY(r.out.contains("libvvenc"));
            return;
        }
        const QJsonObject probe = testsupport::probe(path);
        QCOMPARE(streamOf(probe, "video").value("codec_name").toString(), video);
        QCOMPARE(streamOf(probe, "audio").value("codec_name").toString(), audio);
        // QTEST fetches the expected value from the channels column itself, which is why that
        // column has no QFETCH above.
        QTEST(streamOf(probe, "audio").value("channels").toInt(), "channels");
    }

    void projectFailures()
    {
        auto r = run({m_home.filePath("bad.jorvedit"), "--export", m_home.filePath("bad.mp4")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.startsWith("FAIL open: "));
        // A project that is not there: its name and the reason.
        r = run({m_home.filePath("gone.jorvedit"), "--export", m_home.filePath("gone.mp4")});
        QCOMPARE(r.code, 2);
        QCOMPARE(r.out.trimmed(),
                 QStringLiteral("FAIL open: %1: no such file")
                     .arg(QDir::toNativeSeparators(m_home.filePath("gone.jorvedit"))));
        // This project can be read, so it gets past the open step that stopped the two before it
        // and fails with 4 instead of 2.
        r = run({m_empty, "--export", m_home.filePath("empty.mp4")});
        QCOMPARE(r.code, 4);
        QCOMPARE(r.out.trimmed(), QStringLiteral("FAIL export: The timeline is empty."));
        QVERIFY(!QFile::exists(m_home.filePath("empty.mp4")));
    }

    void send()
    {
        const QString inbox = m_home.subdir("inbox");
        qputenv("JORV_STUDIO_INBOX", inbox.toUtf8());
        EditorLink link(nullptr);
        // The spy is connected before attach(), so an announcement made while attaching would be
        // counted as well.
        QSignalSpy arrived(&link, &EditorLink::montageArrived);
        link.attach(inbox);
        // An old file of the same name is kept: the send takes a new name.
        QFile old(QDir(inbox).filePath("Evening news.mp4"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older film");
        // Closing puts the text on disk before the program looks at the folder, and it lets the
        // same QFile be opened again below for reading.
        old.close();

        // The ProRes preset is passed on purpose against the checks below: a sent film is still
        // H.264 in an mp4 file.
        const auto r = run({m_project, "--send", "Evening news", "--preset", "prores-hq"});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QString film = QDir(inbox).filePath("Evening news (2).mp4");
        // The film is printed with its full path and the JSON file by name only. Both carry the
        // same (2), so the pair stays together.
        QCOMPARE(r.out.trimmed(),
                 QStringLiteral("OK sent: %1 + Evening news (2).json").arg(QDir::toNativeSeparators(film)));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("older film"));
        const QJsonObject probe = testsupport::probe(film);
        const QJsonObject v = streamOf(probe, "video");
        QCOMPARE(v.value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(v.value("width").toInt(), 192);
        QCOMPARE(v.value("height").toInt(), 108);
        // The probe gives frame rates as a fraction in text, so the project's 25 fps reads 25/1.
        QCOMPARE(v.value("avg_frame_rate").toString(), QStringLiteral("25/1"));
        // ffprobe names this container family with a comma-separated list, so the test looks for
        // mp4 inside it.
        QCOMPARE(probe.value("format").toObject().value("format_name").toString().contains("mp4"), true);
        QVERIFY(QDir(inbox).entryList({"*.part"}, QDir::Files).isEmpty());

        // The studio announces the film once.
        QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 5000);
        // The announced title is the one given to --send, without the (2) that was added to the
        // file name.
        QCOMPARE(arrived.at(0).at(0).toString(), QStringLiteral("Evening news"));
        // The path arrives with symbolic links resolved, so the expected one must be made
        // canonical too, in case the temporary folder lies behind a link.
        QCOMPARE(arrived.at(0).at(1).toString(), QFileInfo(film).canonicalFilePath());
        // A second look at the same folder must not announce the film again, so the count stays at
        // 1.
        link.scan();
        QCOMPARE(arrived.size(), 1);
    }

    // The base column is the file name left after cleaning the title. Separators and control
    // characters between words become one space, and those at the ends vanish. A title with
    // nothing left becomes Montage, and 300 letters are cut to 120.
    void sendTitleStaysInTheInbox_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("base");
        QTest::newRow("slashes") << "../../escape/me"
                                 << "escape me";
        QTest::newRow("backslash") << "a\\b"
                                   << "a b";
        QTest::newRow("control") << QString("line\nbreak\t") << "line break";
        QTest::newRow("dots only") << ".."
                                   << "Montage";
        QTest::newRow("long") << QString(300, 'x') << QString(120, 'x');
    }

    void sendTitleStaysInTheInbox()
    {
        QFETCH(QString, title);
        QFETCH(QString, base);
        // Each row gets a folder named after its tag, such as inbox-dots-only, so the full listing
        // below holds this row's files and no others.
        const QString inbox = m_home.subdir("inbox-" + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        qputenv("JORV_STUDIO_INBOX", inbox.toUtf8());
        const auto r = run({m_project, "--send", title});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // The exact list also catches a film that landed elsewhere, as it would be missing here.
        // Hidden files are included so that a name starting with a dot would show, and sorting by
        // name puts .json before .mp4.
        QCOMPARE(QDir(inbox).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                 QStringList({base + ".json", base + ".mp4"}));
        QVERIFY(QDir(inbox).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    void sendEmptyTimeline()
    {
        const QString inbox = m_home.subdir("inbox-empty");
        qputenv("JORV_STUDIO_INBOX", inbox.toUtf8());
        const auto r = run({m_empty, "--send", "Nothing"});
        QCOMPARE(r.code, 4);
        QVERIFY(r.out.startsWith("FAIL send: "));
        // A failed send leaves neither a film nor a JSON file for the studio to find.
        QVERIFY(QDir(inbox).entryList(QDir::Files).isEmpty());
    }

    void selfTestExportsItsEdit()
    {
        QVERIFY(testsupport::makePicture(m_home.filePath("still.png"), testsupport::frameNumberPicture(192, 108, 3)));
        const QString out = m_home.filePath("selftest/cut.mp4");
        QDir().mkpath(QFileInfo(out).path());
        const auto r = run({"--selftest", out, m_home.filePath("clip.mkv"), m_home.filePath("still.png")});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("placed first: duration 10"));
        QCOMPARE(lines.value(1), QStringLiteral("inserted second at 50: duration 10 -> 125"));
        // The cut at 150 lies beyond the end of the 125 frames, so it finds no clip and the
        // duration stays as it was.
        QCOMPARE(lines.value(2), QStringLiteral("cut 0 clips at 150; ripple-deleted 0 frames: duration 125 -> 125"));
        // The timecode is the same length at 25 fps: 4 x 25 + 13 = 113 frames. The exported film
        // is counted against this number below.
        QCOMPARE(lines.value(3), QStringLiteral("final: 3 clips, duration 113 frames (00:00:04:13)"));
        QVERIFY(lines.value(4).startsWith("OK export: "));
        QVERIFY(QFile::exists(m_home.filePath("selftest/cut.jorvedit")));
        // With -count_frames ffprobe decodes the stream and reports nb_read_frames, a real count.
        // It is given as text, and toInt() on a JSON string would return 0, hence the step through
        // toString().
        const QJsonObject v = streamOf(testsupport::probe(out, {"-count_frames"}), "video");
        QCOMPARE(v.value("codec_name").toString(), QStringLiteral("h264"));
        QCOMPARE(v.value("width").toInt(), 1920);
        QCOMPARE(v.value("nb_read_frames").toString().toInt(), 113);
    }

    void selfTestShowsTransportStreams_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("encode");
        QTest::newRow("H.264 from 11.4 s") << QStringLiteral("h264.ts")
                                           << QStringList {"-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p"};
        QTest::newRow("MPEG-2 from 11.4 s") << QStringLiteral("mpeg2.m2ts")
                                            << QStringList {"-c:v", "mpeg2video", "-q:v", "2", "-g", "12"};
    }

    // A broadcast stream's picture reaches the film, frame for frame as
    // ffmpeg decodes the source.
    void selfTestShowsTransportStreams()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, encode);
        const QString source = m_home.filePath(name);
        // Needs ffmpeg on the path; execute() returns a negative number if it cannot start, which
        // fails the comparison too. The row's codec options must stand between the input and the
        // output file to apply to the output. The 10 second offset moves the timestamps far from
        // zero, so the editor has to allow for a stream that does not begin at 0.
        QCOMPARE(QProcess::execute("ffmpeg", QStringList {"-y", "-v", "error", "-f", "lavfi", "-i",
                                                         "testsrc2=size=1920x1080:rate=25:duration=3"}
                                                 + encode
                                                 + QStringList {"-colorspace", "bt709", "-color_primaries", "bt709",
                                                                "-color_trc", "bt709", "-output_ts_offset", "10", "-f",
                                                                "mpegts", source}),
                 0);
        const QString out = m_home.filePath("selftest-ts/" + name + ".mp4");
        QDir().mkpath(QFileInfo(out).path());
        const auto r = run({"--selftest", out, source});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.split('\n', Qt::SkipEmptyParts).last().startsWith("OK export: "), qPrintable(r.out));
        // At 25 fps these times are frames 0, 30 and 60 of 75. The test picture moves, so a wrong
        // frame lowers the match, while the 35 dB limit leaves room for the loss of a second
        // encoding.
        for (double seconds : {0.0, 1.2, 2.4}) {
            const double db = testsupport::psnr(testsupport::frameDecodedAt(out, seconds),
                                                testsupport::frameDecodedAt(source, seconds));
            QVERIFY2(db >= 35, qPrintable(QStringLiteral("%1 s: %2 dB").arg(seconds).arg(db)));
        }
    }

    void selfTestFailures()
    {
        auto r = run({"--selftest", m_home.filePath("x.mp4"), m_home.filePath("missing.mov")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.startsWith("FAIL probe " + m_home.filePath("missing.mov") + ": "));
        r = run({"--selftest", m_home.filePath("x.mp4"), m_empty});
        QCOMPARE(r.code, 2);
        // No media at all: 2 and nothing printed.
        r = run({"--selftest", m_home.filePath("x.mp4")});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
        // An export that cannot start its file: 4, the project already beside it.
        const QString busy = m_home.filePath("busy/cut.mp4");
        // A folder with the part file's name keeps the program from creating that file. mkpath()
        // also makes the busy folder above it, where the project is then saved.
        QVERIFY(QDir().mkpath(busy + ".part"));
        r = run({"--selftest", busy, m_home.filePath("clip.mkv")});
        QCOMPARE(r.code, 4);
        QVERIFY2(r.out.split('\n', Qt::SkipEmptyParts).last().startsWith("FAIL export: "), qPrintable(r.out));
        QVERIFY(QFile::exists(m_home.filePath("busy/cut.jorvedit")));
        QVERIFY(!QFile::exists(busy));
    }

    void queueTest_data()
    {
        QTest::addColumn<bool>("failOnce");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("failedChecks");
        QTest::newRow("with the fail switch") << true << 0 << 0;
        // Every film renders at once, so the six retry checks fail.
        QTest::newRow("without it") << false << 1 << 6;
    }

    void queueTest()
    {
        QFETCH(bool, failOnce);
        QFETCH(int, code);
        QFETCH(int, failedChecks);
        if (failOnce)
            qputenv("JORV_TEST_RENDER_FAIL_ONCE", "1");
        // Separate folders keep the films of the first row from satisfying the file checks of the
        // second.
        const QString folder = m_home.filePath(failOnce ? "queue-a" : "queue-b");
        const auto r = run({"--queuetest", folder, m_project});
        // Cleared right after the run and before any check, because a failing check leaves the
        // method at once and the switch would carry over to later runs.
        qunsetenv("JORV_TEST_RENDER_FAIL_ONCE");
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(QRegularExpression("^FAIL ")).size(), failedChecks);
        QCOMPARE(lines.value(0), QStringLiteral("ok   three films in the queue"));
        QCOMPARE(lines.value(1), QStringLiteral("ok   the interrupted film is found again"));
        // Both rows end with three good films: with the switch set, a failed render is tried again
        // and succeeds.
        QCOMPARE(lines.value(3), QStringLiteral("queue done: 3 ok, 0 failed"));
        QCOMPARE(lines.filter(QRegularExpression("^ok   yt-720 ready: ")).size(), 1);
        QCOMPARE(lines.filter(QRegularExpression(" has no part file left$")).size(), 3);
        // The total is the same in both rows, because a failed check prints a FAIL line in place
        // of its ok line.
        QCOMPARE(lines.size(), 23);
        QCOMPARE(lines.last(), failedChecks ? QStringLiteral("queue: %1 failed").arg(failedChecks)
                                            : QStringLiteral("queue: all ok"));
        // Upright reels, flat 720p, whatever the project's size.
        const QJsonObject reels = streamOf(testsupport::probe(folder + "/queue-ig-reels.mp4"), "video");
        // The file names carry preset ids, but these films are smaller than the presets: yt-720
        // comes out 640 wide here, not 1280.
        QCOMPARE(reels.value("width").toInt(), 360);
        QCOMPARE(reels.value("height").toInt(), 640);
        const QJsonObject flat = streamOf(testsupport::probe(folder + "/queue-yt-720.mp4"), "video");
        QCOMPARE(flat.value("width").toInt(), 640);
        QVERIFY(QFile::exists(folder + "/queue-wav16.wav"));
    }

    void queueTestUnreadableProject()
    {
        const auto r = run({"--queuetest", m_home.filePath("queue-c"), m_home.filePath("bad.jorvedit")});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.out.startsWith("FAIL open: "), qPrintable(r.out));
        // One line only: the program stops at the unreadable project and runs no queue check.
        QCOMPARE(r.out.count('\n'), 1);
    }

private:
    testsupport::ProgramRun run(const QStringList &args)
    {
        return testsupport::runProgram(QStringLiteral("JorvEditor"), args, m_home, 120000);
    }

    // Writes a project into m_home and returns its path, or an empty string if the file cannot be
    // opened. The frames value is the length of each clip and should not exceed the 10 frames the
    // media has.
    QString writeProject(const QString &name, int frames)
    {
        Project p;
        p.size = QSize(192, 108);
        p.fps = 25;
        Media m;
        // A relative name, as the clip and the project files lie in the same folder.
        m.path = QStringLiteral("clip.mkv");
        m.hasVideo = true;
        m.hasAudio = true;
        m.size = QSize(192, 108);
        m.fps = 25;
        m.durationUs = 400000;
        const int media = p.addMedia(m);
        if (frames > 0) {
            // Places the media once on the first track of each of the two kinds, with equal
            // length. A new Project must already have a track of both kinds, since constFirst()
            // needs a list that is not empty.
            for (int kind : {0, 1}) {
                Clip c;
                c.id = p.takeId();
                c.media = media;
                c.track = p.trackIds(kind).constFirst();
                c.length = frames;
                p.clips.append(c);
            }
        }
        const QString path = m_home.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(p.writeDocument());
        return path;
    }

    testsupport::TempDataDir m_home;
    QString m_project;
    QString m_empty;
};

QTEST_MAIN(TestExportModes)
#include "tst_exportmodes.moc"

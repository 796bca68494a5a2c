/*
 * Exercises the editor's multicam self-test from outside and from inside the process's own code.
 * ffmpeg first makes small camera films, an 8K film and a film with known cuts. The self-test mode
 * then runs over that folder, and its printed lines, exit code and exported files are compared
 * with the values the films were made with. A second run over the same folder must print the same
 * lines. Another case calls the self-test function directly on an empty folder and expects
 * particular checks to fail, and the last one pins how frame numbers are joined into text.
 */
#include "editor/model/project.h"
#include "editor/selftest/multicamtest.h"
#include "tests/editor/selftest/editormode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/streamcapture.h"

#include <QJsonArray>
#include <QtTest>

// Qt Test runs the private slots in the order declared, after initTestCase. The films are made
// once there, while the empty-folder case uses a directory of its own and does not depend on them.
class TstMulticamTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void everyCheckButTheMissingEncoder();
    void withoutItsFilesTheFileChecksFail();
    void joinFrameNumbers();

private:
    // Holds the film folder and is also handed to both editor runs, so the second run starts from
    // whatever the first one left behind.
    testsupport::TempDataDir m_home;
    // Set in initTestCase before any film is written; inputs and the self-test's exports share
    // this folder.
    QString m_folder;
};

namespace {

// Waits up to three minutes for the program. A failed start or a timeout makes waitForFinished
// return false, so exit status and code are read only for a process that ended. The -y flag
// overwrites an existing output, as a question from ffmpeg would otherwise wait for an answer.
bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + args);
    return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Builds the arguments for a seven-second film at 25 fps, which is 175 frames, with a sine tone as
// sound. The pattern and the tone's pitch differ between the callers, and the timecode and tags
// are the values the self-test later has to read back. The path goes last because ffmpeg applies
// output options to the file that follows them.
QStringList camera(const QString &pattern, int hz, const QString &timecode, const QString &model, const QString &reel,
                   const QString &path)
{
    return {QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            pattern + QStringLiteral("=size=640x360:rate=25:duration=7"),
            QStringLiteral("-f"),
            QStringLiteral("lavfi"),
            QStringLiteral("-i"),
            QStringLiteral("sine=frequency=%1:duration=7").arg(hz),
            QStringLiteral("-c:v"),
            QStringLiteral("libx264"),
            QStringLiteral("-preset"),
            QStringLiteral("ultrafast"),
            QStringLiteral("-pix_fmt"),
            QStringLiteral("yuv420p"),
            QStringLiteral("-c:a"),
            QStringLiteral("aac"),
            QStringLiteral("-timecode"),
            timecode,
            QStringLiteral("-movflags"),
            QStringLiteral("use_metadata_tags"),
            QStringLiteral("-metadata"),
            QStringLiteral("make=Sony"),
            QStringLiteral("-metadata"),
            QStringLiteral("model=") + model,
            QStringLiteral("-metadata"),
            QStringLiteral("reel_name=") + reel,
            path};
}

// Returns the first stream of the given kind. With none, the empty object makes later lookups give
// an empty string or 0, so a comparison with a real codec or size fails in the ordinary way.
QJsonObject streamOf(const QJsonObject &probe, const QString &kind)
{
    for (const QJsonValue &s : probe.value(QStringLiteral("streams")).toArray()) {
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == kind)
            return s.toObject();
    }
    return {};
}

} // namespace

void TstMulticamTest::initTestCase()
{
    // A skip or a failed check in initTestCase keeps the other slots from running too, including
    // those that need no films.
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("needs ffmpeg");
    m_folder = m_home.subdir(QStringLiteral("cameras"));
    const QDir dir(m_folder);
    QVERIFY(ffmpeg(camera(QStringLiteral("testsrc2"), 440, QStringLiteral("10:00:00:00"), QStringLiteral("ILCE-7M4"),
                          QStringLiteral("A001"), dir.filePath(QStringLiteral("camA.mov")))));
    // Camera B starts two seconds after camera A by timecode, which is 2 x 25 = 50 frames. Its
    // pattern and tone differ as well, so picture and sound tell the two apart.
    QVERIFY(ffmpeg(camera(QStringLiteral("testsrc"), 880, QStringLiteral("10:00:02:00"), QStringLiteral("FX6"),
                          QStringLiteral("B001"), dir.filePath(QStringLiteral("camB.mov")))));
    // At 25 fps, 0.4 seconds is ten frames, which keeps the 8K encode short.
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=7680x4320:rate=25:duration=0.4", "-c:v", "libx264", "-preset",
                    "ultrafast", "-pix_fmt", "yuv420p", dir.filePath(QStringLiteral("cam8k.mov"))}));
    // Three shots of two seconds: cuts at frames 50 and 100.
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "testsrc2=size=640x360:rate=25:duration=2",
                    "-f",
                    "lavfi",
                    "-i",
                    "smptebars=size=640x360:rate=25:duration=2",
                    "-f",
                    "lavfi",
                    "-i",
                    "rgbtestsrc=size=640x360:rate=25:duration=2",
                    "-filter_complex",
                    "[0:v][1:v][2:v]concat=n=3:v=1:a=0[v]",
                    "-map",
                    "[v]",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-pix_fmt",
                    "yuv420p",
                    dir.filePath(QStringLiteral("scenes.mov"))}));
}

void TstMulticamTest::everyCheckButTheMissingEncoder()
{
    // The films from initTestCase must already be in the folder. On a bad exit code the whole
    // output becomes the failure message.
    const auto run = testsupport::runEditorMode(m_home, {QStringLiteral("--multicamtest"), m_folder}, {}, 600000,
                                                QStringLiteral("0-1"));
    QVERIFY2(run.code == 0, qPrintable(run.lines.join(QLatin1Char('\n'))));
    QCOMPARE(run.lines.last(), QStringLiteral("all passed"));
    QCOMPARE(testsupport::countStarting(run.lines, QStringLiteral("FAIL ")), 0);
    // Checks 1 to 19, two 8K films, two 8K lines that are made or noted, twelve format rows and two web films.
    QCOMPARE(testsupport::countStarting(run.lines, QStringLiteral("ok   "))
                 + testsupport::countStarting(run.lines, QStringLiteral("note 8K ")),
             19 + 2 + 2 + 12 + 2);
    // The H.266 line has to be a note, neither a pass nor a failure. It begins with the file name
    // and not with 8K, so the total of 37 above does not include it.
    const QStringList vvc = run.lines.filter(QStringLiteral("vvc.mp4"));
    QCOMPARE(vvc.size(), 1);
    QVERIFY2(vvc[0].startsWith(QLatin1String("note vvc.mp4: ")) && vvc[0].contains(QLatin1String("H.266")),
             qPrintable(vvc[0]));
    // List contains compares whole lines, so each string must match to the last character. The
    // timecodes, models, cut positions and 8K size come from the films made in initTestCase; a
    // change there has to be carried over here.
    for (const char *line : {"ok   timecodes read from the files: 10:00:00:00, 10:00:02:00",
                             "ok   camera make and model: Sony ILCE-7M4, Sony FX6", "ok   by timecode: 0, 100, 50",
                             "ok   scene cuts found at 50, 100", "ok   an 8K frame is drawn: 7680 x 4320"})
        QVERIFY2(run.lines.contains(QLatin1String(line)), line);

    const QDir dir(m_folder);
    // QFileInfo gives size 0 for a file that does not exist, so this covers both a missing and an
    // empty project.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("grouped.jorvedit"))).size() > 0);
    for (const char *film : {"eight-k-prores.mov", "eight-k-dnxhr.mxf"}) {
        const QJsonObject video =
            streamOf(testsupport::probe(dir.filePath(QLatin1String(film))), QStringLiteral("video"));
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 7680);
        QCOMPARE(video.value(QStringLiteral("height")).toInt(), 4320);
    }
    // Expected properties of one exported file, as ffprobe names them.
    struct Row
    {
        const char *file, *video, *audio;
        int rate, channels;
    };
    for (const Row &row :
         {Row{"format-h264.ts", "h264", "ac3", 48000, 6}, Row{"format-cineform.mov", "cfhd", "pcm_f32le", 96000, 2},
          Row{"format-ffv1.mkv", "ffv1", "flac", 192000, 2}, Row{"format-cd.wav", "", "pcm_s16le", 44100, 2}}) {
        const QJsonObject probe = testsupport::probe(dir.filePath(QLatin1String(row.file)));
        const QJsonObject audio = streamOf(probe, QStringLiteral("audio"));
        QCOMPARE(streamOf(probe, QStringLiteral("video")).value(QStringLiteral("codec_name")).toString(),
                 QLatin1String(row.video));
        QCOMPARE(audio.value(QStringLiteral("codec_name")).toString(), QLatin1String(row.audio));
        // ffprobe writes sample_rate as a JSON string but channels as a number. Calling toInt
        // directly on the string value would give 0.
        QCOMPARE(audio.value(QStringLiteral("sample_rate")).toString().toInt(), row.rate);
        QCOMPARE(audio.value(QStringLiteral("channels")).toInt(), row.channels);
    }
    // A WEBVTT header line alone takes 7 bytes, so a file with nothing after it does not pass. The
    // loop film, in contrast, must get no subtitle file.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("web film.hy.vtt"))).size() > 10);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("web loop.hy.vtt"))));

    // A second run over its own outputs says the same.
    const auto again = testsupport::runEditorMode(m_home, {QStringLiteral("--multicamtest"), m_folder}, {}, 600000,
                                                  QStringLiteral("0-1"));
    // The lists are compared in full, so the self-test may not print anything that varies from run
    // to run, such as elapsed time.
    QCOMPARE(again.code, 0);
    QCOMPARE(again.lines, run.lines);
}

void TstMulticamTest::withoutItsFilesTheFileChecksFail()
{
    QTemporaryDir empty;
    bool adjusted = false;
    // The self-test reports by printing, so the capture must be in place before the call.
    testsupport::StreamCapture out(stdout);
    const int code = editor::multicamTest(empty.path(), [&adjusted](editor::Project &) { adjusted = true; });
    const QStringList lines = QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(code, 1);
    // The callback that may alter the project is reached even though the folder has no films.
    QVERIFY(adjusted);
    // The order of the output matters here: the first four checks pass without films and the next
    // four fail.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(lines[i].startsWith(QLatin1String("ok   ")), qPrintable(lines[i]));
    for (int i = 4; i < 8; ++i)
        QVERIFY2(lines[i].startsWith(QLatin1String("FAIL ")), qPrintable(lines[i]));
    // Without the grouped clip there is no line for its takes.
    QVERIFY(lines.filter(QStringLiteral("both takes of camera A")).isEmpty());
    const int failed = testsupport::countStarting(lines, QStringLiteral("FAIL "));
    QCOMPARE(lines.last(), QStringLiteral("%1 failed").arg(failed));
}

void TstMulticamTest::joinFrameNumbers()
{
    // Covers no number, one number without a separator, and two joined by a comma and a blank, the
    // form the scene cut line above has.
    QCOMPARE(editor::joinFrameNumbers({}), QString());
    QCOMPARE(editor::joinFrameNumbers({50}), QStringLiteral("50"));
    QCOMPARE(editor::joinFrameNumbers({50, 100}), QStringLiteral("50, 100"));
}

// The class is declared in a source file, so its moc output is included below; without it the
// Q_OBJECT code would not link.
QTEST_MAIN(TstMulticamTest)
#include "tst_multicamtest.moc"

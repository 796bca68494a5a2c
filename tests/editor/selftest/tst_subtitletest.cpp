/*
 * Checks the editor's subtitle self-test in two ways: by running the program with --subtitletest,
 * and by calling subtitleTest() in this process. The program runs are judged by their exit code,
 * the number of their result lines and the files they leave in the folder; they get JORV_TEST_CLIP
 * through a map. The direct call gets a function that spoils the sample cues, which shows that the
 * checks can fail, and it needs the variable set in this process. The last test tries the small
 * text helpers by themselves.
 */
#include "editor/selftest/subtitletest.h"
#include "tests/editor/selftest/editormode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/streamcapture.h"

#include <QJsonArray>
#include <QtTest>

class TstSubtitleTest : public QObject
{
    Q_OBJECT
private slots:
    void withoutAClipTheBlockIsSkipped();
    void withAClipSpeechModelAndFilmsToo();
    void aChangedSampleFailsAndTheRecognizerIsForgotten();
    void textHelpers();
};

namespace {

// Keeps the result lines only. Lines that begin with "skip" and the closing summary do not count
// as checks.
QStringList checkLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^(ok   |FAIL )")));
}

// The first stream of the kind in an ffprobe answer; empty when none.
QJsonObject streamOf(const QJsonObject &probe, const QString &kind)
{
    // A missing "streams" value reads as an empty array, so a failed probe gives the same empty
    // answer as a film without such a stream.
    for (const QJsonValue &s : probe.value(QStringLiteral("streams")).toArray()) {
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == kind)
            return s.toObject();
    }
    return {};
}

} // namespace

void TstSubtitleTest::withoutAClipTheBlockIsSkipped()
{
    testsupport::TempDataDir home;
    const QString folder = home.filePath(QStringLiteral("subs/new"));
    const auto run = testsupport::runEditorMode(home, {QStringLiteral("--subtitletest"), folder});
    QCOMPARE(run.code, 0);
    const QStringList checks = checkLines(run.lines);
    QCOMPARE(checks.size(), 21);
    // Both counts are 21, so no result line is a FAIL.
    QCOMPARE(testsupport::countStarting(checks, QStringLiteral("ok   ")), 21);
    QVERIFY(run.lines.contains(QStringLiteral("ok   STL size 1280 and frame rate")));
    QVERIFY(run.lines.contains(QStringLiteral("ok   STL counts the Armenian letters it cannot carry: 4")));
    QVERIFY(run.lines.contains(QStringLiteral("skip speech and films: JORV_TEST_CLIP is not set")));
    QCOMPARE(run.lines.last(), QStringLiteral("all passed"));
    // Without the clip nothing is written into the folder.
    QVERIFY(QDir(folder).exists());
    QVERIFY(QDir(folder).isEmpty());
}

void TstSubtitleTest::withAClipSpeechModelAndFilmsToo()
{
    testsupport::TempDataDir home;
    testsupport::VideoSpec spec;
    spec.width = 640;
    spec.height = 360;
    spec.frames = 125;
    spec.withTone = true;
    const QString clip = home.filePath(QStringLiteral("clip.mp4"));
    QString why;
    QVERIFY2(testsupport::makeVideo(clip, spec, &why), qPrintable(why));
    const QString folder = home.filePath(QStringLiteral("subs"));
    const QMap<QString, QString> env{{QStringLiteral("JORV_TEST_CLIP"), clip}};
    const auto run = testsupport::runEditorMode(home, {QStringLiteral("--subtitletest"), folder}, env);
    QVERIFY2(run.code == 0, qPrintable(run.lines.join(QLatin1Char('\n'))));
    // Ten checks more than without a clip.
    QCOMPARE(checkLines(run.lines).size(), 31);
    QCOMPARE(run.lines.last(), QStringLiteral("all passed"));
    const QDir dir(folder);
    // Cues are printed as start-end:text in frames. At 25 frames a second, 50-75 is the time from
    // 2 s to 3 s. The whole line is compared, so the space at the end of the second one counts.
    const QStringList expected = {
        QStringLiteral("ok   the recognizer is found: ") + dir.filePath(QStringLiteral("whisper-cli")),
        QStringLiteral("ok   speech becomes subtitles: 13-38:first words | 50-75:second words "),
        QStringLiteral("ok   the recognizer's progress is followed: 1"),
    };
    for (const QString &line : expected)
        QVERIFY2(run.lines.contains(line), qPrintable(line));
    const QStringList wav = run.lines.filter(QStringLiteral("16 kHz mono WAV"));
    QCOMPARE(wav.size(), 1);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^ok   16 kHz mono WAV: 16000 Hz, 1 channel\\(s\\), (\\d+) bytes$"))
            .match(wav[0]);
    QVERIFY2(m.hasMatch(), qPrintable(wav[0]));
    // 4 s of 16000 samples with 2 bytes each are 128000 bytes, and the WAV header adds 44. The
    // tolerance of 3200 bytes is a tenth of a second.
    QVERIFY(std::abs(m.captured(1).toInt() - 128044) < 3200);

    // The test recognizer is a script this system starts by itself.
    const QFileInfo script(dir.filePath(QStringLiteral("whisper-cli")));
    // Qt keeps one hex digit each for owner, user, group and others, and the mask holds the read,
    // write and execute bits of all four. The expected value is 0x7755, which is mode 0755 with
    // the current user counted like the owner.
    QCOMPARE(int(script.permissions() & 0x7777),
             int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser
                 | QFileDevice::WriteUser | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                 | QFileDevice::ReadOther | QFileDevice::ExeOther));
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("heard.srt"))).size(), 97);
    QCOMPARE(QFileInfo(dir.filePath(QStringLiteral("models/ggml-fetched.bin"))).size(), 97);
    // An exact list, so a partial or second file left beside the model fails.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("models"))).entryList(QDir::Files),
             QStringList{QStringLiteral("ggml-fetched.bin")});

    const QJsonObject mkv = testsupport::probe(dir.filePath(QStringLiteral("captions.mkv")));
    const QJsonObject subtitle = streamOf(mkv, QStringLiteral("subtitle"));
    QVERIFY2(!subtitle.isEmpty(), "captions.mkv has no subtitle stream");
    QCOMPARE(subtitle.value(QStringLiteral("tags")).toObject().value(QStringLiteral("language")).toString(),
             QStringLiteral("arm")); // Armenian, as ISO 639-2 tags a stream
    QVERIFY(
        !streamOf(testsupport::probe(dir.filePath(QStringLiteral("captions.mxf"))), QStringLiteral("video")).isEmpty());
    QFile srt(dir.filePath(QStringLiteral("captions.hy.srt")));
    QVERIFY(srt.open(QIODevice::ReadOnly));
    QVERIFY(srt.readAll().contains("-->"));

    // A second run over its own files says the same.
    const auto again = testsupport::runEditorMode(home, {QStringLiteral("--subtitletest"), folder}, env);
    QCOMPARE(again.code, 0);
    // The lines must be identical, so the mode may print nothing that varies from run to run, and
    // the files of the first run must not disturb the second.
    QCOMPARE(again.lines, run.lines);
}

void TstSubtitleTest::aChangedSampleFailsAndTheRecognizerIsForgotten()
{
    testsupport::TempDataDir home;
    testsupport::VideoSpec spec;
    spec.frames = 100;
    spec.withTone = true;
    const QString clip = home.filePath(QStringLiteral("clip.mp4"));
    QVERIFY(testsupport::makeVideo(clip, spec));
    // Set only after the clip has been made, and before the call that reads it in this process.
    qputenv("JORV_TEST_CLIP", clip.toLocal8Bit());
    testsupport::StreamCapture out(stdout);
    // The first cue a frame late: the SRT times and the move are off.
    const int code = editor::subtitleTest(home.filePath(QStringLiteral("subs")),
                                          [](QList<editor::SubtitleCue> &cues) { cues[0].start += 1; });
    const QStringList lines = QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Cleared before the first check below, because a failing check leaves the function at once
    // and the variable would stay set for later tests.
    qunsetenv("JORV_TEST_CLIP");
    QCOMPARE(code, 1);
    QVERIFY(lines.contains(QStringLiteral("FAIL SRT times")));
    QVERIFY(lines.contains(QStringLiteral("FAIL move all by 10 frames")));
    const int failed = testsupport::countStarting(lines, QStringLiteral("FAIL "));
    // The number in the summary is compared with the FAIL lines counted here, so the test does not
    // depend on how many checks the late cue upsets.
    QCOMPARE(lines.last(), QStringLiteral("%1 failed").arg(failed));
    // The self-test must not leave its own recognizer or model in the environment, even when
    // checks have failed.
    QVERIFY(!qEnvironmentVariableIsSet("JORV_WHISPER"));
    QVERIFY(!qEnvironmentVariableIsSet("JORV_WHISPER_MODEL"));
}

void TstSubtitleTest::textHelpers()
{
    QCOMPARE(editor::textFromCodePoints({0x0532, 0x0061}), QStringLiteral("\u0532a"));
    // A code point above U+FFFF takes two UTF-16 units, so a string of one such character has size
    // 2.
    QCOMPARE(editor::textFromCodePoints({0x1F600}).size(), 2);
    QCOMPARE(editor::cuesText({}), QString());
    // The fourth value of a cue, -1 and 1 here, does not show in the text.
    QCOMPARE(editor::cuesText({{1, 2, QStringLiteral("a"), -1}, {3, 4, QStringLiteral("b"), 1}}),
             QStringLiteral("1-2:a | 3-4:b"));
    editor::SubtitleStyle style;
    QCOMPARE(editor::litPixels(style, QString(), -1, -1, QRect(0, 0, 640, 360)), 0);
    // Only more than zero is asked for, since the exact number depends on the font.
    QVERIFY(editor::litPixels(style, QStringLiteral("WWWW"), -1, -1, QRect(0, 0, 640, 360)) > 0);
}

QTEST_MAIN(TstSubtitleTest)
#include "tst_subtitletest.moc"

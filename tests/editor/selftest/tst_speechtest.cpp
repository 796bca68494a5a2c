/*
 * Runs the editor's --speechtest mode and checks its exit code and its lines, with a shell script
 * in place of a real speech recognizer. initTestCase() makes the films and two copies of the
 * script once, and the rows of runs_data() share them. The two copies answer with different words,
 * so the output shows which recognizer was used. runs() builds the first line from the paths,
 * matches the last by a pattern because it holds a measured time, and compares the lines between
 * exactly.
 */
#include "tests/editor/selftest/editormode.h"
#include "tests/support/mediafixtures.h"

#include <QtTest>

class TstSpeechTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void runs_data();
    void runs();

private:
    testsupport::TempDataDir m_home;
    QString m_film, m_silentFilm, m_recognizer;
};

namespace {

// Answers like whisper.cpp: the cues beside it become the "-of" value's SRT.
const char kScript[] = "#!/bin/sh\n"
                       "here=$(dirname \"$0\")\n"
                       "while [ $# -gt 0 ]; do\n"
                       "  if [ \"$1\" = \"-of\" ]; then cp -f \"$here/heard.srt\" \"$2.srt\"; fi\n"
                       "  shift\n"
                       "done\n"
                       "echo \"whisper_full: progress =  50%\"\n"
                       "echo \"whisper_full: progress = 100%\"\n"
                       "exit 0\n";
// The first cue starts and ends on half a second. At 25 frames a second, 0.5 s is 12.5 frames and
// is expected as frame 13, and 1.5 s is 37.5 frames, expected as 38, which is 00:00:01:13.
const char kHeard[] = "1\r\n00:00:00,500 --> 00:00:01,500\r\nfirst words\r\n\r\n"
                      "2\r\n00:00:02,000 --> 00:00:03,000\r\nsecond words\r\n";

// A short write counts as a failure. The file is closed before it is made executable, as a program
// still open for writing may be refused when it is started.
bool writeFile(const QString &path, const QByteArray &bytes, bool program = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    f.close();
    return !program || f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

} // namespace

void TstSpeechTest::initTestCase()
{
    // 100 frames are the 4.0 s of sound that the summary line in runs() must name.
    testsupport::VideoSpec spec;
    spec.frames = 100;
    spec.withTone = true;
    m_film = m_home.filePath(QStringLiteral("speech.mp4"));
    QString why;
    QVERIFY2(testsupport::makeVideo(m_film, spec, &why), qPrintable(why));
    // The second film differs from the first only in having no sound.
    spec.withTone = false;
    m_silentFilm = m_home.filePath(QStringLiteral("picture only.mp4"));
    QVERIFY2(testsupport::makeVideo(m_silentFilm, spec, &why), qPrintable(why));
    // One recognizer in the data folder's "whisper" folder, another named by the environment.
    const QString whisper = m_home.subdir(QStringLiteral("data/whisper"));
    QVERIFY(writeFile(whisper + QStringLiteral("/whisper-cli"), kScript, true));
    QVERIFY(writeFile(whisper + QStringLiteral("/heard.srt"), kHeard));
    // The script never opens the model, so any bytes will do. Only its path shows up, in the
    // recognizer line.
    QVERIFY(writeFile(whisper + QStringLiteral("/ggml-tiny.bin"), "model"));
    const QString elsewhere = m_home.subdir(QStringLiteral("elsewhere"));
    m_recognizer = elsewhere + QStringLiteral("/recognize");
    QVERIFY(writeFile(m_recognizer, kScript, true));
    // The script looks for heard.srt in its own folder, so this copy needs one too. The changed
    // word tells the two recognizers apart.
    QVERIFY(writeFile(elsewhere + QStringLiteral("/heard.srt"), QByteArray(kHeard).replace("first", "other")));
}

void TstSpeechTest::runs_data()
{
    QTest::addColumn<QString>("file"); // "film", "silent" or a name that is not there
    QTest::addColumn<bool>("named");   // the recognizer named by JORV_WHISPER
    QTest::addColumn<bool>("noRecognizer");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected"); // lines after the recognizer line
    QTest::newRow("the data folder's recognizer")
        << "film" << false << false << 0
        << QStringList{"  100%", "00:00:00:13 - 00:00:01:13  first words", "00:00:02:00 - 00:00:03:00  second words"};
    QTest::newRow("the named recognizer wins")
        << "film" << true << false << 0
        << QStringList{"  100%", "00:00:00:13 - 00:00:01:13  other words", "00:00:02:00 - 00:00:03:00  second words"};
    // The %1 stands for the film's path, which runs() fills in.
    QTest::newRow("a picture-only file") << "silent" << false << false << 1 << QStringList{"FAIL no sound in %1"};
    QTest::newRow("a file that is not there")
        << "nothing.mp4" << false << false << 1 << QStringList{"FAIL no sound in %1"};
    // Nothing is expected here because runs() checks this row separately and returns early.
    QTest::newRow("no recognizer") << "film" << false << true << 1 << QStringList{};
}

void TstSpeechTest::runs()
{
    QFETCH(QString, file);
    QFETCH(bool, named);
    QFETCH(bool, noRecognizer);
    QFETCH(int, code);
    QFETCH(QStringList, expected);
    const QString path = file == QLatin1String("film") ? m_film
        : file == QLatin1String("silent")              ? m_silentFilm
                                                       : m_home.filePath(file);
    QMap<QString, QString> env;
    if (named)
        env.insert(QStringLiteral("JORV_WHISPER"), m_recognizer);
    // A data folder without a "whisper" folder, used only by the row that must find no recognizer.
    testsupport::TempDataDir empty;
    const auto run =
        testsupport::runEditorMode(noRecognizer ? empty : m_home, {QStringLiteral("--speechtest"), path}, env);
    QCOMPARE(run.code, code);
    // The single line ends with the two folders that were searched. Of the first only its last
    // part is checked, while the second is known in full.
    if (noRecognizer) {
        QCOMPARE(run.lines.size(), 1);
        QVERIFY2(run.lines[0].startsWith(QLatin1String("FAIL no recognizer in ")), qPrintable(run.lines[0]));
        QVERIFY(run.lines[0].endsWith(QStringLiteral("/whisper, ") + empty.path() + QStringLiteral("/data/whisper")));
        return;
    }
    QVERIFY(!run.lines.isEmpty());
    const QString program = named ? m_recognizer : m_home.path() + QStringLiteral("/data/whisper/whisper-cli");
    // The model comes from the data folder even when the recognizer is named by the environment.
    QCOMPARE(run.lines[0],
             QStringLiteral("recognizer %1 model %2")
                 .arg(program, m_home.path() + QStringLiteral("/data/whisper/ggml-tiny.bin")));
    QStringList rest = run.lines.mid(1);
    if (code == 0) {
        // One line more than expected: the summary. takeLast() removes it while matching, so that
        // rest can be compared with expected as a whole.
        QCOMPARE(rest.size(), expected.size() + 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^2 subtitles from 4\\.0 s of sound in \\d+\\.\\d s$"))
                     .match(rest.takeLast())
                     .hasMatch(),
                 qPrintable(run.lines.join(QLatin1Char('\n'))));
    } else {
        // The rows that fail expect exactly one line, and it holds the path.
        expected[0] = expected[0].arg(path);
    }
    QCOMPARE(rest, expected);
}

QTEST_GUILESS_MAIN(TstSpeechTest)
#include "tst_speechtest.moc"

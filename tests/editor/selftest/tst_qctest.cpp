/*
 * Runs the editor's quality-control self-test and checks both what it prints and the media and
 * report it writes. The main case goes through the editor mode twice on one folder, with or
 * without an extra clip named in the environment, and expects identical output. The other case
 * calls the self-test function directly and swaps a picture in the project, to prove that a check
 * fails when its fault is gone.
 */
#include "editor/model/project.h"
#include "editor/selftest/qctest.h"
#include "tests/editor/selftest/editormode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/streamcapture.h"

#include <QtEndian>
#include <QtTest>

class TstQcTest : public QObject
{
    Q_OBJECT
private slots:
    void everyFaultIsFoundTwice_data();
    void everyFaultIsFoundTwice();
    void aMovedFaultFails();
};

namespace {

// Keeps the check results and drops finding lines and the closing "qc:" line. Both prefixes are
// five characters wide.
QStringList checkLines(const QStringList &lines)
{
    return lines.filter(QRegularExpression(QStringLiteral("^(ok   |FAIL )")));
}

} // namespace

// Qt Test pairs this with the test by the _data suffix and runs the test once for each row. Only
// the 30 fps clip adds a check, making 15; a 25 fps clip leaves the count at 14.
void TstQcTest::everyFaultIsFoundTwice_data()
{
    QTest::addColumn<int>("clipFps"); // 0: no second test clip
    QTest::addColumn<int>("checks");
    QTest::newRow("made-up media alone") << 0 << 14;
    QTest::newRow("a clip at 25 is left out") << 25 << 14;
    QTest::newRow("with a 30 fps clip") << 30 << 15;
}

void TstQcTest::everyFaultIsFoundTwice()
{
    QFETCH(int, clipFps);
    QFETCH(int, checks);
    // A new home for each row keeps one row's files out of the next.
    testsupport::TempDataDir home;
    QMap<QString, QString> env;
    if (clipFps) {
        testsupport::VideoSpec spec;
        spec.fps = clipFps;
        // As many frames as the rate makes the clip one second long.
        spec.frames = clipFps;
        const QString clip = home.filePath(QStringLiteral("other.mp4"));
        QString why;
        QVERIFY2(testsupport::makeVideo(clip, spec, &why), qPrintable(why));
        env.insert(QStringLiteral("JORV_TEST_CLIP2"), clip);
    }
    const QString folder = home.filePath(QStringLiteral("qc/made"));
    const auto run = testsupport::runEditorMode(home, {QStringLiteral("--qctest"), folder}, env);
    QCOMPARE(run.code, 0);
    const QStringList lines = checkLines(run.lines);
    QCOMPARE(lines.size(), checks);
    // With the size already equal to checks, this leaves no room for a FAIL line.
    QCOMPARE(testsupport::countStarting(lines, QStringLiteral("ok   ")), checks);
    QCOMPARE(lines.contains(QStringLiteral("ok   a clip at another frame rate is noted")), checks == 15);
    QCOMPARE(run.lines.last(), QStringLiteral("qc: all ok"));
    // Finding lines come first, five blanks in.
    QVERIFY(run.lines.first().startsWith(QLatin1String("     ")));

    QFile wav(folder + QStringLiteral("/square.wav"));
    QVERIFY(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // A 44-byte header, then 144000 frames of two 16-bit samples: three seconds at 48000 Hz,
    // 576044 bytes in all.
    QCOMPARE(bytes.size(), 44 + 4 * 144000);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    // Byte 24 of the header holds the sample rate, little-endian.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), 48000u);
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 44), qint16(-32768));
    // Frame 24 lies at byte 44 + 96 = 140, half a millisecond in, where the wave has swung from
    // the lowest to the highest value.
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 44 + 4 * 24), qint16(32767));
    // An image that cannot be loaded has size 0 x 0, so this also proves the files exist.
    for (const char *name : {"black.png", "yellow.png", "grey.png"})
        QCOMPARE(QImage(folder + QLatin1Char('/') + QLatin1String(name)).size(), QSize(640, 360));
    QFile page(folder + QStringLiteral("/report.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    // The pictures must be embedded as data URIs, not linked as separate files.
    QVERIFY(html.contains("<html") && html.contains("data:image/png;base64,") && html.contains("Made by JORV Editor."));
    QVERIFY(!QFile::exists(folder + QStringLiteral("/not-here.mp4")));

    const auto again = testsupport::runEditorMode(home, {QStringLiteral("--qctest"), folder}, env);
    QCOMPARE(again.code, 0);
    QCOMPARE(again.lines, run.lines);
}

void TstQcTest::aMovedFaultFails()
{
    QTemporaryDir dir;
    testsupport::StreamCapture out(stdout);
    // The yellow picture goes grey: nothing is outside the broadcast range any more.
    const int code = editor::qcTest(dir.path(), [](editor::Project &p) {
        // Paths without yellow.png stay as they are, since replace does nothing when there is no
        // match.
        for (editor::Media &m : p.media)
            m.path.replace(QLatin1String("yellow.png"), QLatin1String("grey.png"));
    });
    const QStringList lines = QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(code, 1);
    QVERIFY(lines.contains(QStringLiteral("FAIL full yellow is outside the broadcast range")));
    // Other checks may fail along with the yellow one, so the number is counted and then matched
    // against the closing line.
    const int failed = testsupport::countStarting(lines, QStringLiteral("FAIL "));
    QVERIFY(failed >= 1);
    QCOMPARE(lines.last(), QStringLiteral("qc: %1 failed").arg(failed));
}

QTEST_MAIN(TstQcTest)
#include "tst_qctest.moc"

/*
 * Runs the montage self-test in-process, first on its model checks alone and then with two
 * generated camera films named through environment variables. Printed lines, exit code and the
 * proxy file show whether it worked. The films are made once for all tests, while the variables
 * are cleared after each one. Two smaller tests cover the message of a failed proxy and the
 * measure of difference between pictures.
 */
#include "editor/export/proxymaker.h"
#include "editor/selftest/montagetest.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/streamcapture.h"

#include <QtTest>

class TstMontageTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void modelChecksWithoutClips_data();
    void modelChecksWithoutClips();
    void realClipsPassAndTheSharedFolderStays();
    void aFailedProxySaysWhy();
    void pictureDifference_data();
    void pictureDifference();

private:
    QTemporaryDir m_dir;
    QString m_clip1, m_clip2;
};

namespace {

// proxyMade is passed through to the self-test, which calls it with the proxy's path. With the
// default empty function a run simply has no observer.
QStringList run(int *code, const std::function<void(const QString &)> &proxyMade = {})
{
    testsupport::StreamCapture out(stdout);
    *code = editor::montageTest(proxyMade);
    return QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QImage filled(QRgb colour)
{
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

} // namespace

void TstMontageTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_clip1 = m_dir.filePath(QStringLiteral("camera1.mp4"));
    m_clip2 = m_dir.filePath(QStringLiteral("camera2.mp4"));
    QString error;
    QVERIFY2(testsupport::makeTwoCameras(m_clip1, m_clip2, &error), qPrintable(error));
}

// Qt Test calls this after each test function and data row, also after a failed one, so clips
// named for one run cannot reach the next.
void TstMontageTest::cleanup()
{
    qunsetenv("JORV_TEST_CLIP");
    qunsetenv("JORV_TEST_CLIP2");
}

void TstMontageTest::modelChecksWithoutClips_data()
{
    QTest::addColumn<bool>("firstClip"); // the first clip named, the second empty
    QTest::newRow("no clips") << false;
    QTest::newRow("only the first clip") << true;
}

void TstMontageTest::modelChecksWithoutClips()
{
    QFETCH(bool, firstClip);
    if (firstClip) {
        qputenv("JORV_TEST_CLIP", m_clip1.toUtf8());
        qputenv("JORV_TEST_CLIP2", "");
    }
    int code = -1;
    const QStringList lines = run(&code);
    // Forty checks and the summary. The lines picked out below pin the order as well as the
    // wording.
    QCOMPARE(lines.size(), 41);
    for (int i = 0; i < 40; ++i)
        QVERIFY2(lines[i].startsWith(QLatin1String("ok   ")), qPrintable(lines[i]));
    QCOMPARE(lines[0], QStringLiteral("ok   ripple trim end pulls what follows"));
    QCOMPARE(lines[11], QStringLiteral("ok   a backwards clip cut in two keeps every frame"));
    QCOMPARE(lines[29], QStringLiteral("ok   multicam: one clip, two cameras"));
    QCOMPARE(lines[34], QStringLiteral("ok   sync lock off: that track stays"));
    QCOMPARE(lines[39], QStringLiteral("ok   trim one frame, picture and sound"));
    QCOMPARE(lines.last(), QStringLiteral("all montage checks passed"));
    QCOMPARE(code, 0);
}

void TstMontageTest::realClipsPassAndTheSharedFolderStays()
{
    const QString ffprobe = testsupport::findProgram(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        QSKIP("ffprobe is not installed");
    // Someone else's folder of the name an older run used and removed whole.
    QDir temp(QDir::tempPath());
    // Remembers whether the folder was there already, so that the test removes it only if it made
    // it.
    const bool madeShared = !temp.exists(QStringLiteral("jorv_proxy_test"));
    QVERIFY(temp.mkpath(QStringLiteral("jorv_proxy_test")));
    const QString keep =
        temp.filePath(QStringLiteral("jorv_proxy_test/keep-%1.txt").arg(QCoreApplication::applicationPid()));
    {
        // The inner block closes the file, so its content is on disk before the self-test starts.
        QFile file(keep);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }

    qputenv("JORV_TEST_CLIP", m_clip1.toUtf8());
    qputenv("JORV_TEST_CLIP2", m_clip2.toUtf8());
    QJsonObject proxy;
    QString proxyPath;
    int code = -1;
    // The proxy has to be probed inside this callback, as it no longer exists when run() returns.
    const QStringList lines = run(&code, [&](const QString &path) {
        proxyPath = path;
        proxy = testsupport::probe(path);
    });
    // The result is noted and the folder tidied before the first assertion, because a failing
    // QCOMPARE leaves the function and would skip the tidying.
    const bool kept = QFile::exists(keep);
    QFile::remove(keep);
    // rmdir removes an empty folder only, so files somebody else put there keep it in place.
    if (madeShared)
        temp.rmdir(QStringLiteral("jorv_proxy_test"));

    // 45 checks and the summary: the two clips add five checks to the 40 of the model.
    QCOMPARE(lines.size(), 46);
    for (int i = 0; i < 45; ++i)
        QVERIFY2(lines[i].startsWith(QLatin1String("ok   ")), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines[40].startsWith(QLatin1String("ok   a nested sequence looks like its clips (difference ")),
             qPrintable(lines[40]));
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^ok   and sounds like them \\(level \\d+\\.\\d, difference \\d+\\.\\d{3}\\)$"))
                 .match(lines[41])
                 .hasMatch(),
             qPrintable(lines[41]));
    QCOMPARE(lines[43], QStringLiteral("ok   a proxy is made, small (960×540)"));
    QCOMPARE(lines.last(), QStringLiteral("all montage checks passed"));
    QCOMPARE(code, 0);
    QVERIFY(kept);

    // The proxy lived in a private folder, gone with the run.
    QVERIFY(!proxyPath.isEmpty());
    QVERIFY(!proxyPath.contains(QLatin1String("/jorv_proxy_test/")));
    QVERIFY(!QFile::exists(proxyPath));
    QJsonObject picture;
    for (const QJsonValue &stream : proxy.value(QStringLiteral("streams")).toArray()) {
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            picture = stream.toObject();
    }
    QVERIFY2(!picture.isEmpty(), "the proxy has no picture");
    QVERIFY(picture.value(QStringLiteral("width")).toInt() <= 960);
    const double proxySeconds =
        proxy.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    const double sourceSeconds = testsupport::probe(m_clip1)
                                     .value(QStringLiteral("format"))
                                     .toObject()
                                     .value(QStringLiteral("duration"))
                                     .toString()
                                     .toDouble();
    // Rules out an unread duration: two zeros would otherwise pass the comparison below.
    QVERIFY(sourceSeconds > 4);
    QVERIFY2(std::abs(proxySeconds - sourceSeconds) < 0.2, qPrintable(QString::number(proxySeconds)));
}

void TstMontageTest::aFailedProxySaysWhy()
{
    editor::Media media;
    media.id = 7;
    // Sound only: nothing for a proxy to show.
    media.path = m_dir.filePath(QStringLiteral("missing.wav"));
    media.hasAudio = true;
    media.durationUs = 1000000;
    editor::ProxyMaker maker;
    testsupport::StreamCapture out(stdout);
    const bool made =
        editor::waitForProxy(maker, media, 25, m_dir.filePath(QStringLiteral("missing_proxy.mp4")), 60000);
    const QStringList lines = QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!made);
    QCOMPARE(lines.size(), 1);
    // The prefix is 12 characters long, five spaces and "proxy: ", so a longer line means that a
    // reason follows it.
    QVERIFY2(lines[0].startsWith(QLatin1String("     proxy: ")) && lines[0].size() > 12, qPrintable(lines[0]));
}

void TstMontageTest::pictureDifference_data()
{
    QTest::addColumn<QImage>("a");
    QTest::addColumn<QImage>("b");
    QTest::addColumn<double>("difference");
    QTest::newRow("same") << filled(qRgb(10, 20, 30)) << filled(qRgb(10, 20, 30)) << 0.0;
    QTest::newRow("black and white") << filled(qRgb(0, 0, 0)) << filled(qRgb(255, 255, 255)) << 255.0;
    // The mean is taken over the three colour channels: (0 + 90 + 0) / 3 = 30.
    QTest::newRow("one channel") << filled(qRgb(0, 0, 0)) << filled(qRgb(0, 90, 0)) << 30.0;
    // 320 × 180 against 64 × 36: a flat colour stays the same when scaled, so the difference in
    // size must add nothing.
    QTest::newRow("sizes apart") << filled(qRgb(40, 40, 40)) << filled(qRgb(40, 40, 40)).scaled(64, 36) << 0.0;
    // A missing picture gives a huge difference instead of 0, so it cannot pass for a match.
    QTest::newRow("no picture") << QImage() << filled(qRgb(0, 0, 0)) << 1e9;
}

void TstMontageTest::pictureDifference()
{
    QFETCH(QImage, a);
    QFETCH(QImage, b);
    QFETCH(double, difference);
    QCOMPARE(editor::meanPictureDifference(a, b), difference);
}

QTEST_GUILESS_MAIN(TstMontageTest)
#include "tst_montagetest.moc"

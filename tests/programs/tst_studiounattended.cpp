// The studio program run unattended, offscreen, on solid-colour scenes:
// screenshots, test recordings, test broadcasts to real peers, a take, and
// the end on a termination signal.
#include "studio/app/database.h"
#include "tests/support/programrun.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

#include <csignal>

namespace {

// A studio with one solid-colour scene per colour, in rundown order, and a
// small canvas so the runs stay light.
void makeStudio(const QString &folder, const QList<QPair<QString, QColor>> &scenes)
{
    Database db;
    QVERIFY(db.open(folder, nullptr));
    for (const auto &[name, c] : scenes)
        db.addSource(db.addScene(name), testsupport::solidLayer(c));
    db.setSetting(QStringLiteral("output/height"), 360);
}

testsupport::ProgramRun runStudio(const testsupport::TempDataDir &home, const QStringList &args, int timeoutMs = 60000)
{
    return testsupport::runProgram(QStringLiteral("Tremola"), args, home, timeoutMs);
}

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString eventLog(const testsupport::TempDataDir &home)
{
    return readAll(QDir(home.subdir(QStringLiteral("data")))
                       .filePath(QStringLiteral("logs/events-%1.log")
                                     .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))));
}

// The report's name=value lines; names that repeat keep every value.
QMultiMap<QString, QString> reportValues(const QString &path)
{
    QMultiMap<QString, QString> out;
    const QString text = readAll(path);
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1String("headphones ")))
            out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

QString probe(const QString &input, const QString &entries)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        entries, QStringLiteral("-of"), QStringLiteral("csv=p=0"), input});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString streams(const QString &input)
{
    return probe(input, QStringLiteral("stream=codec_name,width,height,r_frame_rate,sample_rate,channels"));
}

double duration(const QString &file)
{
    return probe(file, QStringLiteral("format=duration")).trimmed().toDouble();
}

// Decodes the whole file; empty when it is clean.
QString decodeErrors(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return QStringLiteral("decoding did not end");
    return QString::fromUtf8(p.readAllStandardError()).trimmed();
}

// One picture shrunk to a pixel: the first, or the one near the end.
QColor fileColour(const QString &file, bool last)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error")};
    if (last)
        args << QStringLiteral("-sseof") << QStringLiteral("-0.3");
    args << QStringLiteral("-i") << file << QStringLiteral("-frames:v") << QStringLiteral("1") << QStringLiteral("-vf")
         << QStringLiteral("scale=1:1") << QStringLiteral("-f") << QStringLiteral("rawvideo") << QStringLiteral("-pix_fmt")
         << QStringLiteral("rgb24") << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(20000))
        return {};
    const QByteArray px = p.readAllStandardOutput();
    return px.size() < 3 ? QColor() : QColor(uchar(px[0]), uchar(px[1]), uchar(px[2]));
}

bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
        && std::abs(a.blue() - b.blue()) < 40;
}

// The given lines appear in the text in this order.
bool inOrder(const QString &text, const QStringList &lines, QString *missing)
{
    qsizetype at = 0;
    for (const QString &l : lines) {
        at = text.indexOf(l, at);
        if (at < 0) {
            *missing = l;
            return false;
        }
    }
    return true;
}

int freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    return s.serverPort();
}

const QRegularExpression kStamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d $"));

} // namespace

class TestStudioUnattended : public QObject
{
    Q_OBJECT
private slots:
    void freshStartWithScreenshot();
    void listScreensBeforeTheDataFolder();
    void unwritableFilesExitOne();
    void recordsProgram_data();
    void recordsProgram();
    void severalTargets();
    void takeReachesTheFile();
    void streamsToPeers_data();
    void streamsToPeers();
    void noServerRetries();
    void savedKeyIsProtected();
    void droppedFileJoinsTheSelectedScene();
    void signalWhileRecording_data();
    void signalWhileRecording();
    void screenSwitches();
    void layoutReportFollowsTheSwitches_data();
    void layoutReportFollowsTheSwitches();
    void screensReportAfterSaveAndDrag();
    void goLiveInsideTheWindow_data();
    void goLiveInsideTheWindow();
};

void TestStudioUnattended::freshStartWithScreenshot()
{
    testsupport::TempDataDir home;
    const QString shot = home.filePath(QStringLiteral("window.png"));
    const auto r = runStudio(home, {QStringLiteral("--screenshot"), shot, QStringLiteral("--quit-after"),
                                    QStringLiteral("1"), QStringLiteral("--window-size"), QStringLiteral("1100x700")});
    QCOMPARE(r.code, 0);
    const QImage picture(shot);
    QCOMPARE(picture.size(), QSize(1100, 700));
    QVERIFY(eventLog(home).contains(QStringLiteral("studio       JORV Tremola 0.1.200 started.")));
    // The window's settings were stored at the end: all 8 destinations.
    QString destinations;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        destinations = db.setting(QStringLiteral("output/destinations")).toString();
    }
    QCOMPARE(QJsonDocument::fromJson(destinations.toUtf8()).array().size(), 8);
}

void TestStudioUnattended::listScreensBeforeTheDataFolder()
{
    testsupport::TempDataDir home;
    const auto r = runStudio(home, {QStringLiteral("--list-screens")}, 20000);
    QCOMPARE(r.code, 0);
    static const QRegularExpression line(QStringLiteral("^Screen 1  \\(\\d+ x \\d+\\) - the program is here$"));
    QVERIFY2(line.match(r.out.split(QLatin1Char('\n')).first()).hasMatch(), qPrintable(r.out));
    QVERIFY(QDir(home.subdir(QStringLiteral("data"))).isEmpty()); // no database, no logs
}

void TestStudioUnattended::unwritableFilesExitOne()
{
    testsupport::TempDataDir home;
    const QString nowhere = home.filePath(QStringLiteral("missing/folder/x"));
    const auto r = runStudio(home, {QStringLiteral("--report"), nowhere + QStringLiteral(".txt"),
                                    QStringLiteral("--screenshot"), nowhere + QStringLiteral(".png"),
                                    QStringLiteral("--quit-after"), QStringLiteral("1")});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(nowhere + QStringLiteral(".txt")), qPrintable(r.err));
    QVERIFY2(r.err.contains(nowhere + QStringLiteral(".png")), qPrintable(r.err));
}

void TestStudioUnattended::recordsProgram_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("streamHeight"); // a test stream beside it, 0: none
    QTest::newRow("mp4 720") << QStringLiteral("mp4") << 720 << QSize(1280, 720) << 0;
    QTest::newRow("mov canvas") << QStringLiteral("mov") << 0 << QSize(640, 360) << 0;
    QTest::newRow("mkv 480") << QStringLiteral("mkv") << 480 << QSize(852, 480) << 0;
    QTest::newRow("ts 720") << QStringLiteral("ts") << 720 << QSize(1280, 720) << 0;
    // Each output takes its own height, not the stream's.
    QTest::newRow("mp4 canvas beside a 240 stream") << QStringLiteral("mp4") << 0 << QSize(640, 360) << 240;
    QTest::newRow("mp4 720 beside a 240 stream") << QStringLiteral("mp4") << 720 << QSize(1280, 720) << 240;
}

void TestStudioUnattended::recordsProgram()
{
    QFETCH(QString, format);
    QFETCH(int, height);
    QFETCH(QSize, size);
    QFETCH(int, streamHeight);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("Red"), Qt::red}});
    const QString report = home.filePath(QStringLiteral("report.txt"));
    const QString folder = home.subdir(QStringLiteral("rec"));
    QStringList args{QStringLiteral("--test-record"), QStringLiteral("program"),
                     QStringLiteral("--record-dir"), folder, QStringLiteral("--record-format"), format,
                     QStringLiteral("--record-height"), QString::number(height),
                     QStringLiteral("--record-after"), QStringLiteral("1"), QStringLiteral("--quit-after"),
                     QStringLiteral("4"), QStringLiteral("--report"), report};
    // UDP needs no listener: the stream goes out whoever takes it.
    if (streamHeight > 0)
        args << QStringLiteral("--test-stream") << QStringLiteral("udp://127.0.0.1:%1").arg(freePort())
             << QStringLiteral("--height") << QString::number(streamHeight) << QStringLiteral("--live-after")
             << QStringLiteral("0");
    const auto r = runStudio(home, args);
    QCOMPARE(r.code, 0);
    const QMultiMap<QString, QString> values = reportValues(report);
    QCOMPARE(values.value(QStringLiteral("files")), QStringLiteral("1"));
    const QString file = values.value(QStringLiteral("file"));
    QCOMPARE(QFileInfo(file).absolutePath(), QDir(folder).absolutePath());
    const QString name = QFileInfo(file).fileName();
    QVERIFY2(name.endsWith(QStringLiteral("Program.") + format), qPrintable(name));
    QVERIFY2(kStamp.match(name.chopped(format.size() + 8)).hasMatch(), qPrintable(name));

    QCOMPARE(decodeErrors(file), QString());
    const QString s = streams(file);
    QVERIFY2(s.contains(QStringLiteral("h264,%1,%2,30/1").arg(size.width()).arg(size.height())), qPrintable(s));
    QVERIFY2(s.contains(QStringLiteral("aac,48000,2")), qPrintable(s));
    const double length = duration(file);
    QVERIFY2(length > 2.0 && length < 4.5, qPrintable(QString::number(length)));
    QVERIFY(near(fileColour(file, false), Qt::red));

    QString missing;
    QVERIFY2(inOrder(eventLog(home),
                     {QStringLiteral("Recording started: 1 file in %1").arg(folder),
                      QStringLiteral("Files closed in "), QStringLiteral("Recording stopped after ")},
                     &missing),
             qPrintable(missing));
}

void TestStudioUnattended::severalTargets()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")),
               {{QStringLiteral("Red"), Qt::red}, {QStringLiteral("Blue"), Qt::blue}, {QStringLiteral("Green"), Qt::green}});
    const QString report = home.filePath(QStringLiteral("report.txt"));
    const auto r = runStudio(home, {QStringLiteral("--test-record"), QStringLiteral("program,scene:2,scene:99"),
                                    QStringLiteral("--record-dir"), home.subdir(QStringLiteral("rec")),
                                    QStringLiteral("--record-format"), QStringLiteral("ts"), QStringLiteral("--quit-after"),
                                    QStringLiteral("3"), QStringLiteral("--report"), report});
    QCOMPARE(r.code, 0);
    const QMultiMap<QString, QString> values = reportValues(report);
    QCOMPARE(values.value(QStringLiteral("files")), QStringLiteral("2"));
    QStringList files = values.values(QStringLiteral("file"));
    std::sort(files.begin(), files.end());
    QCOMPARE(files.size(), 2);
    const QString stamp = QFileInfo(files[0]).fileName().left(20);
    QVERIFY(kStamp.match(stamp).hasMatch());
    QCOMPARE(QFileInfo(files[0]).fileName(), stamp + QStringLiteral("Green.ts"));
    QCOMPARE(QFileInfo(files[1]).fileName(), stamp + QStringLiteral("Program.ts"));
    // The off-air scene has its own picture.
    QVERIFY(near(fileColour(files[0], false), Qt::green));
    QVERIFY(!near(fileColour(files[1], false), Qt::green));
}

void TestStudioUnattended::takeReachesTheFile()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("Red"), Qt::red}, {QStringLiteral("Blue"), Qt::blue}});
    const QString report = home.filePath(QStringLiteral("report.txt"));
    // Red goes on air at start; Blue is selected and faded in at 3 s.
    const auto r = runStudio(home, {QStringLiteral("--test-record"), QStringLiteral("program"),
                                    QStringLiteral("--record-dir"), home.subdir(QStringLiteral("rec")),
                                    QStringLiteral("--record-after"), QStringLiteral("1"),
                                    QStringLiteral("--select-scene"), QStringLiteral("Blue"),
                                    QStringLiteral("--take-after"), QStringLiteral("fade"),
                                    QStringLiteral("--transition-ms"), QStringLiteral("800"),
                                    QStringLiteral("--quit-after"), QStringLiteral("5"), QStringLiteral("--report"), report});
    QCOMPARE(r.code, 0);
    const QString file = reportValues(report).value(QStringLiteral("file"));
    QVERIFY(near(fileColour(file, false), Qt::red));
    QVERIFY(near(fileColour(file, true), Qt::blue));
    // Part way through the fade the picture is a mix of both.
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), file,
                                       QStringLiteral("-vf"), QStringLiteral("scale=1:1"), QStringLiteral("-f"),
                                       QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                                       QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QByteArray px = p.readAllStandardOutput();
    bool mixed = false;
    for (qsizetype i = 0; i + 2 < px.size(); i += 3)
        mixed = mixed || (uchar(px[i]) > 70 && uchar(px[i]) < 185 && uchar(px[i + 2]) > 70 && uchar(px[i + 2]) < 185);
    QVERIFY(mixed);
    QVERIFY(eventLog(home).contains(QStringLiteral("Take: Blue")));
}

void TestStudioUnattended::streamsToPeers_data()
{
    QTest::addColumn<QString>("peer");
    QTest::newRow("rtmp") << QStringLiteral("rtmp");
    QTest::newRow("srt") << QStringLiteral("srt");
    QTest::newRow("udp") << QStringLiteral("udp");
}

void TestStudioUnattended::streamsToPeers()
{
    QFETCH(QString, peer);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("Red"), Qt::red}});
    const QString received = home.filePath(QStringLiteral("received.ts"));
    QString address;
    QString watch; // what ffprobe reads while the broadcast runs
    QProcess listener;
    if (peer == QLatin1String("rtmp")) {
        const QByteArray port = qgetenv("JORV_TEST_RTMP_PORT");
        if (port.isEmpty())
            QSKIP("no local RTMP server (run through scripts/test)");
        address = QStringLiteral("rtmp://127.0.0.1:%1/live/unattended%2")
                      .arg(QString::fromLatin1(port))
                      .arg(QCoreApplication::applicationPid());
        watch = address;
    } else {
        const int port = freePort();
        const QString in = peer == QLatin1String("srt") ? QStringLiteral("srt://127.0.0.1:%1?mode=listener").arg(port)
                                                        : QStringLiteral("udp://127.0.0.1:%1").arg(port);
        address = peer == QLatin1String("srt") ? QStringLiteral("srt://127.0.0.1:%1").arg(port)
                                               : QStringLiteral("udp://127.0.0.1:%1").arg(port);
        // A UDP reader ends after 3 s of stream; the SRT listener keeps the
        // connection until the studio has ended it, then closes its file.
        QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"), in,
                         QStringLiteral("-c"), QStringLiteral("copy")};
        if (peer == QLatin1String("udp"))
            args << QStringLiteral("-t") << QStringLiteral("3");
        listener.start(QStringLiteral("ffmpeg"), args << received);
        QVERIFY(listener.waitForStarted());
        QTest::qWait(500);
    }
    const QString report = home.filePath(QStringLiteral("report.txt"));
    QStringList args{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--test-stream"),
                     address, QStringLiteral("--height"), QStringLiteral("360"), QStringLiteral("--kbps"),
                     QStringLiteral("1200"), QStringLiteral("--live-after"), QStringLiteral("1"),
                     QStringLiteral("--quit-after"), QStringLiteral("7"), QStringLiteral("--report"), report};
    // The headphones play on the test command's null sink.
    const bool sound = !qgetenv("JORV_TEST_PULSE").isEmpty();
    if (sound)
        args << QStringLiteral("--test-headphones") << QStringLiteral("v");
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"), args);
    QVERIFY(studio.waitForStarted());
    QString seen;
    if (!watch.isEmpty()) {
        QTest::qWait(3500);
        seen = streams(watch);
        QVERIFY2(seen.contains(QStringLiteral("h264,640,360,30/1")), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("aac,48000,2")), qPrintable(seen));
    }
    QVERIFY(studio.waitForFinished(30000));
    QCOMPARE(studio.exitCode(), 0);
    const QMultiMap<QString, QString> values = reportValues(report);
    QCOMPARE(values.value(QStringLiteral("air")), QStringLiteral("2")); // Live when the report was written
    QVERIFY2(values.value(QStringLiteral("live")) >= QStringLiteral("00:00:03"), qPrintable(readAll(report)));
    static const QRegularExpression headphones(QStringLiteral("^headphones running=([01]) played=(\\d+)$"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch heard = headphones.match(readAll(report));
    QVERIFY2(heard.hasMatch(), qPrintable(readAll(report)));
    if (sound) {
        QCOMPARE(heard.captured(1), QStringLiteral("1"));
        QVERIFY(heard.captured(2).toLongLong() > 48000); // more than a second heard
    }
    if (watch.isEmpty()) {
        if (peer == QLatin1String("srt"))
            listener.terminate();
        QVERIFY(listener.waitForFinished(20000));
        seen = streams(received);
        QVERIFY2(seen.contains(QStringLiteral("h264,640,360,30/1")), qPrintable(seen));
        QVERIFY2(seen.contains(QStringLiteral("aac,48000,2")), qPrintable(seen));
        const QString rate = probe(received, QStringLiteral("format=bit_rate")).trimmed();
        QVERIFY2(rate.toInt() > 300000 && rate.toInt() < 3000000, qPrintable(rate));
    }
}

void TestStudioUnattended::noServerRetries()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("Red"), Qt::red}});
    const QString key = QStringLiteral("secretstreamkey%1").arg(QCoreApplication::applicationPid());
    const QString report = home.filePath(QStringLiteral("report.txt"));
    QElapsedTimer t;
    t.start();
    const auto r = runStudio(home, {QStringLiteral("--test-stream"),
                                    QStringLiteral("rtmp://127.0.0.1:%1/live/%2").arg(freePort()).arg(key),
                                    QStringLiteral("--height"), QStringLiteral("360"), QStringLiteral("--quit-after"),
                                    QStringLiteral("12"), QStringLiteral("--report"), report});
    QCOMPARE(r.code, 0);
    QVERIFY(t.elapsed() < 20000);
    const QString log = eventLog(home);
    // Going live at 1 s fails; the tries again come 3 s and then 6 s later.
    QDateTime first, second;
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        const QDateTime at = QDateTime::fromString(line.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (line.contains(QStringLiteral("trying again in 3 s (1 of 3)")))
            first = at;
        if (line.contains(QStringLiteral("trying again in 6 s (2 of 3)")))
            second = at;
    }
    QVERIFY2(first.isValid() && second.isValid(), qPrintable(log));
    QVERIFY2(std::abs(first.secsTo(second) - 3) <= 1, qPrintable(log));
    QCOMPARE(log.count(QStringLiteral("trying again in 3 s (1 of 3)")), 1);
    QVERIFY(!log.contains(key));
    QVERIFY(!r.err.contains(key));
    QVERIFY(!readAll(report).contains(key));
    QCOMPARE(reportValues(report).value(QStringLiteral("live")), QStringLiteral("00:00:00"));
}

void TestStudioUnattended::savedKeyIsProtected()
{
    testsupport::TempDataDir home;
    const QString key = QStringLiteral("live_4f9c2kq7-wx83-unattended");
    const auto r = runStudio(home, {QStringLiteral("--save-youtube-key"), key, QStringLiteral("--quit-after"),
                                    QStringLiteral("1")});
    QCOMPARE(r.code, 0);
    QFile raw(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("studio.db")));
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    QVERIFY(!bytes.contains(key.toUtf8()));
    QVERIFY(!bytes.contains(key.toUtf8().toBase64()));
    // The key is there, protected, for destination 1.
    Database db;
    QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
    const QJsonArray list =
        QJsonDocument::fromJson(db.setting(QStringLiteral("output/destinations")).toString().toUtf8()).array();
    QCOMPARE(list.size(), 8);
    QVERIFY(!list[0].toObject().value(QStringLiteral("key")).toString().isEmpty());
    QVERIFY(list[1].toObject().value(QStringLiteral("key")).toString().isEmpty());
}

void TestStudioUnattended::droppedFileJoinsTheSelectedScene()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("Red"), Qt::red}, {QStringLiteral("Blue"), Qt::blue}});
    const QString picture = home.filePath(QStringLiteral("Badge.png"));
    QImage(32, 32, QImage::Format_RGB32).save(picture, "PNG");
    // The scene is selected at 500 ms, the file dropped at 800 ms.
    const auto r = runStudio(home, {QStringLiteral("--select-scene"), QStringLiteral("Blue"), QStringLiteral("--drop-file"),
                                    picture, QStringLiteral("--quit-after"), QStringLiteral("2")});
    QCOMPARE(r.code, 0);
    Database db;
    QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
    const QList<Scene> scenes = db.loadScenes();
    QCOMPARE(scenes[0].sources.size(), 1);
    QCOMPARE(scenes[1].sources.size(), 2);
    QCOMPARE(scenes[1].sources.last().name, QStringLiteral("Badge"));
    QCOMPARE(scenes[1].sources.last().kind, int(SourceKind::Image));
}

void TestStudioUnattended::signalWhileRecording_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestStudioUnattended::signalWhileRecording()
{
    QFETCH(int, signal);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("Red"), Qt::red}});
    const QString report = home.filePath(QStringLiteral("report.txt"));
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")), QStringLiteral("--test-record"),
                  QStringLiteral("program"), QStringLiteral("--record-dir"), home.subdir(QStringLiteral("rec")),
                  QStringLiteral("--record-after"), QStringLiteral("0"), QStringLiteral("--quit-after"),
                  QStringLiteral("60"), QStringLiteral("--report"), report});
    QVERIFY(studio.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(eventLog(home).contains(QStringLiteral("Recording started")), 20000);
    QTest::qWait(2000);
    ::kill(pid_t(studio.processId()), signal);
    QElapsedTimer t;
    t.start();
    QVERIFY(studio.waitForFinished(5000));
    QCOMPARE(studio.exitStatus(), QProcess::NormalExit);
    QCOMPARE(studio.exitCode(), 0);
    const QString file = reportValues(report).value(QStringLiteral("file"));
    QCOMPARE(decodeErrors(file), QString());
    QVERIFY(duration(file) > 1.5);
    QVERIFY(eventLog(home).contains(QStringLiteral("Recording stopped after ")));
}

void TestStudioUnattended::screenSwitches()
{
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("red"), Qt::red}, {QStringLiteral("blue"), Qt::blue}});
    const QString shot = home.filePath(QStringLiteral("window.png"));
    const QString layout = home.filePath(QStringLiteral("layout.txt"));
    const QString screens = home.filePath(QStringLiteral("screens.txt"));
    const auto r = runStudio(home, {QStringLiteral("--set-extra-screens"), QStringLiteral("1"),
                                    QStringLiteral("--grid-click"), QStringLiteral("1:p"), QStringLiteral("--screenshot"),
                                    shot, QStringLiteral("--layout-report"), layout,
                                    QStringLiteral("--extra-screens-report"), screens, QStringLiteral("--quit-after"),
                                    QStringLiteral("3")});
    QCOMPARE(r.code, 0);
    // Both extra screens opened; the press on tile 1's PGM key put blue on air.
    const QString report = readAll(layout);
    QCOMPARE(report.count(QStringLiteral(" visible=1\n")), 2);
    QVERIFY2(report.contains(QStringLiteral("\nprogram=blue ")), qPrintable(report));
    QVERIFY(!QImage(layout + QStringLiteral(".png")).isNull());
    const QStringList lines = readAll(screens).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines.last().startsWith(QStringLiteral("saved=")), qPrintable(lines.last()));
}

void TestStudioUnattended::layoutReportFollowsTheSwitches_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("screens closed") << QStringList{}
                                    << QStringList{"JORV Tremola - Screen 2 visible=0", "JORV Tremola - Screen 3 visible=0",
                                                   "program=red "};
    QTest::newRow("a take shows the new Program")
        << QStringList{"--select-scene", "1", "--take-after", "fade", "--transition-ms", "300", "--quit-after", "5"}
        << QStringList{"visible=0", "program=blue preview=blue"};
    QTest::newRow("grid click to Preview")
        << QStringList{"--set-extra-screens", "1", "--grid-click", "1:v"}
        << QStringList{"JORV Tremola - Screen 2 visible=1", "JORV Tremola - Screen 3 visible=1",
                       "program=red preview=blue"};
}

void TestStudioUnattended::layoutReportFollowsTheSwitches()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, lines);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("red"), Qt::red}, {QStringLiteral("blue"), Qt::blue}});
    const QString layout = home.filePath(QStringLiteral("layout.txt"));
    if (!args.contains(QStringLiteral("--quit-after")))
        args << QStringLiteral("--quit-after") << QStringLiteral("3");
    args << QStringLiteral("--screenshot") << home.filePath(QStringLiteral("window.png"))
         << QStringLiteral("--layout-report") << layout;
    const auto r = runStudio(home, args);
    QCOMPARE(r.code, 0);
    const QString report = readAll(layout);
    QString missing;
    QVERIFY2(inOrder(report, lines, &missing), qPrintable(missing + QStringLiteral(" not in:\n") + report));
    // Screen 2's picture beside the report, open or not.
    QVERIFY(!QImage(layout + QStringLiteral(".png")).isNull());
}

void TestStudioUnattended::screensReportAfterSaveAndDrag()
{
    // The same window size with and without the dividers' drag.
    auto run = [](bool drag, QStringList *lines) {
        testsupport::TempDataDir home;
        makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("red"), Qt::red}});
        const QString screens = home.filePath(QStringLiteral("screens.txt"));
        QStringList args{"--window-size", "1400x900", "--workspace-test", "save:Night,save:Day",
                         "--extra-screens-report", screens, "--quit-after", "3"};
        if (drag)
            args << QStringLiteral("--drag-dividers");
        const auto r = runStudio(home, args);
        QCOMPARE(r.code, 0);
        *lines = readAll(screens).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines->size(), 6);
    };
    QStringList plain, dragged;
    run(false, &plain);
    if (QTest::currentTestFailed())
        return;
    run(true, &dragged);
    if (QTest::currentTestFailed())
        return;
    const QRegularExpression saved(QStringLiteral("^saved=(.*) live=\\d+,1400$"));
    const QRegularExpressionMatch m = saved.match(plain.last());
    QVERIFY2(m.hasMatch(), qPrintable(plain.last()));
    const QStringList names = m.captured(1).split(QLatin1Char(','));
    QCOMPARE(QSet<QString>(names.begin(), names.end()), (QSet<QString>{"Night", "Day"}));
    auto height = [](const QString &line) { return line.section(QLatin1Char('x'), -1).toInt(); };
    QVERIFY2(plain.first().contains(QStringLiteral(" visible=1 ")), qPrintable(plain.first()));
    QVERIFY2(height(dragged.first()) > height(plain.first()), qPrintable(plain.first() + " / " + dragged.first()));
}

void TestStudioUnattended::goLiveInsideTheWindow_data()
{
    QTest::addColumn<QString>("size");
    QTest::newRow("the smallest window") << QStringLiteral("1024x640");
    QTest::newRow("a laptop screen") << QStringLiteral("1280x800");
}

void TestStudioUnattended::goLiveInsideTheWindow()
{
    QFETCH(QString, size);
    testsupport::TempDataDir home;
    makeStudio(home.subdir(QStringLiteral("data")), {{QStringLiteral("red"), Qt::red}});
    const QString screens = home.filePath(QStringLiteral("screens.txt"));
    const auto r = runStudio(home,
                             {QStringLiteral("--window-size"), size, QStringLiteral("--extra-screens-report"), screens,
                              QStringLiteral("--quit-after"), QStringLiteral("3")});
    QCOMPARE(r.code, 0);
    const QString last = readAll(screens).split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(5);
    // "live=" gives the right edge of the Go Live key and the window's width.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(" live=(\\d+),(\\d+)$")).match(last);
    QVERIFY2(m.hasMatch(), qPrintable(last));
    QCOMPARE(m.captured(2), size.section(QLatin1Char('x'), 0, 0));
    const int edge = m.captured(1).toInt();
    QVERIFY2(edge > 0 && edge <= m.captured(2).toInt(), qPrintable(last));
}

QTEST_MAIN(TestStudioUnattended)
#include "tst_studiounattended.moc"

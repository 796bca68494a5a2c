// Cameras in the real studio program, run unattended: stored virtual camera
// views shape the recording of Program, receivers put a loopback sender's
// picture and sound on air only with the right stream key or passphrase, and
// a calling layer shows a remote listener.
#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "studio/sources/sourceids.h"
#include "tests/support/freeport.h"
#include "tests/support/loopbacksender.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/silentholders.h"
#include "tests/support/soundcheck.h"
#include "tests/support/srtknockers.h"
#include "tests/support/srtrelay.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kFps = 30;

Source layer(SourceKind kind, const QRectF &rect, const QColor &color = Qt::black, const QString &path = {})
{
    Source s;
    s.kind = int(kind);
    s.name = QStringLiteral("Layer");
    s.color = color;
    s.path = path;
    s.visible = true;
    s.rect = rect;
    return s;
}

QStringList recordArgs(const QString &folder, int seconds)
{
    return {QStringLiteral("--test-record"),  QStringLiteral("program"),
            QStringLiteral("--record-dir"),   folder,
            QStringLiteral("--record-after"), QStringLiteral("0"),
            QStringLiteral("--quit-after"),   QString::number(seconds)};
}

QString firstFile(const QString &folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.isEmpty() ? QString() : QDir(folder).filePath(files.first());
}

// One flat colour with a tone, pushed to the address.
std::unique_ptr<QProcess> startSender(const QString &url, const QColor &color, bool srt)
{
    return testsupport::startLoopbackSender(url, QStringLiteral("color=c=%1:size=640x360:rate=30").arg(color.name()),
                                            srt);
}

// Every file the program left under its home, as bytes: database, settings, logs.
QByteArray everythingWritten(const QString &folder)
{
    QByteArray all;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

// A studio whose one scene shows a network source over red, at 360 lines.
bool writeCameraScene(const testsupport::TempDataDir &home, const QString &scene, const QString &address)
{
    Database db;
    if (!db.open(home.subdir(QStringLiteral("data")), nullptr))
        return false;
    const qint64 id = db.addScene(scene);
    db.addSource(id, layer(SourceKind::SolidColor, QRectF(0, 0, 1, 1), Qt::red));
    db.addSource(id, layer(SourceKind::Network, QRectF(0, 0, 1, 1), Qt::white, address));
    db.setSetting(QStringLiteral("output/height"), 360);
    return true;
}

// Starts the studio on the home's data folder, its output read together.
bool startStudio(QProcess &studio, const testsupport::TempDataDir &home, const QStringList &args)
{
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.setProcessChannelMode(QProcess::MergedChannels);
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 QStringList{QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data"))} + args);
    return studio.waitForStarted();
}

} // namespace

class TestStudioCameras : public QObject
{
    Q_OBJECT
private slots:
    void storedViewShapesTheRecording_data();
    void storedViewShapesTheRecording();
    void receiverOnProgram_data();
    void receiverOnProgram();
    void callingLayerShowsARemoteListener();
    void heldReceiverTakesTheCamera_data();
    void heldReceiverTakesTheCamera();
    void newReceiverLetsInOnlyItsOwnSecret_data();
    void newReceiverLetsInOnlyItsOwnSecret();
    void cameraBesideSilentPeers_data();
    void cameraBesideSilentPeers();
    void obsSenderSetUpAsTheBoxSays();
};

void TestStudioCameras::storedViewShapesTheRecording_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QColor>("right"); // the colour at the right edge of Program
    QTest::newRow("no view") << QString() << QColor(Qt::blue);
    QTest::newRow("left half") << "2.000,0.2500,0.5000" << QColor(Qt::green);
    QTest::newRow("out of range, clamped") << "9,-1,2" << QColor(Qt::green);
    QTest::newRow("unreadable") << "2,a,b" << QColor(Qt::blue);
}

void TestStudioCameras::storedViewShapesTheRecording()
{
    QFETCH(QString, view);
    QFETCH(QColor, right);
    testsupport::TempDataDir home;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Halves"));
        db.addSource(scene, layer(SourceKind::SolidColor, QRectF(0, 0, 0.5, 1), Qt::green));
        db.addSource(scene, layer(SourceKind::SolidColor, QRectF(0.5, 0, 0.5, 1), Qt::blue));
        db.setSetting(QStringLiteral("output/height"), 360);
        if (!view.isEmpty())
            db.setSetting(QStringLiteral("vcam/scenes"),
                          QStringLiteral(R"({"%1":{"view":"%2","set":false}})").arg(scene).arg(view));
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"), recordArgs(folder, 3), home, 90000);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString file = firstFile(folder);
    QVERIFY(!file.isEmpty());
    const QList<QColor> edge = testsupport::pixelTrack(file, QPoint(630, 180));
    QVERIFY(edge.size() > kFps);
    QVERIFY2(testsupport::colorsNear(edge[kFps], right, 24), qPrintable(edge[kFps].name()));
}

void TestStudioCameras::receiverOnProgram_data()
{
    QTest::addColumn<bool>("srt");
    QTest::addColumn<QString>("wrongPart"); // what the wrong sender adds to the address
    QTest::newRow("RTMP with its key") << false << "othercam";
    QTest::newRow("SRT with its passphrase") << true << "&passphrase=notthepassword&pbkeylen=16";
    QTest::newRow("SRT, a sender without one") << true << "";
}

void TestStudioCameras::receiverOnProgram()
{
    QFETCH(bool, srt);
    QFETCH(QString, wrongPart);
    // Free, not the first of the receivers' range, which another studio may take.
    const int port = srt ? testsupport::freeUdpPort() : testsupport::freeTcpPort();
    QVERIFY(port > 0);
    const QString passphrase = receiver::makePassphrase();
    const QString listener = receiver::listenerUrl(srt, port, QStringLiteral("studiocam1"), passphrase);
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath("secret.key").toUtf8());
    QVERIFY(writeCameraScene(home, QStringLiteral("Camera"), listener));
    // The secret is not in the database file in clear.
    QFile stored(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("studio.db")));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    const QByteArray bytes = stored.readAll();
    QVERIFY(!bytes.contains(srt ? passphrase.toLatin1() : QByteArray("studiocam1")));

    const QString folder = home.subdir(QStringLiteral("rec"));
    QProcess studio;
    QVERIFY(startStudio(studio, home, recordArgs(folder, 20)));
    // The senders knock only once the studio listens: on a busy machine its
    // start takes seconds, and a refused connection is no knock at all.
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), srt), 15000);
    const QString target = srt ? QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port)
                               : QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(port);
    const QString wrongUrl = target + wrongPart;
    auto wrong = startSender(wrongUrl, Qt::green, srt);
    QTest::qWait(3500);
    if (!srt) // turned away, as the hub writes
        QTRY_VERIFY_WITH_TIMEOUT(
            everythingWritten(home.path()).contains("a sender with another stream key was turned away"), 10000);
    testsupport::stopSender(wrong);
    const QString rightUrl =
        srt ? QString(target + "&passphrase=" + passphrase + "&pbkeylen=16") : QString(target + "studiocam1");
    auto right = startSender(rightUrl, Qt::blue, srt);
    QVERIFY(studio.waitForFinished(60000));
    testsupport::stopSender(right);
    qunsetenv("JORV_SECRET_KEY_FILE");
    const QByteArray printed = studio.readAll();
    QCOMPARE(studio.exitCode(), 0);

    // Neither the right secret nor the wrong sender's is printed or written in clear
    // anywhere the program keeps things (events, system log, database, settings).
    const QByteArray written = everythingWritten(home.path());
    const QList<QByteArray> secrets = srt ? QList<QByteArray>{passphrase.toLatin1(), "notthepassword"}
                                          : QList<QByteArray>{"studiocam1", "othercam"};
    for (const QByteArray &secret : secrets) {
        QVERIFY2(!printed.contains(secret), secret.constData());
        QVERIFY2(!written.contains(secret), secret.constData());
    }
    if (!srt) // the hub says a sender was turned away, without its key
        QVERIFY2(written.contains("a sender with another stream key was turned away"), printed.constData());
    // The studio's file, its copies and its logs are for its own user only.
    int kept = 0;
    QDirIterator files(home.subdir(QStringLiteral("data")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo info(files.next());
        const QString name = info.fileName();
        if (!name.startsWith(QLatin1String("studio.db")) && info.suffix() != QLatin1String("log")
            && !info.path().endsWith(QLatin1String("/backups")))
            continue;
        ++kept;
        QVERIFY2(!(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                         | QFileDevice::WriteOther)),
                 qPrintable(info.filePath()));
    }
    QVERIFY(kept >= 2); // the studio and its event log at least
    const QString file = firstFile(folder);
    QVERIFY(!file.isEmpty());
    const QList<QColor> centre = testsupport::pixelTrack(file, QPoint(320, 180));
    QVERIFY(centre.size() > 12 * kFps);
    int green = 0, blue = 0;
    for (const QColor &c : centre) {
        green += testsupport::colorsNear(c, Qt::green, 40);
        blue += testsupport::colorsNear(c, Qt::blue, 40);
    }
    QCOMPARE(green, 0); // the wrong sender never reached Program
    QVERIFY2(blue > kFps, qPrintable(QString::number(blue)));
    QVERIFY(testsupport::colorsNear(centre[kFps], Qt::red, 24)); // before any sender: the scene itself

    // The sound: silent while the scene is alone and while the wrong sender
    // knocks, the sender's tone once its picture is on air.
    qsizetype firstBlue = 0;
    while (!testsupport::colorsNear(centre[firstBlue], Qt::blue, 40))
        ++firstBlue;
    const double blueAt = double(firstBlue) / kFps;
    const testsupport::SoundLevels before = testsupport::measureSound(file, 0.5, blueAt - 1.0);
    const testsupport::SoundLevels after = testsupport::measureSound(file, blueAt + 1.0, double(centre.size()) / kFps - 0.5);
    QVERIFY2(!(before.peak > -60), qPrintable(QString::number(before.peak)));
    QVERIFY2(after.peak > -30, qPrintable(QString::number(after.peak)));
}

void TestStudioCameras::callingLayerShowsARemoteListener()
{
    // Free, not the first of the receivers' range, which another studio may take.
    const int port = testsupport::freeUdpPort();
    QVERIFY(port > 0);
    // ffmpeg listens here; the studio's layer calls it.
    const QString options = QStringLiteral("passphrase=remotepass99&pbkeylen=16");
    auto remote = startSender(QStringLiteral("srt://127.0.0.1:%1?mode=listener&%2").arg(port).arg(options), Qt::blue, true);
    testsupport::TempDataDir home;
    // The stored address holds the passphrase: the program reads it with the same key.
    qputenv("JORV_SECRET_KEY_FILE", home.filePath("secret.key").toUtf8());
    QVERIFY(writeCameraScene(home, QStringLiteral("Remote"),
                             QStringLiteral("srt://127.0.0.1:%1?mode=caller&%2").arg(port).arg(options)));
    const QString folder = home.subdir(QStringLiteral("rec"));
    const auto run = testsupport::runProgram(QStringLiteral("Tremola"), recordArgs(folder, 8), home, 90000);
    qunsetenv("JORV_SECRET_KEY_FILE");
    testsupport::stopSender(remote);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString file = firstFile(folder);
    QVERIFY(!file.isEmpty());
    const QList<QColor> centre = testsupport::pixelTrack(file, QPoint(320, 180));
    QVERIFY(centre.size() > 6 * kFps);
    int blue = 0;
    for (const QColor &c : std::as_const(centre))
        blue += testsupport::colorsNear(c, Qt::blue, 40);
    // The remote picture for seconds, and to the end of the recording.
    QVERIFY2(blue > 3 * kFps, qPrintable(QString::number(blue)));
    for (const QColor &c : centre.mid(centre.size() - kFps))
        QVERIFY2(testsupport::colorsNear(c, Qt::blue, 40), qPrintable(c.name()));
}

void TestStudioCameras::heldReceiverTakesTheCamera_data()
{
    QTest::addColumn<bool>("srt");
    QTest::newRow("RTMP, a connection that sends nothing") << false;
    QTest::newRow("SRT, a caller that sends no stream") << true;
}

void TestStudioCameras::heldReceiverTakesTheCamera()
{
    QFETCH(bool, srt);
    const int port = srt ? testsupport::freeUdpPort() : testsupport::freeTcpPort();
    QVERIFY(port > 0);
    const QString listener = receiver::listenerUrl(srt, port, srt ? QString() : QStringLiteral("studiocam1"), {});
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath("secret.key").toUtf8());
    QVERIFY(writeCameraScene(home, QStringLiteral("Camera"), listener));
    const QString folder = home.subdir(QStringLiteral("rec"));
    QProcess studio;
    QVERIFY(startStudio(studio, home, recordArgs(folder, 30)));
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), srt), 20000);
    // The holder takes the receiver first and never sends a stream.
    QTcpSocket tcp;
    QProcess silentCaller;
    // The silent caller calls through it, so the test sees the receiver take it.
    testsupport::SrtRelay relay {quint16(port)};
    QVERIFY(relay.port() > 0);
    if (srt) {
        silentCaller.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
                           {QStringLiteral("-loglevel"), QStringLiteral("quiet"), QStringLiteral("-i"),
                            QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(relay.port()), QStringLiteral("-f"),
                            QStringLiteral("null"), QStringLiteral("-")});
        QVERIFY(silentCaller.waitForStarted());
        // Its handshake is through, and the receiver taken, before the camera calls.
        QTRY_VERIFY_WITH_TIMEOUT(relay.listenerTookTheCaller(), 15000);
    } else {
        tcp.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(tcp.waitForConnected(3000));
    }
    // The camera knocks again whenever it is turned away, for 10 s; one that got in keeps sending.
    const QString camera = srt ? QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port)
                               : QStringLiteral("rtmp://127.0.0.1:%1/live/studiocam1").arg(port);
    std::unique_ptr<QProcess> sender;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 10000) {
        if (!sender || sender->state() == QProcess::NotRunning) {
            testsupport::stopSender(sender);
            // It sends until the studio has ended: a camera that stops is taken off Program.
            sender = testsupport::startLoopbackSender(
                camera, QStringLiteral("color=c=%1:size=640x360:rate=30").arg(QColor(Qt::blue).name()), srt, true,
                120);
        }
        QTest::qWait(250);
    }
    QVERIFY(studio.waitForFinished(60000));
    testsupport::stopSender(sender);
    silentCaller.kill();
    silentCaller.waitForFinished(3000);
    qunsetenv("JORV_SECRET_KEY_FILE");
    const QByteArray printed = studio.readAll();
    QCOMPARE(studio.exitCode(), 0);
    // The studio says a peer was dropped, in the event log it keeps.
    QVERIFY2(everythingWritten(home.path()).contains("was dropped"), printed.constData());
    const QString file = firstFile(folder);
    QVERIFY(!file.isEmpty());
    const QList<QColor> centre = testsupport::pixelTrack(file, QPoint(320, 180));
    int blue = 0;
    for (const QColor &c : centre)
        blue += testsupport::colorsNear(c, Qt::blue, 40);
    QVERIFY2(blue > 2 * kFps, qPrintable(QString::number(blue)));
}

void TestStudioCameras::newReceiverLetsInOnlyItsOwnSecret_data()
{
    QTest::addColumn<QString>("preset"); // what adds the receiver; none: it is stored before the start
    QTest::addColumn<bool>("srt");
    QTest::addColumn<QString>("wrongSecret"); // the stream key or passphrase of the sender turned away
    QTest::newRow("receiver preset, a sender with cam1") << "receiver" << false << "cam1";
    QTest::newRow("OBS preset, a caller without a passphrase") << "obs" << true << "";
    QTest::newRow("stored receiver keeps cam1, another key") << "" << false << "cam2";
}

void TestStudioCameras::newReceiverLetsInOnlyItsOwnSecret()
{
    QFETCH(QString, preset);
    QFETCH(bool, srt);
    QFETCH(QString, wrongSecret);
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath("secret.key").toUtf8());
    QString listener;
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 id = db.addScene(QStringLiteral("Camera"));
        db.addSource(id, layer(SourceKind::SolidColor, QRectF(0, 0, 1, 1), Qt::red));
        if (preset.isEmpty()) {
            // Made before keys of their own: a camera may have this one already.
            const int port = testsupport::freeTcpPort();
            QVERIFY(port > 0);
            listener = receiver::listenerUrl(false, port, QStringLiteral("cam1"), {});
            db.addSource(id, layer(SourceKind::Network, QRectF(0, 0, 1, 1), Qt::white, listener));
        }
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QString report = home.filePath(QStringLiteral("layers.txt"));
    QStringList args;
    if (!preset.isEmpty())
        args << QStringLiteral("--ui-test")
             << QStringLiteral("preset=%1@1000;srcreport=%2@2500").arg(preset, report);
    QProcess studio;
    // The test ends the run once the right sender has been on; the studio's
    // own end only bounds a run that hangs.
    QVERIFY(startStudio(studio, home, args + recordArgs(folder, 240)));
    if (!preset.isEmpty()) {
        // "scene|layer|address|age" per layer: the receiver is the one the preset added.
        QTRY_VERIFY_WITH_TIMEOUT(QFile(report).size() > 0, 30000);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QByteArray &line : file.readAll().split('\n'))
            if (isListenerAddress(QString::fromUtf8(line.split('|').value(2))))
                listener = QString::fromUtf8(line.split('|').value(2));
        QVERIFY2(!listener.isEmpty(), qPrintable(report));
    }
    const int port = QUrl(listener).port();
    const QString secret = srt ? receiver::srtPassphrase(listener) : receiver::listenerStreamKey(listener);
    if (!preset.isEmpty()) {
        QCOMPARE(secret.size(), receiver::kPassphraseLength);
        QVERIFY(secret != wrongSecret);
    }
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), srt), 20000);
    const QString target = srt ? QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port)
                               : QStringLiteral("rtmp://127.0.0.1:%1/live/").arg(port);
    auto wrong = startSender(target + wrongSecret, Qt::green, srt);
    if (srt) // the listener refuses the caller's handshake, and the caller gives up
        QTRY_VERIFY_WITH_TIMEOUT(wrong->state() == QProcess::NotRunning, 15000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(
            everythingWritten(home.path()).contains("a sender with another stream key was turned away"), 15000);
    testsupport::stopSender(wrong);
    auto right = startSender(srt ? QString(target + "&passphrase=" + secret + "&pbkeylen=16") : QString(target + secret),
                             Qt::blue, srt);
    // A sender let in keeps sending; its pictures reach Program within a second or two.
    QTest::qWait(10000);
    QCOMPARE(studio.state(), QProcess::Running);
    // A termination signal ends the run as its own end does: the recording closes whole.
    studio.terminate();
    QVERIFY(studio.waitForFinished(90000));
    testsupport::stopSender(right);
    const QByteArray printed = studio.readAll();
    QCOMPARE(studio.exitCode(), 0);
    {
        // The receiver's address is kept as it was made.
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        QStringList paths;
        for (const Scene &scene : db.loadScenes())
            for (const Source &s : scene.sources)
                paths << s.path;
        QVERIFY2(paths.contains(listener), qPrintable(paths.join(QLatin1Char(' '))));
    }
    qunsetenv("JORV_SECRET_KEY_FILE");
    const QString file = firstFile(folder);
    QVERIFY2(!file.isEmpty(), printed.constData());
    const QList<QColor> centre = testsupport::pixelTrack(file, QPoint(320, 180));
    int green = 0, blue = 0;
    for (const QColor &c : centre) {
        green += testsupport::colorsNear(c, Qt::green, 40);
        blue += testsupport::colorsNear(c, Qt::blue, 40);
    }
    QCOMPARE(green, 0); // the sender with the guessed secret never reached Program
    QVERIFY2(blue > kFps, qPrintable(QString::number(blue)));
}

void TestStudioCameras::cameraBesideSilentPeers_data()
{
    QTest::addColumn<bool>("srt");
    QTest::addColumn<int>("peers"); // each from an address of its own
    QTest::newRow("RTMP, 64 silent reconnecting holders") << false << 64;
    QTest::newRow("RTMP, 256 silent reconnecting holders") << false << 256;
    QTest::newRow("SRT, 64 callers that never finish their handshake") << true << 64;
}

void TestStudioCameras::cameraBesideSilentPeers()
{
    QFETCH(bool, srt);
    QFETCH(int, peers);
    const int port = srt ? testsupport::freeUdpPort() : testsupport::freeTcpPort();
    QVERIFY(port > 0);
    const QString passphrase = receiver::makePassphrase();
    const QString listener = receiver::listenerUrl(srt, port, QStringLiteral("studiocam1"), passphrase);
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath("secret.key").toUtf8());
    QVERIFY(writeCameraScene(home, QStringLiteral("Camera"), listener));
    const QString folder = home.subdir(QStringLiteral("rec"));
    QProcess studio;
    QVERIFY(startStudio(studio, home, recordArgs(folder, 50)));
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), srt), 20000);
    // The peers take the receiver first, and each that is let go comes back at once.
    std::unique_ptr<testsupport::SilentHolders> holders;
    std::unique_ptr<testsupport::SrtKnockers> knockers;
    if (srt)
        knockers = std::make_unique<testsupport::SrtKnockers>(quint16(port), quint8(40), peers);
    else
        holders = std::make_unique<testsupport::SilentHolders>(quint16(port), quint8(40), peers, peers, true);
    QTRY_VERIFY_WITH_TIMEOUT(srt ? knockers->answers() >= peers : holders->open() >= peers, 15000);
    // Past the receiver's deadline for the first of them: they come and go.
    QTest::qWait(5000);
    QVERIFY(srt || holders->connections() > peers);
    const QString camera = srt ? QStringLiteral("srt://127.0.0.1:%1?mode=caller&passphrase=%2&pbkeylen=16")
                                     .arg(port)
                                     .arg(passphrase)
                               : QStringLiteral("rtmp://127.0.0.1:%1/live/studiocam1").arg(port);
    // The camera knocks again whenever it is turned away, for 15 s; one that got in keeps sending.
    std::unique_ptr<QProcess> sender;
    int tries = 0;
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 15000) {
        if (!sender || sender->state() == QProcess::NotRunning) {
            testsupport::stopSender(sender);
            // It sends until the studio has ended: a camera that stops is taken off Program.
            sender = testsupport::startLoopbackSender(
                camera, QStringLiteral("color=c=%1:size=640x360:rate=30").arg(QColor(Qt::blue).name()), srt, true,
                120);
            ++tries;
        }
        QTest::qWait(250);
    }
    const QByteArray tried = QByteArray::number(tries);
    QVERIFY(studio.waitForFinished(90000));
    testsupport::stopSender(sender);
    if (holders)
        holders->stop();
    if (knockers)
        knockers->stop();
    qunsetenv("JORV_SECRET_KEY_FILE");
    const QByteArray printed = studio.readAll();
    QCOMPARE(studio.exitCode(), 0);
    const QString file = firstFile(folder);
    QVERIFY2(!file.isEmpty(), printed.constData());
    const QList<QColor> centre = testsupport::pixelTrack(file, QPoint(320, 180));
    int blue = 0;
    for (const QColor &c : centre)
        blue += testsupport::colorsNear(c, Qt::blue, 40);
    // The camera got in at its first try and stayed on Program to the end.
    QCOMPARE(tried, QByteArray("1"));
    QVERIFY2(blue > 10 * kFps, qPrintable(QStringLiteral("%1 of %2 frames").arg(blue).arg(centre.size())));
    for (const QColor &c : centre.mid(centre.size() - kFps))
        QVERIFY2(testsupport::colorsNear(c, Qt::blue, 40), qPrintable(c.name()));
    if (!srt) // the holders were let go, and the log says so once a minute at most
        QVERIFY(everythingWritten(home.path()).count("did not start sending") <= 4);
}

void TestStudioCameras::obsSenderSetUpAsTheBoxSays()
{
    testsupport::TempDataDir home;
    qputenv("JORV_SECRET_KEY_FILE", home.filePath("secret.key").toUtf8());
    {
        Database db;
        QVERIFY(db.open(home.subdir(QStringLiteral("data")), nullptr));
        const qint64 id = db.addScene(QStringLiteral("Camera"));
        db.addSource(id, layer(SourceKind::SolidColor, QRectF(0, 0, 1, 1), Qt::red));
        db.setSetting(QStringLiteral("output/height"), 360);
    }
    const QString folder = home.subdir(QStringLiteral("rec"));
    const QString box = home.filePath(QStringLiteral("box.png"));
    QProcess studio;
    QVERIFY(startStudio(studio, home,
                        QStringList{QStringLiteral("--ui-test"), QStringLiteral("preset=obs@1000;modalpic=%1@3000").arg(box)}
                            + recordArgs(folder, 240)));
    // The box the preset shows, as the operator sees it: its code names the server.
    QTRY_VERIFY_WITH_TIMEOUT(QFile(box).size() > 0, 60000);
    QTest::qWait(500);
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), box});
    QVERIFY(zbar.waitForFinished(30000));
    const QString server = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    QVERIFY2(server.startsWith(QLatin1String("srt://")) && server.contains(QLatin1String("?passphrase=")),
             qPrintable(server));
    const int port = QUrl(server).port();
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), true), 20000);
    // OBS set up as the box says: that server, no stream key.
    auto sender = startSender(server, Qt::blue, true);
    QTest::qWait(10000);
    QCOMPARE(studio.state(), QProcess::Running);
    studio.terminate();
    QVERIFY(studio.waitForFinished(90000));
    testsupport::stopSender(sender);
    qunsetenv("JORV_SECRET_KEY_FILE");
    const QByteArray printed = studio.readAll();
    QCOMPARE(studio.exitCode(), 0);
    const QString file = firstFile(folder);
    QVERIFY2(!file.isEmpty(), printed.constData());
    const QList<QColor> centre = testsupport::pixelTrack(file, QPoint(320, 180));
    int blue = 0;
    for (const QColor &c : centre)
        blue += testsupport::colorsNear(c, Qt::blue, 40);
    QVERIFY2(blue > kFps, qPrintable(QString::number(blue)));
}

QTEST_GUILESS_MAIN(TestStudioCameras)
#include "tst_studiocameras.moc"

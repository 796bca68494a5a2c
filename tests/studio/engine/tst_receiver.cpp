#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "studio/model/scene.h"
#include "studio/sources/networkinput.h"
#include "studio/sources/sourceids.h"
#include "tests/support/freeport.h"
#include "tests/support/loopbacksender.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/srtrelay.h"
#include "tests/support/streamcapture.h"
#include "tests/support/tempdatadir.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <cstdio>
#include <unistd.h>

using namespace receiver;

namespace {

Source listenerLayer(qint64 id, const QString &path)
{
    Source s;
    s.id = id;
    s.kind = int(SourceKind::Network);
    s.path = path;
    return s;
}

// A small test picture with sound, pushed to the address.
// Quiet: the sender's own messages, which name its address, stay out of the studio's log checks.
std::unique_ptr<QProcess> startSender(const QString &url, bool srt)
{
    return testsupport::startLoopbackSender(url, QStringLiteral("testsrc2=size=320x180:rate=15"), srt, true);
}

using testsupport::stopSender;

struct Counted
{
    std::atomic<int> frames{0};
    std::atomic<int> refused{0};
    std::atomic<int> dropped{0};
    NetworkInput::Handlers handlers()
    {
        NetworkInput::Handlers h;
        h.onFrame = [this](const av::SharedFrame &) { ++frames; };
        h.onRefused = [this](const QString &reason) {
            QVERIFY(!reason.contains(QLatin1String("mycam")));
            ++(reason.contains(QLatin1String("was dropped")) ? dropped : refused);
        };
        return h;
    }
};

enum class Holder { SilentTcp, TricklingTcp, HalfSrtHandshake, SilentSrtCaller, SilentOnPlainTcp };

// The first packet of an SRT caller's handshake (the induction request),
// after which this caller says nothing more.
QByteArray srtInduction()
{
    QByteArray p(64, '\0');
    p[0] = char(0x80); // control packet, handshake
    p[19] = 4;         // version
    p[23] = 2;         // extension field
    p[31] = char(0xdc); // MTU 1500
    p[30] = 0x05;
    p[34] = 0x20;      // flow window 8192
    p[39] = 1;         // induction
    p[43] = 7;         // the caller's socket id
    p[48] = 127;       // its address
    p[51] = 1;
    return p;
}

} // namespace

Q_DECLARE_METATYPE(Holder)

class TestReceiver : public QObject
{
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    void masked_data();
    void masked();
    void newSecret_data();
    void newSecret();
    void passphraseLength_data();
    void passphraseLength();
    void generatedPassphrases();
    void streamKeys();
    void virtualAdapters_data();
    void virtualAdapters();
    void lanAddressIsIpv4();
    void probeSkipsTakenPorts();
    void probeWithTheRangeFull();
    void publicHost_data();
    void publicHost();
    void secretAddressesAreStoredProtected();
    void rtmpListenerTurnsAnotherKeyAway();
    void callerPullsARemoteListener();
    void srtListenerNeedsItsPassphrase_data();
    void srtListenerNeedsItsPassphrase();
    void heldListenerTakesTheCamera_data();
    void heldListenerTakesTheCamera();
    void lateKeyFrameCameraGetsOnAir_data();
    void lateKeyFrameCameraGetsOnAir();
};

void TestReceiver::addresses_data()
{
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("passphrase");
    QTest::newRow("srt with passphrase") << listenerUrl(true, 9001, QString(), "a b&c=d%e12") << "srt://10.0.0.5:9001"
                                         << "srt://10.0.0.5:9001?passphrase=a%20b%26c%3Dd%25e12"
                                         << ""
                                         << "a b&c=d%e12";
    QTest::newRow("srt open") << listenerUrl(true, 9002, QString(), QString()) << "srt://10.0.0.5:9002"
                              << "srt://10.0.0.5:9002"
                              << ""
                              << "";
    QTest::newRow("rtmp") << listenerUrl(false, 1936, "cam2", QString()) << "rtmp://10.0.0.5:1936/live"
                          << "rtmp://10.0.0.5:1936/live/cam2"
                          << "cam2"
                          << "";
    QTest::newRow("rtmp without key") << listenerUrl(false, 1935, QString(), QString()) << "rtmp://10.0.0.5:1935/live"
                                      << "rtmp://10.0.0.5:1935/live/cam"
                                      << "cam"
                                      << "";
}

void TestReceiver::addresses()
{
    QFETCH(QString, listener);
    QFETCH(QString, server);
    QFETCH(QString, link);
    QFETCH(QString, key);
    QFETCH(QString, passphrase);
    QCOMPARE(receiverAddress(listener, "10.0.0.5"), server);
    QCOMPARE(receiverLink(listener, "10.0.0.5"), link);
    QCOMPARE(listenerStreamKey(listener), key);
    QCOMPARE(srtPassphrase(listener), passphrase);
    if (!passphrase.isEmpty())
        QVERIFY(listener.endsWith(QLatin1String("&pbkeylen=16")));
}

void TestReceiver::masked_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");
    QTest::newRow("camera password") << "rtsp://admin:hunter2@10.0.0.9:554/s"
                                     << "rtsp://admin:****@10.0.0.9:554/s";
    QTest::newRow("srt passphrase") << listenerUrl(true, 9001, {}, "secretsecret1")
                                    << "srt://0.0.0.0:9001?mode=listener&passphrase=****&pbkeylen=16";
    QTest::newRow("rtmp listener key") << listenerUrl(false, 1935, "mykey77", {}) << "rtmp://0.0.0.0:1935/live/****";
    QTest::newRow("rtmp server key") << "rtmp://a.example/live/mykey77"
                                     << "rtmp://a.example/live/****";
    QTest::newRow("srt stream id") << "srt://cam.example:9000?streamid=mine&latency=120"
                                   << "srt://cam.example:9000?streamid=****&latency=120";
    QTest::newRow("nothing secret") << "rtsp://10.0.0.9/stream"
                                    << "rtsp://10.0.0.9/stream";
}

void TestReceiver::masked()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);
    QCOMPARE(maskedNetworkAddress(address), shown);
}

void TestReceiver::newSecret_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("kept");
    QTest::newRow("rtmp key") << listenerUrl(false, 21935, "Kq7Zp2Lx9Wm4Rt8B", {}) << "rtmp://0.0.0.0:21935/live/";
    QTest::newRow("rtmp without key") << listenerUrl(false, 21935, {}, {}) << "rtmp://0.0.0.0:21935/live/";
    QTest::newRow("srt passphrase") << listenerUrl(true, 29001, {}, "Hq8sLw2Zr5Tn1Vb7") + "&latency=200"
                                    << "srt://0.0.0.0:29001?mode=listener&latency=200&passphrase=";
    QTest::newRow("srt without passphrase")
        << listenerUrl(true, 29001, {}, {}) << "srt://0.0.0.0:29001?mode=listener&passphrase=";
}

void TestReceiver::newSecret()
{
    QFETCH(QString, address);
    QFETCH(QString, kept);
    const QString renewed = withNewSecret(address);
    QVERIFY2(renewed.startsWith(kept), qPrintable(renewed));
    const QString secret = address.startsWith("rtmp") ? listenerStreamKey(renewed) : srtPassphrase(renewed);
    QCOMPARE(secret.size(), kPassphraseLength);
    QVERIFY(!address.contains(secret));
    QVERIFY(isListenerAddress(renewed));
    if (address.startsWith("srt"))
        QVERIFY(renewed.endsWith("&pbkeylen=16"));
}

void TestReceiver::passphraseLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("none") << 0 << true;
    QTest::newRow("1") << 1 << false;
    QTest::newRow("9") << 9 << false;
    QTest::newRow("10") << 10 << true;
    QTest::newRow("79") << 79 << true;
    QTest::newRow("80") << 80 << false;
}

void TestReceiver::passphraseLength()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    QCOMPARE(isValidPassphrase(QString(length, QLatin1Char('x'))), accepted);
}

void TestReceiver::generatedPassphrases()
{
    const QString alphabet = QString::fromLatin1(kPassphraseAlphabet);
    QCOMPARE(alphabet.size(), 55);
    QSet<QChar> seen;
    QSet<QString> made;
    for (int i = 0; i < 10000; ++i) {
        const QString p = makePassphrase();
        QCOMPARE(p.size(), 16);
        for (QChar c : p) {
            QVERIFY2(alphabet.contains(c), qPrintable(p));
            seen.insert(c);
        }
        made.insert(p);
    }
    QCOMPARE(seen.size(), 55); // every letter of the alphabet turns up
    QCOMPARE(made.size(), 10000);
    for (QChar excluded : QStringLiteral("ilo0IO1"))
        QVERIFY(!seen.contains(excluded));
}

void TestReceiver::streamKeys()
{
    QCOMPARE(cleanStreamKey("my cam!#1"), QStringLiteral("mycam1"));
    QCOMPARE(cleanStreamKey("A_b-9.?/ "), QStringLiteral("A_b-9"));
    // A new key is one a stream key may hold whole, and never the same twice.
    const QString key = makeStreamKey();
    QCOMPARE(key.size(), kPassphraseLength);
    QCOMPARE(cleanStreamKey(key), key);
    QVERIFY(makeStreamKey() != key);
}

void TestReceiver::virtualAdapters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("virtualSwitch");
    for (const char *n : {"docker0", "br-3f2a9c", "veth12ab", "virbr0", "vEthernet (Default Switch)",
                          "VirtualBox Host-Only", "VMware Network Adapter VMnet8"})
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    for (const char *n : {"eth0", "enp3s0", "wlan0", "Ethernet 2"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

void TestReceiver::virtualAdapters()
{
    QFETCH(QString, name);
    QFETCH(bool, virtualSwitch);
    QCOMPARE(isVirtualAdapterName(name), virtualSwitch);
}

void TestReceiver::lanAddressIsIpv4()
{
    QHostAddress a;
    QVERIFY(a.setAddress(lanAddresses()));
    QCOMPARE(a.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY(!a.isLinkLocal());
}

void TestReceiver::probeSkipsTakenPorts()
{
    for (bool srt : {false, true}) {
        QString why;
        const int free = probePort(srt, {}, &why);
        QVERIFY2(free > 0, qPrintable(why));
        // The test holds that port: the probe takes the next.
        QTcpServer tcp;
        QUdpSocket udp;
        QVERIFY(srt ? udp.bind(QHostAddress::AnyIPv4, quint16(free))
                    : tcp.listen(QHostAddress::AnyIPv4, quint16(free)));
        const int next = probePort(srt, {}, &why);
        QVERIFY(next > free);
        // A port of another scene's receiver is skipped even when nothing listens on it yet.
        Scene a, b;
        a.sources = {listenerLayer(1, listenerUrl(srt, next, "cam1", QString()))};
        b.sources = {listenerLayer(2, listenerUrl(srt, next + 1, "cam1", QString())),
                     listenerLayer(3, QStringLiteral("rtsp://10.0.0.9:%1/x").arg(next + 2))};
        const QList<int> taken = listenerPorts({a, b});
        QCOMPARE(taken, (QList<int>{next, next + 1}));
        QVERIFY(probePort(srt, taken, &why) >= next + 2);
        QCOMPARE(listenerPorts({a, b}, 2), QList<int>{next});
    }
}

void TestReceiver::probeWithTheRangeFull()
{
    for (bool srt : {false, true}) {
        QList<int> all;
        const int first = srt ? kSrtFirstPort : kRtmpFirstPort;
        for (int p = first; p < first + kPortRange; ++p)
            all.append(p);
        QString why;
        QCOMPARE(probePort(srt, all, &why), -1);
        QVERIFY(why.contains(QLatin1String("no free port")));
    }
}

void TestReceiver::publicHost_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    const int notOn = int(PublicHost::NotOnInternet);
    QTest::newRow("empty") << "  " << int(PublicHost::Empty);
    QTest::newRow("name") << "studio.example.org" << int(PublicHost::Name);
    for (const char *a : {"192.168.1.10", "10.1.2.3", "172.20.0.1", "127.0.0.1", "169.254.1.1", "100.64.0.1",
                          "100.127.255.254", "fd12:3456::1", "::1", "fe80::1", "::ffff:192.168.1.10"})
        QTest::newRow(a) << QString::fromLatin1(a) << notOn;
    QTest::newRow("after the CGNAT range") << "100.128.0.1" << int(PublicHost::Public);
    QTest::newRow("public") << "203.0.113.7" << int(PublicHost::Public);
    QTest::newRow("own") << "198.51.100.20" << int(PublicHost::OwnAddress);
    QTest::newRow("own, mapped") << "::ffff:198.51.100.20" << int(PublicHost::OwnAddress);
}

void TestReceiver::publicHost()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QCOMPARE(int(classifyPublicHost(text, {"198.51.100.20", "127.0.0.1"})), kind);
}

void TestReceiver::secretAddressesAreStoredProtected()
{
    testsupport::TempDataDir dir;
    qputenv("JORV_SECRET_KEY_FILE", dir.filePath("secret.key").toUtf8());
    const QString srt = listenerUrl(true, 9005, QString(), "Sesame-passphrase-77");
    const QString rtmp = listenerUrl(false, 1940, "keykeykey42", QString());
    const QString camera = QStringLiteral("rtsp://admin:hunter2pass@10.0.0.9/stream");
    const QString plain = QStringLiteral("rtsp://10.0.0.9/plainstream");
    {
        Database db;
        QVERIFY(db.open(dir.subdir("studio"), nullptr));
        const qint64 scene = db.addScene(QStringLiteral("Cameras"));
        for (const QString &a : {srt, rtmp, camera, plain})
            QVERIFY(db.addSource(scene, listenerLayer(0, a)) > 0);
    }
    QByteArray bytes;
    for (const QString &name : QDir(dir.subdir("studio")).entryList(QDir::Files)) {
        QFile f(QDir(dir.subdir("studio")).filePath(name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes += f.readAll();
    }
    for (const char *secret : {"Sesame-passphrase-77", "keykeykey42", "hunter2pass"})
        QVERIFY2(!bytes.contains(secret), secret);
    QVERIFY(bytes.contains("plainstream"));
    Database db;
    QVERIFY(db.open(dir.subdir("studio"), nullptr));
    QStringList read;
    for (const Source &s : db.loadScenes().value(0).sources)
        read.append(s.path);
    QCOMPARE(read, (QStringList{srt, rtmp, camera, plain}));
    qunsetenv("JORV_SECRET_KEY_FILE");
}

void TestReceiver::rtmpListenerTurnsAnotherKeyAway()
{
    // Free, not the first of the receivers' range, which another studio may take.
    const int port = testsupport::freeTcpPort();
    QVERIFY(port > 0);
    testsupport::StreamCapture log(stderr);
    Counted counted;
    NetworkInput input(listenerUrl(false, port, "mycam1", QString()), counted.handlers());
    QTest::qWait(300);
    auto wrong = startSender(QStringLiteral("rtmp://127.0.0.1:%1/live/mycam2").arg(port), false);
    QTRY_VERIFY_WITH_TIMEOUT(counted.refused.load() >= 1, 15000);
    QTest::qWait(1500);
    QCOMPARE(counted.frames.load(), 0);
    stopSender(wrong);
    auto right = startSender(QStringLiteral("rtmp://127.0.0.1:%1/live/mycam1").arg(port), false);
    QTRY_VERIFY_WITH_TIMEOUT(counted.frames.load() > 10, 15000);
    stopSender(right);
    input.stop();
    // FFmpeg's warning about the other stream names both keys: never printed.
    const QByteArray printed = log.take();
    QVERIFY2(!printed.contains("mycam"), printed.constData());
}

void TestReceiver::callerPullsARemoteListener()
{
    // Free, not the first of the receivers' range, which another studio may take.
    const int port = testsupport::freeUdpPort();
    QVERIFY(port > 0);
    // ffmpeg is the listener here; the layer calls it.
    auto remote =
        startSender(QStringLiteral("srt://127.0.0.1:%1?mode=listener&passphrase=remotepass99&pbkeylen=16").arg(port),
                    true);
    QTest::qWait(500);
    Counted counted;
    NetworkInput input(QStringLiteral("srt://127.0.0.1:%1?mode=caller&passphrase=remotepass99&pbkeylen=16").arg(port),
                       counted.handlers());
    QTRY_VERIFY_WITH_TIMEOUT(counted.frames.load() > 10, 15000);
    input.stop();
    stopSender(remote);
}

void TestReceiver::srtListenerNeedsItsPassphrase_data()
{
    QTest::addColumn<QString>("sent");
    QTest::newRow("wrong passphrase") << "wrongwrongwrong1";
    QTest::newRow("no passphrase") << "";
}

void TestReceiver::srtListenerNeedsItsPassphrase()
{
    QFETCH(QString, sent);
    // Free, not the first of the receivers' range, which another studio may take.
    const int port = testsupport::freeUdpPort();
    QVERIFY(port > 0);
    const QString passphrase = makePassphrase();
    testsupport::StreamCapture log(stderr);
    Counted counted;
    NetworkInput input(listenerUrl(true, port, QString(), passphrase), counted.handlers());
    QTest::qWait(300);
    const QString caller = QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port);
    auto refused = startSender(sent.isEmpty() ? caller : caller + "&passphrase=" + sent + "&pbkeylen=16", true);
    QTest::qWait(4000);
    QCOMPARE(counted.frames.load(), 0);
    stopSender(refused);
    // The listener is still there for the right sender.
    auto right = startSender(caller + "&passphrase=" + passphrase + "&pbkeylen=16", true);
    QTRY_VERIFY_WITH_TIMEOUT(counted.frames.load() > 10, 15000);
    stopSender(right);
    input.stop();
    const QByteArray printed = log.take();
    QVERIFY2(!printed.contains(passphrase.toLatin1()), printed.constData());
    QVERIFY2(sent.isEmpty() || !printed.contains(sent.toLatin1()), printed.constData());
}

void TestReceiver::heldListenerTakesTheCamera_data()
{
    QTest::addColumn<Holder>("holder");
    QTest::newRow("RTMP, a connection that sends nothing") << Holder::SilentTcp;
    QTest::newRow("RTMP, a connection trickling its handshake") << Holder::TricklingTcp;
    QTest::newRow("SRT, a caller that stops half-way through its handshake") << Holder::HalfSrtHandshake;
    QTest::newRow("SRT, a caller that sends no stream") << Holder::SilentSrtCaller;
    QTest::newRow("plain TCP listener, a connection that sends nothing") << Holder::SilentOnPlainTcp;
}

void TestReceiver::heldListenerTakesTheCamera()
{
    QFETCH(Holder, holder);
    const bool srt = holder == Holder::HalfSrtHandshake || holder == Holder::SilentSrtCaller;
    const bool plain = holder == Holder::SilentOnPlainTcp;
    const int port = srt ? testsupport::freeUdpPort() : testsupport::freeTcpPort();
    QVERIFY(port > 0);
    Counted counted;
    NetworkInput input(plain ? QStringLiteral("tcp://0.0.0.0:%1?listen=1").arg(port)
                             : listenerUrl(srt, port, srt ? QString() : QStringLiteral("mycam1"), QString()),
                       counted.handlers());
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), srt), 10000);
    QTcpSocket tcp;
    QUdpSocket udp;
    QProcess silentCaller;
    // The silent caller calls through it, so the test sees the listener take it.
    testsupport::SrtRelay relay {quint16(port)};
    QVERIFY(relay.port() > 0);
    if (!srt) {
        tcp.connectToHost(QHostAddress::LocalHost, quint16(port));
        QVERIFY(tcp.waitForConnected(3000));
        if (holder == Holder::TricklingTcp)
            tcp.write(QByteArray(1, '\x03')); // the first byte of the handshake
    } else if (holder == Holder::HalfSrtHandshake) {
        QVERIFY(udp.writeDatagram(srtInduction(), QHostAddress::LocalHost, quint16(port)) == 64);
    } else {
        silentCaller.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
                           {QStringLiteral("-loglevel"), QStringLiteral("quiet"), QStringLiteral("-i"),
                            QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(relay.port()), QStringLiteral("-f"),
                            QStringLiteral("null"), QStringLiteral("-")});
        QVERIFY(silentCaller.waitForStarted());
        // Its handshake is through, and the listener taken, before the camera calls.
        QTRY_VERIFY_WITH_TIMEOUT(relay.listenerTookTheCaller(), 15000);
    }
    QElapsedTimer since;
    since.start();
    // The camera tries again whenever it is turned away, as cameras do.
    const QString camera = plain ? QStringLiteral("tcp://127.0.0.1:%1").arg(port)
        : srt                    ? QStringLiteral("srt://127.0.0.1:%1?mode=caller").arg(port)
                                 : QStringLiteral("rtmp://127.0.0.1:%1/live/mycam1").arg(port);
    std::unique_ptr<QProcess> sender;
    int tries = 0;
    while (counted.frames.load() <= 2 && since.elapsed() < 10000) {
        if (!sender || sender->state() == QProcess::NotRunning) {
            stopSender(sender);
            sender = startSender(camera, srt || plain); // MPEG-TS on a plain connection
            ++tries;
        }
        if (holder == Holder::TricklingTcp && tcp.state() == QAbstractSocket::ConnectedState) {
            tcp.write(QByteArray(1, '\0'));
            tcp.flush();
        }
        QTest::qWait(500);
    }
    const qint64 onAir = since.elapsed();
    stopSender(sender);
    silentCaller.kill();
    silentCaller.waitForFinished(3000);
    input.stop();
    qInfo() << "the camera's pictures arrived" << onAir << "ms after the holder, in" << tries << "tries";
    QVERIFY2(counted.frames.load() > 2, qPrintable(QString::number(counted.frames.load())));
    // A peer that held the listener is said to be dropped. The half handshake
    // never held it, nor does an RTMP peer: the studio's own gate holds those
    // beside the camera, unproven, without taking the listener from it.
    const bool held = holder == Holder::SilentSrtCaller || holder == Holder::SilentOnPlainTcp;
    QCOMPARE(counted.dropped.load() > 0, held);
    QCOMPARE(counted.refused.load(), 0);
}

void TestReceiver::lateKeyFrameCameraGetsOnAir_data()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("RTMP") << false;
    QTest::newRow("MPEG-TS on a plain TCP listener") << true;
}

// A camera with a long key frame interval that joins between key frames: its
// first picture comes about 6 s after it connected, later than a silent peer
// may hold the listener, and it still gets on air without being cut.
void TestReceiver::lateKeyFrameCameraGetsOnAir()
{
    QFETCH(bool, plain);
    testsupport::TempDataDir dir;
    const QString film = dir.filePath(QStringLiteral("gop150.mkv"));
    QVERIFY(testsupport::runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("color=c=blue:size=320x180:rate=25:duration=12"),
                                    QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-g"),
                                    QStringLiteral("150"), QStringLiteral("-keyint_min"), QStringLiteral("150"),
                                    QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-bf"),
                                    QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                    film}));
    const int port = testsupport::freeTcpPort();
    QVERIFY(port > 0);
    Counted counted;
    NetworkInput::Handlers handlers = counted.handlers();
    std::atomic<int> blue {0};
    handlers.onPicture = [&blue](const QImage &picture) {
        if (testsupport::colorsNear(picture.pixelColor(picture.width() / 2, picture.height() / 2), Qt::blue, 40))
            ++blue;
    };
    NetworkInput input(plain ? QStringLiteral("tcp://0.0.0.0:%1?listen=1").arg(port)
                             : listenerUrl(false, port, QStringLiteral("mycam1"), QString()),
                       handlers);
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::listening(quint16(port), false), 10000);
    // Sent as it was filmed, from half a second in: non-key pictures until the
    // key frame at 6 s.
    const QString camera = plain ? QStringLiteral("tcp://127.0.0.1:%1").arg(port)
                                 : QStringLiteral("rtmp://127.0.0.1:%1/live/mycam1").arg(port);
    QProcess sender;
    sender.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
                 {QStringLiteral("-loglevel"), QStringLiteral("quiet"), QStringLiteral("-re"), QStringLiteral("-i"),
                  film, QStringLiteral("-ss"), QStringLiteral("0.5"), QStringLiteral("-c"), QStringLiteral("copy"),
                  QStringLiteral("-copyinkf"), QStringLiteral("-f"),
                  plain ? QStringLiteral("mpegts") : QStringLiteral("flv"), camera});
    QVERIFY(sender.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(blue.load() > 2 || sender.state() == QProcess::NotRunning, 30000);
    const bool running = sender.state() != QProcess::NotRunning;
    sender.kill();
    sender.waitForFinished(3000);
    input.stop();
    QVERIFY2(running, "the camera was cut off");
    QVERIFY2(blue.load() > 2, qPrintable(QString::number(blue.load())));
    QCOMPARE(counted.dropped.load(), 0);
}

QTEST_GUILESS_MAIN(TestReceiver)
#include "tst_receiver.moc"

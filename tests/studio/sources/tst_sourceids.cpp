#include "studio/sources/sourceids.h"

#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/model/scene.h"

#include "tests/support/tempdatadir.h"

#include <QColor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QTest>

namespace {

struct FakeSource
{
    int kind = 0;
    QString path;
    QColor color = Qt::white;
};

} // namespace

class TestSourceIds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerBuiltinSourceKinds(); }
    void captureId_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("id");
        QTest::newRow("camera") << 4 << "Cam A" << false << "camera:Cam A";
        QTest::newRow("screen") << 5 << "HDMI-1#0" << false << "screen:HDMI-1#0";
        QTest::newRow("video file") << 6 << "/m/a.mp4" << false << "/m/a.mp4";
        QTest::newRow("ip camera") << 7 << "rtsp://cam/1" << false << "network:rtsp://cam/1";
        QTest::newRow("page") << 8 << "https://x.org" << false << "browser:https://x.org";
        QTest::newRow("clear page") << 8 << "https://x.org" << true << "browserclear:https://x.org";
        QTest::newRow("window") << 11 << "Zoom Meeting" << false << "window:Zoom Meeting";
        QTest::newRow("sound file") << 12 << "/m/a.wav" << false << "video:/m/a.wav";
        QTest::newRow("scene microphone") << 26 << "input:3" << false << "input:3";
        QTest::newRow("image") << 3 << "/m/a.png" << false << "";
        QTest::newRow("text") << 2 << "hello" << false << "";
        QTest::newRow("empty path") << 4 << "" << false << "";
    }
    void captureId()
    {
        QFETCH(int, kind);
        QFETCH(QString, path);
        QFETCH(bool, clear);
        QFETCH(QString, id);
        QCOMPARE(sourceCaptureId(kind, path, clear), id);
        FakeSource s {kind, path, clear ? QColor(0, 0, 0, 0) : QColor(Qt::white)};
        QCOMPARE(sourceCaptureId(s), id);
        Source layer; // the studio's own scene layer
        layer.kind = kind;
        layer.path = path;
        layer.color = clear ? QColor(0, 0, 0, 0) : QColor(Qt::white);
        QCOMPARE(sourceCaptureId(layer), id);
        // "Transparent background" ticked on the layer's form (the audience widgets are added so).
        Source ticked;
        ticked.kind = kind;
        ticked.path = path;
        ticked.text = clear ? QStringLiteral("transparent") : QString();
        QCOMPARE(sourceCaptureId(ticked), id);
    }

    void listener_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("listener");
        QTest::newRow("rtmp any") << "rtmp://0.0.0.0:1935/live/a" << true;
        QTest::newRow("srt listener") << "srt://0.0.0.0:9001?mode=listener" << true;
        QTest::newRow("srt any caller") << "srt://0.0.0.0:9001" << false;
        QTest::newRow("srt host listener") << "srt://10.0.0.1:9001?mode=listener" << false;
        QTest::newRow("rtmp host") << "rtmp://127.0.0.1/live/a" << false;
        QTest::newRow("case") << "RTMP://0.0.0.0/live" << false;
        QTest::newRow("empty") << "" << false;
    }
    void listener()
    {
        QFETCH(QString, address);
        QFETCH(bool, listener);
        QCOMPARE(isListenerAddress(address), listener);
    }

    void sdp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("sdp");
        QTest::newRow("nmos") << "nmos:3" << true;
        QTest::newRow("nmos case trimmed") << "  NMOS:7 " << true;
        QTest::newRow("sdp file") << "/x/a.SDP" << true;
        QTest::newRow("rtsp") << "rtsp://h/a" << false;
        QTest::newRow("sdp inside") << "/x/a.sdp.txt" << false;
    }
    void sdp()
    {
        QFETCH(QString, address);
        QFETCH(bool, sdp);
        QCOMPARE(isSdpAddress(address), sdp);
    }

    void nmos_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("file"); // relative to the folder, "" for none, "/..." absolute
        QTest::newRow("first") << "nmos:1" << "receiver-1.sdp";
        QTest::newRow("last") << "nmos:64" << "receiver-64.sdp";
        QTest::newRow("any case") << " Nmos:12 " << "receiver-12.sdp";
        QTest::newRow("zero") << "nmos:0" << "";
        QTest::newRow("too high") << "nmos:65" << "";
        QTest::newRow("not a number") << "nmos:x" << "";
        QTest::newRow("absolute") << "/a/b/../c.sdp" << "/a/c.sdp";
        QTest::newRow("relative") << "c.sdp" << "";
    }
    void nmos()
    {
        QFETCH(QString, address);
        QFETCH(QString, file);
        testsupport::TempDataDir dir;
        QString expected;
        if (file.startsWith(QLatin1Char('/')))
            expected = file;
        else if (!file.isEmpty())
            expected = QDir(dir.path()).filePath(file);
        QCOMPARE(nmosReceiverSdp(address, dir.path()), expected);
        if (address.contains(QLatin1String("nmos"), Qt::CaseInsensitive))
            QCOMPARE(nmosReceiverSdp(address), QString()); // no folder, no receiver
    }

    void supported_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("ok");
        const char *good[] = {"rtsp://cam/1", "rtsps://cam/1", "srt://1.2.3.4:9000", "rtmp://h/live/k",
                              "rtmps://h/live/k", "udp://239.0.0.1:5000", "rtp://1.2.3.4:5004",
                              "tcp://h:9000", "http://h/a.ts", "https://h/a.m3u8", "SRT://h:1"};
        for (const char *a : good)
            QTest::newRow(a) << QString::fromLatin1(a) << true;
        QTest::newRow("ftp") << "ftp://h/a" << false;
        QTest::newRow("file") << "file:///a.mp4" << false;
        QTest::newRow("no host") << "rtsp:///a" << false;
        QTest::newRow("words") << "not an address" << false;
        QTest::newRow("bad percent") << "rtsp://h/%zz" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("nmos without folder") << "nmos:2" << false;
        QTest::newRow("absolute sdp") << "/tmp/a.sdp" << true;
    }
    void supported()
    {
        QFETCH(QString, address);
        QFETCH(bool, ok);
        QCOMPARE(isSupportedNetworkAddress(address), ok);
    }

    void nmosWithFolder()
    {
        QVERIFY(isSupportedNetworkAddress(QStringLiteral("nmos:2"), QStringLiteral("/tmp/nmos")));
        QVERIFY(!isSupportedNetworkAddress(QStringLiteral("nmos:99"), QStringLiteral("/tmp/nmos")));
    }

    void windowTitles()
    {
        const QStringList raw = {QStringLiteral("  Zoom Meeting "), QString(), QStringLiteral("Window 0x1a2B"),
                                 QStringLiteral("Editor"), QStringLiteral("Zoom Meeting"), QStringLiteral("   "),
                                 QStringLiteral("Window 0x12 extra"), QStringLiteral("Window 0xZZ")};
        QCOMPARE(cleanWindowTitles(raw), (QStringList {QStringLiteral("Zoom Meeting"), QStringLiteral("Editor"),
                                                       QStringLiteral("Window 0x12 extra"),
                                                       QStringLiteral("Window 0xZZ")}));
        // Without an X display there is nothing to capture, and no crash.
        const QStringList live = capturableWindowTitles();
        QCOMPARE(cleanWindowTitles(live), live);
    }

    void screens()
    {
        const QList<QScreen *> all = QGuiApplication::screens();
        QVERIFY(!all.isEmpty());
        QCOMPARE(screenId(all.first()), all.first()->name() + QStringLiteral("#0"));
        QCOMPARE(screenId(nullptr), QString());
    }

    void publicId_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::addColumn<QString>("shown");
        QTest::newRow("RTMP listener key") << "network:rtmp://0.0.0.0:1935/live/Kq7Zp2Lx9Wm4Rt8B"
                                           << "network:rtmp://0.0.0.0:1935/live/****";
        QTest::newRow("RTMP server key") << "network:rtmp://a.example/app/Kq7Zp2Lx9Wm4Rt8B"
                                         << "network:rtmp://a.example/app/****";
        QTest::newRow("SRT passphrase") << "network:srt://0.0.0.0:9000?mode=listener&passphrase=Hq8sLw2Zr5Tn1Vb7"
                                        << "network:srt://0.0.0.0:9000?mode=listener&passphrase=****";
        QTest::newRow("SRT stream id") << "network:srt://cam.example:9000?streamid=secret&latency=120"
                                       << "network:srt://cam.example:9000?streamid=****&latency=120";
        QTest::newRow("camera password") << "network:rtsp://admin:Pw9x@10.0.0.5:554/stream1"
                                         << "network:rtsp://admin:****@10.0.0.5:554/stream1";
        QTest::newRow("plain address") << "network:udp://239.1.1.1:5000"
                                       << "network:udp://239.1.1.1:5000";
        QTest::newRow("a file") << "/home/me/Videos/a.mp4"
                                << "/home/me/Videos/a.mp4";
        QTest::newRow("a word") << "microphone"
                                << "microphone";
    }
    void publicId()
    {
        QFETCH(QString, capture);
        QFETCH(QString, shown);
        QCOMPARE(publicCaptureId(capture), shown);
    }
    void rekeyedChannels()
    {
        const QString rtmp = QStringLiteral("network:rtmp://0.0.0.0:1935/live/Kq7Zp2Lx9Wm4Rt8B");
        const QString srt = QStringLiteral("network:srt://0.0.0.0:9000?mode=listener&passphrase=Hq8sLw2Zr5Tn1Vb7");
        const QJsonObject desk{{rtmp, 1}, {srt, 2}, {"master", 3}};
        const QJsonObject stored = byPublicIds(desk);
        const QByteArray text = QJsonDocument(stored).toJson();
        QVERIFY(!text.contains("Kq7Zp2Lx9Wm4Rt8B") && !text.contains("Hq8sLw2Zr5Tn1Vb7"));
        QCOMPARE(byCaptureIds(stored, {rtmp, srt}), desk);
        // An older studio kept the full address: it is read as it is, and stored again without its secret.
        const QJsonObject older{{rtmp, 1}, {"master", 3}};
        QCOMPARE(byCaptureIds(older, {rtmp, srt}), older);
        QCOMPARE(byPublicIds(byCaptureIds(older, {rtmp, srt})),
                 QJsonObject({{"network:rtmp://0.0.0.0:1935/live/****", 1}, {"master", 3}}));
    }
    void spout()
    {
        QVERIFY(spoutSenderNames().isEmpty());
    }
};

QTEST_MAIN(TestSourceIds)
#include "tst_sourceids.moc"

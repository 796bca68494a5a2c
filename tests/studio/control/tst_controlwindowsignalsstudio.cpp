// The signal links inside the real studio program, driven by --control-test
// and the test's own peers on 127.0.0.1: the NMOS node answers the node and
// connection APIs over HTTP and registers with a registry of the test's own,
// beating every 5 s; a receiver is patched; a network GPI puts its scene on
// air and the GPO rule of that scene closes; the guide is searched and
// reported; LTC made on a null sink reads as the time of day.
#include "studio/app/database.h"
#include "tests/studio/control/udppeer.h"
#include "tests/support/freeport.h"
#include "tests/support/httppeer.h"
#include "tests/support/programrun.h"
#include "tests/support/soundcheck.h"
#include "tests/support/tempdatadir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <ltc.h>

namespace {
int freePort()
{
    return testsupport::freeTcpPort();
}

// A file that cannot be opened gives an empty list, and empty lines are left out, so the line
// counts checked below are counts of lines with content.
QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Accepts every registration and heartbeat and keeps each request's path and body, in order.
class Registry : public QObject
{
public:
    // The system picks the port, which base() then reports. The registry runs in the test's own
    // thread, so it answers only while the test processes events, as the QTRY waits do.
    Registry()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    // A request may arrive in several pieces, so bytes are gathered for each
                    // socket until the head and the announced body are complete.
                    QByteArray &b = m_buffers[s];
                    b += s->readAll();
                    const qsizetype end = b.indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    qsizetype length = 0;
                    // The names of HTTP headers are not case sensitive, hence toLower(). 15 is the
                    // length of "content-length:", and trimmed() takes off the \r that the split
                    // leaves. Without that header the body counts as empty.
                    for (const QByteArray &l : b.left(end).split('\n'))
                        if (l.toLower().startsWith("content-length:"))
                            length = l.mid(15).trimmed().toLongLong();
                    if (b.size() < end + 4 + length)
                        return;
                    // Takes the method to be POST: the path starts at index 5, after "POST ", and
                    // runs to the next space.
                    paths << QString::fromUtf8(b.left(b.indexOf(' ', 5)).mid(5));
                    // A body without a type adds an empty string, so types and paths stay in step,
                    // one entry each for every request.
                    types << QJsonDocument::fromJson(b.mid(end + 4, length)).object().value("type").toString();
                    // b refers into this hash and must not be used after this line.
                    m_buffers.remove(s);
                    // A heartbeat is answered 200, a registration 201, as registries do.
                    s->write(paths.last().contains("/health/") ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                                               : "HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
                    // One request for each connection. The socket still sends what was written
                    // before it closes, and then deletes itself.
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList paths;
    QStringList types;

private:
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
} // namespace

class TestControlWindowSignalsStudio : public QObject
{
    Q_OBJECT
private slots:
    void signalsInTheStudio();
};

// One run of the program serves all the checks. Its settings are written first, then the test
// follows the script given to --ui-test: recording is toggled at 4000 and 7000, the report is
// written at 22000 and the program quits at 22500. Checks of the live program have to come before
// that, those of finished files after it.
void TestControlWindowSignalsStudio::signalsInTheStudio()
{
    // Without a sound server only the LTC output and its decoding are left out; everything else is
    // still tested.
    const bool sound = testsupport::testSoundServer();
    std::unique_ptr<testsupport::NullSink> ltcSink;
    if (sound) {
        // The sink has to exist before the program starts and last until the test ends. Its name
        // is used again in the settings and, with ".monitor" added, for the recording.
        ltcSink = std::make_unique<testsupport::NullSink>(QStringLiteral("studioltc"), 1);
        QVERIFY(ltcSink->loaded());
    }
    testsupport::TempDataDir home;
    const QString data = home.subdir(QStringLiteral("data"));
    Registry registry;
    UdpPeer gpo;
    const quint16 gpiPort = testsupport::freeUdpPort();
    const int nmosPort = freePort();
    {
        // The inner scope destroys the database object before the studio opens the same directory.
        Database db;
        QVERIFY(db.open(data, nullptr));
        // Three scenes are needed because the mapping below ties GPI 3 to the third one.
        for (const char *name : {"One", "Two", "Three"})
            db.addScene(QString::fromLatin1(name));
        db.setSetting("control/midi", QByteArray(R"({"scene.program.3":"gpi:3"})"));
        QJsonObject s{{"registry", registry.base()}, {"gpiUdp", int(gpiPort)}, {"gpoHost", "127.0.0.1"},
                      {"gpoPort", int(gpo.port())},  {"gpo", QJsonArray{5}},   {"recordTc", 2}};
        if (sound) {
            s.insert("ltcOut", true);
            s.insert("ltcOutDevice", "studioltc");
        }
        db.setSetting("control/signals", QJsonDocument(s).toJson(QJsonDocument::Compact));
    }
    QFile sdp(home.filePath("sender.sdp"));
    QVERIFY(sdp.open(QIODevice::WriteOnly));
    // The lines end in CRLF, and the copy the studio writes is later compared with this byte for
    // byte.
    sdp.write("v=0\r\no=- 1 1 IN IP4 10.0.0.9\r\nm=video 5004 RTP/AVP 96\r\n");
    sdp.close();
    const QString patched = home.filePath("patch.txt");
    const QString found = home.filePath("find.txt");
    const QString ltc = home.filePath("ltc.txt");
    const QString report = home.filePath("report.txt");
    const QString recordings = home.subdir(QStringLiteral("recordings"));
    const QStringList control{
        QStringLiteral("nmoson %1").arg(nmosPort),
        QStringLiteral("nmospatch 1 %1 %2").arg(sdp.fileName(), patched),
        QStringLiteral("hwfind Sony PTZ %1").arg(found),
        QStringLiteral("ltcselftest %1").arg(ltc),
    };
    QProcess studio;
    studio.setProcessEnvironment(testsupport::programEnvironment(home));
    studio.start(QStringLiteral(JORV_BIN_DIR "/Tremola"),
                 {QStringLiteral("--data-dir"), data, QStringLiteral("--control-test"), control.join(QLatin1Char(';')),
                  QStringLiteral("--ui-test"),
                  QStringLiteral("recfolder=%1@2500;rectoggle@4000;rectoggle@7000;ctl=report,%2@22000;quit@22500")
                      .arg(recordings, report)});
    QVERIFY(studio.waitForStarted());

    // The node registers node, device and eight receivers once started.
    QTRY_VERIFY_WITH_TIMEOUT(registry.types.size() >= 10, 10000);
    // A device refers to its node and a receiver to its device, so the parents have to be
    // registered first.
    QCOMPARE(registry.types.mid(0, 3), (QStringList{"node", "device", "receiver"}));
    {
        testsupport::HttpPeer peer{quint16(nmosPort)};
        const auto self = peer.ask("GET /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(self.status, 200);
        QVERIFY(self.json().value("label").toString().endsWith(" JORV"));
    }
    QString receiverOne;
    {
        testsupport::HttpPeer peer{quint16(nmosPort)};
        const auto ids = peer.ask("GET /x-nmos/connection/v1.1/single/receivers/ HTTP/1.1\r\nHost: x\r\n\r\n");
        receiverOne = QJsonDocument::fromJson(ids.body).array().at(0).toString();
        // A UUID of 36 characters and the slash that ends each entry of the listing. The next
        // request relies on that slash when it appends "active".
        QCOMPARE(receiverOne.size(), 37);
    }
    {
        testsupport::HttpPeer peer{quint16(nmosPort)};
        const auto active = peer.ask("GET /x-nmos/connection/v1.1/single/receivers/" + receiverOne.toUtf8()
                                     + "active HTTP/1.1\r\nHost: x\r\n\r\n");
        // The sender is read from the active endpoint, not the staged one, so the patch has really
        // taken effect.
        QCOMPARE(active.json().value("sender_id").toString(), QStringLiteral("6f1c2a8e-0000-4000-8000-000000000001"));
    }
    QFile written(QDir(data).filePath("nmos/receiver-1.sdp"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("v=0\r\no=- 1 1 IN IP4 10.0.0.9\r\nm=video 5004 RTP/AVP 96\r\n"));
    QVERIFY(readLines(patched).value(0) == QStringLiteral("200"));

    // A network GPI puts scene 3 on air; the rule of GPO 1 follows that scene.
    QUdpSocket gpi;
    gpi.writeDatagram("GPI 3 ON", QHostAddress::LocalHost, gpiPort);
    QList<QByteArray> sent = gpo.receive(1, 100, 5000);
    QVERIFY2(sent.contains("GPO 1 ON\r\n"), qPrintable(QString::fromLatin1(sent.join('|'))));

    // LTC of the time of day on the null sink.
    QStringList decoded;
    if (sound) {
        QProcess parec;
        parec.start("parec", {"-d", "studioltc.monitor", "--format=s16le", "--rate=48000", "--channels=1", "--raw"});
        QVERIFY(parec.waitForStarted());
        QByteArray recorded;
        // 96000 bytes are one second: 48000 samples of 2 bytes. The macro evaluates the expression
        // again and again, and each time it adds what has arrived since.
        QTRY_VERIFY_WITH_TIMEOUT((recorded += parec.readAllStandardOutput()).size() >= 96000, 10000);
        // Taken as soon as the sound is in, because it is compared with the last time decoded from
        // that sound.
        const QTime now = QTime::currentTime();
        parec.kill();
        parec.waitForFinished();
        // 1920 samples are one frame at 25 fps, 48000 / 25, and up to 32 decoded frames can wait
        // to be read.
        LTCDecoder *decoder = ltc_decoder_create(1920, 32);
        LTCFrameExt frame;
        std::vector<ltcsnd_sample_t> samples;
        // Turns signed 16-bit samples, low byte first, into the unsigned 8-bit ones that libltc
        // takes, with silence at 128: 32767 becomes 255 and -32768 becomes 0.
        for (qsizetype i = 0; i + 1 < recorded.size(); i += 2)
            samples.push_back(ltcsnd_sample_t(128 + qint16(uchar(recorded[i]) | (uchar(recorded[i + 1]) << 8)) / 256));
        for (size_t at = 0; at < samples.size(); at += 1920) {
            ltc_decoder_write(decoder, samples.data() + at, std::min<size_t>(1920, samples.size() - at), ltc_off_t(at));
            // Reads out every finished frame after each piece, so the queue does not fill up.
            while (ltc_decoder_read(decoder, &frame)) {
                SMPTETimecode t;
                ltc_frame_to_time(&t, &frame.ltc, 0);
                decoded << QString::asprintf("%02d:%02d:%02d", t.hours, t.mins, t.secs);
            }
        }
        ltc_decoder_free(decoder);
        // One second at 25 fps has 25 frames; asking for 20 leaves room for those cut off at the
        // ends.
        QVERIFY(decoded.size() >= 20);
        const QTime last = QTime::fromString(decoded.last(), "hh:mm:ss");
        QVERIFY2(std::abs(last.secsTo(now)) <= 3, qPrintable(decoded.last() + " at " + now.toString()));
    }

    // The recording started with the time of day as its timecode.
    QTRY_VERIFY_WITH_TIMEOUT(!QDir(recordings).entryList(QDir::Files).isEmpty(), 10000);
    // Noted when the file first appears, to be compared with the timecode once the recording can
    // be read.
    const QTime recordingSeen = QTime::currentTime();

    // Heartbeats follow the registration every 5 s.
    QTRY_VERIFY2_WITH_TIMEOUT(registry.paths.filter("health/nodes/").size() >= 2, qPrintable(registry.paths.join('\n')),
                              15000);
    // This wait does not run the test's event loop, so the registry answers nothing during it. The
    // heartbeats therefore had to be awaited before.
    QVERIFY(studio.waitForFinished(30000));
    QVERIFY2(studio.exitStatus() == QProcess::NormalExit && studio.exitCode() == 0,
             qPrintable(QStringLiteral("exit status %1, code %2\n").arg(int(studio.exitStatus())).arg(studio.exitCode())
                        + QString::fromLocal8Bit(studio.readAllStandardError().right(3000))));
    const QStringList beats = registry.paths.filter("health/nodes/");
    QVERIFY(beats.first().startsWith("/x-nmos/registration/v1.3/health/nodes/"));
    // Registered once, then kept alive by the beats.
    QVERIFY2(registry.types.count("node") == 1, qPrintable(registry.types.join(' ')));

    // Looked up after the program has ended, when the recording is no longer being written.
    const QString recording = QDir(recordings).filePath(QDir(recordings).entryList(QDir::Files).value(0));
    QProcess ffprobe;
    ffprobe.start("ffprobe",
                  {"-v", "error", "-show_entries", "format_tags=timecode:stream_tags=timecode", "-of",
                   "default=noprint_wrappers=1:nokey=1", recording});
    QVERIFY(ffprobe.waitForFinished(20000));
    // The options make ffprobe print bare tag values, one to a line, and the first is enough. Its
    // first 8 characters are hours, minutes and seconds; the frame number after them is dropped.
    const QString timecode = QString::fromUtf8(ffprobe.readAllStandardOutput()).section('\n', 0, 0).trimmed();
    const QTime started = QTime::fromString(timecode.left(8), "hh:mm:ss");
    QVERIFY2(started.isValid(), qPrintable(recording + ": " + timecode));
    QVERIFY2(std::abs(started.secsTo(recordingSeen)) <= 3, qPrintable(timecode + " seen " + recordingSeen.toString()));

    const QStringList find = readLines(found);
    // The last of the 18 lines is not a match but the size of the whole guide, the same 1105 that
    // the report has to list as "hw" lines.
    QCOMPARE(find.size(), 18);
    QCOMPARE(find.first(), QStringLiteral("PTZ cameras | Sony | BRC-AM7"));
    QCOMPARE(find.last(), QStringLiteral("lines 1105"));
    const QStringList selfTest = readLines(ltc);
    QCOMPARE(selfTest.size(), 4);
    // 75 frames at 25 fps are 3 s, and so, very nearly, are 90 at 29.97.
    QVERIFY(selfTest[0].startsWith("25 fps: made 75,"));
    QVERIFY(selfTest[2].startsWith("29.97 fps: made 90,"));
    const QStringList lines = readLines(report);
    QCOMPARE(lines.filter(QRegularExpression("^hw ")).size(), 1105);
    QVERIFY(lines.contains("hw Sony : Off: add a camera on the PTZ cameras page"));
    // The mapping stored in the database before the start has reached the running program.
    QVERIFY(lines.contains("map scene.program.3 = gpi:3"));
}

QTEST_MAIN(TestControlWindowSignalsStudio)
#include "tst_controlwindowsignalsstudio.moc"

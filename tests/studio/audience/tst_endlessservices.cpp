// Services that answer 200 with no length and never end, for each reader the
// studio points at one: the weather service, a data feed, a chat platform
// (over TLS, as they all are), the certificate authority. Each reader gives up with its message and the process's
// resident memory stays within reach of its start while the peer floods it.
#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/guests/acmeclient.h"
#include "studio/model/studioclock.h"
#include "tests/support/httppeer.h"
#include "tests/support/memorysettings.h"
#include "tests/support/residentmemory.h"
#include "tests/support/tempdatadir.h"
#include "tlspeers.h"

#include <QTest>
#include <QTimer>

namespace {

constexpr qint64 kMemoryRoomKib = 300 * 1024;

enum class Reader { Weather, DataFeed, Chat, Acme };

// Answers the TLS peer's next request with a 200 of no length and then sends
// without end, as fast as the reader takes it; the bytes sent so far.
std::shared_ptr<qint64> flood(testpeers::HttpsPeer &peer)
{
    auto sent = std::make_shared<qint64>(0);
    testpeers::HttpsPeer::Request r;
    if (!peer.next(&r))
        return sent;
    QSslSocket *socket = r.socket;
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n");
    auto topUp = [socket, sent] {
        static const QByteArray piece(256 * 1024, ' ');
        // Both what waits to be encrypted and what waits to go out, so the peer holds little itself.
        while (socket->state() == QAbstractSocket::ConnectedState
               && socket->bytesToWrite() + socket->encryptedBytesToWrite() < 2 * piece.size()) {
            socket->write(piece);
            *sent += piece.size();
        }
    };
    QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, topUp);
    QObject::connect(socket, &QSslSocket::bytesWritten, socket, topUp);
    topUp();
    return sent;
}

// Reads the resident memory every few milliseconds while the reader runs.
struct PeakWatch
{
    PeakWatch()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, &timer,
                         [this] { peak = std::max(peak, testsupport::residentKib()); });
        timer.start();
    }
    QTimer timer;
    qint64 start = testsupport::residentKib();
    qint64 peak = start;
};

} // namespace

class TestEndlessServices : public QObject
{
    Q_OBJECT
private slots:
    void readerGivesUp_data();
    void readerGivesUp();
};

void TestEndlessServices::readerGivesUp_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QString>("message");
    QTest::newRow("weather service") << int(Reader::Weather) << "The answer is larger than 32 MiB.";
    QTest::newRow("data feed") << int(Reader::DataFeed) << "The answer is larger than 32 MiB.";
    QTest::newRow("chat platform") << int(Reader::Chat) << "No connection: The answer is larger than 32 MiB.";
    QTest::newRow("certificate authority") << int(Reader::Acme) << "The answer is larger than 32 MiB.";
}

void TestEndlessServices::readerGivesUp()
{
    QFETCH(int, reader);
    QFETCH(QString, message);
    testsupport::EndlessPeer peer;
    PeakWatch watch;
    QString got;
    qint64 sent = 0;
    if (reader == int(Reader::Chat)) {
        testpeers::TestAuthority authority;
        QString why;
        const std::unique_ptr<testpeers::HttpsPeer> tls =
            testpeers::makeTrustedPeer<testpeers::HttpsPeer>(authority, &why);
        QVERIFY2(tls, qPrintable(why));
        testsupport::MemorySettings settings;
        settings.values.insert("audience/services",
                               QStringLiteral("{\"rumbleHost\":\"127.0.0.1:%1\"}").arg(tls->serverPort()));
        AudienceHub hub(&settings);
        hub.connectRumble(QStringLiteral("https://127.0.0.1:%1/-livestream-api/get-data?key=K").arg(tls->serverPort()));
        const std::shared_ptr<qint64> flooded = flood(*tls);
        QVERIFY(QTest::qWaitFor([&] { return hub.statusText(6).contains(message); }, 60000));
        got = hub.statusText(6);
        sent = *flooded;
    } else if (reader == int(Reader::Acme)) {
        testsupport::TempDataDir home;
        pelmo::AcmeOptions options;
        options.directory = peer.url() + QStringLiteral("/directory");
        options.address = QStringLiteral("203.0.113.7");
        options.folder = home.subdir(QStringLiteral("acme"));
        // The client waits in a loop of its own; the watch reads memory within it.
        got = pelmo::requestCertificate(options).error;
    } else {
        testsupport::MemorySettings settings;
        settings.values.insert("audience/services", QStringLiteral("{\"weather\":\"%1\"}").arg(peer.url()));
        DataHub hub(&settings);
        hub.setClock(std::make_shared<ManualClock>(0, QDateTime(QDate(2026, 5, 4), QTime(12, 0))));
        DataSource s;
        s.kind = reader == int(Reader::Weather) ? DataKind::Weather : DataKind::Json;
        s.name = QStringLiteral("Town");
        s.address = reader == int(Reader::Weather) ? QString() : peer.url() + QStringLiteral("/feed.json");
        s.lat = 40.179;
        s.lon = 44.5;
        hub.sources() << s;
        hub.refresh(0);
        QVERIFY(QTest::qWaitFor([&] { return !hub.isPending(0); }, 60000));
        got = hub.sources()[0].status;
        QVERIFY(hub.sources()[0].failed);
    }
    QVERIFY2(got.contains(message), qPrintable(got));
    if (reader != int(Reader::Chat))
        sent = peer.sent();
    QVERIFY(sent > 32LL * 1024 * 1024);
    QVERIFY2(watch.peak - watch.start < kMemoryRoomKib,
             qPrintable(QStringLiteral("%1 KiB above the start").arg(watch.peak - watch.start)));
    qInfo("peer sent %lld MiB, peak %lld KiB above the start", sent >> 20, watch.peak - watch.start);
}

QTEST_MAIN(TestEndlessServices)
#include "tst_endlessservices.moc"

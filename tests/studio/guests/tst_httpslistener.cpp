/*
 * Drives the studio's guest server over real TLS connections on the loopback address and checks
 * what a peer gets back: status lines, headers, pages, certificates and the moment of closing. One
 * server is started before the first test and shared by all of them, so link tokens, certificates
 * and connection counts carry over from one test to the next. Most tests build a raw request, send
 * it on a connection of its own and inspect the reply bytes; others read the server's own counters
 * beside that. The rules for sharing out places are also tested without a network, on socket pairs
 * with a clock that the test sets. Several tests wait for the count of active connections to reach
 * zero first, because the threads of earlier connections may still be ending.
 */
#include "studio/guests/httpslistener.h"

#include "studio/guests/acmeclient.h"
#include "studio/guests/certificates.h"
#include "studio/guests/pelmoserver.h"
#include "tests/studio/guests/guestpeers.h"
#include "tests/support/loglines.h"
#include "tests/support/nofreedescriptors.h"
#include "tests/support/sharedanswers.h"
#include "tests/support/silentholders.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/unreadableframing.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace guestpeers;

// QtTest runs the private slots in the order they are declared and calls a slot ending in _data to
// get the rows of the test of that name. The order matters where a test changes the shared server:
// trustedCertificateWhileValid() leaves an expired public certificate behind, and
// opensslClientSeesTheStudio() then expects the studio's own one.
class TestHttpsListener : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void routes_data();
    void sharedAnswers_data();
    void sharedAnswers();
    void routes();
    void responseHeaderLines();
    void offerReachesTheMediaSide();
    void headerWithoutEndIsRefused();
    void oversizedBodyIsRefusedUnrouted_data();
    void oversizedBodyIsRefusedUnrouted();
    void unreadableFramingIsRefusedUnrouted_data();
    void unreadableFramingIsRefusedUnrouted();
    void renewedLinkGetsTheExpiredPage();
    void idleHoldersLeaveGuestsAPlace();
    void placesCountAddresses_data();
    void placesCountAddresses();
    void placesGiveWayToGuests();
    void placesGiveWayFromTheFullestAddress();
    void holdersReconnectingAtOnce_data();
    void holdersReconnectingAtOnce();
    void acceptGoesOnAfterRunningOutOfFiles();
    void tricklingClientIsCutOff();
    void acmeProtocolNeedsAChallenge();
    void trustedCertificateWhileValid();
    void opensslClientSeesTheStudio();
    void certificateChoiceFromTheHello_data();
    void certificateChoiceFromTheHello();

private:
    // Each call makes a new connection, as the server answers once and closes. The fingerprint of
    // the studio's own certificate goes along, so this is for tests in which that certificate is
    // the one presented.
    QByteArray ask(const QByteArray &request) { return tlsExchange(m_port, request, m_fingerprint).reply; }
    // Looked up afresh at each call, because renewLink() replaces a slot's token while the tests
    // run.
    QByteArray token(int slot) { return pelmo::server().guest(slot).token.toUtf8(); }

    testsupport::TempDataDir m_data;
    // Zero until initTestCase() has picked a free port; the clients here connect to it directly.
    quint16 m_port = 0;
    // Taken from the certificate file in the data folder, so a client can tell the studio's own
    // certificate from a public or a challenge one.
    QByteArray m_fingerprint;
};

// The bind address, the folder and the links file with the port must all be in place before
// start(), which takes them up. If start() fails, its error text becomes the failure message and
// QtTest runs none of the tests.
void TestHttpsListener::initTestCase()
{
    qputenv("JORV_PELMO_BIND", "127.0.0.1");
    const QString folder = m_data.filePath(QStringLiteral("pelmo"));
    Pelmo::setFolder(folder);
    m_port = freePort();
    writeLinks(folder, QJsonObject{{QStringLiteral("port"), int(m_port)}});
    QString error;
    QVERIFY2(Pelmo::start(&error), qPrintable(error));
    m_fingerprint = fingerprintOf(QDir(folder).filePath(QStringLiteral("studio-certificate.pem")));
    QVERIFY(!m_fingerprint.isEmpty());
}

void TestHttpsListener::cleanupTestCase()
{
    Pelmo::stop();
}

// Each row holds a request line with %t where a valid token belongs; routes() fills it in. The
// type column tells the two kinds of 404 apart: a path of the right shape with a dead token gets
// the HTML page for guests, while a path of any other shape gets a plain "Not found".
void TestHttpsListener::routes_data()
{
    QTest::addColumn<QByteArray>("requestLine");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bodyHas");
    const QByteArray guestType = "text/html; charset=utf-8";
    QTest::newRow("guest page") << QByteArray("GET /g/%t HTTP/1.1") << 200 << guestType
                                << QByteArray("Join the broadcast");
    // A query is ignored when the page is fetched, but the offer path further down must match
    // exactly, so there the same "?x=1" gives 404.
    QTest::newRow("query dropped") << QByteArray("GET /g/%t?x=1 HTTP/1.1") << 200 << guestType
                                   << QByteArray("Join the broadcast");
    QTest::newRow("trailing slash") << QByteArray("GET /g/%t/ HTTP/1.1") << 404 << QByteArray("text/plain")
                                    << QByteArray("Not found");
    // Methods are case-sensitive: "get" is an unknown method and gives 501, while PUT is a known
    // one that is not allowed here and gives 405.
    QTest::newRow("lower-case get") << QByteArray("get /g/%t HTTP/1.1") << 501 << QByteArray("text/plain")
                                    << QByteArray("Not Implemented");
    QTest::newRow("put") << QByteArray("PUT /g/%t HTTP/1.1") << 405 << QByteArray("text/plain")
                         << QByteArray("Method Not Allowed");
    QTest::newRow("offer with query") << QByteArray("POST /g/%t/offer?x=1 HTTP/1.1") << 404 << QByteArray("text/plain")
                                      << QByteArray("Not found");
    QTest::newRow("unknown token") << QByteArray("GET /g/abcdefghij HTTP/1.1") << 404 << guestType
                                   << QByteArray("This link no longer works.");
    QTest::newRow("unknown token offer") << QByteArray("POST /g/abcdefghij/offer HTTP/1.1") << 404 << guestType
                                         << QByteArray("Эта ссылка больше не действует.");
    QTest::newRow("empty token") << QByteArray("GET /g/ HTTP/1.1") << 404 << guestType
                                 << QByteArray("This link no longer works.");
    QTest::newRow("outside /g/") << QByteArray("GET / HTTP/1.1") << 404 << QByteArray("text/plain")
                                 << QByteArray("Not found");
    // A request line without a path cannot be routed at all, so it is answered with 400 before any
    // token is looked at.
    QTest::newRow("one word") << QByteArray("GET") << 400 << QByteArray("text/plain") << QByteArray("Bad Request");
    // The token is valid, but routes() sends every row with Content-Length: 0, so the offer is
    // empty and its refusal comes back as 503 with the reason as the body.
    QTest::newRow("offer, not SDP") << QByteArray("POST /g/%t/offer HTTP/1.1") << 503
                                    << QByteArray("text/plain; charset=utf-8")
                                    << QByteArray("not a session description");
}

// The rows come from a shared table, which supplies the request, the status and whether an Allow
// header is expected.
void TestHttpsListener::sharedAnswers_data()
{
    testsupport::addSharedAnswerRows();
}

void TestHttpsListener::sharedAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, allow);
    testsupport::checkSharedAnswer(ask(request), status, allow);
}

void TestHttpsListener::routes()
{
    QFETCH(QByteArray, requestLine);
    QFETCH(int, status);
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bodyHas);
    requestLine.replace("%t", token(1));
    const QByteArray reply = ask(requestLine + "\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    QCOMPARE(statusOf(reply), status);
    // The line breaks on both sides make this match a whole header line, so "text/plain" does not
    // pass for "text/plain; charset=utf-8". On failure the first 200 bytes of the reply are shown.
    QVERIFY2(reply.contains(QByteArray("\r\nContent-Type: " + type + "\r\n")), reply.left(200).constData());
    QVERIFY(bodyOf(reply).contains(bodyHas));
}

void TestHttpsListener::responseHeaderLines()
{
    const QByteArray reply = ask("GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n");
    // The whole reply is compared byte for byte, so adding, dropping or reordering a header fails
    // here. Content-Length is 9, the length of "Not found".
    QCOMPARE(reply,
             QByteArray("HTTP/1.1 404 Not Found\r\n"
                        "Content-Type: text/plain\r\n"
                        "Content-Length: 9\r\n"
                        "Cache-Control: no-store\r\n"
                        "Connection: close\r\n"
                        "X-Content-Type-Options: nosniff\r\n"
                        "Referrer-Policy: no-referrer\r\n"
                        "Permissions-Policy: camera=(self), microphone=(self)\r\n"
                        "Content-Security-Policy: frame-ancestors 'none'\r\n"
                        "X-Frame-Options: DENY\r\n"
                        "\r\n"
                        "Not found"));
    const QByteArray page = pelmo::readPage(QStringLiteral(":/pelmo/guest.html"));
    QVERIFY(page.contains("<meta name=\"robots\" content=\"noindex\">"));
    QVERIFY(page.contains("Подключиться к эфиру"));
    // A page missing from the resources gives this short text rather than an empty body.
    QCOMPARE(pelmo::readPage(QStringLiteral(":/pelmo/missing.html")), QByteArray("JORV Pelmo System"));
}

// Follows an offer from the HTTP request to the handler and the handler's answer back to the
// client. An answer is sent as application/sdp with 200; an empty one turns into 503 with the text
// left in error.
void TestHttpsListener::offerReachesTheMediaSide()
{
    int seenSlot = 0;
    std::string seenOffer;
    // The handler refers to locals of this function, so it must not stay installed after the
    // function ends.
    Pelmo::setOfferHandler([&](int slot, const std::string &offer, QString *error) -> std::string {
        seenSlot = slot;
        seenOffer = offer;
        if (offer.empty()) {
            *error = QStringLiteral("empty offer");
            return {};
        }
        return "v=0\r\nanswer\r\n";
    });
    const QByteArray offer = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n";
    // The odd spelling of content-LENGTH is deliberate: header names have no fixed case, and the
    // body would be lost if the server compared them exactly.
    QByteArray reply = ask("POST /g/" + token(3)
                           + "/offer HTTP/1.1\r\nHost: x\r\nContent-Type: application/sdp\r\n"
                             "content-LENGTH: "
                           + QByteArray::number(offer.size()) + "\r\n\r\n" + offer);
    QCOMPARE(statusOf(reply), 200);
    QVERIFY(reply.contains("\r\nContent-Type: application/sdp\r\n"));
    QCOMPARE(bodyOf(reply), QByteArray("v=0\r\nanswer\r\n"));
    QCOMPARE(seenSlot, 3);
    QCOMPARE(QByteArray::fromStdString(seenOffer), offer);
    reply = ask("POST /g/" + token(3) + "/offer HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    QCOMPARE(statusOf(reply), 503);
    QCOMPARE(bodyOf(reply), QByteArray("empty offer"));
    Pelmo::setOfferHandler({});
}

void TestHttpsListener::headerWithoutEndIsRefused()
{
    // The request has no blank line at its end, so the header never finishes. The server has to
    // give up on the size of what it has read, not wait for more.
    const QByteArray reply = ask("GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\nX-Long: " + QByteArray(70100, 'a'));
    QCOMPARE(statusOf(reply), 431);
    QCOMPARE(bodyOf(reply), QByteArray("Request Header Fields Too Large"));
}

void TestHttpsListener::oversizedBodyIsRefusedUnrouted_data()
{
    QTest::addColumn<QByteArray>("length");
    QTest::addColumn<int>("status");
    QTest::newRow("70 000") << QByteArray("70000") << 413;
    // 65 537 is one byte more than 64 KiB, the closest of the rows to that size. A negative length
    // is malformed rather than too large, hence 400 and not 413.
    QTest::newRow("65 537") << QByteArray("65537") << 413;
    QTest::newRow("negative") << QByteArray("-5") << 400;
}

void TestHttpsListener::oversizedBodyIsRefusedUnrouted()
{
    QFETCH(QByteArray, length);
    bool routed = false;
    Pelmo::setOfferHandler([&](int, const std::string &, QString *) -> std::string {
        routed = true;
        return "v=0\r\n";
    });
    // Only nine bytes of body follow whatever length is announced. The refusal therefore has to
    // come from the header alone, without waiting for the rest and without calling the handler.
    const QByteArray reply =
        ask("POST /g/" + token(1) + "/offer HTTP/1.1\r\nHost: x\r\nContent-Length: " + length + "\r\n\r\nv=0\r\npart");
    // QTEST compares with the "status" column of the current row, which is why that column is not
    // fetched above.
    QTEST(statusOf(reply), "status");
    QVERIFY(!routed);
    Pelmo::setOfferHandler({});
}

void TestHttpsListener::unreadableFramingIsRefusedUnrouted_data()
{
    testsupport::addUnreadableFramingRows();
}

// The body is sent in chunks behind each framing header. Were the server to guess where such a
// body ends, the handler could be given a wrong offer, so it must answer with the row's status and
// leave routed false.
void TestHttpsListener::unreadableFramingIsRefusedUnrouted()
{
    QFETCH(QByteArray, framing);
    QFETCH(int, status);
    bool routed = false;
    Pelmo::setOfferHandler([&](int, const std::string &, QString *) -> std::string {
        routed = true;
        return "v=0\r\n";
    });
    const QByteArray reply = ask("POST /g/" + token(2) + "/offer HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n\r\n"
                                 + testsupport::chunkedBody("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\n"));
    QCOMPARE(statusOf(reply), status);
    QVERIFY(!routed);
    Pelmo::setOfferHandler({});
}

void TestHttpsListener::renewedLinkGetsTheExpiredPage()
{
    // Kept before the renewal, as token(7) gives the new token afterwards. The old one must stop
    // working at once and the new one must work without a restart.
    const QByteArray old = token(7);
    QCOMPARE(statusOf(ask("GET /g/" + old + " HTTP/1.1\r\nHost: x\r\n\r\n")), 200);
    Pelmo::renewLink(7);
    const QByteArray reply = ask("GET /g/" + old + " HTTP/1.1\r\nHost: x\r\n\r\n");
    QCOMPARE(statusOf(reply), 404);
    QVERIFY(bodyOf(reply).contains("Այս հղումն այլևս չի գործում։"));
    QCOMPARE(statusOf(ask("GET /g/" + token(7) + " HTTP/1.1\r\nHost: x\r\n\r\n")), 200);
}

void TestHttpsListener::idleHoldersLeaveGuestsAPlace()
{
    std::vector<std::unique_ptr<QTcpSocket>> held;
    const auto hold = [&held, this](const QString &from) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->bind(QHostAddress(from));
        held.back()->connectToHost(QHostAddress::LocalHost, m_port);
        return held.back()->waitForConnected(3000);
    };
    const QByteArray page = "GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const auto guestFrom = [&](const QString &from) {
        return statusOf(tlsExchange(m_port, page, m_fingerprint, {QByteArrayLiteral("http/1.1")}, 10000, from).reply);
    };
    // Idle connections hold neither a place nor a thread: twenty from one
    // host and four from each of eight more.
    for (int i = 0; i < 20; ++i)
        QVERIFY(hold(QStringLiteral("127.0.0.1")));
    for (int host = 2; host < 10; ++host)
        for (int i = 0; i < pelmo::kConnectionsPerAddress; ++i)
            QVERIFY(hold(QStringLiteral("127.0.0.%1").arg(host)));
    // Gives the server time to accept the whole crowd; without it the zero counts below could be
    // read before the connections were seen.
    QTest::qWait(300);
    QCOMPARE(pelmo::server().activeConnections.load(), 0);
    QCOMPARE(pelmo::server().places.held(), 0);
    QCOMPARE(guestFrom(QStringLiteral("127.0.0.20")), 200);
    // Twenty idle connections from this same address are open, far more than its share of places,
    // and a real request from it is still served.
    QCOMPARE(guestFrom(QStringLiteral("127.0.0.1")), 200);
    // At their deadline they are closed with no TLS data sent.
    for (auto &socket : held) {
        // waitForDisconnected() returns false for a socket that is already closed, so the state is
        // looked at first. All the deadlines run side by side: waiting for the first socket covers
        // most of the wait for the others.
        QVERIFY(socket->state() == QAbstractSocket::UnconnectedState
                || socket->waitForDisconnected(pelmo::kConnectionDeadlineMs + 3000));
        QCOMPARE(socket->readAll(), QByteArray());
    }
    held.clear();
    QTRY_COMPARE_WITH_TIMEOUT(pelmo::server().activeConnections.load(), 0, 8000);
    QCOMPARE(statusOf(ask(page)), 200);
}

// The key decides which connections share one allowance. An IPv4 address and its IPv6-mapped form
// must give the same key, or one host could have two allowances. IPv6 addresses with the same
// first eight bytes count as one, as a single host can use any number of addresses within such a
// network.
void TestHttpsListener::placesCountAddresses_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<bool>("same");
    // The length is given because the bytes contain zeros: without it the array would end at the
    // first one and hold a single byte.
    const QByteArray v4("\x7f\x00\x00\x01", 4);
    const QByteArray mapped = QByteArray(10, '\0') + QByteArray("\xff\xff", 2) + v4;
    const QByteArray net = QByteArray::fromHex("20010db8000000010000000000000001");
    QTest::newRow("IPv4 and its mapped form") << v4 << mapped << true;
    QTest::newRow("two IPv4 addresses") << v4 << QByteArray("\x7f\x00\x00\x02", 4) << false;
    QTest::newRow("one IPv6 network") << net << QByteArray::fromHex("20010db800000001ffffffffffffffff") << true;
    QTest::newRow("two IPv6 networks") << net << QByteArray::fromHex("20010db800000002000000000000000f") << false;
}

void TestHttpsListener::placesCountAddresses()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(bool, same);
    const auto key = [](const QByteArray &ip) {
        return pelmo::ConnectionPlaces::addressKey(reinterpret_cast<const unsigned char *>(ip.constData()),
                                                   size_t(ip.size()));
    };
    QCOMPARE(key(a) == key(b), same);
}

namespace {

// Places on one end of socket pairs; the other end sees a place given up.
struct PairedPlaces
{
    // The clock refers to this object, so a PairedPlaces must stay where it was made and not be
    // copied or moved.
    PairedPlaces()
    {
        places.setClock([this] { return now; });
    }
    ~PairedPlaces()
    {
        for (const auto &pair : pairs) {
            ::close(pair[0]);
            ::close(pair[1]);
        }
    }
    // One letter stands for a whole address: 'a' becomes four bytes of 'a'. A refused take still
    // adds a pair and an id of 0, so the index of a pair is the count of earlier calls, refused
    // ones included.
    quint64 take(char address, bool *full = nullptr)
    {
        std::array<int, 2> pair{};
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data());
        pairs.push_back(pair);
        ids.push_back(places.take(QByteArray(4, address), pair[0], full));
        return ids.back();
    }
    // As the threads of given-up places do when they end.
    void releaseGivenUp()
    {
        // The exchange sets the id to 0, so a place is released once however often this is called.
        for (size_t i = 0; i < ids.size(); ++i)
            if (ids[i] != 0 && givenUp(i))
                places.release(std::exchange(ids[i], 0));
    }
    bool givenUp(size_t i)
    {
        char byte = 0;
        // A read of 0 bytes means that the other end was shut down; while it is open and silent,
        // recv() gives -1 at once instead of waiting.
        return ::recv(pairs[i][1], &byte, 1, MSG_DONTWAIT) == 0;
    }
    pelmo::ConnectionPlaces places;
    std::vector<std::array<int, 2>> pairs;
    std::vector<quint64> ids;
    qint64 now = 1000000;
};

} // namespace

// The indexes follow the order of the calls: 0 and 1 are 'a', 2 and 3 are 'b', and so on to 15.
// The refused 'z' is 16, the accepted 'z' 17, the new 'b' 18 and 'y' 19.
void TestHttpsListener::placesGiveWayFromTheFullestAddress()
{
    PairedPlaces p;
    // Two from each of eight addresses, then two more from 'a' and 'b'.
    for (char address = 'a'; address < 'a' + 8; ++address)
        for (int i = 0; i < 2; ++i)
            QVERIFY(p.take(address) != 0);
    // One millisecond short of the protected time: nothing may be taken yet. The single
    // millisecond added further down is enough, so the limit itself already counts as past.
    p.now += pelmo::kFirstMomentsMs - 1;
    bool full = false;
    QCOMPARE(p.take('z', &full), quint64(0)); // every place is in its first moments
    QVERIFY(full);
    p.now += 1;
    QVERIFY(p.take('z') != 0); // the oldest of 'a'
    QVERIFY(p.givenUp(0));
    QVERIFY(p.take('b') != 0); // now 'b' holds the most: its oldest
    QVERIFY(p.givenUp(2));
    // Of the addresses holding two, the oldest place that is past its first moments.
    QVERIFY(p.take('y') != 0);
    QVERIFY(p.givenUp(3));
    // Place 1 is older than place 3, but it is the last one 'a' holds. How many places an address
    // has comes before their age.
    QVERIFY(!p.givenUp(1));
    QVERIFY(!p.givenUp(18)); // 'b', in its first moments
    QCOMPARE(p.places.heldBy(QByteArray(4, 'z')), 1);
    QCOMPARE(p.places.heldBy(QByteArray(4, 'b')), 1);
    // An address whose places are taken again and again waits a while.
    const QByteArray c(4, 'c');
    bool barred = false;
    for (char newcomer = 'A'; newcomer < 'A' + 2 * RepeatedEvictions::kStrikes && !barred; ++newcomer) {
        p.now += pelmo::kFirstMomentsMs;
        p.releaseGivenUp();
        QVERIFY(p.take(newcomer) != 0);
        // Each time 'c' is below its share it tries to come back. A refusal with full false means
        // that the address itself is barred, not that there is no room; full is still true from
        // the refusal above, so take() has to write it. The loop is bounded so that a bar that
        // never comes ends in a failure.
        barred = p.places.heldBy(c) < pelmo::kConnectionsPerAddress && p.take('c', &full) == 0 && !full;
    }
    QVERIFY(barred);
    // Once the whole bar has passed, the address is let in again.
    p.now += RepeatedEvictions::kBarMs;
    QVERIFY(p.take('c') != 0);
}

// The served column is a lower bound: the two largest crowds may cost the guest one fetch of ten,
// the smaller ones none of eight.
void TestHttpsListener::holdersReconnectingAtOnce_data()
{
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("holders");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<int>("served"); // at the least
    QTest::newRow("16 holders from 4 addresses") << 4 << 16 << 8 << 8;
    QTest::newRow("20 holders from 5 addresses") << 5 << 20 << 8 << 8;
    QTest::newRow("40 holders from 16 addresses") << 16 << 40 << 8 << 8;
    QTest::newRow("64 holders from 64 addresses") << 64 << 64 << 10 << 9;
    QTest::newRow("256 holders from 256 addresses") << 256 << 256 << 10 << 9;
}

// Silent holders that connect again at once when closed hold no place and
// no thread: the guest's fetches are served beside them.
void TestHttpsListener::holdersReconnectingAtOnce()
{
    QFETCH(int, addresses);
    QFETCH(int, holders);
    QFETCH(int, fetches);
    QFETCH(int, served);
    // Connections left from an earlier test or row would otherwise be counted in this one.
    QTRY_COMPARE_WITH_TIMEOUT(pelmo::server().activeConnections.load(), 0, 8000);
    // Static, so that its value goes on from row to row, 2 higher each time. With the same
    // addresses, a row could start with some of them already barred because of the row before.
    static quint8 group = 10; // each row's holders start with a clean record
    testsupport::SilentHolders storm(m_port, group, addresses, holders, true);
    group = quint8(group + 2);
    QTRY_VERIFY_WITH_TIMEOUT(storm.connections() >= holders, 5000);
    QTest::qWait(200);
    const QByteArray page = "GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\n\r\n";
    int ok = 0;
    for (int i = 0; i < fetches; ++i) {
        QElapsedTimer every;
        every.start();
        const auto got = tlsExchange(m_port, page, m_fingerprint, {QByteArrayLiteral("http/1.1")}, 10000,
                                     QStringLiteral("127.0.0.200"));
        ok += statusOf(got.reply) == 200 ? 1 : 0;
        // Spaces the fetches at least two seconds apart: after one that took 300 ms it waits 1700
        // ms, after one that took 2500 ms not at all. Eight fetches so meet the holders over
        // sixteen seconds or more, not in a single burst.
        QTest::qWait(int(std::max<qint64>(0, 2000 - every.elapsed())));
    }
    // Read before stop(), so that it counts the connections made while the guest was being served.
    const int made = storm.connections();
    storm.stop();
    qInfo() << ok << "of" << fetches << "fetches served beside" << made << "holder connections";
    QVERIFY(made > holders); // they did reconnect
    QVERIFY(ok >= served);
    // Connections still queued when the holders stopped end too.
    QTest::qWait(1000);
    QTRY_COMPARE_WITH_TIMEOUT(pelmo::server().activeConnections.load(), 0, 8000);
}

// Checks the share of one address, the limit for all of them, and that a connection marked as a
// guest's keeps its place although it is the oldest.
void TestHttpsListener::placesGiveWayToGuests()
{
    pelmo::ConnectionPlaces places;
    qint64 now = 0;
    places.setClock([&now] { return now; });
    // Each place on one end of a socket pair; the other end sees it shut down.
    std::vector<std::array<int, 2>> pairs;
    const auto take = [&](char address) {
        std::array<int, 2> pair{};
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data());
        pairs.push_back(pair);
        return places.take(QByteArray(4, address), pair[0]);
    };
    const auto shutDown = [&](size_t i) {
        char byte = 0;
        return ::recv(pairs[i][1], &byte, 1, MSG_DONTWAIT) == 0;
    };
    QList<quint64> ids;
    for (int i = 0; i < pelmo::kConnectionsPerAddress; ++i)
        ids << take('a');
    QVERIFY(!ids.contains(0));
    QCOMPARE(take('a'), quint64(0)); // its share is taken
    places.markGuest(ids.first());
    // The total is looked at only between addresses, so this counts on kMaxConnections being a
    // multiple of kConnectionsPerAddress. Otherwise a take in the inner loop would be refused, as
    // the clock stands still and every place is in its first moments.
    for (char address = 'b'; places.held() < pelmo::kMaxConnections; ++address)
        for (int i = 0; i < pelmo::kConnectionsPerAddress; ++i)
            QVERIFY(take(address) != 0);
    // Full: a newcomer gets the place of the oldest that named no valid link.
    now += pelmo::kFirstMomentsMs;
    QVERIFY(take('z') != 0);
    QVERIFY(!shutDown(0)); // a guest's
    QVERIFY(shutDown(1));
    QVERIFY(!shutDown(2));
    QCOMPARE(places.held(), pelmo::kMaxConnections);
    QCOMPARE(places.heldBy(QByteArray(4, 'a')), pelmo::kConnectionsPerAddress - 1);
    // The place was already given to the newcomer, and its old owner releases it late. That must
    // change nothing: counting it down twice would let in more connections than the limit.
    places.release(ids.at(1));
    QCOMPARE(places.held(), pelmo::kMaxConnections);
    for (const auto &pair : pairs) {
        ::close(pair[0]);
        ::close(pair[1]);
    }
}

// With no descriptor free, accept() fails while the client's connection stays in the queue. The
// server must go on trying without filling the log, and take up the waiting client once
// descriptors are free again.
void TestHttpsListener::acceptGoesOnAfterRunningOutOfFiles()
{
    // Threads of answered connections end a moment after their peers see the close.
    QTRY_COMPARE_WITH_TIMEOUT(pelmo::server().activeConnections.load(), 0, 3000);
    testsupport::LogLines log;
    // The client's descriptor is made before the limit, its connection after.
    const int waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(waiting >= 0);
    testsupport::NoFreeDescriptors starved;
    QVERIFY(starved.active());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // This succeeds without the server's help: the kernel completes the connection and keeps it
    // queued until it is accepted.
    const bool connected = ::connect(waiting, reinterpret_cast<const sockaddr *>(&to), sizeof(to)) == 0;
    QTest::qWait(1000);
    // Results are put aside and checked only after restore(), so that the checks and their output
    // do not run without descriptors.
    const int servedMeanwhile = pelmo::server().activeConnections.load();
    starved.restore();
    QVERIFY(connected);
    QCOMPARE(servedMeanwhile, 0);
    const QStringList lines = log.taken();
    QCOMPARE(lines.size(), 1); // once for the whole run of failed accepts
    QVERIFY2(lines.first().startsWith(QStringLiteral("Guests: ")), qPrintable(lines.first()));
    QCOMPARE(statusOf(ask("GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\n\r\n")), 200);
    // The waiting one is accepted now; silent, it is closed at its deadline.
    char byte = 0;
    QVERIFY(QTest::qWaitFor([&] { return ::recv(waiting, &byte, 1, MSG_DONTWAIT) == 0; },
                            pelmo::kConnectionDeadlineMs + 3000));
    ::close(waiting);
    QTRY_COMPARE_WITH_TIMEOUT(pelmo::server().activeConnections.load(), 0, 3000);
}

void TestHttpsListener::tricklingClientIsCutOff()
{
    // A byte every second keeps each read within its own wait; the one
    // deadline from the accept still ends the connection.
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, m_port);
    QVERIFY(slow.waitForConnected(3000));
    const QByteArray hello("\x16\x03\x01\x40\x00", 5); // a record header announcing 16 KiB
    int sent = 0;
    for (; sent < 40 && slow.state() == QAbstractSocket::ConnectedState; ++sent) {
        slow.write(sent < hello.size() ? hello.mid(sent, 1) : QByteArray(1, 'x'));
        slow.flush();
        // This is also the pace of the client: it waits up to a second before the next byte, but
        // returns at once when the server closes. So sent is roughly the number of seconds the
        // connection lasted.
        slow.waitForDisconnected(1000);
    }
    QCOMPARE(slow.state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(sent < 40, "the connection was still open after 40 s");
    // One second of slack for rounding: with a deadline of 10 s, for example, at least 9 bytes
    // must have gone out.
    QVERIFY(sent >= pelmo::kConnectionDeadlineMs / 1000 - 1); // not before the deadline
}

// The protocol acme-tls/1 is accepted only while a challenge certificate is installed. The same
// handshake is tried before, during and after, and fails the first and the last time.
void TestHttpsListener::acmeProtocolNeedsAChallenge()
{
    const QList<QByteArray> acme{QByteArrayLiteral("acme-tls/1")};
    TlsExchange refused = tlsExchange(m_port, {}, {}, acme, 5000);
    QVERIFY(!refused.encrypted);

    QByteArray certificate;
    QByteArray key;
    // Serves only as the source of random numbers for making the key and the certificate; no order
    // is placed with it. The same holds in trustedCertificateWhileValid().
    pelmo::AcmeClient random(pelmo::AcmeOptions{});
    QVERIFY(
        pelmo::makeChallengeCertificate(QByteArray("\x7f\x00\x00\x01", 4), "token.thumb", &random, &certificate, &key));
    pelmo::server().installChallenge(certificate, key);
    // A valid page request is sent along to show that it gets no answer on this protocol.
    TlsExchange proof = tlsExchange(m_port, "GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\n\r\n", {}, acme, 5000);
    QVERIFY(proof.encrypted);
    QCOMPARE(proof.negotiated, QByteArray("acme-tls/1"));
    QCOMPARE(proof.peer.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("ACME challenge")});
    QCOMPARE(proof.reply, QByteArray()); // closed right after the handshake

    // Browsers offering both still get the studio certificate and the page.
    TlsExchange browser = tlsExchange(m_port, "GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\n\r\n", m_fingerprint,
                                      {QByteArrayLiteral("acme-tls/1"), QByteArrayLiteral("http/1.1")});
    QVERIFY(browser.encrypted);
    QCOMPARE(browser.negotiated, QByteArray("http/1.1"));
    QCOMPARE(statusOf(browser.reply), 200);
    pelmo::server().clearChallenge();
    QVERIFY(!tlsExchange(m_port, {}, {}, acme, 5000).encrypted);
}

// A public certificate is presented while it is valid, and the studio's own one takes over when it
// has expired, with no restart in between.
void TestHttpsListener::trustedCertificateWhileValid()
{
    mbedtls_pk_context key;
    mbedtls_pk_init(&key);
    pelmo::AcmeClient random(pelmo::AcmeOptions{});
    QVERIFY(pelmo::makeEcKey(&key, pelmo::AcmeClient::random, &random));
    const QByteArray chain = pelmo::selfSignedPem(&key, "CN=trusted studio", pelmo::altNames({"\x7f\0\0\1", 4}), {},
                                                  pelmo::AcmeClient::random, &random, 2048, nullptr);
    const QByteArray keyPem = pelmo::keyPem(&key);
    mbedtls_pk_free(&key);
    QVERIFY(pelmo::server().loadPublicCertificate(chain, keyPem, false));
    // The address comes from the certificate's alternative names, as its common name holds only
    // words.
    QCOMPARE(Pelmo::certificateStatus().address, QStringLiteral("127.0.0.1"));
    // No fingerprint is given, because the certificate expected here is not the studio's own. The
    // 404 for "/" is enough to show that HTTP works over it.
    TlsExchange trusted = tlsExchange(m_port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", {});
    QVERIFY(trusted.encrypted);
    QCOMPARE(trusted.peer.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("trusted studio")});
    QCOMPARE(statusOf(trusted.reply), 404);
    {
        // Connection threads may read the certificate at the same time, so its expiry is changed
        // under the lock. One second in the past is enough to make it expired for the next
        // handshake.
        std::lock_guard g(pelmo::server().certificateLock);
        pelmo::server().certificate.expires = QDateTime::currentSecsSinceEpoch() - 1;
    }
    TlsExchange past = tlsExchange(m_port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", m_fingerprint);
    QVERIFY(past.encrypted);
    QCOMPARE(past.peer.subjectInfo(QSslCertificate::CommonName), QStringList{QStringLiteral("JORV Pelmo System")});
}

// Asks an independent TLS client, so that an error shared by the server and the test's own client
// does not go unnoticed.
void TestHttpsListener::opensslClientSeesTheStudio()
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        QSKIP("openssl is not installed");
    auto run = [this](const QString &alpn) {
        QProcess client;
        // The option -ign_eof keeps s_client reading after its input is closed below; without it
        // the client could leave before the reply arrives.
        client.start(QStringLiteral("openssl"),
                     {QStringLiteral("s_client"), QStringLiteral("-connect"),
                      QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-alpn"), alpn,
                      QStringLiteral("-ign_eof")});
        client.write(testsupport::hostNamed("GET /g/" + token(1) + " HTTP/1.1\r\nHost: x\r\n\r\n", m_port));
        client.closeWriteChannel();
        client.waitForFinished(20000);
        return client.readAllStandardOutput();
    };
    const QByteArray http = run(QStringLiteral("http/1.1"));
    QVERIFY2(http.contains("ALPN protocol: http/1.1"), http.constData());
    QVERIFY(http.contains("CN = JORV Pelmo System"));
    QVERIFY(http.contains("HTTP/1.1 200 OK"));
    const QByteArray acme = run(QStringLiteral("acme-tls/1"));
    QVERIFY(!acme.contains("ALPN protocol: acme-tls/1")); // no challenge: the handshake fails
    QVERIFY(!acme.contains("HTTP/1.1"));
}

// The order of the client's list does not matter: http/1.1 wins over acme-tls/1 even when it comes
// second. Offering nothing, or only protocols the server does not speak, agrees on an empty name
// and is not an error.
void TestHttpsListener::certificateChoiceFromTheHello_data()
{
    QTest::addColumn<QByteArrayList>("offered");
    QTest::addColumn<QByteArray>("agreed");
    QTest::newRow("none") << QByteArrayList{} << QByteArray();
    QTest::newRow("http only") << QByteArrayList{"http/1.1"} << QByteArray("http/1.1");
    QTest::newRow("acme only") << QByteArrayList{"acme-tls/1"} << QByteArray("acme-tls/1");
    QTest::newRow("acme first, http too") << QByteArrayList{"acme-tls/1", "http/1.1"} << QByteArray("http/1.1");
    QTest::newRow("h2 only") << QByteArrayList{"h2"} << QByteArray();
}

// Builds a ClientHello from the inside out, as each layer starts with the length of the one
// within. For "http/1.1" alone the names take 9 bytes, the ALPN data 11, the extensions 15, the
// body 58, the handshake 62 and the record 67.
void TestHttpsListener::certificateChoiceFromTheHello()
{
    QFETCH(QByteArrayList, offered);
    QFETCH(QByteArray, agreed);
    QByteArray names;
    for (const QByteArray &p : offered)
        names += char(p.size()) + p;
    QByteArray extensions;
    if (!offered.isEmpty()) {
        QByteArray alpn = QByteArray(1, char(names.size() >> 8)) + char(names.size() & 0xff) + names;
        extensions = QByteArray("\x00\x10", 2) + char(alpn.size() >> 8) + char(alpn.size() & 0xff) + alpn;
    }
    QByteArray body = QByteArray("\x03\x03", 2) + QByteArray(32, 'r') + QByteArray(1, '\0')
        + QByteArray("\x00\x02\xc0\x2b\x01\x00", 6) + char(extensions.size() >> 8) + char(extensions.size() & 0xff)
        + extensions;
    const QByteArray handshake =
        QByteArray(1, '\x01') + QByteArray(1, '\0') + char(body.size() >> 8) + char(body.size() & 0xff) + body;
    const QByteArray record =
        QByteArray("\x16\x03\x01", 3) + char(handshake.size() >> 8) + char(handshake.size() & 0xff) + handshake;
    // Starts with a value no row expects, so that an empty result proves the function wrote it.
    QByteArray protocol = "unset";
    QVERIFY(pelmo::clientHelloAlpn(record, &protocol));
    QCOMPARE(protocol, agreed);
    // With the last byte missing, the record is shorter than its header announces and must be
    // reported as unreadable, not parsed as far as it goes.
    QVERIFY(!pelmo::clientHelloAlpn(record.left(record.size() - 1), &protocol));
}

// The tests need an event loop for their sockets and timed waits but no display, so they run on a
// QCoreApplication. The moc file is included below because the Q_OBJECT class is defined in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestHttpsListener)
#include "tst_httpslistener.moc"

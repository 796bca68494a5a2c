// The web remote's server over real TCP on 127.0.0.x: parsing and its
// limits, answers and their headers, the PIN and lockouts per address,
// the sweep, stations, roles, locks and talk messages.
#include "studio/control/remoteserver.h"
#include "studio/model/studioclock.h"
#include "tests/support/httppeer.h"
#include "tests/support/unreadableframing.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using Peer = testsupport::HttpPeer;
using Reply = testsupport::HttpReply;

const QByteArray kPin = QByteArrayLiteral("482913");

QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &pin = kPin,
                   const QByteArray &station = {}, const QByteArray &body = {})
{
    QByteArray out = method + ' ' + target + " HTTP/1.1\r\nHost: x\r\n";
    if (!pin.isNull())
        out += "x-jorv-pin: " + pin + "\r\n";
    if (!station.isEmpty())
        out += "x-jorv-station: " + station + "\r\n";
    if (!body.isEmpty() || method == "POST")
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return out + "\r\n" + body;
}

QByteArray action(const QJsonObject &body, const QByteArray &station = {}, const QByteArray &pin = kPin)
{
    return request("POST", "/api/action", pin, station, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The stations' own PINs, as the director made them.
const QByteArray kSoundPin = QByteArrayLiteral("300001");
const QByteArray kGraphicsPin = QByteArrayLiteral("300002");
const QByteArray kCameraPin = QByteArrayLiteral("300003");

// A request whose bytes number exactly the given size.
QByteArray requestOfSize(qsizetype size)
{
    const QByteArray head = "GET /manifest.json HTTP/1.1\r\nHost: x\r\nX-Pad: ";
    const QByteArray tail = "\r\n\r\n";
    return head + QByteArray(size - head.size() - tail.size(), 'a') + tail;
}

struct Studio
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000000);
    RemoteServer server;
    QStringList actions; // "action|body" as the studio got them
    Studio()
    {
        server.setClock(clock);
        server.setPin(QString::fromLatin1(kPin));
        server.setStationPins({{QStringLiteral("Desk"), QStringLiteral("sound"), QString::fromLatin1(kSoundPin)},
                               {QStringLiteral("Gfx"), QStringLiteral("graphics"), QString::fromLatin1(kGraphicsPin)},
                               {QStringLiteral("Cam op"), QStringLiteral("camera"), QString::fromLatin1(kCameraPin)},
                               {QStringLiteral("Nobody"), QStringLiteral("bogusrole"), QStringLiteral("300004")}});
        server.actionHandler = [this](const QString &name, const QJsonObject &body) {
            actions << name + QLatin1Char('|') + QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
            return name == QLatin1String("nope") ? QStringLiteral("unknown-action") : QString();
        };
        server.stateProvider = [] { return QJsonObject{{QStringLiteral("app"), QStringLiteral("JORV Tremola")}}; };
        server.pictureProvider = [](const QString &name) {
            return name == QLatin1String("program") ? QByteArray("\xff\xd8jpeg") : QByteArray();
        };
        server.listen(0);
    }
    quint16 port() const { return quint16(server.port()); }
};

using Chunks = QList<QByteArray>;

// The phone with the director's PIN and the desk with the sound station's are both served.
bool devicesServed(Peer &phone, Peer &desk)
{
    return phone.ask(request("GET", "/api/state")).status == 200
        && desk.ask(request("GET", "/api/state", kSoundPin)).status == 200;
}

} // namespace

class TestRemoteServer : public QObject
{
    Q_OBJECT
private slots:
    void localNetwork_data();
    void localNetwork();
    void reading_data();
    void reading();
    void securityHeaders();
    void manifestAndPages();
    void routes_data();
    void routes();
    void pinAndLockouts();
    void guessingOverManyAddresses();
    void freshAddressesDuringGuessing();
    void servedOverIpv6();
    void knownDevicesServedDuringGuessing();
    void guesserOfAnAddress_data();
    void guesserOfAnAddress();
    void roleComesFromTheCredential_data();
    void roleComesFromTheCredential();
    void requestsWithoutPinDoNotLock();
    void devicesAndSweep();
    void portInUse();
    void addresses();
    void connectionLimitPerPeer();
    void stalledRequestCloses();
    void roles_data();
    void roles();
    void stationHeader_data();
    void stationHeader();
    void stationNotifications();
    void actionsFromStations();
    void locksAndMessages();
    void unnamedRequestsOfAStation_data();
    void unnamedRequestsOfAStation();
    void lockHoldsTheDevice();
    void unreadableFramingRunsNothing_data();
    void unreadableFramingRunsNothing();
    void actionThatStopsTheServer();
    void stateBytes_data();
    void stateBytes();
    void stateBuiltOncePerTick();
    void stateWhileTheGuiIsBlocked();
    void studioCalledOnTheGuiThread();
};

void TestRemoteServer::localNetwork_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("carrier-grade NAT") << "100.64.0.1" << true;
    QTest::newRow("above carrier-grade NAT") << "100.128.0.1" << false;
    QTest::newRow("link-local v4") << "169.254.3.4" << true;
    QTest::newRow("mapped private") << "::ffff:10.1.2.3" << true;
    QTest::newRow("private 172.16/12") << "172.31.255.1" << true;
    QTest::newRow("outside 172.16/12") << "172.32.0.1" << false;
    QTest::newRow("home") << "192.168.1.20" << true;
    QTest::newRow("loopback v4") << "127.0.0.9" << true;
    QTest::newRow("link-local v6") << "fe80::1" << true;
    QTest::newRow("unique-local v6") << "fc00::1" << true;
    QTest::newRow("loopback v6") << "::1" << true;
    QTest::newRow("public v4") << "8.8.8.8" << false;
    QTest::newRow("public v6") << "2001:db8::1" << false;
}

void TestRemoteServer::localNetwork()
{
    QFETCH(QString, address);
    QFETCH(bool, admitted);
    QCOMPARE(isLocalNetworkAddress(QHostAddress(address)), admitted);
}

void TestRemoteServer::reading_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("closes");
    const QByteArray manifest = request("GET", "/manifest.json");
    QTest::newRow("65536 buffered bytes") << Chunks{requestOfSize(65536)} << QList<int>{200} << false;
    QTest::newRow("one byte more") << Chunks{requestOfSize(65537)} << QList<int>{413} << true;
    QTest::newRow("negative length") << Chunks{"POST /api/action HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n"}
                                     << QList<int>{400} << true;
    QTest::newRow("length above the limit")
        << Chunks{"POST /api/action HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n"} << QList<int>{413} << true;
    QTest::newRow("length not a number") << Chunks{"GET /manifest.json HTTP/1.1\r\nHost: x\r\nContent-Length: ten\r\n\r\n"}
                                         << QList<int>{400} << true;
    QTest::newRow("two in one read, a third partial")
        << Chunks{manifest + manifest + "GET /manifest.json HT"} << QList<int>{200, 200} << false;
    QTest::newRow("split header and body") << Chunks{"POST /api/action HTTP/1.1\r\nHost: x\r\nx-jorv-pin: 482913\r\nContent-Len",
                                                     "gth: 15\r\n\r\n{\"action\":", "\"go\"}"}
                                           << QList<int>{200} << false;
    QTest::newRow("request line alone") << Chunks{"GET\r\n\r\n"} << QList<int>{400} << true;
    QTest::newRow("header names in any case")
        << Chunks{"GET /api/state HTTP/1.1\r\nHost: x\r\nX-JORV-Pin: 482913\r\n\r\n"} << QList<int>{200} << false;
    QTest::newRow("close asked") << Chunks{"GET /manifest.json HTTP/1.1\r\nHost: x\r\nConnection: Close\r\n\r\n"}
                                 << QList<int>{200} << true;
}

void TestRemoteServer::reading()
{
    QFETCH(Chunks, chunks);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, closes);
    Studio studio;
    Peer peer(studio.port());
    QList<Reply> replies;
    for (const QByteArray &chunk : chunks) {
        peer.send(chunk);
        replies += peer.read(statuses.size() - int(replies.size()), 300);
    }
    replies += peer.read(statuses.size() - int(replies.size()));
    QList<int> got;
    for (const Reply &r : replies)
        got << r.status;
    QCOMPARE(got, statuses);
    if (statuses.first() >= 400 && statuses.first() != 401)
        QVERIFY(replies.first().json().contains(QLatin1String("error")));
    QCOMPARE(peer.closed(closes ? 3000 : 300), closes);
    QCOMPARE(replies.last().headers.value("connection"), closes ? QByteArray("close") : QByteArray("keep-alive"));
}

void TestRemoteServer::securityHeaders()
{
    Studio studio;
    Peer peer(studio.port());
    for (const QByteArray &target : {QByteArray("/"), QByteArray("/manifest.json"), QByteArray("/api/state"),
                                     QByteArray("/api/picture/program"), QByteArray("/nowhere")}) {
        const Reply reply = peer.ask(request("GET", target));
        QVERIFY2(reply.status != 0, target.constData());
        QCOMPARE(reply.headers.value("cache-control"), QByteArray("no-store"));
        QCOMPARE(reply.headers.value("x-content-type-options"), QByteArray("nosniff"));
        QCOMPARE(reply.headers.value("referrer-policy"), QByteArray("no-referrer"));
        const bool html = reply.headers.value("content-type").startsWith("text/html");
        QCOMPARE(html, target == "/");
        // No answer may be framed by another page.
        const QByteArray policy = reply.headers.value("content-security-policy");
        QVERIFY2(policy.endsWith("frame-ancestors 'none'"), policy.constData());
        QCOMPARE(policy.startsWith("default-src 'self'"), html);
        QCOMPARE(reply.headers.value("x-frame-options"), QByteArray("DENY"));
    }
    const Reply page = peer.ask(request("GET", "/index.html"));
    QCOMPARE(page.headers.value("content-security-policy"),
             QByteArray("default-src 'self'; img-src 'self' blob: data:; style-src 'self' 'unsafe-inline'; "
                        "script-src 'self' 'unsafe-inline'; frame-ancestors 'none'"));
    const Reply picture = peer.ask(request("GET", "/api/picture/program?t=5"));
    QCOMPARE(picture.status, 200);
    QCOMPARE(picture.headers.value("content-type"), QByteArray("image/jpeg"));
    QCOMPARE(picture.body, QByteArray("\xff\xd8jpeg"));
}

void TestRemoteServer::manifestAndPages()
{
    Studio studio;
    Peer peer(studio.port());
    const Reply manifest = peer.ask(request("GET", "/manifest.json", {}));
    QCOMPARE(manifest.status, 200);
    QCOMPARE(manifest.headers.value("content-type"), QByteArray("application/manifest+json"));
    QCOMPARE(manifest.body,
             QByteArray("{\"name\":\"JORV Remote\",\"short_name\":\"JORV\",\"display\":\"standalone\","
                        "\"orientation\":\"any\",\"background_color\":\"#0d0d0f\","
                        "\"theme_color\":\"#0d0d0f\",\"start_url\":\"/\"}"));
    // The language code replaces every occurrence; an empty code keeps English.
    QString language = QStringLiteral("ru");
    studio.server.languageProvider = [&language] { return language; };
    for (const QByteArray &target : {QByteArray("/"), QByteArray("/newsroom")}) {
        const Reply page = peer.ask(request("GET", target, {}));
        QCOMPARE(page.status, 200);
        QCOMPARE(page.headers.value("content-type"), QByteArray("text/html; charset=utf-8"));
        QVERIFY(page.body.contains("data-lang=\"ru\""));
        QVERIFY(!page.body.contains("data-lang=\"en\""));
    }
    language.clear();
    QVERIFY(peer.ask(request("GET", "/", {})).body.contains("data-lang=\"en\""));
}

void TestRemoteServer::routes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("withPin");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("state") << QByteArray("GET") << QByteArray("/api/state") << true << 200 << "";
    QTest::newRow("state without PIN") << QByteArray("GET") << QByteArray("/api/state") << false << 401 << "pin";
    QTest::newRow("state in capitals") << QByteArray("GET") << QByteArray("/API/STATE") << false << 404 << "not-found";
    QTest::newRow("POST to state") << QByteArray("POST") << QByteArray("/api/state") << true << 404 << "not-found";
    QTest::newRow("POST to state, no PIN") << QByteArray("POST") << QByteArray("/api/state") << false << 401 << "pin";
    QTest::newRow("unknown picture") << QByteArray("GET") << QByteArray("/api/picture/other") << true << 404
                                     << "no-picture";
    QTest::newRow("GET the action") << QByteArray("GET") << QByteArray("/api/action") << true << 404 << "not-found";
    QTest::newRow("up and up") << QByteArray("GET") << QByteArray("/../..") << false << 404 << "not-found";
    QTest::newRow("encoded dots") << QByteArray("GET") << QByteArray("/%2e%2e/%2e%2e/etc/passwd") << false << 404
                                  << "not-found";
    QTest::newRow("encoded slash under api")
        << QByteArray("GET") << QByteArray("/api/..%2f..%2fetc%2fpasswd") << true << 404 << "not-found";
    QTest::newRow("page by another method") << QByteArray("POST") << QByteArray("/") << false << 404 << "not-found";
}

void TestRemoteServer::routes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);
    QFETCH(bool, withPin);
    QFETCH(int, status);
    QFETCH(QString, error);
    Studio studio;
    Peer peer(studio.port());
    const Reply reply = peer.ask(request(method, target, withPin ? kPin : QByteArray()));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(QLatin1String("error")).toString(), error);
    QVERIFY(reply.headers.value("content-type").startsWith("application/json"));
    if (status == 200)
        QCOMPARE(reply.json().value(QLatin1String("app")).toString(), QStringLiteral("JORV Tremola"));
}

void TestRemoteServer::pinAndLockouts()
{
    Studio studio;
    Peer first(studio.port(), QStringLiteral("127.0.0.2"));
    Peer second(studio.port(), QStringLiteral("127.0.0.3"));
    // Paths outside the API never count as failures.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(first.ask(request("GET", "/API/STATE", "000000")).status, 404);
    // Four wrong then the right one admit and reset the count.
    for (const QByteArray &wrong : {QByteArray("000000"), QByteArray("48291"), QByteArray("4829130"), QByteArray()})
        QCOMPARE(first.ask(request("GET", "/api/state", wrong)).status, 401);
    QCOMPARE(first.ask(request("GET", "/api/state")).status, 200);
    // Five wrong in a row lock this address alone, even against the right PIN.
    for (int i = 0; i < 5; ++i) {
        const Reply reply = first.ask(request("GET", "/api/state", "482914"));
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.json().value(QLatin1String("error")).toString(), QStringLiteral("pin"));
    }
    const Reply locked = first.ask(request("GET", "/api/state"));
    QCOMPARE(locked.status, 429);
    QCOMPARE(locked.json().value(QLatin1String("error")).toString(), QStringLiteral("locked"));
    QCOMPARE(second.ask(request("GET", "/api/state")).status, 200);
    // Setting the computer's clock back or forward moves nothing.
    studio.clock->setLocalNow(QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()));
    studio.clock->advance(59999);
    studio.server.sweep();
    QCOMPARE(first.ask(request("GET", "/api/state")).status, 429);
    studio.clock->advance(1);
    QCOMPARE(first.ask(request("GET", "/api/state")).status, 200);
    // An empty PIN admits nobody.
    studio.server.setPin(QString());
    QCOMPARE(second.ask(request("GET", "/api/state", QByteArray())).status, 401);
}

void TestRemoteServer::guessingOverManyAddresses()
{
    Studio studio;
    QSignalSpy seen(&studio.server, &RemoteServer::pinGuessingSeen);
    Peer phone(studio.port(), QStringLiteral("127.0.0.2"));
    QCOMPARE(phone.ask(request("GET", "/api/state")).status, 200);
    // Two guesses from each address, far below any address's own lockout.
    int compared = 0;
    int refused = 0;
    for (int host = 0; host < 40; ++host) {
        Peer guesser(studio.port(), QStringLiteral("127.0.1.%1").arg(host + 1));
        for (int guess = 0; guess < 2; ++guess) {
            const int status =
                guesser.ask(request("GET", "/api/state", QByteArray::number(100000 + host * 2 + guess))).status;
            compared += status == 401 ? 1 : 0;
            refused += status == 429 ? 1 : 0;
        }
    }
    // The budget of a minute for every address together, then nothing more.
    QCOMPARE(compared, 20);
    QCOMPARE(refused, 60);
    QCOMPARE(seen.size(), 1);
    QVERIFY(studio.server.guessingLocked());
    QCOMPARE(studio.server.guessingSeen(), 1);
    // A guesser is not heard meanwhile, not even with the right PIN, nor is
    // an address never seen before; the phone that had shown the PIN is.
    Peer guesser(studio.port(), QStringLiteral("127.0.1.1"));
    QCOMPARE(guesser.ask(request("GET", "/api/state")).status, 429);
    Peer newcomer(studio.port(), QStringLiteral("127.0.2.1"));
    QCOMPARE(newcomer.ask(request("GET", "/api/state")).status, 429);
    QCOMPARE(phone.ask(request("GET", "/api/state")).status, 200);
    studio.clock->advance(60000);
    studio.server.sweep();
    QVERIFY(!studio.server.guessingLocked());
    QCOMPARE(guesser.ask(request("GET", "/api/state")).status, 200);
    QCOMPARE(newcomer.ask(request("GET", "/api/state")).status, 200);
    // A new PIN forgets who had shown the old one.
    studio.server.setPin(QStringLiteral("771204"));
    studio.clock->advance(60000);
    for (int host = 0; host < 20; ++host) {
        Peer other(studio.port(), QStringLiteral("127.0.3.%1").arg(host + 1));
        QCOMPARE(other.ask(request("GET", "/api/state", "000000")).status, 401);
    }
    QCOMPARE(seen.size(), 2);
    QCOMPARE(phone.ask(request("GET", "/api/state", "771204")).status, 429);
}

void TestRemoteServer::freshAddressesDuringGuessing()
{
    Studio studio;
    Peer phone(studio.port(), QStringLiteral("127.0.0.2"));
    Peer desk(studio.port(), QStringLiteral("127.0.0.3"));
    QVERIFY(devicesServed(phone, desk));
    // 3,000 wrong PINs, each from an address of its own.
    const auto guessFromFresh = [&studio](int first, int count, int *compared, int *refused) {
        for (int i = first; i < first + count; ++i) {
            Peer guesser(studio.port(), QStringLiteral("127.20.%1.%2").arg(i / 250).arg(i % 250 + 1));
            const int status = guesser.ask(request("GET", "/api/state", QByteArray::number(100000 + i))).status;
            *compared += status == 401 ? 1 : 0;
            *refused += status == 429 ? 1 : 0;
        }
    };
    int compared = 0;
    int refused = 0;
    guessFromFresh(0, 3000, &compared, &refused);
    QCOMPARE(compared, 20);
    QCOMPARE(refused, 2980);
    // The right PIN from a fresh address right after is not compared either;
    // the devices that had shown theirs keep being served.
    Peer fresh(studio.port(), QStringLiteral("127.30.0.1"));
    QCOMPARE(fresh.ask(request("GET", "/api/state")).status, 429);
    QVERIFY(devicesServed(phone, desk));
    // Guessing that goes on through the wait makes the next one twice as
    // long, and no guess is compared between the two.
    studio.clock->advance(30000);
    guessFromFresh(3000, 20, &compared, &refused);
    studio.clock->advance(30000);
    guessFromFresh(3020, 20, &compared, &refused);
    QCOMPARE(compared, 20);
    QVERIFY(studio.server.guessingLocked());
    QCOMPARE(studio.server.guessingSeen(), 2);
    studio.clock->advance(119999);
    QVERIFY(studio.server.guessingLocked());
    QCOMPARE(fresh.ask(request("GET", "/api/state")).status, 429);
    studio.clock->advance(1);
    QVERIFY(!studio.server.guessingLocked());
    QCOMPARE(fresh.ask(request("GET", "/api/state")).status, 200);
}

void TestRemoteServer::servedOverIpv6()
{
    Studio studio;
    Peer device(studio.port(), QStringLiteral("::1"));
    const Reply reply = device.ask(request("GET", "/api/state"));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value(QLatin1String("app")).toString(), QStringLiteral("JORV Tremola"));
    // Its wrong PINs count against its /64 as against one host.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(Peer(studio.port(), QStringLiteral("::1")).ask(request("GET", "/api/state", "000000")).status, 401);
    QCOMPARE(Peer(studio.port(), QStringLiteral("::1")).ask(request("GET", "/api/state")).status, 429);
    // An IPv4 device is one host whichever stack it came in on.
    Peer v4(studio.port(), QStringLiteral("127.0.0.2"));
    QCOMPARE(v4.ask(request("GET", "/api/state")).status, 200);
    QCOMPARE(studio.server.deviceCount(), 2);
}

void TestRemoteServer::knownDevicesServedDuringGuessing()
{
    Studio studio;
    // The phone and the sound desk had shown their PINs before the guessing.
    Peer phone(studio.port(), QStringLiteral("127.0.5.1"));
    Peer desk(studio.port(), QStringLiteral("127.0.5.2"));
    QVERIFY(devicesServed(phone, desk));
    // 20 wrong PINs within a minute from four addresses: each is locked ...
    for (int host = 0; host < 4; ++host) {
        Peer guesser(studio.port(), QStringLiteral("127.0.4.%1").arg(host + 1));
        for (int guess = 0; guess < 5; ++guess)
            QCOMPARE(guesser.ask(request("GET", "/api/state", QByteArray::number(200000 + host * 5 + guess))).status,
                     401);
        QCOMPARE(guesser.ask(request("GET", "/api/state")).status, 429);
    }
    QVERIFY(studio.server.guessingLocked());
    // ... and the devices come in at their first try, with the director's PIN or a station's.
    QVERIFY(devicesServed(phone, desk));
}

void TestRemoteServer::guesserOfAnAddress_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("guesser");
    QTest::newRow("IPv4") << "192.168.1.20"
                          << "192.168.1.20";
    QTest::newRow("IPv4 mapped") << "::ffff:192.168.1.20"
                                 << "192.168.1.20";
    QTest::newRow("IPv6 of a /64") << "fd00:1:2:3:aaaa:bbbb:cccc:dddd"
                                   << "fd00:1:2:3::/64";
    QTest::newRow("another address of the same /64") << "fd00:1:2:3::9"
                                                     << "fd00:1:2:3::/64";
    QTest::newRow("link-local") << "fe80::1234:5678"
                                << "fe80::/64";
}

void TestRemoteServer::guesserOfAnAddress()
{
    QFETCH(QString, peer);
    QFETCH(QString, guesser);
    QCOMPARE(remoteGuesserOf(peer), guesser);
}

void TestRemoteServer::roleComesFromTheCredential_data()
{
    QTest::addColumn<QByteArray>("pin");
    QTest::addColumn<QByteArray>("station");
    QTest::addColumn<QJsonObject>("action");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QJsonObject cut{{"action", "key"}, {"id", "cut"}};
    const QJsonObject program{{"action", "program"}, {"index", 1}};
    const QJsonObject ftb{{"action", "key"}, {"id", "ftb"}};
    const QJsonObject fader{{"action", "fader"}, {"key", "master"}, {"db", 0}};
    const QJsonObject ptz{{"action", "ptz.stop"}};
    QTest::newRow("camera PIN naming itself director: cut")
        << kCameraPin << QByteArray("Cam op|director") << cut << 403 << "not-your-part";
    QTest::newRow("camera PIN naming itself director: Program")
        << kCameraPin << QByteArray("Cam op|director") << program << 403 << "not-your-part";
    QTest::newRow("camera PIN, no header: fade to black")
        << kCameraPin << QByteArray() << ftb << 403 << "not-your-part";
    QTest::newRow("camera PIN: its own keys") << kCameraPin << QByteArray("Cam op|camera") << ptz << 200 << "";
    QTest::newRow("camera PIN naming itself sound: a fader")
        << kCameraPin << QByteArray("Cam op|sound") << fader << 403 << "not-your-part";
    QTest::newRow("sound PIN: its fader") << kSoundPin << QByteArray() << fader << 200 << "";
    QTest::newRow("sound PIN: the PTZ") << kSoundPin << QByteArray("Desk") << ptz << 403 << "not-your-part";
    QTest::newRow("graphics PIN: cut") << kGraphicsPin << QByteArray("Gfx|graphics") << cut << 403 << "not-your-part";
    QTest::newRow("director PIN, unknown role: cut")
        << kPin << QByteArray("|bogusrole") << cut << 403 << "unknown-role";
    QTest::newRow("director PIN, capital role: cut")
        << kPin << QByteArray("Desk|Sound") << cut << 403 << "unknown-role";
    QTest::newRow("station PIN, unknown role: its own keys")
        << kCameraPin << QByteArray("Cam op|bogusrole") << ptz << 403 << "unknown-role";
    QTest::newRow("a PIN made for an unknown role") << QByteArray("300004") << QByteArray() << cut << 401 << "pin";
    QTest::newRow("director PIN: cut") << kPin << QByteArray("Boss|director") << cut << 200 << "";
    QTest::newRow("director PIN on a sound page: cut")
        << kPin << QByteArray("Desk|sound") << cut << 403 << "not-your-part";
}

void TestRemoteServer::roleComesFromTheCredential()
{
    QFETCH(QByteArray, pin);
    QFETCH(QByteArray, station);
    QFETCH(QJsonObject, action);
    QFETCH(int, status);
    QFETCH(QString, error);
    Studio studio;
    Peer device(studio.port(), QStringLiteral("127.0.0.2"));
    const Reply reply = device.ask(::action(action, station, pin));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(QLatin1String("error")).toString(), error);
    QCOMPARE(studio.actions.size(), status == 200 ? 1 : 0);
    if (status == 403 && error == QLatin1String("unknown-role"))
        QVERIFY(studio.server.stations().isEmpty());
}

void TestRemoteServer::requestsWithoutPinDoNotLock()
{
    Studio studio;
    QSignalSpy seen(&studio.server, &RemoteServer::pinGuessingSeen);
    // A page left open before its PIN was entered keeps asking without one.
    Peer phone(studio.port(), QStringLiteral("127.0.0.2"));
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(phone.ask(request("GET", "/api/state", QByteArray())).status, 401);
        QCOMPARE(phone.ask(request("GET", "/api/state", "")).status, 401);
    }
    for (int host = 0; host < 30; ++host) {
        Peer other(studio.port(), QStringLiteral("127.0.1.%1").arg(host + 1));
        QCOMPARE(other.ask(request("GET", "/api/state", QByteArray())).status, 401);
    }
    QCOMPARE(seen.size(), 0);
    QVERIFY(!studio.server.guessingLocked());
    QCOMPARE(phone.ask(request("GET", "/api/state")).status, 200);
}

void TestRemoteServer::devicesAndSweep()
{
    Studio studio;
    QSignalSpy devices(&studio.server, &RemoteServer::devicesChanged);
    QSignalSpy stations(&studio.server, &RemoteServer::stationsChanged);
    Peer phone(studio.port(), QStringLiteral("127.0.0.2"));
    Peer desk(studio.port(), QStringLiteral("127.0.0.3"));
    QCOMPARE(phone.ask(request("GET", "/api/state")).status, 200);
    QCOMPARE(phone.ask(request("GET", "/api/state")).status, 200);
    QCOMPARE(devices.size(), 1); // once, while it stays remembered
    QCOMPARE(devices.last().first().toInt(), 1);
    QCOMPARE(desk.ask(request("GET", "/api/state", kPin, "Desk|sound")).status, 200);
    QCOMPARE(devices.last().first().toInt(), 2);
    devices.clear();
    stations.clear();
    studio.clock->advance(4000);
    QCOMPARE(desk.ask(request("GET", "/api/state", kPin, "Desk|sound")).status, 200);
    studio.clock->advance(3000); // the phone is silent for 7 s
    studio.server.sweep();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.last().first().toInt(), 1);
    QCOMPARE(studio.server.deviceCount(), 1);
    // A station outlives its device for ten minutes.
    studio.clock->advance(600000 - 3000);
    studio.server.sweep();
    QCOMPARE(studio.server.stations().size(), 1);
    QCOMPARE(stations.size(), 0);
    studio.clock->advance(1);
    studio.server.sweep();
    QVERIFY(studio.server.stations().isEmpty());
    QCOMPARE(stations.size(), 1);
    QCOMPARE(studio.server.deviceCount(), 0);
    // Stopping forgets devices but keeps stations.
    QCOMPARE(desk.ask(request("GET", "/api/state", kPin, "Desk|sound")).status, 200);
    devices.clear();
    studio.server.stop();
    QVERIFY(!studio.server.isListening());
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.last().first().toInt(), 0);
    QCOMPARE(studio.server.stations().size(), 1);
    QVERIFY(desk.closed());
}

void TestRemoteServer::portInUse()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::AnyIPv4, 0));
    Studio studio;
    QVERIFY(studio.server.isListening());
    QString why;
    QVERIFY(!studio.server.listen(taken.serverPort(), &why));
    QCOMPARE(why, QStringLiteral("Port %1 is in use by another program. Choose another port.").arg(taken.serverPort()));
    QVERIFY(!studio.server.isListening());
}

void TestRemoteServer::addresses()
{
    Studio studio;
    const QStringList list = studio.server.addresses();
    QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
    for (const QString &url : list) {
        QVERIFY2(url.startsWith(QLatin1String("http://")), qPrintable(url));
        QVERIFY2(url.endsWith(QStringLiteral(":%1").arg(studio.port())), qPrintable(url));
        QVERIFY2(!url.contains(QLatin1String("//169.254.")) && !url.contains(QLatin1String("//127.")), qPrintable(url));
        QVERIFY(isLocalNetworkAddress(QHostAddress(url.mid(7).section(QLatin1Char(':'), 0, 0))));
    }
}

void TestRemoteServer::connectionLimitPerPeer()
{
    Studio studio;
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 65; ++i) {
        peers.push_back(std::make_unique<Peer>(studio.port(), QStringLiteral("127.0.0.4")));
        QCoreApplication::processEvents(); // let the server take it before the listen queue fills
    }
    QTest::qWait(300);
    // Places go to connections as their first request comes: the one above
    // 64 is closed unanswered.
    int answered = 0;
    int refused = 0;
    for (auto &peer : peers) {
        const int status = peer->ask(request("GET", "/manifest.json")).status;
        answered += status == 200 ? 1 : 0;
        refused += status == 0 && peer->closed() ? 1 : 0;
    }
    QCOMPARE(answered, 64);
    QCOMPARE(refused, 1);
    Peer other(studio.port(), QStringLiteral("127.0.0.5"));
    QCOMPARE(other.ask(request("GET", "/manifest.json")).status, 200);
}

void TestRemoteServer::stalledRequestCloses()
{
    Studio studio;
    Peer slow(studio.port(), QStringLiteral("127.0.0.2"));
    Peer idle(studio.port(), QStringLiteral("127.0.0.3"));
    Peer silent(studio.port(), QStringLiteral("127.0.0.4")); // never sends a byte
    QCOMPARE(idle.ask(request("GET", "/manifest.json")).status, 200);
    slow.send("POST /api/action HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{");
    QVERIFY(slow.read(1, 200).isEmpty());
    studio.clock->advance(30000);
    studio.server.sweep();
    QVERIFY(!slow.closed(200));
    QVERIFY(!silent.closed(0));
    studio.clock->advance(1);
    studio.server.sweep();
    QVERIFY(slow.closed());
    QVERIFY(slow.unread().isEmpty());
    QVERIFY(silent.closed());
    // A kept-alive connection between requests is not stalled.
    QVERIFY(!idle.closed(200));
    QCOMPARE(idle.ask(request("GET", "/manifest.json")).status, 200);
}

void TestRemoteServer::roles_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<bool>("allowed");
    const auto key = [](const char *id) { return QJsonObject{{"id", id}}; };
    const auto part = [](const char *section) { return QJsonObject{{"section", section}}; };
    QTest::newRow("director anything") << "director"
                                       << "cut" << QJsonObject() << true;
    QTest::newRow("director macros part") << "director"
                                          << "part" << part("macros") << true;
    QTest::newRow("graphics key ticker") << "graphics"
                                         << "key" << key("tickerOnAir") << true;
    QTest::newRow("graphics key cut") << "graphics"
                                      << "key" << key("cut") << false;
    QTest::newRow("graphics key transition2") << "graphics"
                                              << "key" << key("transition2") << false;
    QTest::newRow("graphics cg.take") << "graphics"
                                      << "cg.take" << QJsonObject() << true;
    QTest::newRow("graphics fader") << "graphics"
                                    << "fader" << QJsonObject() << false;
    QTest::newRow("graphics gfx part") << "graphics"
                                       << "part" << part("gfx") << true;
    QTest::newRow("replay screens part") << "replay"
                                         << "part" << part("screens") << true;
    QTest::newRow("replay key replay") << "replay"
                                       << "key" << key("replay") << true;
    QTest::newRow("replay gfx part") << "replay"
                                     << "part" << part("gfx") << false;
    QTest::newRow("replay key cut") << "replay"
                                    << "key" << key("cut") << false;
    QTest::newRow("sound macros part") << "sound"
                                       << "part" << part("macros") << false;
    QTest::newRow("sound fx part") << "sound"
                                   << "part" << part("fx") << true;
    QTest::newRow("sound aout part") << "sound"
                                     << "part" << part("aout") << true;
    QTest::newRow("sound fader") << "sound"
                                 << "fader" << QJsonObject() << true;
    QTest::newRow("sound mute") << "sound"
                                << "mute" << QJsonObject() << true;
    QTest::newRow("sound snapshot") << "sound"
                                    << "snapshot" << QJsonObject() << true;
    QTest::newRow("sound key") << "sound"
                               << "key" << key("tickerOnAir") << false;
    QTest::newRow("playout po.play") << "playout"
                                     << "po.play" << QJsonObject() << true;
    QTest::newRow("playout cg.take") << "playout"
                                     << "cg.take" << QJsonObject() << false;
    QTest::newRow("camera ptz.drive") << "camera"
                                      << "ptz.drive" << QJsonObject() << true;
    QTest::newRow("camera PTZ.drive") << "camera"
                                      << "PTZ.drive" << QJsonObject() << false;
    QTest::newRow("journalist nr.new") << "journalist"
                                       << "nr.new" << QJsonObject() << true;
    QTest::newRow("journalist preview") << "journalist"
                                        << "preview" << QJsonObject() << false;
    QTest::newRow("unknown role") << "Sound"
                                  << "fader" << QJsonObject() << false;
    QTest::newRow("empty action") << "sound"
                                  << "" << QJsonObject() << false;
}

void TestRemoteServer::roles()
{
    QFETCH(QString, role);
    QFETCH(QString, action);
    QFETCH(QJsonObject, body);
    QFETCH(bool, allowed);
    QCOMPARE(remoteRoleAllows(role, action, body), allowed);
}

void TestRemoteServer::stationHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("idTail");
    QTest::newRow("encoded space") << QByteArray("Desk%20One|sound") << "Desk One"
                                   << "sound"
                                   << "/Desk One";
    QTest::newRow("UTF-8 letters") << QByteArray("%D4%B1%D5%B6%D5%AB|camera") << QString::fromUtf8("Անի") << "camera"
                                   << QString::fromUtf8("/Անի");
    QTest::newRow("no bar") << QByteArray("Desk") << "Desk"
                            << "director"
                            << "/Desk";
    QTest::newRow("trimmed") << QByteArray(" Desk | graphics |x") << "Desk"
                             << "graphics"
                             << "/Desk";
    QTest::newRow("50 characters") << QByteArray(50, 'n') + "|replay" << QString(40, QLatin1Char('n')) << "replay"
                                   << QLatin1Char('/') + QString(40, QLatin1Char('n'));
    QTest::newRow("empty name") << QByteArray("|journalist") << "127.0.0.2"
                                << "journalist"
                                << "/";
}

void TestRemoteServer::stationHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, idTail);
    Studio studio;
    Peer peer(studio.port(), QStringLiteral("127.0.0.2"));
    const Reply reply = peer.ask(request("GET", "/api/state", kPin, header));
    QCOMPARE(reply.status, 200);
    const QJsonObject station = reply.json().value(QLatin1String("station")).toObject();
    QCOMPARE(station.value(QLatin1String("name")).toString(), name);
    QCOMPARE(station.value(QLatin1String("role")).toString(), role);
    QCOMPARE(station.value(QLatin1String("id")).toString(), QStringLiteral("127.0.0.2") + idTail);
    QCOMPARE(station.value(QLatin1String("locked")).toBool(true), false);
    QCOMPARE(station.value(QLatin1String("messageId")).toInt(-1), 0);
    QCOMPARE(studio.server.stations().size(), 1);
    QCOMPARE(studio.server.stations().first().address, QStringLiteral("127.0.0.2"));
}

void TestRemoteServer::stationNotifications()
{
    Studio studio;
    QSignalSpy changed(&studio.server, &RemoteServer::stationsChanged);
    Peer peer(studio.port(), QStringLiteral("127.0.0.2"));
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, "b|sound")).status, 200);
    studio.clock->advance(5000);
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, "b|sound")).status, 200);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, "b|camera")).status, 200);
    QCOMPARE(changed.size(), 2);
    studio.clock->advance(6001);
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, "b|camera")).status, 200);
    QCOMPARE(changed.size(), 3);
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, "A|sound")).status, 200);
    QCOMPARE(peer.ask(request("GET", "/api/state")).status, 200); // no station named
    const QList<RemoteStation> list = studio.server.stations();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.first().name, QStringLiteral("A")); // by name, without regard to case
    QCOMPARE(list.last().name, QStringLiteral("b"));
}

void TestRemoteServer::actionsFromStations()
{
    Studio studio;
    QSignalSpy said(&studio.server, &RemoteServer::stationSaid);
    Peer peer(studio.port(), QStringLiteral("127.0.0.2"));
    const QByteArray desk = "Desk|graphics";
    // Talk: cut to 200 characters and trimmed; an empty line emits nothing.
    const QString longText = QStringLiteral("  ") + QString(248, QLatin1Char('x'));
    QCOMPARE(peer.ask(action({{"action", "say"}, {"text", longText}}, desk)).status, 200);
    QCOMPARE(said.size(), 1);
    QCOMPARE(said.first().at(0).toString(), QStringLiteral("Desk"));
    QCOMPARE(said.first().at(1).toString(), QStringLiteral("graphics"));
    QCOMPARE(said.first().at(2).toString(), QString(198, QLatin1Char('x')));
    QCOMPARE(peer.ask(action({{"action", "say"}, {"text", "   "}})).json(), (QJsonObject{{"ok", true}}));
    QCOMPARE(said.size(), 1);
    QCOMPARE(peer.ask(action({{"action", "say"}, {"text", "hi"}})).status, 200);
    QCOMPARE(said.last().at(0).toString(), QStringLiteral("127.0.0.2"));
    QCOMPARE(said.last().at(1).toString(), QStringLiteral("director"));
    // Roles and last actions.
    QCOMPARE(peer.ask(action({{"action", "key"}, {"id", "tickerOnAir"}}, desk)).json(), (QJsonObject{{"ok", true}}));
    const Reply refused = peer.ask(action({{"action", "key"}, {"id", "cut"}}, desk));
    QCOMPARE(refused.status, 403);
    QCOMPARE(refused.json().value(QLatin1String("error")).toString(), QStringLiteral("not-your-part"));
    QCOMPARE(studio.server.stations().first().lastAction, QStringLiteral("tickerOnAir"));
    const QByteArray director = "Boss|director";
    QCOMPARE(peer.ask(action({{"action", "key"}, {"id", "cut"}}, director)).status, 200);
    QCOMPARE(peer.ask(action({{"action", "tbar"}, {"value", 400}}, director)).status, 200);
    QCOMPARE(studio.server.stations().first().lastAction, QStringLiteral("cut")); // "Boss" sorts first
    // The studio's error word, an unusable body and the newsroom's author.
    const Reply failed = peer.ask(action({{"action", "nope"}}));
    QCOMPARE(failed.status, 400);
    QCOMPARE(failed.json().value(QLatin1String("error")).toString(), QStringLiteral("unknown-action"));
    QCOMPARE(peer.ask(request("POST", "/api/action", kPin, desk, "[1,2]")).status, 403);
    QCOMPARE(peer.ask(action({{"action", "nr.new"}, {"by", "Someone"}}, "Ann|journalist")).status, 200);
    QCOMPARE(peer.ask(action({{"action", "nr.new"}, {"by", "Someone"}})).status, 200);
    QCOMPARE(studio.actions.mid(studio.actions.size() - 2),
             (QStringList{"nr.new|{\"action\":\"nr.new\",\"by\":\"Ann\"}",
                          "nr.new|{\"action\":\"nr.new\",\"by\":\"\"}"}));
    studio.server.actionHandler = nullptr;
    QCOMPARE(peer.ask(action({{"action", "preview"}})).json().value(QLatin1String("error")).toString(),
             QStringLiteral("unavailable"));
}

void TestRemoteServer::locksAndMessages()
{
    Studio studio;
    QSignalSpy changed(&studio.server, &RemoteServer::stationsChanged);
    Peer peer(studio.port(), QStringLiteral("127.0.0.2"));
    const QByteArray desk = "Desk|sound";
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, desk)).status, 200);
    QCOMPARE(peer.ask(request("GET", "/api/state", kPin, "Cam|camera")).status, 200);
    changed.clear();
    studio.server.setStationLocked(QStringLiteral("127.0.0.2/Nobody"), true);
    QCOMPARE(changed.size(), 0);
    studio.server.setStationLocked(QStringLiteral("127.0.0.2/Desk"), true);
    QCOMPARE(changed.size(), 1);
    const Reply locked = peer.ask(action({{"action", "fader"}, {"key", "master"}, {"db", 0}}, desk));
    QCOMPARE(locked.status, 403);
    QCOMPARE(locked.json().value(QLatin1String("error")).toString(), QStringLiteral("station-locked"));
    QCOMPARE(peer.ask(action({{"action", "say"}, {"text", "still here"}}, desk)).status, 200);
    QCOMPARE(peer.ask(request("GET", "/api/picture/program", kPin, desk)).status, 200);
    // Message numbers grow for the server's life, even when nobody matches.
    studio.server.sendMessage(QStringLiteral("127.0.0.2/Desk"), QStringLiteral("Ready?"));
    studio.server.sendMessage(QStringLiteral("127.0.0.2/Cam"), QStringLiteral("Wide shot"));
    studio.server.sendMessage(QStringLiteral("127.0.0.9/Gone"), QStringLiteral("lost"));
    studio.server.sendMessage(QString(), QStringLiteral("All: on air"));
    const QJsonObject deskState = peer.ask(request("GET", "/api/state", kPin, desk)).json().value("station").toObject();
    QVERIFY(deskState.value(QLatin1String("locked")).toBool());
    QCOMPARE(deskState.value(QLatin1String("message")).toString(), QStringLiteral("All: on air"));
    QCOMPARE(deskState.value(QLatin1String("messageId")).toInt(), 4);
    QList<int> numbers;
    for (const RemoteStation &s : studio.server.stations())
        numbers << s.messageId;
    QCOMPARE(numbers, (QList<int>{4, 4}));
    Studio fresh;
    Peer other(fresh.port(), QStringLiteral("127.0.0.3"));
    QCOMPARE(other.ask(request("GET", "/api/state", kPin, "A|sound")).status, 200);
    QCOMPARE(other.ask(request("GET", "/api/state", kPin, "B|sound")).status, 200);
    fresh.server.sendMessage(QStringLiteral("127.0.0.3/A"), QStringLiteral("one"));
    fresh.server.sendMessage(QStringLiteral("127.0.0.3/B"), QStringLiteral("two"));
    const QList<RemoteStation> list = fresh.server.stations();
    QCOMPARE(list.at(0).messageId, 1);
    QCOMPARE(list.at(1).messageId, 2);
    studio.server.setStationLocked(QStringLiteral("127.0.0.2/Desk"), false);
    QCOMPARE(peer.ask(action({{"action", "fader"}, {"key", "master"}, {"db", 0}}, desk)).status, 200);
}

void TestRemoteServer::unnamedRequestsOfAStation_data()
{
    QTest::addColumn<QByteArray>("pin");     // the station's credential
    QTest::addColumn<QByteArray>("station"); // what the device's page names itself
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QJsonObject>("action"); // sent without the header
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    const QJsonObject cut{{"action", "key"}, {"id", "cut"}};
    const QJsonObject fader{{"action", "fader"}, {"key", "master"}, {"db", 0}};
    QTest::newRow("sound: a programme key")
        << kSoundPin << QByteArray("Desk|sound") << false << cut << 403 << "not-your-part";
    QTest::newRow("sound: its own fader") << kSoundPin << QByteArray("Desk|sound") << false << fader << 200 << "";
    QTest::newRow("graphics: a macro part")
        << kGraphicsPin << QByteArray("Gfx|graphics") << false << QJsonObject{{"action", "part"}, {"section", "macros"}}
        << 403 << "not-your-part";
    QTest::newRow("locked sound: its own fader")
        << kSoundPin << QByteArray("Desk|sound") << true << fader << 403 << "station-locked";
    QTest::newRow("locked director: a programme key")
        << kPin << QByteArray("Boss|director") << true << cut << 403 << "station-locked";
    QTest::newRow("director: a programme key") << kPin << QByteArray("Boss|director") << false << cut << 200 << "";
}

void TestRemoteServer::unnamedRequestsOfAStation()
{
    QFETCH(QByteArray, pin);
    QFETCH(QByteArray, station);
    QFETCH(bool, locked);
    QFETCH(QJsonObject, action);
    QFETCH(int, status);
    QFETCH(QString, error);
    Studio studio;
    Peer device(studio.port(), QStringLiteral("127.0.0.2"));
    QCOMPARE(device.ask(request("GET", "/api/state", pin, station)).status, 200);
    if (locked)
        studio.server.setStationLocked(QStringLiteral("127.0.0.2/") + QString::fromLatin1(station.split('|').first()),
                                       true);
    // The same device leaves the header out: its credential still decides.
    const Reply reply = device.ask(::action(action, {}, pin));
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value(QLatin1String("error")).toString(), error);
    QCOMPARE(studio.actions.size(), status == 200 ? 1 : 0);
    // Another device with the director's PIN that names no station is the director.
    Peer other(studio.port(), QStringLiteral("127.0.0.3"));
    QCOMPARE(other.ask(::action(action)).status, 200);
}

void TestRemoteServer::lockHoldsTheDevice()
{
    Studio studio;
    Peer device(studio.port(), QStringLiteral("127.0.0.2"));
    const QJsonObject cut{{"action", "key"}, {"id", "cut"}};
    QCOMPARE(device.ask(request("GET", "/api/state", kPin, "Cam|camera")).status, 200);
    QCOMPARE(device.ask(request("GET", "/api/state", kPin, "Desk|sound")).status, 200);
    studio.server.setStationLocked(QStringLiteral("127.0.0.2/Desk"), true);
    // Any name of the locked device, new or had before, in any role, is locked as well, and shown so.
    for (const QByteArray &name : {QByteArray("Desk|director"), QByteArray("Cam|director"), QByteArray("Cam|camera"),
                                   QByteArray("Boss|director"), QByteArray("Boss")}) {
        const Reply reply = device.ask(action(cut, name));
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.json().value(QLatin1String("error")).toString(), QStringLiteral("station-locked"));
    }
    QCOMPARE(device.ask(action({{"action", "ptz.stop"}}, "Cam|camera")).status, 403);
    const auto shown = [&studio] {
        QStringList names;
        for (const RemoteStation &s : studio.server.stations())
            names << s.name + (s.locked ? QStringLiteral(" locked") : QString());
        return names;
    };
    QCOMPARE(shown(), (QStringList{"Boss locked", "Cam locked", "Desk locked"}));
    // Keeping quiet for longer than stations are kept does not end the lock.
    studio.clock->advance(700000);
    studio.server.sweep();
    const Reply later = device.ask(action(cut));
    QCOMPARE(later.status, 403);
    QCOMPARE(later.json().value(QLatin1String("error")).toString(), QStringLiteral("station-locked"));
    QCOMPARE(studio.actions, QStringList());
    // One lift by the director frees the whole device, on any of its names.
    studio.server.setStationLocked(QStringLiteral("127.0.0.2/Desk"), false);
    QCOMPARE(shown(), (QStringList{"Boss", "Cam", "Desk"}));
    QCOMPARE(device.ask(action(cut, "Boss|director")).status, 200);
    QCOMPARE(device.ask(action({{"action", "ptz.stop"}}, "Cam|camera")).status, 200);
    // Freed, the names it made up while locked are forgotten like any other.
    studio.clock->advance(700000);
    studio.server.sweep();
    QCOMPARE(shown(), QStringList());
}

void TestRemoteServer::unreadableFramingRunsNothing_data()
{
    testsupport::addUnreadableFramingRows();
}

void TestRemoteServer::unreadableFramingRunsNothing()
{
    QFETCH(QByteArray, framing);
    QFETCH(int, status);
    Studio studio;
    Peer peer(studio.port());
    // What follows the head holds a whole request of its own: a reader that
    // takes the body for empty would run it as the next one.
    const QByteArray inner = action({{"action", "cut"}});
    peer.send("POST /api/action HTTP/1.1\r\nHost: x\r\nx-jorv-pin: " + kPin + "\r\n" + framing + "\r\n\r\n"
              + testsupport::chunkedBody(inner));
    const QList<Reply> replies = peer.read(2, 1000);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().status, status);
    QCOMPARE(replies.first().headers.value("connection"), QByteArray("close"));
    QVERIFY(peer.closed());
    QCOMPARE(studio.actions, QStringList());
}

void TestRemoteServer::actionThatStopsTheServer()
{
    Studio studio;
    studio.server.actionHandler = [&studio](const QString &, const QJsonObject &) {
        studio.server.stop();
        return QString();
    };
    Peer peer(studio.port());
    peer.send(action({{"action", "stop"}}));
    QVERIFY(peer.closed());
    QVERIFY(!studio.server.isListening());
    QVERIFY(studio.server.listen(0));
    Peer again(studio.port());
    QCOMPARE(again.ask(request("GET", "/manifest.json")).status, 200);
}

// The served state is byte for byte the document as the studio made it, with
// the station's object in its place among the keys.
void TestRemoteServer::stateBytes_data()
{
    QTest::addColumn<QJsonObject>("state");
    QTest::addColumn<QByteArray>("station");
    const QJsonObject full{{"app", "JORV Tremola"},
                           {"scenes", QJsonArray{"A", "<b>"}},
                           {"tbar", 250},
                           {"transitioning", false},
                           {"channels", QJsonArray{QJsonObject{{"db", -6.5}}}}};
    QTest::newRow("without a station") << full << QByteArray();
    QTest::newRow("with a station") << full << QByteArray("Desk%20%D5%80|sound");
    QTest::newRow("only keys before") << QJsonObject{{"app", 1}, {"live", true}} << QByteArray("Cam|camera");
    QTest::newRow("only keys after") << QJsonObject{{"tbar", 1}, {"zebra", "z"}} << QByteArray("Cam|camera");
    QTest::newRow("empty") << QJsonObject() << QByteArray("Cam|camera");
    QTest::newRow("empty without a station") << QJsonObject() << QByteArray();
    QTest::newRow("the studio's own station") << QJsonObject{{"app", 1}, {"station", 2}} << QByteArray("Cam|camera");
}

void TestRemoteServer::stateBytes()
{
    QFETCH(QJsonObject, state);
    QFETCH(QByteArray, station);
    Studio s;
    s.server.stateProvider = [state] { return state; };
    Peer phone(s.port());
    const Reply reply = phone.ask(request("GET", "/api/state", kPin, station));
    QCOMPARE(reply.status, 200);
    QJsonObject expected = state;
    if (!station.isEmpty()) {
        const RemoteStation own = s.server.stations().value(0);
        expected.insert("station",
                        QJsonObject{{"id", own.id},
                                    {"name", own.name},
                                    {"role", own.role},
                                    {"locked", own.locked},
                                    {"message", own.message},
                                    {"messageId", own.messageId}});
    }
    QCOMPARE(reply.body, QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

void TestRemoteServer::stateBuiltOncePerTick()
{
    Studio s;
    int built = 0;
    int tbar = 0;
    s.server.stateProvider = [&] {
        ++built;
        return QJsonObject{{"tbar", tbar}};
    };
    Peer a(s.port(), QStringLiteral("127.0.0.1"));
    Peer b(s.port(), QStringLiteral("127.0.0.2"));
    const auto tbarOf = [](Peer &peer, const QByteArray &station) {
        return peer.ask(request("GET", "/api/state", kPin, station)).json().value("tbar").toInt(-1);
    };
    QCOMPARE(tbarOf(a, "A|sound"), 0);
    tbar = 5;
    QCOMPARE(tbarOf(b, {}), 0); // the same tick: the same document
    QCOMPARE(tbarOf(a, "B|camera"), 0);
    QCOMPARE(built, 1);
    s.clock->advance(RemoteServer::kStateTickMs);
    QCOMPARE(tbarOf(b, {}), 5);
    QCOMPARE(built, 2);
    // An action shows in the very next state, as the page polls at once after it.
    tbar = 9;
    QCOMPARE(a.ask(action({{"action", "tbar"}, {"value", 9}}, "Boss|director")).status, 200);
    QCOMPARE(tbarOf(a, "A|sound"), 9);
    QCOMPARE(built, 3);
    tbar = 10;
    s.server.invalidateState();
    QCOMPARE(tbarOf(a, {}), 10);
}

void TestRemoteServer::stateWhileTheGuiIsBlocked()
{
    Studio studio;
    studio.server.setClock(nullptr); // the machine's clock, as on air
    Peer warm(studio.port());
    QCOMPARE(warm.ask(request("GET", "/api/state")).status, 200);
    std::atomic<bool> blocked{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> answeredWhileBlocked{false};
    QByteArray answer;
    QTimer::singleShot(0, [&blocked] {
        blocked = true;
        QThread::msleep(200);
        blocked = false;
    });
    // The phone has a thread of its own, since the test's thread is the one that sleeps.
    std::thread phone([&, port = studio.port()] {
        while (!blocked)
            std::this_thread::yield();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(3000)) {
            socket.write(testsupport::hostNamed(request("GET", "/api/state"), port));
            socket.waitForBytesWritten(3000);
            while (!answer.contains("JORV Tremola") && socket.waitForReadyRead(3000))
                answer += socket.readAll();
            answeredWhileBlocked = blocked.load();
        }
        finished = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    phone.join();
    QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
    QVERIFY(answer.contains("{\"app\":\"JORV Tremola\"}"));
    QVERIFY(answeredWhileBlocked);
}

void TestRemoteServer::studioCalledOnTheGuiThread()
{
    Studio studio;
    QSet<QThread *> threads;
    QStringList calls;
    const auto note = [&threads, &calls](const char *what) {
        threads.insert(QThread::currentThread());
        calls << QString::fromLatin1(what);
    };
    studio.server.actionHandler = [&note](const QString &, const QJsonObject &) {
        note("action");
        return QString();
    };
    studio.server.stateProvider = [&note] {
        note("state");
        return QJsonObject{{QStringLiteral("app"), QStringLiteral("JORV Tremola")}};
    };
    studio.server.pictureProvider = [&note](const QString &) {
        note("picture");
        return QByteArray("\xff\xd8jpeg");
    };
    studio.server.languageProvider = [&note] {
        note("language");
        return QStringLiteral("ru");
    };
    studio.server.newsroomProvider = [&note](const QString &station) {
        note("newsroom");
        return QJsonObject{{QStringLiteral("for"), station}};
    };
    Peer peer(studio.port());
    QCOMPARE(peer.ask(request("GET", "/api/state")).status, 200);
    QCOMPARE(peer.ask(request("GET", "/api/picture/program")).status, 200);
    QVERIFY(peer.ask(request("GET", "/", {})).body.contains("data-lang=\"ru\""));
    QCOMPARE(peer.ask(request("GET", "/api/newsroom", kPin, "Ann|journalist")).json(), (QJsonObject{{"for", "Ann"}}));
    // An action handed to the studio is answered before what was sent after it.
    peer.send(action({{"action", "cut"}}, "Boss|director") + request("GET", "/manifest.json"));
    const QList<Reply> replies = peer.read(2);
    QCOMPARE(replies.size(), 2);
    QCOMPARE(replies.first().json(), (QJsonObject{{"ok", true}}));
    QCOMPARE(replies.last().headers.value("content-type"), QByteArray("application/manifest+json"));
    for (const char *what : {"action", "state", "picture", "language", "newsroom"})
        QVERIFY2(calls.contains(QLatin1String(what)), what);
    QCOMPARE(threads, (QSet<QThread *>{QCoreApplication::instance()->thread()}));
}

QTEST_GUILESS_MAIN(TestRemoteServer)
#include "tst_remoteserver.moc"

// The NMOS node's HTTP layer, node API and connection API, in process and
// over real sockets (a raw client and curl).
#include "studio/control/nmosnode.h"
#include "studio/model/studioclock.h"
#include "tests/support/httppeer.h"
#include "tests/support/sharedanswers.h"
#include "tests/support/unreadableframing.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Fixed, because the device and receiver ids are derived from it: each node started in these tests
// with this id must arrive at the same ones.
const QUuid kNodeId(QStringLiteral("0d8f6b3e-5c2a-4e57-9a1b-3c4d5e6f7a8b"));

// Name-based UUID (SHA-1) worked out by hand, apart from QUuid's own.
QString uuid5(const QUuid &ns, const QByteArray &name)
{
    // The namespace goes in as its 16 raw bytes followed by the name, not as text. SHA-1 gives 20
    // bytes, of which a UUID keeps the first 16.
    QByteArray h = QCryptographicHash::hash(QByteArray(ns.toRfc4122() + name), QCryptographicHash::Sha1).left(16);
    // The upper half of byte 6 holds the version, so 0xAB becomes 0x5B. The next line sets the top
    // two bits of byte 8 to 10, the standard variant: 0xFF becomes 0xBF.
    h[6] = char((uchar(h[6]) & 0x0f) | 0x50);
    h[8] = char((uchar(h[8]) & 0x3f) | 0x80);
    const QByteArray x = h.toHex();
    return QString::fromLatin1(
        QByteArray(x.mid(0, 8) + '-' + x.mid(8, 4) + '-' + x.mid(12, 4) + '-' + x.mid(16, 4) + '-' + x.mid(20)));
}

// A body that is not JSON comes back as an empty object, so a test fails at its next compare and
// not inside this helper.
QJsonValue parse(const QByteArray &body)
{
    const QJsonDocument d = QJsonDocument::fromJson(body);
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// Runs curl while the node keeps serving on this thread.
QByteArray curl(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s")} + args);
    QElapsedTimer t;
    t.start();
    // The node answers on this same thread, so a plain blocking wait would leave curl waiting for
    // a reply that nobody sends. The loop takes turns between serving events and waiting 5 ms for
    // the process, and gives up after 10 s with whatever output there is.
    while (p.state() != QProcess::NotRunning && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        p.waitForFinished(5);
    }
    return p.readAllStandardOutput();
}

// Wraps one transport leg in a patch that switches the receiver on. It sets no requested_time, so
// a scheduled patch needs its activation replaced, as scheduledActivation() does.
QByteArray patchBody(const QJsonObject &leg, const QString &mode = QStringLiteral("activate_immediate"))
{
    return QJsonDocument(QJsonObject{{"master_enable", true},
                                     {"activation", QJsonObject{{"mode", mode}}},
                                     {"transport_params", QJsonArray{leg}}})
        .toJson(QJsonDocument::Compact);
}
} // namespace

// Each test gets a fresh node on a free port with an empty folder. call() goes straight into the
// request handler without a socket, while HttpPeer and curl() test the HTTP layer too. Mind the
// two ways of counting: receiverPath(), receiverId(), receiverStatus() and sdpPath() take 1 to 8,
// but staged(), active(), receiverResource() and activateScheduled() take an index from 0, so
// receiver 5 is staged(4).
class TestNmosNode : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idsAreNameBased();
    void compactJson();
    void router_data();
    void router();
    void resources();
    void httpLayer();
    void requestInPieces();
    void oversizedRequestIsCut();
    void curlClient();
    void interfaceChoice_data();
    void interfaceChoice();
    void immediatePatch_data();
    void immediatePatch();
    void videoWithoutFileIsOff();
    void rtpDisabledDeletesFile();
    void scheduledActivation();
    void scheduledCancelled();
    void absolutePastFiresNextTurn();
    void unreadableRequestedTime_data();
    void unreadableRequestedTime();
    void patchOutsideTheSchema_data();
    void patchOutsideTheSchema();
    void unreadableFraming_data();
    void unreadableFraming();
    void sharedAnswers_data();
    void sharedAnswers();
    void refusedRequestsGiveTheirPlaces();
    void farScheduleWaitsItsMoment();
    void bulk();
    void bulkBodies_data();
    void bulkBodies();
    void restoredAtStart();
    void disconnectAll();

private:
    QString receiverPath(int n, const QString &sub = QString()) const;
    // Returns the body of the answer; the HTTP status goes to the pointer, which may be left out
    // when a test looks only at the effects.
    QByteArray call(const QByteArray &method, const QString &path, const QByteArray &body = {}, int *status = nullptr);

    // Declared before m_node and so destroyed after it, the same order that cleanup() keeps.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<NmosNode> m_node;
};

void TestNmosNode::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_node = std::make_unique<NmosNode>();
    // Port 0 lets the system pick a free one, so tests can run side by side; the real number has
    // to be read from port(). The folder lies inside the temporary directory, so no transport file
    // of an earlier test is restored.
    QVERIFY(m_node->start(0, QStringLiteral("STUDIO-PC JORV"), kNodeId, m_dir->filePath("nmos")));
}

void TestNmosNode::cleanup()
{
    // The node goes first, since it keeps its transport files in the directory that is deleted
    // next.
    m_node.reset();
    m_dir.reset();
}

// Takes the receiver's number from 1, and adds the slash only when there is a sub-path, so without
// one the path has no slash at its end.
QString TestNmosNode::receiverPath(int n, const QString &sub) const
{
    QString p = QStringLiteral("/x-nmos/connection/v1.1/single/receivers/")
        + m_node->receiverId(n).toString(QUuid::WithoutBraces);
    return sub.isEmpty() ? p : p + QLatin1Char('/') + sub;
}

QByteArray TestNmosNode::call(const QByteArray &method, const QString &path, const QByteArray &body, int *status)
{
    int s = 0;
    const QByteArray answer = m_node->handleRequest(method, path, body, &s);
    if (status)
        *status = s;
    return answer;
}

void TestNmosNode::idsAreNameBased()
{
    // The expected value is computed by uuid5() above, so an error in the node's derivation cannot
    // hide behind the same library call. The names hashed are "device" and "receiver-1" to
    // "receiver-8".
    QCOMPARE(m_node->deviceId().toString(QUuid::WithoutBraces), uuid5(kNodeId, "device"));
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(m_node->receiverId(n).toString(QUuid::WithoutBraces),
                 uuid5(kNodeId, QStringLiteral("receiver-%1").arg(n).toUtf8()));
    // The same node id gives the same ids after a restart.
    const QUuid device = m_node->deviceId();
    const QUuid fifth = m_node->receiverId(5);
    // Runs beside the first node on a port of its own. Its label differs on purpose: only the node
    // id may enter into the derived ids, or controllers would lose their receivers after a rename.
    NmosNode other;
    QVERIFY(other.start(0, QStringLiteral("x"), kNodeId, m_dir->filePath("nmos")));
    QCOMPARE(other.deviceId(), device);
    QCOMPARE(other.receiverId(5), fifth);
}

void TestNmosNode::compactJson()
{
    // Members come out sorted by name, as QJsonObject keeps them, and without white space. The
    // byte-for-byte compares elsewhere in these tests rest on that.
    QCOMPARE(NmosNode::toCompactJson(QJsonObject{{"zeta", 1}, {"alpha", QJsonArray{true, QJsonValue::Null}}}),
             QByteArray(R"({"alpha":[true,null],"zeta":1})"));
    // A bare text is no document for QJsonDocument, which holds an object or a list, so it needs
    // its own handling. The transporttype answer in resources() is such a text.
    QCOMPARE(NmosNode::toCompactJson(QStringLiteral("urn:x")), QByteArray(R"("urn:x")"));
    // Nanoseconds are split into whole seconds and the rest: 1700000000123000000 gives 1700000000
    // and 123000000.
    QCOMPARE(NmosNode::timeString(1700000000123000000LL), QStringLiteral("1700000000:123000000"));
    // The rest is a plain number without leading zeros: 5000000007 is "5:7", not "5:000000007".
    QCOMPARE(NmosNode::timeString(5000000007LL), QStringLiteral("5:7"));
}

// Walks the path tree from the root down. The index pages above a version answer to whatever
// method is used, while resources and the bulk list check the method; a step that is not known
// gives 404.
void TestNmosNode::router_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body"); // exact, or empty when only the status matters

    // The error bodies are compared as bytes, so the member order code, debug, error is part of
    // what is checked.
    const QByteArray notFound = R"({"code":404,"debug":null,"error":"Not found"})";
    const QByteArray noMethod = R"({"code":405,"debug":null,"error":"Method not allowed"})";
    QTest::newRow("root") << QByteArray("GET") << "/" << 200 << QByteArray(R"(["x-nmos/"])");
    QTest::newRow("root any method") << QByteArray("DELETE") << "" << 200 << QByteArray(R"(["x-nmos/"])");
    QTest::newRow("other top") << QByteArray("GET") << "/api" << 404 << notFound;
    QTest::newRow("x-nmos") << QByteArray("POST") << "/x-nmos" << 200 << QByteArray(R"(["node/","connection/"])");
    // Empty path segments are dropped, so a doubled slash or one at the end makes no difference.
    QTest::newRow("empty segments") << QByteArray("GET") << "/x-nmos//node/" << 200
                                    << QByteArray(R"(["v1.3/","v1.2/"])");
    QTest::newRow("other api") << QByteArray("GET") << "/x-nmos/query" << 404 << notFound;
    QTest::newRow("node version") << QByteArray("GET") << "/x-nmos/node/v1.3" << 200
                                  << QByteArray(R"(["self/","sources/","flows/","devices/","senders/","receivers/"])");
    QTest::newRow("old version") << QByteArray("GET") << "/x-nmos/node/v1.1/" << 404 << notFound;
    // The node API is read-only: a known resource with a writing method is 405, not 404.
    QTest::newRow("node write") << QByteArray("POST") << "/x-nmos/node/v1.3/self" << 405 << noMethod;
    QTest::newRow("head self") << QByteArray("HEAD") << "/x-nmos/node/v1.3/self" << 200 << QByteArray();
    QTest::newRow("v1.2 self") << QByteArray("GET") << "/x-nmos/node/v1.2/self" << 200 << QByteArray();
    QTest::newRow("senders") << QByteArray("GET") << "/x-nmos/node/v1.3/senders/" << 200 << QByteArray("[]");
    QTest::newRow("flows") << QByteArray("GET") << "/x-nmos/node/v1.2/flows" << 200 << QByteArray("[]");
    QTest::newRow("unknown id") << QByteArray("GET") << "/x-nmos/node/v1.3/receivers/nothing" << 404 << notFound;
    // A path that goes on below a single resource is refused, and not cut back to the part that is
    // known.
    QTest::newRow("too long") << QByteArray("GET") << "/x-nmos/node/v1.3/self/more" << 404 << notFound;
    QTest::newRow("connection") << QByteArray("PUT") << "/x-nmos/connection" << 200
                                << QByteArray(R"(["v1.1/","v1.0/"])");
    QTest::newRow("connection bad version") << QByteArray("GET") << "/x-nmos/connection/v2.0" << 404 << notFound;
    QTest::newRow("connection version") << QByteArray("GET") << "/x-nmos/connection/v1.0/" << 200
                                        << QByteArray(R"(["bulk/","single/"])");
    QTest::newRow("bulk") << QByteArray("GET") << "/x-nmos/connection/v1.1/bulk" << 200
                          << QByteArray(R"(["senders/","receivers/"])");
    // The studio has no senders, and this path says so in words of its own in place of the general
    // "Not found".
    QTest::newRow("bulk senders") << QByteArray("POST") << "/x-nmos/connection/v1.1/bulk/senders" << 404
                                  << QByteArray(R"({"code":404,"debug":null,"error":"This studio has no senders"})");
    // The bulk list of receivers is there to be posted to, so a GET is 405. The next row shows
    // that a longer path below it gives 405 as well, even with POST.
    QTest::newRow("bulk get") << QByteArray("GET") << "/x-nmos/connection/v1.1/bulk/receivers" << 405 << noMethod;
    QTest::newRow("bulk deeper") << QByteArray("POST") << "/x-nmos/connection/v1.1/bulk/receivers/x" << 405 << noMethod;
    QTest::newRow("single senders") << QByteArray("GET") << "/x-nmos/connection/v1.1/single/senders" << 200
                                    << QByteArray("[]");
    QTest::newRow("single senders id") << QByteArray("GET") << "/x-nmos/connection/v1.1/single/senders/a" << 404
                                       << notFound;
    QTest::newRow("single other") << QByteArray("GET") << "/x-nmos/connection/v1.1/double" << 404 << notFound;
    // An unknown receiver id gets its own text too, which tells a controller that the path was
    // right and the id was not.
    QTest::newRow("no such receiver") << QByteArray("GET") << "/x-nmos/connection/v1.1/single/receivers/abc" << 404
                                      << QByteArray(R"({"code":404,"debug":null,"error":"No such receiver"})");
}

void TestNmosNode::router()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    int got = 0;
    const QByteArray answer = call(method, path, {}, &got);
    QCOMPARE(got, status);
    if (!body.isEmpty())
        QCOMPARE(answer, body);
}

// Follows the links a controller would follow: node to device, device to receivers and to the
// connection API, and from there to the parts of one receiver. Ids and ports must agree at each
// step.
void TestNmosNode::resources()
{
    int status = 0;
    const QString node = m_node->nodeResource().value("id").toString();
    QCOMPARE(node, kNodeId.toString(QUuid::WithoutBraces));
    const QJsonObject self = parse(call("GET", "/x-nmos/node/v1.3/self", {}, &status)).toObject();
    QCOMPARE(self.value("description").toString(), QStringLiteral("JORV Tremola"));
    QCOMPARE(self.value("api").toObject().value("versions").toArray(), QJsonArray{"v1.3"});
    const QJsonObject endpoint = self.value("api").toObject().value("endpoints").toArray().at(0).toObject();
    // A system-chosen port is the one written everywhere.
    QCOMPARE(endpoint.value("port").toInt(), m_node->port());
    QVERIFY(m_node->port() > 0);
    QCOMPARE(self.value("href").toString(), m_node->href());
    QVERIFY(m_node->href().endsWith(QStringLiteral(":%1/").arg(m_node->port())));
    QVERIFY(self.value("version").toString().contains(QLatin1Char(':')));

    const QJsonArray devices = parse(call("GET", "/x-nmos/node/v1.3/devices/")).toArray();
    QCOMPARE(devices.size(), 1);
    const QJsonObject device = devices.at(0).toObject();
    QCOMPARE(device.value("receivers").toArray().size(), 8);
    QCOMPARE(device.value("node_id").toString(), node);
    // The device names the connection API under the real port, so a node on a system-chosen port
    // can still be controlled.
    QVERIFY(device.value("controls")
                .toArray()
                .at(0)
                .toObject()
                .value("href")
                .toString()
                .endsWith(QStringLiteral(":%1/x-nmos/connection/v1.1/").arg(m_node->port())));
    // A resource read by its id must equal its entry in the list.
    QCOMPARE(parse(call("GET", "/x-nmos/node/v1.3/devices/" + device.value("id").toString())).toObject(), device);

    const QJsonArray receivers = parse(call("GET", "/x-nmos/node/v1.3/receivers/")).toArray();
    QCOMPARE(receivers.size(), 8);
    // The list is in receiver order, so index 4 is receiver 5, and its label and description use
    // the number counted from 1.
    const QJsonObject fifth = receivers.at(4).toObject();
    QCOMPARE(fifth.value("label").toString(), QStringLiteral("STUDIO-PC JORV audio 5"));
    QCOMPARE(fifth.value("description").toString(), QStringLiteral("nmos:5"));
    QCOMPARE(fifth.value("format").toString(), QStringLiteral("urn:x-nmos:format:audio"));
    // Receiver 1 takes pictures, unlike receiver 5, which takes audio; the later tests rely on
    // that difference.
    QCOMPARE(receivers.at(0).toObject().value("caps").toObject().value("media_types").toArray(),
             (QJsonArray{"video/raw", "video/H264", "video/jxsv"}));
    // Before any patch there is no sender and the subscription is inactive; the sender is null and
    // not an empty text.
    QCOMPARE(fifth.value("subscription").toObject(), (QJsonObject{{"sender_id", QJsonValue::Null}, {"active", false}}));
    const QString id = fifth.value("id").toString();
    QCOMPARE(parse(call("GET", "/x-nmos/node/v1.3/receivers/" + id)).toObject(), fifth);
    // Ids are matched letter by letter, so the same id in capitals is not found.
    call("GET", "/x-nmos/node/v1.3/receivers/" + id.toUpper(), {}, &status);
    QCOMPARE(status, 404);

    QCOMPARE(call("GET", receiverPath(1, "transporttype")), QByteArray(R"("urn:x-nmos:transport:rtp.mcast")"));
    QCOMPARE(call("GET", receiverPath(1, "constraints")),
             QByteArray(
                 R"([{"destination_port":{},"interface_ip":{},"multicast_ip":{},"rtp_enabled":{},"source_ip":{}}])"));
    QCOMPARE(parse(call("GET", receiverPath(2))).toArray(),
             (QJsonArray{"constraints/", "staged/", "active/", "transporttype/"}));
    const QJsonArray single = parse(call("GET", "/x-nmos/connection/v1.0/single/receivers")).toArray();
    // The entries of this list end in a slash; disconnectAll() cuts it off before it builds a path
    // from one.
    QCOMPARE(single.at(7).toString(), m_node->receiverId(8).toString(QUuid::WithoutBraces) + "/");
    // The staged path is known but takes no PUT, hence 405; the same method on the active path
    // just below gives 404.
    call("PUT", receiverPath(1, "staged"), "{}", &status);
    QCOMPARE(status, 405);
    call("PUT", receiverPath(1, "active"), "{}", &status);
    QCOMPARE(status, 404);
    call("GET", receiverPath(1, "other"), {}, &status);
    QCOMPARE(status, 404);
    // Valid JSON is not enough for a patch: it has to be an object, and a list is 400.
    call("PATCH", receiverPath(1, "staged"), "[1]", &status);
    QCOMPARE(status, 400);
}

// Each block opens a new connection, because the node closes after one answer. Some blocks read
// the raw bytes, since it is the header text and its end that they check.
void TestNmosNode::httpLayer()
{
    {
        testsupport::HttpPeer peer(quint16(m_node->port()));
        // The query is cut off before routing and has no effect: a paging limit of 1 still lists
        // the 8 receivers.
        const auto reply = peer.ask("GET /x-nmos/node/v1.3/receivers/?paging.limit=1 HTTP/1.1\r\nHost: x\r\n\r\n");
        QCOMPARE(reply.status, 200);
        QCOMPARE(QJsonDocument::fromJson(reply.body).array().size(), 8);
        QCOMPARE(reply.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(reply.headers.value("access-control-allow-origin"), QByteArray("*"));
        QCOMPARE(reply.headers.value("connection"), QByteArray("close"));
        QVERIFY(peer.closed());
    }
    {
        testsupport::HttpPeer peer(quint16(m_node->port()));
        // The answer to HEAD announces a length of 0 and ends right after the headers; a body
        // behind it would break the last check.
        peer.send("HEAD /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(peer.closed());
        const QByteArray raw = peer.unread();
        QVERIFY2(raw.startsWith("HTTP/1.1 200 OK\r\n"), raw.constData());
        QVERIFY(raw.contains("Content-Length: 0\r\n"));
        QVERIFY(raw.endsWith("\r\n\r\n"));
    }
    {
        testsupport::HttpPeer peer(quint16(m_node->port()));
        // OPTIONS is answered before any routing, so a browser's question ahead of a cross-origin
        // request succeeds even for a path that does not exist.
        peer.send("OPTIONS /no/such/thing HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(peer.closed());
        const QByteArray raw = peer.unread();
        QVERIFY(raw.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(raw.contains("Access-Control-Allow-Methods: GET, PUT, POST, PATCH, HEAD, OPTIONS, DELETE\r\n"));
        QVERIFY(raw.contains("Access-Control-Allow-Headers: Content-Type, Accept\r\n"));
        QVERIFY(raw.contains("Access-Control-Max-Age: 3600\r\n"));
        // Pins the whole tail of the header block, so a header added, dropped or moved here shows
        // up as a failure.
        QVERIFY(raw.endsWith("Content-Length: 0\r\nAccess-Control-Allow-Origin: *\r\n"
                             "Access-Control-Allow-Methods: GET, PUT, POST, PATCH, HEAD, OPTIONS, DELETE\r\n"
                             "Access-Control-Allow-Headers: Content-Type, Accept\r\nAccess-Control-Max-Age: 3600\r\n"
                             "Content-Security-Policy: frame-ancestors 'none'\r\nX-Frame-Options: DENY\r\n"
                             "Connection: close\r\n\r\n"));
    }
    {
        testsupport::HttpPeer peer(quint16(m_node->port()));
        const auto reply = peer.ask("POST /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}");
        QCOMPARE(reply.status, 405);
        QCOMPARE(reply.body, QByteArray(R"({"code":405,"debug":null,"error":"Method not allowed"})"));
    }
    // A method the node never serves is refused in the same words.
    for (const QByteArray method : {QByteArray("PUT"), QByteArray("DELETE")}) {
        testsupport::HttpPeer peer(quint16(m_node->port()));
        const auto reply = peer.ask(method + " /x-nmos/node/v1.3/self HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
        QCOMPARE(reply.status, 405);
        QCOMPARE(reply.body, QByteArray(R"({"code":405,"debug":null,"error":"Method not allowed"})"));
    }
}

void TestNmosNode::requestInPieces()
{
    testsupport::HttpPeer peer(quint16(m_node->port()));
    const QByteArray body = R"({"master_enable":true,"sender_id":"abcdef01-2345-4678-89ab-cdef01234567"})";
    // The header name is in mixed case because names are compared without regard to case. Only the
    // first 10 bytes of the body go with it, so the node must hold an incomplete request.
    peer.send("PATCH " + receiverPath(3, "staged").toUtf8()
              + " HTTP/1.1\r\nHost: x\r\ncontent-LENGTH: " + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(10));
    QVERIFY(peer.read(1, 300).isEmpty()); // waits for the announced bytes
    peer.send(body.mid(10));
    // Asks for two replies and must get one: the two pieces are a single request.
    const auto replies = peer.read(2, 1000);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies[0].status, 200);
    // The patch has no activation, so it only stages the values, and the answer is the staged
    // state with the new sender in it.
    QCOMPARE(replies[0].json().value("sender_id").toString(), QStringLiteral("abcdef01-2345-4678-89ab-cdef01234567"));
}

void TestNmosNode::oversizedRequestIsCut()
{
    testsupport::HttpPeer peer(quint16(m_node->port()));
    // The announced 300000 bytes are really sent, so the node has to refuse while its peer is
    // still writing.
    peer.send("PATCH " + receiverPath(3, "staged").toUtf8() + " HTTP/1.1\r\nHost: x\r\nContent-Length: 300000\r\n\r\n"
              + QByteArray(300000, 'x'));
    // Told why before it closes, the body unread.
    QVERIFY(peer.closed());
    QVERIFY2(peer.unread().startsWith("HTTP/1.1 413 "), peer.unread().left(40).constData());
}

// The same calls through a real HTTP client, which brings its own headers and its own reading of
// the answer.
void TestNmosNode::curlClient()
{
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_node->port());
    const QJsonObject self = QJsonDocument::fromJson(curl({base + "/x-nmos/node/v1.3/self"})).object();
    QCOMPARE(self.value("id").toString(), kNodeId.toString(QUuid::WithoutBraces));
    QCOMPARE(self.value("label").toString(), QStringLiteral("STUDIO-PC JORV"));

    const QByteArray body = patchBody({{"multicast_ip", "239.1.1.1"}, {"destination_port", 5004}});
    // The data is sent unchanged with --data-binary, and -X replaces the POST that curl would
    // otherwise use.
    const QByteArray answer = curl({"-X", "PATCH", "-H", "Content-Type: application/json", "--data-binary",
                                    QString::fromUtf8(body), base + receiverPath(6, "staged")});
    QCOMPARE(QJsonDocument::fromJson(answer).object().value("activation").toObject().value("mode").toString(),
             QStringLiteral("activate_immediate"));
    QVERIFY(QFile::exists(m_node->sdpPath(6)));
    // The body is thrown away and only the status is printed. DELETE on a version page is 405,
    // whereas the pages above it answer any method.
    const QByteArray code =
        curl({"-o", "/dev/null", "-w", "%{http_code}", "-X", "DELETE", base + "/x-nmos/node/v1.2/"});
    QCOMPARE(code, QByteArray("405"));
}

void TestNmosNode::interfaceChoice_data()
{
    QTest::addColumn<QList<NmosInterfaceInfo>>("interfaces");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("address");

    const auto make = [](const QString &name, const QString &human, const QString &mac, bool ethernet, bool wifi,
                         const QStringList &ips) {
        NmosInterfaceInfo i;
        i.name = name;
        i.humanReadable = human;
        i.hardwareAddress = mac;
        // Each interface starts as up and running; the ones meant to be passed over are changed
        // after they are made.
        i.up = i.running = true;
        i.ethernet = ethernet;
        i.wifi = wifi;
        i.ipv4 = ips;
        return i;
    };
    const NmosInterfaceInfo hyperv = make("eth9", "vEthernet (WSL)", "00:15:5D:01:02:03", true, false, {"172.20.0.5"});
    const NmosInterfaceInfo wifi = make("wlan0", "Wi-Fi", "AA:BB:CC:00:00:01", false, true, {"192.168.1.30"});
    const NmosInterfaceInfo wired =
        make("eth0", "Ethernet", "AA:BB:CC:00:00:02", true, false, {"169.254.1.1", "192.168.1.20", "10.0.0.2"});
    NmosInterfaceInfo down = make("eth1", "Ethernet 2", "AA:BB:CC:00:00:03", true, false, {"10.1.1.1"});
    down.running = false;
    NmosInterfaceInfo loop = make("lo", "lo", "00:00:00:00:00:00", false, false, {"127.0.0.1"});
    loop.loopback = true;
    // Neither name nor type gives this one away, only the start of its hardware address, here in
    // small letters, so the comparison must not depend on case.
    const NmosInterfaceInfo vpnByMac = make("tun0", "Work", "00:15:5d:aa:bb:cc", true, false, {"10.9.9.9"});

    // The best interface comes last in the list, so position does not decide. The wired one that
    // is not running is passed over, and the hardware address comes out in small letters with
    // dashes.
    QTest::newRow("wired beats wifi and virtual") << QList<NmosInterfaceInfo>{hyperv, wifi, down, wired} << "eth0"
                                                  << "aa-bb-cc-00-00-02"
                                                  << "192.168.1.20";
    QTest::newRow("wifi beats virtual") << QList<NmosInterfaceInfo>{hyperv, wifi} << "wlan0"
                                        << "aa-bb-cc-00-00-01"
                                        << "192.168.1.30";
    // A virtual adapter is the last resort but still better than loopback.
    QTest::newRow("only hyper-v") << QList<NmosInterfaceInfo>{loop, hyperv} << "eth9"
                                  << "00-15-5d-01-02-03"
                                  << "172.20.0.5";
    QTest::newRow("virtual by mac loses to wifi") << QList<NmosInterfaceInfo>{vpnByMac, wifi} << "wlan0"
                                                  << "aa-bb-cc-00-00-01"
                                                  << "192.168.1.30";
    QTest::newRow("nothing") << QList<NmosInterfaceInfo>{loop, down} << "lo"
                             << "00-00-00-00-00-00"
                             << "127.0.0.1";
}

void TestNmosNode::interfaceChoice()
{
    QFETCH(QList<NmosInterfaceInfo>, interfaces);
    const NmosInterfaceChoice c = chooseNmosInterface(interfaces);
    // QTEST compares with the column of that name in the current row, so the expected values need
    // no QFETCH.
    QTEST(c.name, "name");
    QTEST(c.mac, "mac");
    QTEST(c.address, "address");
}

void TestNmosNode::immediatePatch_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sdp");
    QTest::newRow("source filter")
        << "10.0.0.5"
        << "v=0\r\no=- 0 0 IN IP4 10.0.0.5\r\ns=NMOS\r\nc=IN IP4 239.1.1.1/32\r\nt=0 0\r\nm=audio 5004 RTP/AVP "
           "97\r\na=rtpmap:97 L24/48000/2\r\na=ptime:1\r\na=source-filter: incl IN IP4 239.1.1.1 10.0.0.5\r\n";
    QTest::newRow("any source") << ""
                                << "v=0\r\no=- 0 0 IN IP4 0.0.0.0\r\ns=NMOS\r\nc=IN IP4 239.1.1.1/32\r\nt=0 "
                                   "0\r\nm=audio 5004 RTP/AVP 97\r\na=rtpmap:97 L24/48000/2\r\na=ptime:1\r\n";
}

// An immediate patch has four effects, checked in turn: the answer, the transport file, the staged
// state and the active state.
void TestNmosNode::immediatePatch()
{
    QFETCH(QString, source);
    QFETCH(QString, sdp);
    QJsonObject leg{{"multicast_ip", "239.1.1.1"}, {"destination_port", 5004}};
    if (!source.isEmpty())
        leg.insert("source_ip", source);
    // Set up before the patch, so it counts the signals of this one activation: exactly one,
    // however many values changed.
    QSignalSpy changed(m_node.get(), &NmosNode::changed);
    int status = 0;
    const QJsonObject answer = parse(call("PATCH", receiverPath(5, "staged"), patchBody(leg), &status)).toObject();
    QCOMPARE(status, 200);
    QCOMPARE(changed.count(), 1);
    const QJsonObject activation = answer.value("activation").toObject();
    QCOMPARE(activation.value("mode").toString(), QStringLiteral("activate_immediate"));
    // The answer reports when the activation took place, while the staged state read afterwards
    // has an empty activation again, so the same patch cannot take effect twice.
    QVERIFY(activation.value("activation_time").toString().contains(QLatin1Char(':')));
    QFile file(m_node->sdpPath(5));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), sdp);
    QCOMPARE(parse(call("GET", receiverPath(5, "staged"))).toObject().value("activation").toObject(),
             NmosNode::emptyActivation());
    const QJsonObject active = parse(call("GET", receiverPath(5, "active"))).toObject();
    QCOMPARE(active.value("master_enable"), QJsonValue(true));
    const QJsonObject activeLeg = active.value("transport_params").toArray().at(0).toObject();
    QCOMPARE(activeLeg.value("multicast_ip").toString(), QStringLiteral("239.1.1.1"));
    QCOMPARE(activeLeg.value("interface_ip").toString(), QStringLiteral("auto")); // kept from the staged leg
    QCOMPARE(m_node->receiverStatus(5), QStringLiteral("connected"));
    QCOMPARE(m_node->receiverStatus(4), QStringLiteral("nothing connected"));
    // A number beyond the 8 receivers gives an empty text and no crash.
    QCOMPARE(m_node->receiverStatus(9), QString());
}

void TestNmosNode::videoWithoutFileIsOff()
{
    QDir().mkpath(m_node->folder());
    // An old file is put in place first, since only a file that exists can show that the
    // activation deletes it.
    QFile old(m_node->sdpPath(1));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("v=0\r\n");
    old.close();
    // For receiver 5 an address and a port are enough to write a transport file; for the picture
    // receiver 1 they are not, and it ends up with no file.
    call("PATCH", receiverPath(1, "staged"), patchBody({{"multicast_ip", "239.1.1.1"}, {"destination_port", 5004}}));
    QVERIFY(!QFile::exists(m_node->sdpPath(1)));
    // A transport file switches a picture receiver on, with its sender named.
    const QByteArray withFile =
        QJsonDocument(
            QJsonObject{{"master_enable", true},
                        {"sender_id", "1234abcd-0000-4000-8000-000000000000"},
                        {"transport_file",
                         QJsonObject{{"data", "v=0\r\nm=video 5000 RTP/AVP 96\r\n"}, {"type", "application/sdp"}}},
                        {"activation", QJsonObject{{"mode", "activate_immediate"}}}})
            .toJson();
    call("PATCH", receiverPath(1, "staged"), withFile);
    QVERIFY(QFile::exists(m_node->sdpPath(1)));
    // The status names the sender by the first eight characters of its id.
    QCOMPARE(m_node->receiverStatus(1), QStringLiteral("connected to 1234abcd"));
    QCOMPARE(m_node->receiverResource(0).value("subscription").toObject().value("active"), QJsonValue(true));
}

void TestNmosNode::rtpDisabledDeletesFile()
{
    const QJsonObject leg{{"multicast_ip", "239.1.1.2"}, {"destination_port", 5006}};
    call("PATCH", receiverPath(7, "staged"), patchBody(leg));
    QVERIFY(QFile::exists(m_node->sdpPath(7)));
    // The second patch names rtp_enabled alone. The file goes, but master_enable is still true, so
    // the status stays "connected": the status follows the switch, not the file.
    call("PATCH", receiverPath(7, "staged"), patchBody({{"rtp_enabled", false}}));
    QVERIFY(!QFile::exists(m_node->sdpPath(7)));
    QCOMPARE(m_node->receiverStatus(7), QStringLiteral("connected"));
}

void TestNmosNode::scheduledActivation()
{
    const QJsonObject leg{{"multicast_ip", "239.1.1.3"}, {"destination_port", 5008}};
    QByteArray body = patchBody(leg, QStringLiteral("activate_scheduled_relative"));
    QJsonObject o = QJsonDocument::fromJson(body).object();
    // Replaces the activation made by patchBody(), which lacks the time. "0:300000000" is 0.3 s
    // from now.
    o.insert("activation", QJsonObject{{"mode", "activate_scheduled_relative"}, {"requested_time", "0:300000000"}});
    int status = 0;
    const QJsonObject answer =
        parse(call("PATCH", receiverPath(8, "staged"), QJsonDocument(o).toJson(), &status)).toObject();
    // 202 and not 200: the patch is accepted but has not taken effect yet.
    QCOMPARE(status, 202);
    QCOMPARE(answer.value("activation").toObject().value("requested_time").toString(), QStringLiteral("0:300000000"));
    // Nothing can have fired yet, because call() runs in process and no events have been handled
    // since; the QTRY below runs the event loop and with it the timer.
    QVERIFY(!QFile::exists(m_node->sdpPath(8)));
    QCOMPARE(m_node->receiverStatus(8), QStringLiteral("nothing connected"));
    QTRY_VERIFY(QFile::exists(m_node->sdpPath(8)));
    QCOMPARE(m_node->receiverStatus(8), QStringLiteral("connected"));
    QCOMPARE(m_node->staged(7).value("activation").toObject(), NmosNode::emptyActivation());
}

void TestNmosNode::scheduledCancelled()
{
    QJsonObject o{{"master_enable", true},
                  {"transport_params",
                   QJsonArray{QJsonObject{{"multicast_ip", "239.1.1.4"}, {"destination_port", 5010}}}},
                  {"activation",
                   QJsonObject{{"mode", "activate_scheduled_relative"}, {"requested_time", "0:200000000"}}}};
    call("PATCH", receiverPath(6, "staged"), QJsonDocument(o).toJson());
    // A null mode withdraws the pending activation before its 200 ms are over.
    call("PATCH", receiverPath(6, "staged"), R"({"activation":{"mode":null}})");
    // Waits well past the planned moment, so an activation that was not withdrawn would have left
    // its file by now.
    QTest::qWait(500);
    QVERIFY(!QFile::exists(m_node->sdpPath(6)));
    QCOMPARE(m_node->receiverStatus(6), QStringLiteral("nothing connected"));
}

void TestNmosNode::absolutePastFiresNextTurn()
{
    QJsonObject o{{"master_enable", true},
                  {"transport_params",
                   QJsonArray{QJsonObject{{"multicast_ip", "239.1.1.5"}, {"destination_port", 5012}}}},
                  {"activation", QJsonObject{{"mode", "activate_scheduled_absolute"}, {"requested_time", "100:0"}}}};
    int status = 0;
    // Rounded down to whole seconds, as only the seconds of the activation time are compared.
    const qint64 before = QDateTime::currentMSecsSinceEpoch() / 1000;
    call("PATCH", receiverPath(5, "staged"), QJsonDocument(o).toJson(), &status);
    QCOMPARE(status, 202);
    // Nothing is scheduled before the request: the activation is now, not 63 s after the epoch.
    const QString at = m_node->staged(4).value("activation").toObject().value("activation_time").toString();
    QVERIFY2(at.section(QLatin1Char(':'), 0, 0).toLongLong() >= before, qPrintable(at));
    // Even an activation that is already due waits for the event loop, so the 202 answer is ready
    // before anything changes.
    QVERIFY(!QFile::exists(m_node->sdpPath(5)));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_node->sdpPath(5)), 1000);
}

void TestNmosNode::unreadableRequestedTime_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QJsonValue>("requested");
    const QString relative = QStringLiteral("activate_scheduled_relative");
    const QString absolute = QStringLiteral("activate_scheduled_absolute");
    // Twenty digits do not fit a 64-bit integer, so the parse itself must fail and not wrap round
    // to some other moment.
    QTest::newRow("seconds past 64 bits") << absolute << QJsonValue("99999999999999999999:0");
    QTest::newRow("negative relative") << relative << QJsonValue("-1:-1");
    // The part after the colon must stay below one whole second, that is at most 999999999.
    QTest::newRow("a second of nanoseconds") << relative << QJsonValue("1:1000000000");
    // This number does fit 64 bits, so it is the bound on the seconds that refuses it, not the
    // parse.
    QTest::newRow("seconds out of range") << absolute << QJsonValue("9000000000:0");
    QTest::newRow("a fraction") << relative << QJsonValue("1.5:0");
    QTest::newRow("no nanoseconds") << relative << QJsonValue("5");
    QTest::newRow("three parts") << relative << QJsonValue("1:0:0");
    QTest::newRow("white space") << relative << QJsonValue(" 1:0");
    // A pattern that ends in $ also matches just before a final line end, so such a check alone
    // would let this one pass.
    QTest::newRow("a line end") << relative << QJsonValue("1:0\n");
    QTest::newRow("a number, not text") << relative << QJsonValue(5);
    QTest::newRow("none") << absolute << QJsonValue(QJsonValue::Null);
}

void TestNmosNode::unreadableRequestedTime()
{
    QFETCH(QString, mode);
    QFETCH(QJsonValue, requested);
    // The rest of the patch is valid, so the requested time is the only reason left for a refusal.
    const QJsonObject params{{"sender_id", "1234abcd-0000-4000-8000-00000000000f"},
                             {"master_enable", true},
                             {"transport_params",
                              QJsonArray{QJsonObject{{"multicast_ip", "239.1.1.9"}, {"destination_port", 5020}}}},
                             {"activation", QJsonObject{{"mode", mode}, {"requested_time", requested}}}};
    // Index 2 is receiver 3, the one patched below.
    const QJsonObject stagedBefore = m_node->staged(2);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_node->port());
    // The -w option adds a line end and the status after the body, so the text behind the last
    // line end is the status and what precedes it is the body.
    const QByteArray single = curl({"-X", "PATCH", "-H", "Content-Type: application/json", "--data-binary",
                                    QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact)), "-w",
                                    "\n%{http_code}", base + receiverPath(3, "staged")});
    QCOMPARE(single.mid(single.lastIndexOf('\n') + 1), QByteArray("400"));
    QCOMPARE(QJsonDocument::fromJson(single.left(single.lastIndexOf('\n'))).object().value("code").toInt(), 400);
    // The same parameters by the second way in: a bulk entry must be held to the same rules and
    // carry its own 400.
    const QJsonArray bulk{QJsonObject{{"id", m_node->receiverId(3).toString(QUuid::WithoutBraces)}, {"params", params}}};
    const QByteArray bulkAnswer =
        curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary",
              QString::fromUtf8(QJsonDocument(bulk).toJson(QJsonDocument::Compact)),
              base + "/x-nmos/connection/v1.1/bulk/receivers"});
    QCOMPARE(QJsonDocument::fromJson(bulkAnswer).array().at(0).toObject().value("code").toInt(), 400);
    // Nothing of the refused patch was staged, and nothing activates.
    QCOMPARE(m_node->staged(2), stagedBefore);
    // Gives a timer started by mistake the time to fire before the file is looked for.
    QTest::qWait(200);
    QVERIFY(!QFile::exists(m_node->sdpPath(3)));
    QCOMPARE(m_node->receiverStatus(3), QStringLiteral("nothing connected"));
}

void TestNmosNode::patchOutsideTheSchema_data()
{
    QTest::addColumn<QByteArray>("patch");
    QTest::addColumn<QByteArray>("bad"); // a text of the refused value, never staged nor active
    // The valid part shared by most rows: with it in place the receiver would go on, so a refusal
    // can only come from the one wrong member.
    const QByteArray on = R"("master_enable":true,"transport_params":[{"multicast_ip":"239.1.1.8","destination_port":5030}])";
    QTest::newRow("a mode it does not know") << QByteArray(R"({"activation":{"mode":"activate_bogus"},)" + on + "}")
                                             << QByteArray("activate_bogus");
    QTest::newRow("a mode that is a number") << QByteArray(R"({"activation":{"mode":7},)" + on + "}") << QByteArray();
    QTest::newRow("an activation that is text") << QByteArray(R"({"activation":"now",)" + on + "}")
                                                << QByteArray("now");
    QTest::newRow("an activation with more") << QByteArray(R"({"activation":{"mode":"activate_immediate","x":1},)" + on + "}")
                                             << QByteArray();
    // Does without the shared part, which has a master_enable of its own.
    QTest::newRow("master_enable as text") << QByteArray(R"({"master_enable":"yes","activation":{"mode":"activate_immediate"}})")
                                           << QByteArray("yes");
    // A sender_id has to read as an id; a text that looks like a path is turned away before it is
    // staged.
    QTest::newRow("a sender that is a path")
        << QByteArray(R"({"sender_id":"../../etc/passwd","activation":{"mode":"activate_immediate"},)" + on + "}")
        << QByteArray("passwd");
    QTest::newRow("a transport file of a number")
        << QByteArray(R"({"transport_file":{"data":5},"activation":{"mode":"activate_immediate"},)" + on + "}")
        << QByteArray();
    QTest::newRow("a transport file without its type")
        << QByteArray(R"({"transport_file":{"data":"v=0 bad"},"activation":{"mode":"activate_immediate"},)" + on + "}")
        << QByteArray("v=0 bad");
    // Unknown members are refused and not ignored, so a misspelt name does not pass for success.
    QTest::newRow("a member it does not know")
        << QByteArray(R"({"receiver_bogus":1,"activation":{"mode":"activate_immediate"},)" + on + "}")
        << QByteArray("receiver_bogus");
    QTest::newRow("legs that are not a list")
        << QByteArray(R"({"master_enable":true,"transport_params":{"multicast_ip":"239.1.1.8"},"activation":{"mode":"activate_immediate"}})")
        << QByteArray();
    // Ports end at 65535, so 70000 is a number of the right type with a value that cannot be used.
    QTest::newRow("a port out of range")
        << QByteArray(R"({"master_enable":true,"transport_params":[{"multicast_ip":"239.1.1.8","destination_port":70000}],"activation":{"mode":"activate_immediate"}})")
        << QByteArray(R"("destination_port":70000)");
    QTest::newRow("a leg member of another type")
        << QByteArray(R"({"master_enable":true,"transport_params":[{"multicast_ip":5,"destination_port":5030}],"activation":{"mode":"activate_immediate"}})")
        << QByteArray();
}

void TestNmosNode::patchOutsideTheSchema()
{
    QFETCH(QByteArray, patch);
    QFETCH(QByteArray, bad);
    // Guards the table itself: a slip in a row's JSON would also bring a 400, but for its syntax
    // and not for the rule the row is about.
    QVERIFY(QJsonDocument::fromJson(patch).isObject());
    const QJsonObject stagedBefore = m_node->staged(5);
    const QJsonObject activeBefore = m_node->active(5);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_node->port());
    const QString staged = base + receiverPath(6, "staged");
    const QByteArray single = curl({"-X", "PATCH", "-H", "Content-Type: application/json", "--data-binary",
                                    QString::fromUtf8(patch), "-w", "\n%{http_code}", staged});
    QCOMPARE(single.mid(single.lastIndexOf('\n') + 1), QByteArray("400"));
    const QJsonArray bulk{QJsonObject{{"id", m_node->receiverId(6).toString(QUuid::WithoutBraces)},
                                      {"params", QJsonDocument::fromJson(patch).object()}}};
    const QByteArray bulkAnswer = curl({"-X", "POST", "-H", "Content-Type: application/json", "--data-binary",
                                        QString::fromUtf8(QJsonDocument(bulk).toJson(QJsonDocument::Compact)),
                                        base + "/x-nmos/connection/v1.1/bulk/receivers"});
    QCOMPARE(QJsonDocument::fromJson(bulkAnswer).array().at(0).toObject().value("code").toInt(), 400);
    // Nothing of it was staged, and a later activation makes none of it active.
    QCOMPARE(m_node->staged(5), stagedBefore);
    QCOMPARE(m_node->active(5), activeBefore);
    // This patch carries nothing but the activation, so it makes active whatever is staged. A
    // value that slipped in from the refused patch would show up in the active state now.
    curl({"-X", "PATCH", "-H", "Content-Type: application/json", "--data-binary",
          R"({"activation":{"mode":"activate_immediate"}})", staged});
    const QByteArray active = curl({base + receiverPath(6, "active")});
    QVERIFY2(QJsonDocument::fromJson(active).isObject(), active.constData());
    if (!bad.isEmpty())
        QVERIFY2(!active.contains(bad), active.constData());
    QVERIFY(!QFile::exists(m_node->sdpPath(6)));
}

void TestNmosNode::sharedAnswers_data()
{
    // Rows and check both come from the shared support code; the columns fetched below, request,
    // status and allow, have to match what it adds.
    testsupport::addSharedAnswerRows();
}

void TestNmosNode::sharedAnswers()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    QFETCH(bool, allow);
    testsupport::HttpPeer peer(quint16(m_node->port()));
    peer.send(request);
    QVERIFY(peer.closed());
    testsupport::checkSharedAnswer(peer.unread(), status, allow);
}

void TestNmosNode::unreadableFraming_data()
{
    testsupport::addUnreadableFramingRows();
}

void TestNmosNode::unreadableFraming()
{
    QFETCH(QByteArray, framing);
    testsupport::HttpPeer peer(quint16(m_node->port()));
    // The framing row is placed among the headers and a chunked body follows. Had the node read
    // that body, the sender "sent-in-chunks" would be staged.
    peer.send("PATCH " + receiverPath(3, "staged").toUtf8() + " HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n\r\n"
              + testsupport::chunkedBody(R"({"master_enable":true,"sender_id":"sent-in-chunks"})"));
    const auto replies = peer.read(2, 1000);
    QCOMPARE(replies.size(), 1);
    QTEST(replies[0].status, "status");
    // Refused for its framing, before its body is read at all.
    const int status = replies[0].status;
    // The error text is tied to the status: 411, 501, and 400 for the rest.
    QCOMPARE(replies[0].json().value("error").toString(),
             status == 411 ? QStringLiteral("Length Required")
                           : status == 501 ? QStringLiteral("Not Implemented") : QStringLiteral("Bad Request"));
    QVERIFY(peer.closed());
    QVERIFY(m_node->staged(2).value("sender_id").toString() != QStringLiteral("sent-in-chunks"));
    // A sender still writing a large body gets the refusal too.
    QCOMPARE(testsupport::refusalUnderLargeBody(
                 quint16(m_node->port()),
                 "PATCH " + receiverPath(3, "staged").toUtf8() + " HTTP/1.1\r\nHost: x\r\n" + framing + "\r\n\r\n"),
             status);
}

// A connection refused for its framing has proven nothing: while its peer,
// sending on, keeps it open, it does not keep a real peer out.
void TestNmosNode::refusedRequestsGiveTheirPlaces()
{
    // A negative length can never be read, so the node refuses at the headers.
    const QByteArray refused = "GET /x-nmos/ HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n";
    std::vector<int> held;
    // Every place taken: 16 from each of three addresses, none ever read or closed.
    for (int address = 2; address <= 4; ++address)
        for (int i = 0; i < 16; ++i) {
            // Plain sockets, because each has to come from a chosen local address and then stay
            // open with its answer unread.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from{};
            from.sin_family = AF_INET;
            from.sin_addr.s_addr = htonl((127u << 24) | (9u << 8) | unsigned(address));
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(quint16(m_node->port()));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) == 0);
            QVERIFY(::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0);
            QCOMPARE(::send(fd, refused.constData(), size_t(refused.size()), 0), ssize_t(refused.size()));
            held.push_back(fd);
        }
    const auto answered = [&held] {
        char byte = 0;
        // Looks for a first byte without taking it out and without blocking: the check can be
        // repeated, and the node on this thread gets its turn between two tries.
        return std::all_of(held.cbegin(), held.cend(),
                           [&byte](int fd) { return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(answered(), 10000);
    // Comes from a fourth address, so it is not held back by the 16 connections of any one of the
    // others.
    testsupport::HttpPeer peer(quint16(m_node->port()), QStringLiteral("127.0.9.5"));
    const auto reply = peer.ask("GET /x-nmos/ HTTP/1.1\r\nHost: x\r\n\r\n");
    // Closed before the compare, since a failing QCOMPARE leaves the function at once and the 48
    // sockets would stay open.
    for (const int fd : held)
        ::close(fd);
    QCOMPARE(reply.status, 200);
}

void TestNmosNode::farScheduleWaitsItsMoment()
{
    // A clock moved by hand lets two days pass at once, and activateScheduled() is called directly
    // in place of the timer.
    auto clock = std::make_shared<ManualClock>();
    m_node->setClock(clock);
    const qint64 nowS = clock->localNow().toMSecsSinceEpoch() / 1000;
    const qint64 moment = nowS + 2 * 86400; // two days ahead
    QJsonObject o{{"master_enable", true},
                  {"transport_params",
                   QJsonArray{QJsonObject{{"multicast_ip", "239.1.1.6"}, {"destination_port", 5014}}}},
                  {"activation",
                   QJsonObject{{"mode", "activate_scheduled_absolute"},
                               {"requested_time", QStringLiteral("%1:0").arg(moment + 37)}}}};
    // The requested time counts 37 s ahead of the studio's clock, so moment + 37 is staged as the
    // activation time moment.
    call("PATCH", receiverPath(5, "staged"), QJsonDocument(o).toJson());
    const QString at = m_node->staged(4).value("activation").toObject().value("activation_time").toString();
    QCOMPARE(at, QStringLiteral("%1:0").arg(moment));
    // The first day-long wait ends: the moment is still a day ahead.
    clock->advance(86400000);
    // The time text is passed along to say which activation the call belongs to. After one day it
    // is still the staged one, but not yet due, so it stays staged with the same time.
    m_node->activateScheduled(4, at);
    QVERIFY(!QFile::exists(m_node->sdpPath(5)));
    QCOMPARE(m_node->staged(4).value("activation").toObject().value("activation_time").toString(), at);
    clock->advance(86400000);
    // Both conditions hold now: the text matches and the moment is reached, so the file is written
    // and the staged activation is emptied.
    m_node->activateScheduled(4, at);
    QVERIFY(QFile::exists(m_node->sdpPath(5)));
    QCOMPARE(m_node->staged(4).value("activation").toObject(), NmosNode::emptyActivation());
    // A stale timer of a replaced activation does nothing.
    m_node->activateScheduled(4, at);
    QCOMPARE(m_node->receiverStatus(5), QStringLiteral("connected"));
}

// One good entry and one with an id that no receiver has. The request as a whole is 200, each
// entry has its own code in the order of the request, and the failing one does not keep the other
// from activating.
void TestNmosNode::bulk()
{
    const QString id = m_node->receiverId(5).toString(QUuid::WithoutBraces);
    const QJsonArray request{QJsonObject{{"id", id},
                                         {"params",
                                          QJsonObject{{"master_enable", true},
                                                      {"transport_params",
                                                       QJsonArray{QJsonObject{{"multicast_ip", "239.2.2.2"},
                                                                              {"destination_port", 6000}}}},
                                                      {"activation", QJsonObject{{"mode", "activate_immediate"}}}}}},
                             QJsonObject{{"id", "00000000-0000-0000-0000-000000000000"}, {"params", QJsonObject{}}}};
    int status = 0;
    const QByteArray answer =
        call("POST", "/x-nmos/connection/v1.1/bulk/receivers", QJsonDocument(request).toJson(), &status);
    QCOMPARE(status, 200);
    QCOMPARE(answer,
             QByteArray(R"([{"code":200,"id":")" + id.toUtf8()
                        + R"("},{"code":404,"id":"00000000-0000-0000-0000-000000000000"}])"));
    QVERIFY(QFile::exists(m_node->sdpPath(5)));
}

void TestNmosNode::bulkBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer"); // empty: an error body
    // A body that is not a list fails as a whole, with 400 and an error object; a list is 200
    // whatever its entries are worth.
    QTest::newRow("an object") << QByteArray("{}") << 400 << QByteArray();
    QTest::newRow("an object of entries") << QByteArray(R"({"id":"x","params":{}})") << 400 << QByteArray();
    QTest::newRow("not JSON") << QByteArray("[{") << 400 << QByteArray();
    QTest::newRow("a number") << QByteArray("5") << 400 << QByteArray();
    QTest::newRow("no body") << QByteArray() << 400 << QByteArray();
    QTest::newRow("an empty list") << QByteArray("[]") << 200 << QByteArray("[]");
    // Neither entry has a text as its id, so there is none to repeat, and both answers carry 400
    // with an empty one.
    QTest::newRow("a list of bad entries") << QByteArray(R"([7,{"id":3}])") << 200
                                           << QByteArray(R"([{"code":400,"id":""},{"code":400,"id":""}])");
}

void TestNmosNode::bulkBodies()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    // Both versions of the API share the rule, so each body is sent to each of them.
    for (const char *version : {"v1.0", "v1.1"}) {
        int got = 0;
        const QByteArray reply =
            call("POST", QStringLiteral("/x-nmos/connection/%1/bulk/receivers").arg(version), body, &got);
        QCOMPARE(got, status);
        if (!answer.isEmpty())
            QCOMPARE(reply, answer);
        else
            QCOMPARE(QJsonDocument::fromJson(reply).object().value("code").toInt(), status);
    }
}

// The transport files are what outlives a restart: a node that finds one in its folder takes that
// receiver as connected.
void TestNmosNode::restoredAtStart()
{
    const QByteArray sdp = "v=0\r\nm=audio 5004 RTP/AVP 97\r\n";
    QFile file(m_node->sdpPath(6));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sdp);
    file.close();
    // A second node on the same folder plays the restart; the first is left running and has not
    // been told of the file.
    NmosNode again;
    QVERIFY(again.start(0, QStringLiteral("again"), kNodeId, m_node->folder()));
    const QJsonObject active = again.active(5);
    QCOMPARE(active.value("master_enable"), QJsonValue(true));
    QCOMPARE(active.value("transport_file").toObject(),
             (QJsonObject{{"data", QString::fromUtf8(sdp)}, {"type", "application/sdp"}}));
    QCOMPARE(again.receiverStatus(6), QStringLiteral("connected"));
    // Only the active state is restored. The staged side starts afresh, and the sender stays null,
    // as the file does not say who it was.
    QCOMPARE(again.staged(5), NmosNode::initialConnection());
    QCOMPARE(again.receiverResource(5).value("subscription").toObject().value("sender_id"),
             QJsonValue(QJsonValue::Null));
}

void TestNmosNode::disconnectAll()
{
    // Receivers 5 to 8 are used because an address and a port alone switch them on.
    for (int n = 5; n <= 8; ++n)
        call("PATCH", receiverPath(n, "staged"),
             patchBody({{"multicast_ip", "239.1.1.9"}, {"destination_port", 5020}}));
    const QJsonArray entries = parse(call("GET", "/x-nmos/connection/v1.1/single/receivers/")).toArray();
    // Goes through the list as a controller would and also reaches receivers 1 to 4, so switching
    // off one that is already off has to work too.
    for (const QJsonValue &e : entries) {
        QString entry = e.toString();
        entry.chop(1);
        call("PATCH", "/x-nmos/connection/v1.1/single/receivers/" + entry + "/staged",
             R"({"master_enable":false,"activation":{"mode":"activate_immediate"}})");
    }
    for (int n = 1; n <= 8; ++n) {
        // Switching off removes the transport file as well, so a later start would not restore the
        // connection.
        QVERIFY(!QFile::exists(m_node->sdpPath(n)));
        QCOMPARE(m_node->receiverStatus(n), QStringLiteral("nothing connected"));
    }
}

// No window is needed, but sockets and timers need an event loop, which the QCoreApplication made
// here provides.
QTEST_GUILESS_MAIN(TestNmosNode)
#include "tst_nmosnode.moc"

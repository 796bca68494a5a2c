/*
 * Runs the gateway search, the port mapping, the STUN query and the whole network check against a
 * fake router on loopback, and the STUN part once more against a real turnserver process. The fake
 * router's constructor puts its ports into JORV_TEST_SSDP and JORV_TEST_STUN, so it has to exist
 * before the call under test is made. Blocking calls go through offThread(), which runs them on a
 * second thread while the test's own event loop answers their requests. The tests then compare the
 * result with what the router recorded. A gateway once found is cached for the process, so init()
 * forgets it before each test row.
 */
#include "studio/guests/networkcheck.h"

#include "studio/guests/pelmoserver.h"
#include "tests/support/freeport.h"

#include <QDir>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// The router: SSDP answers on a loopback port, its description and SOAP
// control over HTTP; and a STUN server. All run on the test's thread while
// the check blocks on its own.
class RouterPeer : public QObject
{
public:
    // What the router does.
    bool answersSearch = true;
    int searchAnswers = 1; // copies of the same answer
    QString external = QStringLiteral("198.51.100.9");
    // Used up from the front; once the list is empty, requests are granted. With {"725"} the first
    // request is refused and the later ones succeed.
    QStringList addAnswers; // per AddPortMapping: "200" or an error code
    bool chunked = false;
    QByteArray description; // empty: one WANIPConnection:1 service
    QString stunAddress;    // empty: STUN stays silent
    // Sends a reply with a wrong transaction ahead of the right one.
    bool stunForeignFirst = false;

    // What it saw.
    QList<QByteArray> searches;
    // Counted per request for the description, so a test can tell whether the same location was
    // fetched twice.
    int descriptionGets = 0;
    QStringList soapActions;
    QStringList addRequests; // "TCP 0", "UDP 86400" ...
    QStringList deletes;

    // Port 0 lets the system choose free ports, which are then read back for the environment
    // variables. The handlers are lambdas with this as context, so they run on the thread that
    // created the router, and only while its event loop turns.
    RouterPeer()
    {
        m_ssdp.bind(QHostAddress::LocalHost, 0);
        m_stun.bind(QHostAddress::LocalHost, 0);
        m_http.listen(QHostAddress::LocalHost, 0);
        connect(&m_ssdp, &QUdpSocket::readyRead, this, [this] { search(); });
        connect(&m_stun, &QUdpSocket::readyRead, this, [this] { stun(); });
        connect(&m_http, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_http.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { http(s); });
                // send() closes the connection after one answer; the socket is then deleted from
                // the event loop, not inside its own signal.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // A later router overwrites both variables, so one router at a time can be reached through
        // them.
        qputenv("JORV_TEST_SSDP", "127.0.0.1:" + QByteArray::number(m_ssdp.localPort()));
        qputenv("JORV_TEST_STUN", "127.0.0.1:" + QByteArray::number(m_stun.localPort()));
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_http.serverPort()); }

private:
    // Records each search and, if the router is to answer, replies to the sender with the place of
    // the description on the HTTP server.
    void search()
    {
        // One readyRead can stand for several datagrams, so the queue is read until it is empty.
        while (m_ssdp.hasPendingDatagrams()) {
            QByteArray d(int(m_ssdp.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            m_ssdp.readDatagram(d.data(), d.size(), &from, &port);
            // Recorded before the check for silence, so that searches sent to a silent router can
            // be counted too.
            searches.append(d);
            if (!answersSearch)
                continue;
            const QByteArray answer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nLocation: " + base().toLatin1()
                + "/rootDesc.xml\r\nST: upnp:rootdevice\r\n\r\n";
            for (int i = 0; i < searchAnswers; ++i)
                m_ssdp.writeDatagram(answer, from, port);
        }
    }

    // Answers a STUN request with stunAddress, which a test sets freely; it need not be the
    // address the request came from.
    void stun()
    {
        while (m_stun.hasPendingDatagrams()) {
            QByteArray d(int(m_stun.pendingDatagramSize()), '\0');
            QHostAddress from;
            quint16 port = 0;
            m_stun.readDatagram(d.data(), d.size(), &from, &port);
            // A STUN header has 20 bytes, and the transaction is cut from its end; anything
            // shorter has none to send back.
            if (stunAddress.isEmpty() || d.size() < 20)
                continue;
            auto answerFor = [&](const QByteArray &transaction, const QString &address) {
                // The address travels XORed with the constant that also stands in bytes 4 to 7 of
                // the reply, and the client undoes that. A first byte of 203 goes out as 0xCB ^
                // 0x21 = 0xEA.
                const quint32 a = QHostAddress(address).toIPv4Address() ^ 0x2112A442u;
                // The length has to be given because the text contains zero bytes; without it the
                // array would end after the first two bytes.
                QByteArray r("\x01\x01\x00\x0c\x21\x12\xa4\x42", 8);
                r += transaction;
                r += QByteArray("\x00\x20\x00\x08\x00\x01\x12\x34", 8);
                // Highest byte first, with shifts of 24, 16, 8 and 0, which is network byte order
                // on any machine.
                for (int i = 0; i < 4; ++i)
                    r += char(a >> (24 - 8 * i));
                return r;
            };
            // Twelve times 'z' is not the client's transaction, and the address differs from
            // stunAddress, so a client that took this reply would show a wrong result.
            if (stunForeignFirst)
                m_stun.writeDatagram(answerFor(QByteArray(12, 'z'), QStringLiteral("192.0.2.66")), from, port);
            // Bytes 8 to 19 of the request are its transaction; sending them back is what ties the
            // reply to the request.
            m_stun.writeDatagram(answerFor(d.mid(8, 12), stunAddress), from, port);
        }
    }

    // Collects what arrives on a connection until headers and body are complete, then answers
    // once. A request may come in several pieces, so the method returns early and goes on at the
    // next readyRead.
    void http(QTcpSocket *s)
    {
        QByteArray &buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Stays 0 for a request without a Content-Length, such as the GET, which is then complete
        // at the blank line.
        qsizetype length = 0;
        // Splitting at '\n' leaves a '\r' at the end of the line, which trimmed() removes before
        // the number is read. 15 is the length of "content-length:".
        for (const QByteArray &line : buffer.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's "\r\n\r\n", which end does not include.
        if (buffer.size() < end + 4 + length)
            return;
        // buffer refers to the entry in m_buffers and ends with the remove() below, so the request
        // is copied first.
        const QByteArray request = buffer;
        // Sockets are deleted after their answer, and a new one may get the same pointer as its
        // key; it must not find old bytes here.
        m_buffers.remove(s);
        const QString body = QString::fromUtf8(request.mid(end + 4));
        if (request.startsWith("GET /rootDesc.xml")) {
            ++descriptionGets;
            QByteArray desc = description;
            if (desc.isEmpty())
                desc = "<root><device><serviceList><service><serviceType>urn:schemas-upnp-org:service:"
                       "WANIPConnection:1</serviceType><controlURL>/ctl/IPConn</controlURL></service>"
                       "</serviceList></device></root>";
            // Two chunks: the first has 10 bytes ("a" in hex) and ends inside a tag, after
            // "<root><dev" in the default description. The second carries the extension ";x=y"
            // behind its size. The client has to skip the extension and join the chunks before it
            // looks for tags.
            if (chunked)
                send(s, 200,
                     QByteArray::number(10, 16) + "\r\n" + desc.left(10) + "\r\n"
                         + QByteArray::number(desc.size() - 10, 16) + ";x=y\r\n" + desc.mid(10) + "\r\n0\r\n\r\n",
                     "Transfer-Encoding: chunked\r\n");
            else
                send(s, 200, desc);
            return;
        }
        // The action is recognised by the body alone; neither the path nor a SOAPAction header is
        // compared.
        if (body.contains(QLatin1String("u:GetExternalIPAddress"))) {
            soapActions << QStringLiteral("GetExternalIPAddress");
            send(s, 200,
                 "<s:Envelope><s:Body><u:GetExternalIPAddressResponse><NewExternalIPAddress>" + external.toLatin1()
                     + "</NewExternalIPAddress></u:GetExternalIPAddressResponse></s:Body></s:Envelope>");
        } else if (body.contains(QLatin1String("u:AddPortMapping"))) {
            soapActions << QStringLiteral("AddPortMapping");
            // Recorded before the answer is chosen, so refused requests are in the list as well.
            addRequests << pelmo::xmlTagValue(body, QStringLiteral("NewProtocol")) + QLatin1Char(' ')
                    + pelmo::xmlTagValue(body, QStringLiteral("NewLeaseDuration"));
            // Without prepared answers a mapping is granted.
            const QString code = addAnswers.isEmpty() ? QStringLiteral("200") : addAnswers.takeFirst();
            if (code == QLatin1String("200"))
                send(s, 200, "<s:Envelope/>");
            else
                send(s, 500,
                     "<s:Envelope><s:Body><s:Fault><detail><UPnPError><errorCode>" + code.toLatin1()
                         + "</errorCode></UPnPError></detail></s:Fault></s:Body></s:Envelope>");
        } else if (body.contains(QLatin1String("u:DeletePortMapping"))) {
            deletes << pelmo::xmlTagValue(body, QStringLiteral("NewProtocol")) + QLatin1Char(' ')
                    + pelmo::xmlTagValue(body, QStringLiteral("NewExternalPort"));
            send(s, 200, "<s:Envelope/>");
        } else {
            send(s, 404, {});
        }
    }

    // Writes one HTTP answer and closes the connection. A non-empty extra means that the caller
    // describes the length of the body itself, as with chunks, so Content-Length is left out then.
    void send(QTcpSocket *s, int status, const QByteArray &body, const QByteArray &extra = {})
    {
        QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n" + extra;
        if (extra.isEmpty())
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        out += "Connection: close\r\n\r\n" + body;
        s->write(out);
        // Closes after the pending bytes are written, so the answer is not cut off.
        s->disconnectFromHost();
    }

    QUdpSocket m_ssdp;
    QUdpSocket m_stun;
    QTcpServer m_http;
    // Bytes of requests that are not complete yet, one entry per connection.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Runs the blocking call on a thread of its own while this thread serves the peers.
void offThread(const std::function<void()> &fn)
{
    // Atomic because the worker sets it while this thread reads it.
    std::atomic<bool> done{false};
    std::thread t([&] {
        fn();
        done = true;
    });
    // qWait() runs the event loop, which is what lets the router answer. After 3000 rounds of 10
    // ms, about 30 seconds, the peers are no longer served and the call has to end by its own time
    // limits.
    for (int i = 0; i < 3000 && !done; ++i)
        QTest::qWait(10);
    // Results that fn wrote through references may be read after this: join() makes them visible
    // to the calling thread.
    t.join();
}

} // namespace

class TestNetworkCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void states_data();
    void states();
    void leaseFallback_data();
    void leaseFallback();
    void searchText();
    void gatewayIsCached();
    void duplicateLocationsAreFetchedOnce();
    void serviceChoiceAndControlUrl_data();
    void serviceChoiceAndControlUrl();
    void mappingIsRemovedThroughTheCache();
    void foreignStunReplyIsIgnored();
    void elementValue_data();
    void elementValue();
    void privateAddresses_data();
    void privateAddresses();
    void boundAddressIsTheLocalAddress();
    void coturnAnswersTheCheck();
};

void TestNetworkCheck::init()
{
    // A gateway cached by an earlier test leads to the port of a router that no longer exists.
    pelmo::forgetGateway();
    // A comparison that fails leaves its test at once, so boundAddressIsTheLocalAddress may not
    // reach its own clean-up.
    qunsetenv("JORV_PELMO_BIND");
}

// In these rows state 1 comes with a mapped port and a router address that is public, 2 with an
// address from STUN but no mapping, and 3 with the remaining cases, even where the router granted
// the mapping.
void TestNetworkCheck::states_data()
{
    QTest::addColumn<bool>("upnp");
    QTest::addColumn<QString>("external");
    QTest::addColumn<QString>("stun");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("publicAddress");
    QTest::addColumn<QString>("message");
    QTest::newRow("no UPnP, STUN answers")
        << false << QString() << QStringLiteral("203.0.113.7") << 2 << QStringLiteral("203.0.113.7")
        << QStringLiteral("no router answered UPnP (it may be turned off in the router's settings)");
    // The second byte, 64, lies in the range 64 to 127 that providers share among customers. The
    // address from STUN is still reported, but the granted mapping does not make the state 1.
    QTest::newRow("CGNAT") << true << QStringLiteral("100.64.1.2") << QStringLiteral("203.0.113.7") << 3
                           << QStringLiteral("203.0.113.7")
                           << QStringLiteral("the router has no address of its own on the internet (100.64.1.2): the "
                                             "provider shares one address among customers (CGNAT), or there is a "
                                             "second router in front of it");
    // Without STUN the router's own address is used as the public one.
    QTest::newRow("STUN silent, router public")
        << true << QStringLiteral("198.51.100.9") << QString() << 1 << QStringLiteral("198.51.100.9") << QString();
    // The two sources differ here, and the one from STUN is reported.
    QTest::newRow("mapped and STUN") << true << QStringLiteral("198.51.100.9") << QStringLiteral("203.0.113.7") << 1
                                     << QStringLiteral("203.0.113.7") << QString();
    QTest::newRow("nothing") << false << QString() << QString() << 3 << QString()
                             << QStringLiteral("no internet connection was found");
    // A private router address is not passed on as the public one. With no STUN answer either, the
    // message speaks of a missing connection and not of a shared address.
    QTest::newRow("router private, no STUN") << true << QStringLiteral("192.168.0.1") << QString() << 3 << QString()
                                             << QStringLiteral("no internet connection was found");
}

void TestNetworkCheck::states()
{
    QFETCH(bool, upnp);
    QFETCH(QString, external);
    QFETCH(QString, stun);
    RouterPeer router;
    router.answersSearch = upnp;
    router.external = external;
    router.stunAddress = stun;
    pelmo::Server &server = pelmo::server();
    // The server is one object for the whole run; without this the status of the previous row
    // could pass for the result of this one.
    server.setNetworkStatus({});
    offThread([&] { server.checkNetwork(); });
    const Pelmo::NetworkStatus status = Pelmo::networkStatus();
    QTEST(status.state, "state");
    QTEST(status.publicAddress, "publicAddress");
    QTEST(status.message, "message");
    // Follows the router's answer and not the state: in the CGNAT row the port is mapped although
    // the state is 3.
    QCOMPARE(server.portMapped.load(), upnp);
    QVERIFY(!status.localAddress.isEmpty());
    if (upnp) {
        QCOMPARE(status.localAddress, QStringLiteral("127.0.0.1")); // the end towards the router
        QCOMPARE(router.addRequests, (QStringList{QStringLiteral("TCP 0"), QStringLiteral("UDP 0")}));
    }
    // The server outlives the row, and later rows and tests compare this flag again.
    server.portMapped = false;
}

// The answers are used up in order, and requests beyond them are granted. The expected requests
// show which protocol was asked for, with which lease, and where the client stopped.
void TestNetworkCheck::leaseFallback_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<bool>("mapped");
    QTest::addColumn<QString>("message");
    // 725 makes the client repeat the same protocol with 86400 in place of 0. UDP then starts with
    // 0 again, not with the lease that worked for TCP.
    QTest::newRow("725, then a lease") << QStringList{"725"} << QStringList{"TCP 0", "TCP 86400", "UDP 0"} << true
                                       << QString();
    // A second refusal ends the attempt: there is no third TCP request, and UDP is not asked for.
    QTest::newRow("725 twice") << QStringList{"725", "725"} << QStringList{"TCP 0", "TCP 86400"} << false
                               << QStringLiteral("the router refused to open port 443 (725)");
    // This code has a message of its own and is not tried again with a lease.
    QTest::newRow("718") << QStringList{"718"} << QStringList{"TCP 0"} << false
                         << QStringLiteral("port 443 is already given to another computer on the router");
    // TCP was granted, but the result counts as mapped only when UDP is granted too.
    QTest::newRow("UDP refused") << QStringList{"200", "501"} << QStringList{"TCP 0", "UDP 0"} << false
                                 << QStringLiteral("the router refused to open port 443 (501)");
}

void TestNetworkCheck::leaseFallback()
{
    QFETCH(QStringList, answers);
    RouterPeer router;
    router.addAnswers = answers;
    pelmo::RouterPort result;
    offThread([&] { result = pelmo::openRouterPort(443, 8443, QStringLiteral("JORV Pelmo System")); });
    QTEST(router.addRequests, "requests");
    QTEST(result.mapped, "mapped");
    QTEST(result.message, "message");
    // Known even in the rows where the mapping was refused, so a refusal does not cost the caller
    // the address.
    QCOMPARE(result.external, QHostAddress(QStringLiteral("198.51.100.9")));
    QCOMPARE(result.local, QHostAddress(QHostAddress::LocalHost));
}

void TestNetworkCheck::searchText()
{
    RouterPeer router;
    // With no answer the search runs through its whole list of targets, which makes the three
    // requests visible.
    router.answersSearch = false;
    QString error;
    offThread([&] { pelmo::findGateway(&error); });
    QCOMPARE(router.searches.size(), 3);
    const char *targets[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                             "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
                             "urn:schemas-upnp-org:service:WANIPConnection:1"};
    // Compared byte for byte and in order. HOST names the multicast group although the datagram
    // went to the loopback port from the environment.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(router.searches[i],
                 QByteArray("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n"
                            "MAN: \"ssdp:discover\"\r\nMX: 2\r\nST: ")
                     + targets[i] + "\r\n\r\n");
}

void TestNetworkCheck::gatewayIsCached()
{
    RouterPeer router;
    pelmo::Gateway first;
    QString error;
    offThread([&] { first = pelmo::findGateway(&error); });
    QVERIFY(first.controlUrl.isValid());
    // Taken after the first call instead of a fixed number, since only an increase would show a
    // second search.
    const int searches = router.searches.size();
    pelmo::Gateway second;
    offThread([&] { second = pelmo::findGateway(&error); });
    QCOMPARE(second.controlUrl, first.controlUrl);
    QCOMPARE(router.searches.size(), searches); // no M-SEARCH the second time
}

void TestNetworkCheck::duplicateLocationsAreFetchedOnce()
{
    RouterPeer router;
    // Each search gets the same answer three times, as from a router that repeats itself; one
    // fetch of the description has to do.
    router.searchAnswers = 3;
    QString error;
    offThread([&] { pelmo::findGateway(&error); });
    QCOMPARE(router.descriptionGets, 1);
}

// A row gives the description the router serves and the control address and service that should be
// chosen from it. An empty control means that no gateway is expected.
void TestNetworkCheck::serviceChoiceAndControlUrl_data()
{
    QTest::addColumn<QByteArray>("description");
    QTest::addColumn<bool>("chunked");
    QTest::addColumn<QString>("control"); // %1: the router's base address
    QTest::addColumn<QString>("service");
    // Version 2 is preferred wherever it stands in the document. A path with a leading slash is
    // resolved against the router's own address.
    QTest::newRow("second version first")
        << QByteArray("<root><service><serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
                      "<controlURL>/one</controlURL></service><service><serviceType>urn:schemas-upnp-org:service:"
                      "WANIPConnection:2</serviceType><controlURL>/two</controlURL></service></root>")
        << false << QStringLiteral("%1/two") << QStringLiteral("urn:schemas-upnp-org:service:WANIPConnection:2");
    // "ctl" is resolved against URLBase and gives ".../base/ctl". Port 1 is not the router's port,
    // so the result cannot come from the address of the description. WANPPPConnection is accepted
    // as well.
    QTest::newRow("URLBase") << QByteArray("<root><URLBase>http://127.0.0.1:1/base/</URLBase><service><serviceType>"
                                           "urn:schemas-upnp-org:service:WANPPPConnection:1</serviceType><controlURL>"
                                           "ctl</controlURL></service></root>")
                             << false << QStringLiteral("http://127.0.0.1:1/base/ctl")
                             << QStringLiteral("urn:schemas-upnp-org:service:WANPPPConnection:1");
    // The empty description makes the router serve its default document, here cut into chunks.
    QTest::newRow("chunked, relative") << QByteArray() << true << QStringLiteral("%1/ctl/IPConn")
                                       << QStringLiteral("urn:schemas-upnp-org:service:WANIPConnection:1");
    QTest::newRow("no service") << QByteArray("<root><service><serviceType>urn:other</serviceType></service></root>")
                                << false << QString() << QString();
}

void TestNetworkCheck::serviceChoiceAndControlUrl()
{
    QFETCH(QByteArray, description);
    QFETCH(bool, chunked);
    QFETCH(QString, control);
    QFETCH(QString, service);
    RouterPeer router;
    router.description = description;
    router.chunked = chunked;
    pelmo::Gateway gateway;
    QString error;
    offThread([&] { gateway = pelmo::findGateway(&error); });
    // The router did answer, so the error must differ from the one for a silent network.
    if (control.isEmpty()) {
        QVERIFY(!gateway.controlUrl.isValid());
        QCOMPARE(error, QStringLiteral("the router answered but does not let ports be opened"));
        return;
    }
    // Only rows with a place marker get the router's address, because its port is not known when
    // the rows are written; arg() without a marker would log a warning.
    QCOMPARE(gateway.controlUrl.toString(),
             control.contains(QLatin1String("%1")) ? control.arg(router.base()) : control);
    QCOMPARE(gateway.serviceType, service);
}

void TestNetworkCheck::mappingIsRemovedThroughTheCache()
{
    RouterPeer router;
    // Removing a mapping must not start a search, which would cost time when there is nothing to
    // remove.
    offThread([] { pelmo::deletePortMapping(443); });
    QCOMPARE(router.searches.size(), 0); // nothing cached: no search, nothing sent
    QCOMPARE(router.deletes, QStringList());
    pelmo::RouterPort opened;
    // The name contains characters that XML reserves, and the request made from it still has to be
    // granted.
    offThread([&] { opened = pelmo::openRouterPort(443, 8443, QStringLiteral("a & <b>")); });
    QVERIFY(opened.mapped);
    offThread([] { pelmo::deletePortMapping(443); });
    // Both protocols are removed, by the external port 443 and not by the internal 8443.
    QCOMPARE(router.deletes, (QStringList{QStringLiteral("TCP 443"), QStringLiteral("UDP 443")}));
}

void TestNetworkCheck::foreignStunReplyIsIgnored()
{
    RouterPeer router;
    router.stunAddress = QStringLiteral("203.0.113.7");
    router.stunForeignFirst = true;
    QHostAddress seen;
    // The wrong reply arrives first, so the call has to keep waiting after it instead of giving
    // up.
    offThread([&] { seen = pelmo::stunAddress(2500); });
    QCOMPARE(seen, QHostAddress(QStringLiteral("203.0.113.7")));
}

// A namespace prefix such as "m:" is ignored and white space around the value is removed. A
// missing element and an empty one give the same empty text.
void TestNetworkCheck::elementValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "<NewExternalIPAddress>1.2.3.4</NewExternalIPAddress>"
                           << "1.2.3.4";
    QTest::newRow("prefixed, spaced") << "<m:NewExternalIPAddress>\n 1.2.3.4 \n</m:NewExternalIPAddress>"
                                      << "1.2.3.4";
    QTest::newRow("missing") << "<Other>1</Other>"
                             << "";
    QTest::newRow("empty") << "<NewExternalIPAddress></NewExternalIPAddress>"
                           << "";
}

void TestNetworkCheck::elementValue()
{
    QFETCH(QString, text);
    QTEST(pelmo::xmlTagValue(text, QStringLiteral("NewExternalIPAddress")), "value");
}

void TestNetworkCheck::privateAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isPrivate");
    // Pairs of entries mark the ends of ranges: 100.127 is still private and 100.128 is not,
    // 172.16 is and 172.32 is not. The empty text makes a null address, which counts as private,
    // so an unknown address is not taken for a public one.
    const QList<QPair<const char *, bool>> table = {{"", true},
                                                    {"127.0.0.1", true},
                                                    {"169.254.3.4", true},
                                                    {"0.1.2.3", true},
                                                    {"10.1.1.1", true},
                                                    {"100.64.0.1", true},
                                                    {"100.127.255.1", true},
                                                    {"100.128.0.1", false},
                                                    {"172.16.0.1", true},
                                                    {"172.32.0.1", false},
                                                    {"192.168.5.5", true},
                                                    {"203.0.113.7", false},
                                                    {"::1", true},
                                                    {"fe80::1", true},
                                                    {"fd00::1", true},
                                                    {"fec0::1", true},
                                                    {"2001:db8::5", false}};
    // The address serves as the row's name, except for the empty one, which gets a readable name.
    for (const auto &[address, isPrivate] : table)
        QTest::newRow(*address ? address : "null") << QString::fromLatin1(address) << isPrivate;
}

void TestNetworkCheck::privateAddresses()
{
    QFETCH(QString, address);
    QTEST(pelmo::isPrivateAddress(QHostAddress(address)), "isPrivate");
}

void TestNetworkCheck::boundAddressIsTheLocalAddress()
{
    // A specific address is returned as it is, even if this machine does not have it.
    qputenv("JORV_PELMO_BIND", "192.168.1.20");
    QCOMPARE(pelmo::localAddress(), QStringLiteral("192.168.1.20"));
    qputenv("JORV_PELMO_BIND", "0.0.0.0");
    // The wildcard names no single address, so one of the machine's own is chosen. Which one
    // depends on the machine, so the test checks only its kind.
    const QHostAddress chosen(pelmo::localAddress());
    QCOMPARE(chosen.protocol(), QAbstractSocket::IPv4Protocol);
    QVERIFY(!chosen.isLinkLocal());
    qunsetenv("JORV_PELMO_BIND");
}

// Checks the STUN client against a server written independently of it, so that an error shared by
// the client and the fake router would show.
void TestNetworkCheck::coturnAnswersTheCheck()
{
    if (QStandardPaths::findExecutable(QStringLiteral("turnserver")).isEmpty())
        QSKIP("turnserver is not installed (Debian package coturn)");
    const quint16 port = testsupport::freeUdpPort();
    QVERIFY(port > 0);
    QProcess coturn;
    // Both output channels go into one log, which is searched for the start-up line and shown if
    // the start fails.
    coturn.setProcessChannelMode(QProcess::MergedChannels);
    // TLS and DTLS are off, so no certificate is needed. The pid file's name contains the port, so
    // runs on different ports do not share it.
    coturn.start(QStringLiteral("turnserver"),
                 {QStringLiteral("-n"), QStringLiteral("--stun-only"), QStringLiteral("--listening-ip=127.0.0.1"),
                  QStringLiteral("--listening-port=%1").arg(port), QStringLiteral("--no-tls"),
                  QStringLiteral("--no-dtls"), QStringLiteral("--no-cli"), QStringLiteral("--log-file=stdout"),
                  QStringLiteral("--simple-log"),
                  QStringLiteral("--pidfile=%1/jorv-coturn-%2.pid").arg(QDir::tempPath()).arg(port)});
    QVERIFY(coturn.waitForStarted(10000));
    QByteArray log;
    // The condition is evaluated again and again, and each time it adds the new output to the log.
    // It also ends when the process stops, so a failed start does not use up the 15 seconds.
    QTRY_VERIFY_WITH_TIMEOUT((log += coturn.readAll()).contains("Total General servers") ||
                                 coturn.state() != QProcess::Running,
                             15000);
    QVERIFY2(coturn.state() == QProcess::Running, log.constData());

    RouterPeer router; // the router stays silent; coturn is the only STUN server that answers
    router.answersSearch = false;
    // Has to come after the router is made, because its constructor points this variable at its
    // own STUN port.
    qputenv("JORV_TEST_STUN", "127.0.0.1:" + QByteArray::number(port));
    // coturn opens its UDP listeners after it logs its start-up; on a loaded
    // machine the first requests may arrive before any listener is bound.
    QHostAddress seen;
    const QDeadlineTimer listening(20000);
    // An attempt without an answer gives a null address. The loop runs at least once and ends with
    // the first answer or after 20 seconds.
    do
        offThread([&] { seen = pelmo::stunAddress(1000); });
    while (seen.isNull() && !listening.hasExpired());
    QCOMPARE(seen, QHostAddress(QHostAddress::LocalHost)); // the address the server saw us come from

    // A silent server listed first does not hide the one that answers; a
    // loopback answer is no internet address.
    QUdpSocket silent;
    // Bound but not read: requests to a closed port could be refused at once, while here the
    // client gets no sign at all.
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    qputenv("JORV_TEST_STUN",
            "127.0.0.1:" + QByteArray::number(silent.localPort()) + ",127.0.0.1:" + QByteArray::number(port));
    pelmo::Server &server = pelmo::server();
    server.setNetworkStatus({});
    offThread([&] { server.checkNetwork(); });
    const Pelmo::NetworkStatus status = Pelmo::networkStatus();
    // The loopback address counts as private, and with no router there is no other, so the result
    // is the same as with no answer.
    QCOMPARE(status.state, 3);
    QCOMPARE(status.message, QStringLiteral("no internet connection was found"));
    QVERIFY(!server.portMapped.load());

    coturn.terminate();
    // If coturn does not end within 5 seconds it is killed; the last wait collects it before the
    // QProcess object goes away.
    if (!coturn.waitForFinished(5000))
        coturn.kill();
    coturn.waitForFinished(5000);
}

QTEST_GUILESS_MAIN(TestNetworkCheck)
#include "tst_networkcheck.moc"
